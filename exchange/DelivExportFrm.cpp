/*
 * Builds the table for the movement export: one output row per in/out movement of an item, with up
 * to four stock cells repeated in front. AddColumns fills the check list, and BuildRows later
 * counts the ticked stock columns and has BuildExportRows walk the grid range. For a grid row,
 * BuildItemMovements refills the shared movements_ list, so its content belongs to the item read
 * last. The split between stock and movement cells rests on position in columns_, so the stock
 * columns have to come first there.
 */
#include "DelivExportFrm.h"

#include "ClsStockDataList.h"
#include "ExportItems.h"
#include "Kvsetsdef.h"
#include "MessageRoutines.h"
#include "SalesDataList.h"
#include "StockGridBinding.h"
#include "StockRecord.h"
#include "TListView2.h"
#include "WarehousingHistoryList.h"
#include "Wshistorydef.h"

namespace {

// The stock columns offered first, in this order.
constexpr int kStockColumnIds[] = {2, 3, 7, 0};
// Must equal the length of kStockColumnIds; it is also the amount by which the movement columns
// are shifted back.
constexpr int kStockColumnCount = 4;

std::vector<ItemDef> Live(const std::vector<ItemDef>& live, const ItemDef* first, std::size_t count) {
  if (!live.empty()) return live;
  return std::vector<ItemDef>(first, first + count);
}

}  // namespace

TDelivExportForm::TDelivExportForm(QWidget* parent)
    : kv::StockGridExportWindow(parent,
                                {QStringLiteral("DelivExportForm"), QStringLiteral("入出庫データ外部出力"),
                                 QStringLiteral("GroupBox2"), QStringLiteral("出力するデータ範囲の選択"),
                                 QStringLiteral("現在表示中の在庫一覧表の在庫データ"),
                                 QStringLiteral("在庫一覧表で選択されている範囲の在庫データ"),
                                 QStringLiteral("出庫データを出力する"), QStringLiteral("閉じる"), true},
                                {LoadDelivExportItems, SaveDelivExportItems}, QStringLiteral("入出庫情報")) {
  ShipmentDispListInit(movements_);
  if (ReadDataLV()) ReadDataLV()->setFocusPolicy(Qt::ClickFocus);
}

// Movement columns are added first but get order + 4, while the stock columns get 0 to 3. Once
// sorted by order, a movement column of order 0 stands at 4, right behind the last stock column.
void TDelivExportForm::AddColumns(const QStringList& stored) {
  const std::vector<ItemDef> shipment =
      Live(ShipmentListItems, ShipmentListItemDefaults.data(), ShipmentListItemDefaults.size());
  for (const ItemDef& source : shipment) {
    if (source.id == 0 || source.id == 8) continue;
    ItemDef def = source;
    def.order += kStockColumnCount;
    const QString caption = CaptionOf(def);
    exportList_.AddItem(def, caption, stored.contains(caption, Qt::CaseInsensitive));
  }
  const std::vector<ItemDef> stock = Live(StockListItems, StockListItemDefaults.data(), StockListItemDefaults.size());
  for (int i = 0; i < kStockColumnCount; ++i) {
    // The id serves as an index into the vector, so the stock list needs at least eight entries
    // (highest index 7).
    ItemDef def = stock[static_cast<std::size_t>(kStockColumnIds[i])];
    def.order = i;
    exportList_.AddItem(def, def.displayName, stored.contains(def.displayName, Qt::CaseInsensitive));
  }
}

bool TDelivExportForm::BuildItemMovements(const QString& goodsTurn) {
  SalesDataList sales;
  WarehousingHistoryList receipts;
  ShipmentDispListInit(movements_);
  if (!sales.Query(goodsTurn)) return false;
  if (!receipts.Query(goodsTurn, false)) return false;
  return BuildMovementRows(movements_, goodsTurn, receipts, sales);
}

bool TDelivExportForm::BuildExportRows() {
  int first = 0, last = -1;
  StartRows(first, last);
  for (int row = first; row <= last; ++row) {
    StockRecord record;
    StockRecordInit(record);
    // A row whose item left the list has no item number: its movements
    // would be those of every item.
    if (!GlobalStockGrid.GetRecordAtRow(row, record) || record.品番.isEmpty()) continue;
    if (!BuildItemMovements(record.品番)) return false;
    // An item with three movements gives three rows with equal stock cells; an item without
    // movements gives none.
    for (int m = 0; m < movements_.RowCount(); ++m) {
      MovementRow movement;
      movements_.GetRowByIndex(m, movement);
      QStringList cells;
      for (std::size_t j = 0; j < columns_.size(); ++j) {
        QString text;
        // The id alone does not tell which record a column belongs to, so its position decides.
        // With two stock columns ticked, j = 0 and 1 read the stock record and j = 2 onwards the
        // movement.
        if (static_cast<int>(j) < stockExportColumnCount_)
          StockFieldText(record, text, columns_[j].id);
        else
          MovementRowColumnText(movement, columns_[j].id, text);
        cells << text;
      }
      rows_.push_back(cells);
    }
  }
  return true;
}

bool TDelivExportForm::BuildRows() {
  // Has to be counted before BuildExportRows, which uses it to split the columns.
  stockExportColumnCount_ = 0;
  for (int i = 0; i < kStockColumnCount && i < exportList_.ItemCount(); ++i)
    if (exportList_.ItemAt(i)->checkState(0) == Qt::Checked) ++stockExportColumnCount_;
  if (BuildExportRows()) return true;
  // Drops the rows of items read before the failure, so that no partial table remains.
  rows_.clear();
  ShowErrorMessage(this, "入出庫データの読み込みに失敗しました。\n出力は行われませんでした。");
  return false;
}

bool TDelivExportForm::WriteCsv(const QString& path, kv::CsvEncoding encoding, kv::CsvWriteError& error,
                                std::size_t& replaced) {
  return ClsExportDispList::WriteCsvFile(path, rows_, columns_, &error, &replaced, encoding);
}
