#pragma once

// What the three importers (stock items, shipments, goods master) share:
// the rows they read, the links the user set, how a window follows and
// cancels an import, and its outcome.
//
// An import window decodes the source and shows it, collects the links and
// options, and calls the importer twice: its check pass (reads only; the
// window asks its question), then its writes. The writes run inside one
// kv::StockMovementScope; the importer never shows anything. Whatever
// fails, is cancelled or throws rolls the whole import back, and the
// importer puts memory back as the database is (the items read again, the
// picture files it wrote deleted) before it returns.

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "PageCache.h"
#include "ImportCellRules.h"
#include "ImportSource.h"

namespace kv {

struct ImportLinks;

// The rows of an import: the decoded source rows as the preview shows them
// (a header line left out), and the number of preview columns (the fields
// of the source's first line). A row is addressed by its index; row k is
// the table's row first + k. The table is shared with the preview, not
// copied.
struct ImportRows {
  SourceTable table;
  int first = 0;
  int count = 0;
  int columnCount = 0;

  int Count() const { return count; }
  // The cell of a preview column ("" for a column the row does not have).
  QString Cell(int row, int column) const;
  // Every preview cell of the row is empty or blank.
  bool IsBlank(int row) const;
  // The source line where the row began.
  int LineOf(int row) const { return table.LineOf(first + row); }
  // The row's fields as the source gave them, as converted findings: quotes
  // that do not close (a field that took the separators after them as
  // data, which the row's other count of fields follows from, or quotes
  // dropped), and another number of fields than the first source line
  // (missing ones stored empty, extra ones left out). `links` names the
  // column of a field.
  void CheckFields(int row, const ImportLinks& links, ImportCheck& check) const;
};

// The links the user set: target column key -> preview column, and the
// display name of each target (what the findings name).
struct ImportLinks {
  std::map<QString, int> columns;  // target -> preview column
  std::map<QString, QString> names;

  // The display name of a target; its key when it has none.
  QString NameOf(const QString& key) const;
  // The display name of the target a preview column feeds; empty when none.
  QString NameOfColumn(int column) const;
};

// How a window follows an import while it writes.
struct ImportProgress {
  // Asked before and after each row is reported; true stops the import,
  // rolled back (Cancelled). Without it the import cannot be cancelled.
  std::function<bool()> cancelRequested;
  // A row is reached (its index), or every row is written (Count()) and
  // only the totals remain. The window shows its progress and lets its
  // message loop run.
  std::function<void(int row)> rowReached;
};

enum class ImportResult {
  Done,
  Cancelled,  // the user stopped it; nothing was written
  Busy,       // the write lock could not be taken; nothing was written
  RowFailed,  // a row's write was refused; nothing was written
  Failed,     // the totals or the commit were refused; nothing was written
};

struct ImportOutcome {
  ImportResult result = ImportResult::Failed;
  // Rows the check pass let through that were not imported (an item gone
  // since the check, a virtual folder, a picture that could not be read).
  int leftOut = 0;
  // RowFailed: the source line and the key (item number, goods ID) of the
  // row whose write was refused.
  int failedLine = 0;
  QString failedKey;
  // The picture files the import put into IMAGE (deleted again unless Done).
  QStringList picturesWritten;
  // Pictures that could not be copied, in the user's words (the stock
  // import; shown once the import is Done).
  QStringList pictureMessages;
  // The item numbers the import wrote.
  QStringList touchedItems;
};

// What a finished import (Done) did, for its end message, one count a line:
// "取り込んだ行：N行", then the rows not imported (refused by the check, or
// left out while writing) and the converted cells stored, where there are
// any. Blank rows count nowhere.
QString ImportDoneCounts(const ImportRows& rows, const ImportCheck& check, const ImportOutcome& outcome);

// For the time of an import's writes the database keeps up to 32 MiB of the
// file's pages, instead of the engine's 2 MB: the totals pass after the rows
// then finds the pages the rows were written to still there. Made before
// the import's movement scope.
class ImportPageCache : public ScopedPageCache {
 public:
  ImportPageCache() : ScopedPageCache(kImportPageCacheKiB) {}

 private:
  static constexpr long long kImportPageCacheKiB = 32768;
};

}  // namespace kv
