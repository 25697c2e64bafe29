#include "Wshistorydef.h"

#include "DestinationColumns.h"
#include "MoneyAmount.h"
#include "MovementKind.h"
#include "NumberFormat.h"
#include "TextHelpers.h"

QString kv::MovementFigureText(double value) {
  if (IsUnsetDouble(value)) return QString();
  return AddThousandsSeparators(MovementFigureNumber(value)).toQString();
}

kv::NumberText kv::MovementFigureNumber(double value) {
  // The amount as the currency holds it, the value the totals row adds: a
  // worked-out 出庫金額 of 0.49995 shows 0.5, as its total counts it.
  return FormatNumber(MoneyRounded(value), kMovementFigureDecimals, 1, true);
}

namespace {

double ZeroIfUnset(double value) { return kv::IsUnsetDouble(value) ? 0 : value; }

int DayGroup(const MovementRow& row) { return kv::MovementDayGroup(!row.時刻.isEmpty(), row.Side == 1, row.種別); }

int Compare(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseSensitive);
}

}  // namespace

const std::map<std::int32_t, QString>& MovementKindNames() {
  static const std::map<std::int32_t, QString> names = [] {
    std::map<std::int32_t, QString> byNumber;
    for (std::int32_t k = kv::Stored(kv::MovementKind::Receipt); k <= kv::Stored(kv::MovementKind::Restored); ++k)
      byNumber[k] = kv::MovementKindName(kv::KindOfStored(k));
    return byNumber;
  }();
  return names;
}

void MovementRowInit(MovementRow& row) { row = MovementRow(); }

void MovementRowInitKey(MovementRow& row, const QString& key) {
  MovementRowInit(row);
  row.ID = key;
}

bool MovementRowSameId(const MovementRow& row, const MovementRow& other) {
  return row.ID == other.ID;
}

bool MovementRowSortsBefore(const MovementRow& a, const MovementRow& b) {
  if (int c = Compare(a.品番, b.品番)) return c < 0;
  return kv::MovementRowDayOrderBefore(a, b);
}

bool kv::MovementRowDayOrderBefore(const MovementRow& a, const MovementRow& b) {
  if (int c = Compare(a.日付, b.日付)) return c < 0;
  const int ga = DayGroup(a), gb = DayGroup(b);
  if (ga != gb) return ga < gb;
  return Compare(a.時刻, b.時刻) < 0;
}

bool MovementRowIsLater(const MovementRow& row, const MovementRow& other) {
  return MovementRowSortsBefore(other, row);
}

bool MovementRowHasKeys(const MovementRow& row) { return !row.ID.isEmpty() && !row.品番.isEmpty(); }

bool MovementRowClearKeys(MovementRow& row) {
  row.ID.clear();
  row.品番.clear();
  return true;
}

bool MovementRowDateParts(const MovementRow& row, int& year, int& month, int& day) {
  return ParseDateText(row.日付, year, month, day);
}

bool kv::IsTakeBackRow(const MovementRow& r) { return r.Side == 0 && IsKind(r.種別, MovementKind::TakeBack); }

double kv::MovementPiecesOut(const MovementRow& r) {
  if (r.Side == 1) return r.出庫数;
  if (!IsTakeBackRow(r) || IsUnsetDouble(r.入庫数)) return kUnsetDouble;
  return -r.入庫数;
}

namespace {

// A receipt of goods bought or made (入庫, 合成, 還元): what the 入庫数 and
// 入庫金額 columns show. A take-back returns sold pieces and shows them as
// shipped back; a stock-taking's count is no receipt and shows in 在庫数.
bool IsReceipt(const MovementRow& r) {
  return r.Side == 0 && !kv::IsTakeBackRow(r) && !kv::IsKind(r.種別, kv::MovementKind::StockTaking);
}

QString ColumnText(const MovementRow& r, int column) {
  if (kv::IsMovementFigureColumn(column)) return kv::MovementFigureText(kv::MovementColumnFigure(r, column));
  const bool receiving = r.Side == 0;
  const bool shipment = !receiving;
  switch (column) {
    case 0: return FormatIntWithSeparators(r.通し番号).toQString();
    case 1: return kv::MovementKindText(r.種別, receiving);
    case 2: return receiving ? r.仕入先 : QString();
    case 3: return shipment ? r.出庫先 : QString();
    case 4: return r.担当者;
    case 5: return shipment ? r.出庫先詳細 : QString();
    case 16: return receiving ? r.日付 : QString();
    case 17: return shipment ? r.日付 : QString();
    default: break;
  }
  QString text;
  if (shipment) kv::DestinationColumnText(r, column, text);
  return text;
}

}  // namespace

bool kv::IsMovementFigureColumn(int column) { return (column >= 6 && column <= 15) || column == 18; }

double kv::MovementColumnFigure(const MovementRow& r, int column) {
  const bool shipment = r.Side == 1;
  const bool takeBack = IsTakeBackRow(r);
  const bool receipt = IsReceipt(r);
  // The pieces that went out: a shipment's, or the negative of those a
  // take-back returns.
  const double out = MovementPiecesOut(r);
  double value = kUnsetDouble;
  switch (column) {
    case 6: value = out; break;
    case 7: value = receipt ? r.入庫数 : kUnsetDouble; break;
    case 8: value = r.在庫数; break;
    case 9: value = r.原価; break;
    // The amounts at 原価, an unset factor counting 0.
    case 10: value = receipt ? MoneyProduct(ZeroIfUnset(r.原価), ZeroIfUnset(r.入庫数)) : kUnsetDouble; break;
    case 11:
      // A take-back tied to its shipment takes its share of the shipment's
      // off (0 − share: a share of 0 shows 0, not −0).
      if (takeBack && !IsUnsetDouble(r.出庫金額))
        value = 0 - r.出庫金額;
      else
        value = shipment || takeBack ? MoneyProduct(ZeroIfUnset(r.原価), ZeroIfUnset(out)) : kUnsetDouble;
      break;
    // Unit figures of a shipment: a take-back returns its pieces at them
    // and shows none of its own, so that the column adds up to the
    // shipments' units.
    case 12: value = shipment ? r.販売価格 : kUnsetDouble; break;
    case 13: value = shipment ? r.手数料 : kUnsetDouble; break;
    // What a shipment brought and what a take-back paid back of it.
    case 14: value = shipment || takeBack ? r.振込金額 : kUnsetDouble; break;
    case 15: value = shipment ? r.出庫経費 : kUnsetDouble; break;
    case 18: value = r.粗利; break;
    default: return kUnsetDouble;
  }
  return IsUnsetDouble(value) ? value : MoneyRounded(value);
}

bool MovementRowColumnText(const MovementRow& r, int column, QString& text) {
  text = ColumnText(r, column);
  return true;
}
