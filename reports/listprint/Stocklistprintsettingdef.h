#pragma once

// Stored settings of the stock-list and the stock-taking support list
// prints, per project: the page and font choices in the project's section
// (values STOCKLIST_* and INVENTORYLIST_*), the stock list's columns in the
// project's item-list key, section "SPRINTITEMS" (value name the column's
// key, value "%d,%d" of the printed flag and the width).

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include "Kvprintdef.h"

// Reads "SPRINTITEMS" as "name=value" lines into `columnList` and the
// STOCKLIST_* values (with their defaults) into `settings`; Title is always
// "在庫一覧表". False, `settings` untouched, when no project is in use or the
// column list cannot be read.
bool LoadStockListPrintSettings(QStringList& columnList, ListPrintSettings& settings);
// Rewrites "SPRINTITEMS" whole from the print items, in their order, then the
// STOCKLIST_* values (the title written as "在庫一覧表"), in one step. False,
// nothing written, when no project is in use or the file cannot be written.
bool SaveStockListPrintSettings(const std::vector<PrintItem>& items, const ListPrintSettings& settings);

// The stock-taking support list: the page settings and seven fixed columns
// (item number, goods ID, storage place, goods name, stock quantity, counted
// quantity, check), each with its print flag, width and rank.
struct InventoryListColumnSetting {
  bool Print = true;
  int Width = 75;
  int Rank = 0;
};

struct InventoryListSettings {
  ListPrintSettings Page;
  std::array<InventoryListColumnSetting, 7> Columns;
};

namespace kv {

// The fixed columns in their default order.
struct InventoryColumnDef {
  int itemId;
  const char* word;  // the column's part of the value names
  int defaultWidth;
};
extern const std::array<InventoryColumnDef, 7> kInventoryColumns;

// Reads and writes the values of one list print's page settings under a
// prefix ("STOCKLIST_", "INVENTORYLIST_") in the project's section.
void ReadListPrintValues(const QString& section, const QString& prefix, ListPrintSettings& settings);
void WriteListPrintValues(const QString& section, const QString& prefix, const ListPrintSettings& settings,
                          const QString& title);

}  // namespace kv

// The INVENTORYLIST_* values with their defaults; Title "棚卸支援表". False
// when no project is in use (the defaults are kept).
bool LoadInventoryListPrintSettings(InventoryListSettings& settings);
// Writes every INVENTORYLIST_* value in one step; false when no project is in
// use or the file cannot be written.
bool SaveInventoryListPrintSettings(const InventoryListSettings& settings);
