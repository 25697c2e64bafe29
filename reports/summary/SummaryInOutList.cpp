/*
 * Decides which movement rows the summary's in/out list shows, by trash, side, texts and dates.
 * InOutConditionsOf copies the page's options into one record, and InOutRowExcluded is the single
 * test that both paths share: RemoveExcludedMovements applies it to rows already built, while
 * LoadInOutMovements hands it to the row builder as two queries stream their records in. Nothing
 * is kept between calls; the list passed in carries the result.
 */
#include "SummaryInOutList.h"

#include <algorithm>

#include "ItemKeyFold.h"
#include "SalesDataList.h"
#include "WarehousingHistoryList.h"

bool IsOutsideDateRange(bool rangeOn, const MovementRow& row, const QString& start, const QString& end) {
  if (!rangeOn || (start.isEmpty() && end.isEmpty())) return false;
  if (row.日付.isEmpty()) return true;
  if (!start.isEmpty() && QString::compare(row.日付, start, Qt::CaseSensitive) < 0) return true;
  if (!end.isEmpty() && QString::compare(row.日付, end, Qt::CaseSensitive) > 0) return true;
  return false;
}

namespace {

// An empty text keeps every row; otherwise the field must hold the text
// (an empty field holds no text).
bool Contains(const QString& field, const QString& text) {
  return text.isEmpty() || field.contains(text, Qt::CaseSensitive);
}

}  // namespace

kv::InOutConditions kv::InOutConditionsOf(const SummaryOptionRecord& options) {
  InOutConditions c;
  c.goodsTurn = options.wshGoodsTurn;
  c.tradeName = options.wshTradeName;
  c.supplierName = options.wshSupplierName;
  c.shipmentName = options.wshShipmentName;
  c.dataType = options.wshDataType;
  c.dayRange = options.wshDayRange;
  c.startDay = options.wshStartDay;
  c.endDay = options.wshEndDay;
  return c;
}

bool kv::InOutRowExcluded(const MovementRow& row, const InOutConditions& c, const QSet<QString>& trash) {
  // The lookup uses the folded item number, so the entries of the set must be folded the same way
  // or they never match.
  if (!trash.isEmpty() && trash.contains(FoldLetterCase(row.品番))) return true;
  if (c.dataType == 1 && row.Side != 0) return true;
  if (c.dataType == 2 && row.Side == 0) return true;
  if (!c.goodsTurn.isEmpty() && !row.品番.startsWith(c.goodsTurn, Qt::CaseSensitive)) return true;
  if (!Contains(row.商品名, c.tradeName) || !Contains(row.仕入先, c.supplierName) ||
      !Contains(row.出庫先, c.shipmentName))
    return true;
  return IsOutsideDateRange(c.dayRange, row, c.startDay, c.endDay);
}

int kv::RemoveExcludedMovements(ShipmentDispList& list, const InOutConditions& c, const QSet<QString>& trash) {
  // remove_if keeps the order of the rows that stay and moves each once.
  const auto kept = std::remove_if(list.Rows.begin(), list.Rows.end(),
                                   [&](const MovementRow& row) { return InOutRowExcluded(row, c, trash); });
  // Counted before erase, which invalidates the iterators: with 10 rows and 3 excluded, kept
  // stands at index 7 and 10 - 7 gives 3.
  const int removed = static_cast<int>(list.Rows.end() - kept);
  list.Rows.erase(kept, list.Rows.end());
  return removed;
}

bool kv::LoadInOutMovements(ShipmentDispList& list, const InOutConditions& c, const QSet<QString>& trash) {
  // The rows shown before go first, with their room: the new ones never
  // stand beside them.
  std::vector<MovementRow>().swap(list.Rows);
  // The lambda holds the conditions and the trash by reference, so the builder must not outlive
  // this call.
  MovementRowBuilder builder([&](const MovementRow& row) { return !InOutRowExcluded(row, c, trash); }, true);
  builder.Reserve(static_cast<std::size_t>(MovementHistoryRowCount()));
  const bool receiptsRead = WarehousingHistoryList::QueryEach(
      QString(), true, [&](WarehousingHistoryRecord&& record) { builder.AddReceiving(record); });
  // Runs even when the receipts query failed; both results are judged together after Finish.
  const bool salesRead =
      SalesDataList::QueryEach(QString(), [&](SalesDataRecord&& record) { builder.AddShipment(record); });
  builder.Finish(list);
  if (salesRead && receiptsRead) return true;
  std::vector<MovementRow>().swap(list.Rows);
  return false;
}
