#include "Shipmentdisplistdef.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "ClsStockDataList.h"
#include "ItemKeyFold.h"
#include "SalesDataList.h"
#include "WarehousingHistoryList.h"

namespace {

double ZeroIfUnset(double value) { return kv::IsUnsetDouble(value) ? 0 : value; }

MovementRow ReceivingRow(const WarehousingHistoryRecord& w) {
  MovementRow row;
  row.Side = 0;
  row.種別 = w.種別;
  row.品番 = w.品番;
  row.ID = w.ID;
  row.通し番号 = w.通し番号;
  row.商品ID = w.商品ID;
  row.担当者 = w.担当者;
  row.保管場所 = w.保管場所;
  row.商品名 = w.商品名;
  row.原価 = w.原価;
  row.仕入先 = w.入庫先;
  row.入庫数 = w.入庫数;
  row.日付 = w.日付;
  row.粗利 = w.粗利;
  row.時刻 = w.時刻;
  return row;
}

MovementRow ShipmentRow(const SalesDataRecord& s) {
  MovementRow row;
  row.Side = 1;
  row.種別 = s.種別;
  row.品番 = s.品番;
  row.ID = s.ID;
  row.通し番号 = s.通し番号;
  row.商品ID = s.商品ID;
  row.担当者 = s.担当者;
  row.保管場所 = s.保管場所;
  row.商品名 = s.商品名;
  row.原価 = s.原価;
  row.出庫数 = s.出庫数;
  row.出庫経費 = s.出庫経費;
  row.販売価格 = s.販売価格;
  row.手数料 = s.手数料;
  row.振込金額 = s.振込金額;
  row.日付 = s.販売日;
  row.粗利 = s.粗利;
  row.出庫先 = s.出庫先;
  row.出庫先詳細 = s.出庫情報;
  row.郵便番号 = s.郵便番号;
  row.住所 = s.住所;
  row.住所２ = s.住所２;
  row.電話番号 = s.電話番号;
  row.FAX番号 = s.FAX番号;
  row.メール = s.メール;
  row.備考 = s.備考;
  row.時刻 = s.時刻;
  row.追加１ = s.追加１;
  row.追加２ = s.追加２;
  return row;
}

}  // namespace

bool ShipmentDispList::GetRowByIndex(int index, MovementRow& out) const {
  if (index < 0 || index >= RowCount()) {
    MovementRowClearKeys(out);
    return false;
  }
  out = Rows[static_cast<std::size_t>(index)];
  return true;
}

bool ShipmentDispList::GetLastRow(MovementRow& out) const {
  if (Rows.empty()) {
    MovementRowClearKeys(out);
    return false;
  }
  out = Rows.back();
  return true;
}

int ShipmentDispList::RemoveRow(int index) {
  if (index < 0 || index >= RowCount()) return -1;
  Rows.erase(Rows.begin() + index);
  return index < RowCount() ? index : -1;
}

void ShipmentDispListInit(ShipmentDispList& list) {
  list.Columns.clear();
  list.Rows.clear();
  SortKeyInit(list.SortColumn);
  StockRecordInit(list.Stock);
  StockRecordClearGoodsTurn(list.Stock);
}

namespace {

// The rows of the item (folded number; every item when all) into the list,
// sorted, with the running balance; list.Stock.在庫数 gets the last balance.
void BuildRows(ShipmentDispList& list, bool allItems, const QString& itemKey,
               const WarehousingHistoryList& receipts, const SalesDataList& sales) {
  const auto wanted = [&](const QString& rowItem) {
    return allItems || kv::FoldLetterCase(rowItem) == itemKey;
  };

  std::vector<MovementRow> rows;
  for (const WarehousingHistoryRecord& w : receipts.Records())
    if (wanted(w.品番)) rows.push_back(ReceivingRow(w));
  for (const SalesDataRecord& s : sales.Records())
    if (wanted(s.品番)) rows.push_back(ShipmentRow(s));

  // Rows of one item may spell its number in other letter cases; they are
  // kept together under the spelling that sorts first.
  std::map<QString, QString> spelling;  // folded -> first spelling in code-unit order
  for (const MovementRow& row : rows) {
    const QString folded = kv::FoldLetterCase(row.品番);
    const auto it = spelling.find(folded);
    if (it == spelling.end() || QString::compare(row.品番, it->second, Qt::CaseSensitive) < 0)
      spelling[folded] = row.品番;
  }
  std::vector<QString> item(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    item[i] = spelling[kv::FoldLetterCase(rows[i].品番)];

  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (int c = QString::compare(item[a], item[b], Qt::CaseSensitive)) return c < 0;
    return kv::MovementRowDayOrderBefore(rows[a], rows[b]);
  });

  list.Rows.clear();
  list.Rows.reserve(rows.size());
  const QString* current = nullptr;
  double balance = 0;
  for (std::size_t i : order) {
    MovementRow& row = rows[i];
    if (!current || *current != item[i]) {
      current = &item[i];
      balance = 0;
    }
    if (row.Side == 1)
      balance -= ZeroIfUnset(row.出庫数);
    else if (row.種別 == 4)
      balance = ZeroIfUnset(row.入庫数);
    else
      balance += ZeroIfUnset(row.入庫数);
    row.在庫数 = balance;
    list.Rows.push_back(std::move(row));
  }
  list.Stock.在庫数 = balance;
}

}  // namespace

bool BuildMovementRows(ShipmentDispList& list, const QString& goodsTurn,
                       const WarehousingHistoryList& receipts, const SalesDataList& sales) {
  const bool allItems = goodsTurn.isEmpty();
  QString itemKey;
  if (!allItems) {
    if (!FindStockInList(GlobalStockList, goodsTurn, list.Stock)) return false;
    itemKey = kv::FoldLetterCase(list.Stock.品番);
  }
  BuildRows(list, allItems, itemKey, receipts, sales);
  return true;
}

bool kv::BuildItemMovementRows(ShipmentDispList& list, const QString& goodsTurn,
                               const WarehousingHistoryList& receipts,
                               const SalesDataList& sales) {
  if (goodsTurn.isEmpty()) return false;
  StockRecordInit(list.Stock);
  list.Stock.品番 = goodsTurn;
  BuildRows(list, false, kv::FoldLetterCase(goodsTurn), receipts, sales);
  return true;
}

bool CopyItemDefs(const std::vector<ItemDef>& defs, std::vector<ItemDef>& target) {
  target = defs;
  return true;
}

void MailRequestInit(MailRequest& request) { request = MailRequest(); }
