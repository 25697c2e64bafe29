#include "Wshistorydef.h"

#include "DestinationColumns.h"
#include "MovementKind.h"
#include "NumberFormat.h"
#include "TextHelpers.h"

namespace {

QString NumberText(double value) {
  return kv::IsUnsetDouble(value) ? QString() : FormatNumber(value, 2, 1, true).toQString();
}

double ZeroIfUnset(double value) { return kv::IsUnsetDouble(value) ? 0 : value; }

QString AmountText(double price, double quantity) {
  return AddThousandsSeparators(
             FormatNumber(ZeroIfUnset(price) * ZeroIfUnset(quantity), 2, 1, true))
      .toQString();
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

bool MovementRowColumnText(const MovementRow& r, int column, QString& text) {
  const bool receiving = r.Side == 0;
  if (kv::DestinationColumnText(r, column, text)) return true;
  switch (column) {
    case 0:
      text = kv::IsUnsetInt(r.通し番号) ? QString() : QString::number(r.通し番号);
      break;
    case 1: {
      text.clear();
      if (r.KindNames) {
        const auto it = r.KindNames->find(r.種別);
        if (it != r.KindNames->end()) text = it->second;
      }
      break;
    }
    case 2:
      text = r.仕入先;
      break;
    case 3:
      text = r.出庫先;
      break;
    case 4:
      text = r.担当者;
      break;
    case 5:
      text = r.出庫先詳細;
      break;
    case 6:
      text = NumberText(r.出庫数);
      break;
    case 7:
      text = NumberText(r.入庫数);
      break;
    case 8:
      text = NumberText(r.在庫数);
      break;
    case 9:
      text = NumberText(r.原価);
      break;
    case 10:
      text = receiving ? AmountText(r.原価, r.入庫数) : QString();
      break;
    case 11:
      text = receiving ? QString() : AmountText(r.原価, r.出庫数);
      break;
    case 12:
      text = NumberText(r.販売価格);
      break;
    case 13:
      text = NumberText(r.手数料);
      break;
    case 14:
      text = NumberText(r.振込金額);
      break;
    case 15:
      text = NumberText(r.出庫経費);
      break;
    case 16:
      text = receiving ? r.日付 : QString();
      break;
    case 17:
      text = receiving ? QString() : r.日付;
      break;
    case 18:
      text = NumberText(r.粗利);
      break;
    default:
      text.clear();
      break;
  }
  return true;
}
