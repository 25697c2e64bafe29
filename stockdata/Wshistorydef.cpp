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

// 原価 × pieces, an unset factor counting 0.
QString AmountText(double price, double quantity) {
  return kv::MovementFigureText(ZeroIfUnset(price) * ZeroIfUnset(quantity));
}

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

QString ColumnText(const MovementRow& r, int column) {
  const bool receiving = r.Side == 0;
  const bool shipment = !receiving;
  // A take-back shows the pieces it returns as shipped back, with the unit
  // 販売価格 and 手数料 of its shipment and what it paid back of its
  // 振込金額: so the rows of a column add up to what was sold.
  const bool sold = shipment || kv::IsTakeBackRow(r);
  switch (column) {
    case 0: return FormatIntWithSeparators(r.通し番号).toQString();
    case 1: return kv::MovementKindText(r.種別, receiving);
    case 2: return receiving ? r.仕入先 : QString();
    case 3: return shipment ? r.出庫先 : QString();
    case 4: return r.担当者;
    case 5: return shipment ? r.出庫先詳細 : QString();
    case 6: return kv::MovementFigureText(kv::MovementPiecesOut(r));
    case 7: return receiving ? kv::MovementFigureText(r.入庫数) : QString();
    case 8: return kv::MovementFigureText(r.在庫数);
    case 9: return kv::MovementFigureText(r.原価);
    case 10: return receiving ? AmountText(r.原価, r.入庫数) : QString();
    case 11: return sold ? AmountText(r.原価, kv::MovementPiecesOut(r)) : QString();
    case 12: return sold ? kv::MovementFigureText(r.販売価格) : QString();
    case 13: return sold ? kv::MovementFigureText(r.手数料) : QString();
    case 14: return sold ? kv::MovementFigureText(r.振込金額) : QString();
    case 15: return shipment ? kv::MovementFigureText(r.出庫経費) : QString();
    case 16: return receiving ? r.日付 : QString();
    case 17: return shipment ? r.日付 : QString();
    case 18: return kv::MovementFigureText(r.粗利);
    default: break;
  }
  QString text;
  if (shipment) kv::DestinationColumnText(r, column, text);
  return text;
}

}  // namespace

bool MovementRowColumnText(const MovementRow& r, int column, QString& text) {
  text = ColumnText(r, column);
  return true;
}
