/*
 * Imports stock rows in two passes over the same linked columns. CheckStockImport records in
 * ImportCheck which rows are refused and which cells will be stored differently, without writing.
 * ImportStockRows then runs a StockImport, whose WriteRows skips the refused rows, looks up the
 * item by number, lets ConvertRow fill the record, and inserts or updates it, with a receiving row
 * when a quantity came in. Totals are recomputed after the last row, then the transaction is
 * committed. The passes share the column lists and text helpers here, so a conversion rule changed
 * in one has to be changed in the other.
 */
#include "StockImporter.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <set>
#include <utility>
#include <vector>

#include "BlankTrim.h"
#include "ClsStockDataList.h"
#include "GoodsPictureNames.h"
#include "ItemKeyFold.h"
#include "MovementKind.h"
#include "RowStatements.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockMovementScope.h"
#include "StockRecord.h"
#include "TableColumns.h"
#include "UnsetMarkers.h"
#include "UserPassword.h"
#include "WarehousingHistoryList.h"

namespace kv {

namespace {

// The column that ties a row to its item. Both passes look it up with at(), which throws if it is
// not linked.
const QString kKey = QStringLiteral("品番");

// Stock columns the program computes or assigns itself: never import targets.
const std::set<QString>& ComputedStockColumns() {
  static const std::set<QString> keys = {
      QStringLiteral("通し番号"), QStringLiteral("在庫数"),   QStringLiteral("出庫数"),
      QStringLiteral("原価"),     QStringLiteral("在庫金額"), QStringLiteral("販売価格"),
      QStringLiteral("手数料"),   QStringLiteral("振込金額"), QStringLiteral("出庫経費"),
      QStringLiteral("粗利"),     QStringLiteral("出庫金額"), QStringLiteral("利益率(%)"),
  };
  return keys;
}

// Columns the check pass reads as numbers. Keep in step with NumberField: a column missing here
// would be checked for text length instead, though ConvertRow stores it as a number.
const QStringList& NumberColumns() {
  static const QStringList keys = {QStringLiteral("仕入個数"), QStringLiteral("発注点"),
                                   QStringLiteral("発注量"),   QStringLiteral("仕入"),
                                   QStringLiteral("仕入税"),   QStringLiteral("経費１"),
                                   QStringLiteral("経費２"),   QStringLiteral("予定価格")};
  return keys;
}

// Each name here also needs a branch in TextField, because ConvertRow dereferences that result for
// pictures without testing it.
const QStringList& PictureColumns() {
  static const QStringList keys = {QStringLiteral("写真１"), QStringLiteral("写真２"),
                                   QStringLiteral("写真３")};
  return keys;
}

// Points into `r`, so the result is valid only as long as the record is. Null means "not a number
// column" and sends ConvertRow on to its next case.
double* NumberField(StockRecord& r, const QString& key) {
  if (key == u"仕入個数") return &r.仕入個数;
  if (key == u"発注点") return &r.発注点;
  if (key == u"発注量") return &r.発注量;
  if (key == u"仕入") return &r.仕入;
  if (key == u"仕入税") return &r.仕入税;
  if (key == u"経費１") return &r.経費１;
  if (key == u"経費２") return &r.経費２;
  if (key == u"予定価格") return &r.予定価格;
  return nullptr;
}

// 品番, 商品ID and 仕入日 are left out because ConvertRow handles them with rules of their own. 棚卸 gives
// null too, which is how its cell comes to be ignored.
QString* TextField(StockRecord& r, const QString& key) {
  if (key == u"保管場所") return &r.保管場所;
  if (key == u"仕入先") return &r.仕入先;
  if (key == u"担当者") return &r.担当者;
  if (key == u"商品名") return &r.商品名;
  if (key == u"商品説明") return &r.商品説明;
  if (key == u"URL") return &r.URL;
  if (key == u"備考") return &r.備考;
  if (key == u"単位") return &r.単位;
  if (key == u"初回仕入日") return &r.初回仕入日;
  if (key == u"追加１") return &r.追加１;
  if (key == u"追加２") return &r.追加２;
  if (key == u"追加３") return &r.追加３;
  if (key == u"追加４") return &r.追加４;
  if (key == u"写真１") return &r.写真１;
  if (key == u"写真２") return &r.写真２;
  if (key == u"写真３") return &r.写真３;
  return nullptr;
}

// Keeps the unset marker out of sums, where it would count as a real amount.
double ValueOr0(double v) { return IsUnsetDouble(v) ? 0.0 : v; }

// Lets dates with hyphens through: 2024-01-05 becomes 2024/01/05 before ImportDateText reads it.
// Both passes call this, so the check judges the same text that is written.
QString PurchaseDateText(const QString& trimmed) {
  QString text = trimmed;
  text.replace(u'-', u'/');
  return text;
}

// One run of the writes: the rows, what they touched and the pictures.
class StockImport {
 public:
  // Keeps references only, so all arguments must outlive the object. The outcome is filled while
  // the rows run, which leaves its contents usable after a failure or an exception.
  StockImport(ClsStockDataList& list, const ImportRows& rows, const ImportLinks& links, const ImportCheck& check,
              const StockImportOptions& options, const ImportProgress& progress, ImportOutcome& outcome)
      : list_(list), rows_(rows), links_(links), check_(check), options_(options), progress_(progress),
        outcome_(outcome) {}

  ImportResult WriteRows();

 private:
  // Both callbacks are optional; without cancelRequested the run cannot be cancelled.
  bool Cancelled() const { return progress_.cancelRequested && progress_.cancelRequested(); }
  void Reached(int row) const {
    if (progress_.rowReached) progress_.rowReached(row);
  }
  // The row's cells into the record (new item or existing one).
  void ConvertRow(StockRecord& record, int row, bool isNew);
  // Returns the text to store: the new name of the copied file, or the cell as it stands when
  // nothing was copied.
  QString ImportPicture(const QString& cell);

  ClsStockDataList& list_;
  const ImportRows& rows_;
  const ImportLinks& links_;
  const ImportCheck& check_;
  const StockImportOptions& options_;
  const ImportProgress& progress_;
  ImportOutcome& outcome_;
};

QString StockImport::ImportPicture(const QString& cell) {
  if (cell.isEmpty() || options_.pictureFolder.isEmpty()) return cell;
  const QString source = ImportPicturePath(options_.pictureFolder, cell);
  const QFileInfo file(source);
  const QString ext = ExtOfPath(source);
  // The same two tests as in CheckStockImport, which has already announced that such a cell is
  // stored as written.
  if (!file.isFile() || MediaKindOfExt(ext) == 0) return cell;
  const QString name = StoreProjectPicture(ext);
  if (name.isEmpty()) {
    outcome_.pictureMessages << QStringLiteral("画像/動画を保存するフォルダが見つかりません");
    return cell;
  }
  const QString destination = ProjectImagePath(name);
  // A failed copy does not stop the import: it leaves a message and the row keeps the cell's text.
  // An existing file is never overwritten.
  if (destination.isEmpty() || QFileInfo::exists(destination) || !QFile::copy(source, destination)) {
    outcome_.pictureMessages << QStringLiteral("画像/動画ファイル[%1]の取り込み失敗しました。").arg(source);
    return cell;
  }
  // Files lie outside the database transaction, so ImportStockRows needs this list to delete them
  // when the import does not finish.
  outcome_.picturesWritten << destination;
  return name;
}

void StockImport::ConvertRow(StockRecord& record, int row, bool isNew) {
  // Cleared so that afterwards a set value can only come from this row. Otherwise, with no
  // quantity column linked, an item holding 10 would seem to receive 10 more and end at 20.
  // WriteRows saves the stored count before calling.
  record.仕入個数 = kUnsetDouble;
  for (const auto& [target, column] : links_.columns) {
    const QString cell = TrimBlanks(rows_.Cell(row, column));
    if (target == kKey) {
      // An existing item keeps its number as stored, even if the file spells it differently.
      if (isNew) record.品番 = ImportStockKey(cell);
    } else if (target == u"商品ID") {
      record.商品ID = cell.toUpper();
    } else if (double* number = NumberField(record, target)) {
      *number = ReadImportNumber(cell).value;
    } else if (target == u"仕入日") {
      const QString text = PurchaseDateText(cell);
      // A blank cell means today, even on a row without a quantity. Text that is no date leaves
      // the field empty, and the step after the loop fills it if a quantity came in.
      record.仕入日 = text.isEmpty() ? ImportToday() : ImportDateText(text);
    } else if (PictureColumns().contains(target)) {
      *TextField(record, target) = ImportPicture(cell);
    } else if (QString* text = TextField(record, target)) {
      *text = cell;
    }
    // 棚卸 stores nothing.
  }
  // A receiving row takes its date from this field, so it must not stay empty when there is a
  // quantity. This also covers an unlinked date column.
  if (!IsUnsetDouble(record.仕入個数) && record.仕入日.isEmpty()) record.仕入日 = ImportToday();
  if (isNew) {
    if (record.初回仕入日.isEmpty()) record.初回仕入日 = record.仕入日;
    record.フォルダＩＤ = options_.folderId;
  }
}

ImportResult StockImport::WriteRows() {
  const ImportPageCache cache;
  // Declared before the statements and readers below, so they are destroyed before the scope ends.
  // Returning without Commit abandons everything written.
  StockMovementScope scope;
  if (!scope.Begun()) return ImportResult::Busy;
  // Every row is written in the scope's one transaction through statements
  // prepared once; a refused row rolls the whole import back, so no row
  // needs a save point of its own.
  PreparedRows prepared;
  SerialNumberBlock serials(TheDatabase());
  // Each row's item is read under the write lock, so no other running copy
  // changes it between the look-up and the write, and a later row of the
  // same item number reads what an earlier one wrote. The rows only read
  // and write stored columns; the totals pass below sums the items that
  // moved.
  StoredStockReader stored;
  const int keyColumn = links_.columns.at(kKey);
  QStringList moved;  // items that received a receiving-history row
  for (int r = 0; r < rows_.Count(); ++r) {
    if (Cancelled()) return ImportResult::Cancelled;
    Reached(r);
    // Asked again because a cancel may arrive during the progress callback; the row is then not
    // started.
    if (Cancelled()) return ImportResult::Cancelled;
    if (rows_.IsBlank(r) || check_.IsRefused(r)) continue;
    const QString key = ImportStockKey(rows_.Cell(r, keyColumn));
    // Set before the first database access, so that a failed return or an exception can be traced
    // to this row.
    outcome_.failedLine = rows_.LineOf(r);
    outcome_.failedKey = key;
    StockRecord record;
    const bool found = stored.Find(key, record);
    if (stored.Failed()) return ImportResult::RowFailed;
    // The check refuses unknown items for a virtual folder, so this is reached when an item has
    // disappeared since then. The row is counted and the import goes on.
    if (!found && options_.virtualFolder) {
      ++outcome_.leftOut;
      continue;
    }
    if (!found) StockRecordInit(record);
    const double storedCount = record.仕入個数;
    ConvertRow(record, r, !found);
    const double imported = record.仕入個数;
    if (!found) {
      // A new item with a quantity takes two numbers from the block, one here and one for its
      // receiving row. A negative number means none could be had.
      record.通し番号 = serials.Take();
      if (record.通し番号 < 0) return ImportResult::RowFailed;
    }
    // Noted before anything is written, so that a failure in this very row still gets the item
    // reloaded.
    outcome_.touchedItems << record.品番;
    // An explicit 0 is a set value and still writes a receiving row; a blank cell does not.
    if (!IsUnsetDouble(imported)) {
      WarehousingHistoryRecord history;
      WarehousingHistoryRecordInit(history);
      history.品番 = record.品番;
      history.通し番号 = serials.Take();
      history.入庫数 = imported;
      history.日付 = record.仕入日;
      history.時刻 = ImportTimeOfDay();
      history.担当者 = record.担当者;
      history.種別 = Stored(MovementKind::Receipt);
      if (history.通し番号 < 0 || !WarehousingHistoryList::WriteWarehousingHistory(history, prepared))
        return ImportResult::RowFailed;
      moved << record.品番;
    }
    if (!found) {
      record.在庫数 = imported;
      // Unset parts count as 0: 仕入 1000 and 仕入税 100 with both expenses unset give 1100.
      if (IsUnsetDouble(record.原価))
        record.原価 =
            ValueOr0(record.仕入) + ValueOr0(record.仕入税) + ValueOr0(record.経費１) + ValueOr0(record.経費２);
      // The window reads the list again once the import is done.
      if (!InsertStockRecord(list_, record, {.prepared = &prepared, .keepInList = false}))
        return ImportResult::RowFailed;
    } else {
      // Stored 10 and imported 5 give 15; unset and 5 give 5. Without a quantity the stored value
      // goes back untouched, because ConvertRow cleared it.
      record.仕入個数 = IsUnsetDouble(imported) ? storedCount : ValueOr0(storedCount) + imported;
      if (!UpdateStockRecord(list_, record, {.prepared = &prepared})) return ImportResult::RowFailed;
    }
  }
  // All rows are through, so a failure in the totals or the commit must not be blamed on the last
  // one.
  outcome_.failedLine = 0;
  outcome_.failedKey.clear();
  Reached(rows_.Count());
  // An item named by several rows needs its totals summed once.
  moved.removeDuplicates();
  if (!serials.Store() || !UpdateStockTotalsOfItems(moved, false)) return ImportResult::Failed;
  return scope.Commit() ? ImportResult::Done : ImportResult::Failed;
}

}  // namespace

bool IsStockImportTarget(const QString& key) { return !ComputedStockColumns().count(key); }

void CheckStockImport(const ImportRows& rows, const ImportLinks& links, const StockImportOptions& options,
                      ImportCheck& check) {
  // The stored item numbers, folded, as the engine hands them over (in its
  // index's order, which the set's end is the place for mostly).
  std::set<QString> known;
  ReadQueryRows(TheDatabase(), QStringLiteral("SELECT 品番 FROM 在庫データ"),
                [&](const RowCells& row) { known.insert(known.end(), FoldLetterCase(row.Text(0, 1))); });
  // The items stored before the import, and the rows that add a quantity
  // to one of them (by their folded item numbers).
  const std::set<QString> existing = known;
  std::vector<std::pair<int, QString>> adding;
  const auto quantity = links.columns.find(QStringLiteral("仕入個数"));
  const int keyColumn = links.columns.at(kKey);
  for (int r = 0; r < rows.Count(); ++r) {
    if (rows.IsBlank(r)) continue;
    const int line = rows.LineOf(r);
    const QString keyCell = rows.Cell(r, keyColumn);
    const QString key = ImportStockKey(keyCell);
    if (key.isEmpty()) {
      check.Refuse(r, line, links.NameOf(kKey), keyCell, ReasonEmpty());
      continue;
    }
    // Measures the converted key that would be stored, while the finding shows the cell as
    // written.
    if (key.size() > ImportColumnLimit(ImportTable::Stock, kKey)) {
      check.Refuse(r, line, links.NameOf(kKey), keyCell, ReasonTooLong(ImportColumnLimit(ImportTable::Stock, kKey)));
      continue;
    }
    const QString folded = FoldLetterCase(key);
    if (!known.count(folded)) {
      if (options.virtualFolder) {
        check.Refuse(r, line, links.NameOf(kKey), keyCell, ReasonVirtualFolder());
        continue;
      }
      known.insert(folded);
    } else if (quantity != links.columns.end() && existing.count(folded)) {
      const ImportNumber n = ReadImportNumber(TrimBlanks(rows.Cell(r, quantity->second)));
      // Only a candidate: a later column may still refuse this row, so the counting waits until
      // all rows are checked.
      if (!n.unset && !n.outOfRange && n.value != 0) adding.emplace_back(r, folded);
    }
    for (const auto& [target, column] : links.columns) {
      if (target == kKey || target == u"棚卸") continue;
      const QString cell = TrimBlanks(rows.Cell(r, column));
      const QString name = links.NameOf(target);
      if (NumberColumns().contains(target)) {
        check.CheckNumber(r, line, name, cell);
        continue;
      }
      if (target == u"仕入日") {
        const QString text = PurchaseDateText(cell);
        if (!text.isEmpty() && ImportDateText(text).isEmpty()) {
          // A row with a quantity gets today instead, one without none.
          const bool received = quantity != links.columns.end() &&
                                !ReadImportNumber(TrimBlanks(rows.Cell(r, quantity->second))).unset;
          // Foretells what ConvertRow will do with the unreadable date, so both must follow the
          // same rule.
          check.Convert(r, line, name, cell, ReasonNoDate(), received ? ResultText(ImportToday()) : ResultEmpty());
        }
        continue;
      }
      const int limit = ImportColumnLimit(ImportTable::Stock, target);
      // Upper case can be longer than the source (ß becomes SS), so the limit is applied to the
      // text that will be stored.
      const QString storedText = target == u"商品ID" ? cell.toUpper() : cell;
      if (PictureColumns().contains(target) && !cell.isEmpty() && !options.pictureFolder.isEmpty()) {
        const QFileInfo file(ImportPicturePath(options.pictureFolder, cell));
        if (!file.isFile())
          check.Convert(r, line, name, cell, ReasonNoFile(), ResultAsWritten());
        else if (MediaKindOfExt(ExtOfPath(file.filePath())) == 0)
          check.Convert(r, line, name, cell, ReasonNotImportedKind(), ResultAsWritten());
        else
          continue;  // copied under a stored name
      }
      // A limit of 0 or less means the length is not checked.
      if (limit > 0 && storedText.size() > limit) check.Refuse(r, line, name, cell, ReasonTooLong(limit));
    }
    rows.CheckFields(r, links, check);
  }
  // A set, so three rows adding to one item count as one.
  std::set<QString> items;
  for (const auto& [row, item] : adding)
    if (!check.IsRefused(row)) items.insert(item);
  check.SetItemsGettingStock(static_cast<int>(items.size()));
}

ImportOutcome ImportStockRows(ClsStockDataList& list, const ImportRows& rows, const ImportLinks& links,
                              const ImportCheck& check, const StockImportOptions& options,
                              const ImportProgress& progress) {
  ImportOutcome outcome;
  try {
    outcome.result = StockImport(list, rows, links, check, options, progress, outcome).WriteRows();
  } catch (const std::exception&) {
    // A line above 0 means a row was being worked on when the exception came.
    outcome.result = outcome.failedLine > 0 ? ImportResult::RowFailed : ImportResult::Failed;
  }
  // By now WriteRows has returned and its transaction has ended, so the reload reads the rows as
  // they were before the import.
  if (outcome.result != ImportResult::Done) {
    for (const QString& file : outcome.picturesWritten) QFile::remove(file);
    outcome.touchedItems.removeDuplicates();
    ReloadAfterRollback(list, outcome.touchedItems);
  }
  return outcome;
}

}  // namespace kv
