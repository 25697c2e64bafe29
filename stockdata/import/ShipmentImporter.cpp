#include "ShipmentImporter.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <exception>
#include <set>

#include "ClsStockDataList.h"
#include "ItemKeyFold.h"
#include "ItemMovementSums.h"
#include "MovementKind.h"
#include "NumberFormat.h"
#include "RowStatements.h"
#include "SalesDataList.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockMovementScope.h"
#include "StockRecord.h"
#include "TableColumns.h"
#include "UnsetMarkers.h"
#include "UserPassword.h"

namespace kv {

namespace {

const QString kKey = QStringLiteral("品番");

// In/out columns that a shipment row does not take from a source.
const std::set<QString>& SkippedColumns() {
  static const std::set<QString> keys = {
      QStringLiteral("通し番号"), QStringLiteral("種別"),     QStringLiteral("仕入先"),
      QStringLiteral("入庫数"),   QStringLiteral("在庫数"),   QStringLiteral("原価"),
      QStringLiteral("入庫金額"), QStringLiteral("出庫金額"), QStringLiteral("仕入日"),
      QStringLiteral("粗利"),
  };
  return keys;
}

double* NumberField(SalesDataRecord& r, const QString& key) {
  if (key == u"出庫数") return &r.出庫数;
  if (key == u"出庫経費") return &r.出庫経費;
  if (key == u"販売価格") return &r.販売価格;
  if (key == u"手数料") return &r.手数料;
  if (key == u"振込金額") return &r.振込金額;
  return nullptr;
}

QString* TextField(SalesDataRecord& r, const QString& key) {
  if (key == u"出庫先") return &r.出庫先;
  if (key == u"担当者") return &r.担当者;
  if (key == u"出庫先詳細") return &r.出庫情報;
  if (key == u"郵便番号") return &r.郵便番号;
  if (key == u"住所") return &r.住所;
  if (key == u"住所２") return &r.住所２;
  if (key == u"電話番号") return &r.電話番号;
  if (key == u"FAX番号") return &r.FAX番号;
  if (key == u"メール") return &r.メール;
  if (key == u"備考") return &r.備考;
  if (key == u"追加１") return &r.追加１;
  if (key == u"追加２") return &r.追加２;
  return nullptr;
}

// The stored item number a key names: the exact one when stored, else the
// one the database's letter-case folding matches (of several such
// spellings the first in code-unit order); empty when none.
class StoredItemNumbers {
 public:
  // Reads the item numbers of 在庫データ (with their 原価) that one of
  // `keys` may name, as the engine hands them over; none when the read
  // fails.
  bool Read(const QSet<QString>& keys) {
    QSet<QString> wanted;
    for (const QString& key : keys) wanted.insert(FoldLetterCase(key));
    if (ReadStockRowsOfItems(QStringLiteral("品番,原価"), wanted.values(), [&](const RowCells& row) {
          const QString stored = row.Text(0, 1);
          QString folded = FoldLetterCase(stored);
          if (!wanted.contains(folded)) return;
          cost_.insert(stored, row.Number(0, 2));
          QString& first = folded_[std::move(folded)];
          if (first.isNull() || QString::compare(stored, first, Qt::CaseSensitive) < 0) first = stored;
        }))
      return true;
    cost_.clear();
    folded_.clear();
    return false;
  }
  QString Find(const QString& key) const {
    if (cost_.contains(key)) return key;
    return folded_.value(FoldLetterCase(key));
  }
  // The 原価 of a stored item number Find gave.
  double CostOf(const QString& stored) const { return cost_.value(stored, kUnsetDouble); }

 private:
  QHash<QString, double> cost_;  // by the exact stored item number
  QHash<QString, QString> folded_;
};

// The 粗利 of a shipment row as the shipping window works it out:
// 振込金額 − 出庫数 × 原価 − 出庫経費 − 手数料 × 出庫数, each part left out
// where the row (or the item's 原価) has none, cut to two decimals as the
// window shows it. Unset when no part is there at all.
double ShipmentProfit(const SalesDataRecord& row, double cost) {
  double profit = row.振込金額;
  for (const double spent : {RowAmount(row.出庫数, cost), row.出庫経費, RowAmount(row.手数料, row.出庫数)})
    if (!IsUnsetDouble(spent)) AddUnsetAware(profit, 0.0 - spent);
  if (IsUnsetDouble(profit)) return profit;
  // The formatter writes a plain decimal (or "inf", "nan"), which the
  // reader takes whole.
  const NumberText shown = FormatNumber(profit, 2, 1, true);
  double cut = 0;
  std::from_chars(shown.c_str(), shown.c_str() + shown.size(), cut);
  return cut;
}

// The keys of the rows an import reads: blank rows and, with a check, the
// rows it refused left out.
QSet<QString> RowKeys(const ImportRows& rows, int keyColumn, const ImportCheck* check) {
  QSet<QString> keys;
  for (int r = 0; r < rows.Count(); ++r)
    if (!rows.IsBlank(r) && !(check && check->IsRefused(r))) keys.insert(rows.Cell(r, keyColumn));
  return keys;
}

// A shipment's quantity: a row that ships nothing (no quantity, none that
// reads as a number, or 0, also once rounded to the four decimals the
// column keeps) is left out; a negative quantity brings pieces
// back into the stock, as the shipping window allows, and is stored as it
// stands but named in the question.
void CheckQuantity(int r, int line, const QString& name, const QString& cell, ImportCheck& check) {
  const ImportNumber n = ReadImportNumber(cell);
  if (n.unset) {
    check.Refuse(r, line, name, cell, cell.isEmpty() ? ReasonEmpty() : ReasonNumberTooLong());
  } else if (n.noNumber) {
    check.Refuse(r, line, name, cell, ReasonNoNumber());
  } else if (n.value == 0 && !n.outOfRange) {
    check.Refuse(r, line, name, cell, n.rounded ? ReasonQuantityRoundsToZero() : ReasonZeroQuantity());
  } else {
    check.CheckNumber(r, line, name, cell);
    if (n.value < 0)
      check.Note(r, line, name, cell, ReasonNegativeShipment(), ResultStockGrows(-n.value));
  }
}

QString SalesDateOf(const QString& cell) {
  if (cell.isEmpty()) return QString();
  const QString date = ImportDateText(cell);
  return date.isEmpty() ? ImportToday() : date;
}

ImportResult WriteRows(const ImportRows& rows, const ImportLinks& links, const ImportCheck& check,
                       const ImportProgress& progress, ImportOutcome& outcome) {
  const auto cancelled = [&] { return progress.cancelRequested && progress.cancelRequested(); };
  const ImportPageCache cache;
  StockMovementScope scope;
  if (!scope.Begun()) return ImportResult::Busy;
  // Every row is written in the scope's one transaction through statements
  // prepared once; a refused row rolls the whole import back, so no row
  // needs a save point of its own.
  PreparedRows prepared;
  SerialNumberBlock serials(TheDatabase());
  const int keyColumn = links.columns.at(kKey);
  StoredItemNumbers items;
  if (!items.Read(RowKeys(rows, keyColumn, &check))) return ImportResult::Failed;
  for (int r = 0; r < rows.Count(); ++r) {
    if (cancelled()) return ImportResult::Cancelled;
    if (progress.rowReached) progress.rowReached(r);
    if (cancelled()) return ImportResult::Cancelled;
    if (rows.IsBlank(r) || check.IsRefused(r)) continue;
    const QString key = rows.Cell(r, keyColumn);
    const QString goodsTurn = items.Find(key);
    if (goodsTurn.isEmpty()) {
      ++outcome.leftOut;  // gone since the check
      continue;
    }
    outcome.failedLine = rows.LineOf(r);
    outcome.failedKey = key;
    SalesDataRecord record;
    SalesDataRecordInit(record);
    record.品番 = goodsTurn;
    record.種別 = Stored(MovementKind::Shipment);
    for (const auto& [target, column] : links.columns) {
      if (target == kKey) continue;
      const QString cell = rows.Cell(r, column);
      if (double* number = NumberField(record, target))
        *number = ReadImportNumber(cell).value;
      else if (target == u"販売日")
        record.販売日 = SalesDateOf(cell);
      else if (QString* text = TextField(record, target))
        *text = cell;
    }
    // A shipment of the window has its profit; an imported one gets it the
    // same way, from the item's 原価 of now.
    record.粗利 = ShipmentProfit(record, items.CostOf(goodsTurn));
    record.通し番号 = serials.Take();
    if (record.通し番号 < 0) return ImportResult::RowFailed;
    outcome.touchedItems << goodsTurn;
    if (!SalesDataList::WriteSalesRow(record, prepared)) return ImportResult::RowFailed;
  }
  outcome.failedLine = 0;
  outcome.failedKey.clear();
  outcome.touchedItems.removeDuplicates();
  if (!serials.Store() || !UpdateStockTotalsOfItems(outcome.touchedItems, false)) return ImportResult::Failed;
  return scope.Commit() ? ImportResult::Done : ImportResult::Failed;
}

}  // namespace

bool IsShipmentImportTarget(const QString& key) { return !SkippedColumns().count(key); }

void CheckShipmentImport(const ImportRows& rows, const ImportLinks& links, ImportCheck& check) {
  const int keyColumn = links.columns.at(kKey);
  StoredItemNumbers items;
  items.Read(RowKeys(rows, keyColumn, nullptr));  // unread, every key is refused as unknown
  for (int r = 0; r < rows.Count(); ++r) {
    if (rows.IsBlank(r)) continue;
    const int line = rows.LineOf(r);
    const QString key = rows.Cell(r, keyColumn);
    if (key.isEmpty()) {
      check.Refuse(r, line, links.NameOf(kKey), key, ReasonEmpty());
      continue;
    }
    if (items.Find(key).isEmpty()) {
      check.Refuse(r, line, links.NameOf(kKey), key, ReasonUnknownItem());
      continue;
    }
    SalesDataRecord probe;
    for (const auto& [target, column] : links.columns) {
      if (target == kKey) continue;
      const QString cell = rows.Cell(r, column);
      const QString name = links.NameOf(target);
      if (target == u"出庫数") {
        CheckQuantity(r, line, name, cell, check);
      } else if (NumberField(probe, target)) {
        check.CheckNumber(r, line, name, cell);
      } else if (target == u"販売日") {
        if (!cell.isEmpty() && ImportDateText(cell).isEmpty())
          check.Convert(r, line, name, cell, ReasonNoDate(), ResultText(ImportToday()));
      } else {
        const int limit = ImportColumnLimit(ImportTable::Sales, target);
        if (limit > 0 && cell.size() > limit) check.Refuse(r, line, name, cell, ReasonTooLong(limit));
      }
    }
    rows.CheckFields(r, links, check);
  }
}

ImportOutcome ImportShipmentRows(ClsStockDataList& list, const ImportRows& rows, const ImportLinks& links,
                                 const ImportCheck& check, const ImportProgress& progress) {
  ImportOutcome outcome;
  try {
    outcome.result = WriteRows(rows, links, check, progress, outcome);
  } catch (const std::exception&) {
    outcome.result = outcome.failedLine > 0 ? ImportResult::RowFailed : ImportResult::Failed;
  }
  if (outcome.result != ImportResult::Done) {
    ReloadAfterRollback(list, outcome.touchedItems);
    return outcome;
  }
  // Items of the list show their new totals: the totals pass refilled the
  // global sums of every touched item.
  ReloadHeldStockItems(list, outcome.touchedItems);
  return outcome;
}

}  // namespace kv
