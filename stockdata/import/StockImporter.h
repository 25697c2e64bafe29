#pragma once

// The stock import (TInportForm): stock items from a CSV file or a table
// pasted from a spreadsheet. Each row creates an item or updates the item
// of the same item number; a row with a purchased quantity also writes a
// receiving-history row. The whole import is one transaction (ImportRun.h).

#include <QString>

#include <cstdint>

#include "ImportRun.h"

class ClsStockDataList;

namespace kv {

struct StockImportOptions {
  // The source file's folder, against which picture cells are resolved and
  // copied into IMAGE; empty for a pasted table (picture cells are stored
  // as they stand).
  QString pictureFolder;
  // The folder new items go into; a virtual folder takes none.
  std::int32_t folderId = 0;
  bool virtualFolder = false;
};

// Whether a stock column can be an import target (the program computes or
// assigns the others itself).
bool IsStockImportTarget(const QString& key);

// The check pass over the linked columns (品番 must be linked): nothing is
// written. Besides the findings it counts the stored items whose rows add a
// quantity (仕入個数 other than 0) to them.
void CheckStockImport(const ImportRows& rows, const ImportLinks& links, const StockImportOptions& options,
                      ImportCheck& check);

// Writes every row the check did not refuse. `list` is the main window's
// list: the rows are written without putting the new items into it (the
// window reads it again once the import is done). After anything but Done
// the items written are read again into the list and the pictures written
// are deleted.
ImportOutcome ImportStockRows(ClsStockDataList& list, const ImportRows& rows, const ImportLinks& links,
                              const ImportCheck& check, const StockImportOptions& options,
                              const ImportProgress& progress);

}  // namespace kv
