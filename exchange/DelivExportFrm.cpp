#include "DelivExportFrm.h"

#include <QRadioButton>

#include "ClsStockDataList.h"
#include "ExportItems.h"
#include "Kvsetsdef.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "SalesDataList.h"
#include "SettingsStore.h"
#include "StockRecord.h"
#include "WarehousingHistoryList.h"
#include "Wshistorydef.h"
#include "XyxGrid.h"

namespace {

// The stock columns offered first, in this order.
constexpr int kStockColumnIds[] = {2, 3, 7, 0};
constexpr int kStockColumnCount = 4;

QString CaptionOf(const ItemDef& def) { return def.displayName.isEmpty() ? def.key : def.displayName; }

std::vector<ItemDef> Live(const std::vector<ItemDef>& live, const ItemDef* first, std::size_t count) {
  if (!live.empty()) return live;
  return std::vector<ItemDef>(first, first + count);
}

}  // namespace

TDelivExportForm::TDelivExportForm(QWidget* parent)
    : kv::ExportWindowBase(parent, {QStringLiteral("DelivExportForm"), QStringLiteral("入出庫データ外部出力"),
                                    QStringLiteral("GroupBox2"), QStringLiteral("出力するデータ範囲の選択"),
                                    QStringLiteral("現在表示中の在庫一覧表の在庫データ"),
                                    QStringLiteral("在庫一覧表で選択されている範囲の在庫データ"),
                                    QStringLiteral("出庫データを出力する"), QStringLiteral("閉じる"), true}) {
  ShipmentDispListInit(movements_);
  if (ReadDataLV()) ReadDataLV()->setFocusPolicy(Qt::ClickFocus);
}

void TDelivExportForm::FormShow() {
  kv::ExportWindowBase::FormShow();
  FillItemList();
}

void TDelivExportForm::FillItemList() {
  QStringList names;
  try {
    LoadDelivExportItems(names);
  } catch (const SettingsError&) {
    names.clear();
  }
  if (ReadDataLV()) ReadDataLV()->clear();
  const std::vector<ItemDef> shipment =
      Live(ShipmentListItems, ShipmentListItemDefaults.data(), ShipmentListItemDefaults.size());
  for (const ItemDef& source : shipment) {
    if (source.id == 0 || source.id == 8) continue;
    ItemDef def = source;
    def.order += kStockColumnCount;
    const QString caption = CaptionOf(def);
    exportList_.AddItem(def, caption, names.contains(caption, Qt::CaseInsensitive));
  }
  const std::vector<ItemDef> stock = Live(StockListItems, StockListItemDefaults.data(), StockListItemDefaults.size());
  for (int i = 0; i < kStockColumnCount; ++i) {
    ItemDef def = stock[static_cast<std::size_t>(kStockColumnIds[i])];
    def.order = i;
    exportList_.AddItem(def, def.displayName, names.contains(def.displayName, Qt::CaseInsensitive));
  }
  exportList_.SortItems();
}

void TDelivExportForm::CollectCheckedItems() {
  columns_ = exportList_.CheckedItems(&captions_);
  stockExportColumnCount_ = 0;
  for (int i = 0; i < kStockColumnCount && i < exportList_.ItemCount(); ++i)
    if (exportList_.ItemAt(i)->checkState(0) == Qt::Checked) ++stockExportColumnCount_;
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
  rows_.clear();
  QStringList header;
  for (const ItemDef& def : columns_) header << def.displayName;
  rows_.push_back(header);
  int first = 0, last = -1;
  kv::ExportRowRange(MainStockGrid(), AllDataRBtn()->isChecked(), first, last);
  for (int row = first; row <= last; ++row) {
    StockRecord record;
    StockRecordInit(record);
    // A row whose item left the list has no item number: its movements
    // would be those of every item.
    if (!GlobalStockList.GetRecordAtRow(row, record) || record.品番.isEmpty()) continue;
    if (!BuildItemMovements(record.品番)) return false;
    for (int m = 0; m < movements_.RowCount(); ++m) {
      MovementRow movement;
      movements_.GetRowByIndex(m, movement);
      QStringList cells;
      for (std::size_t j = 0; j < columns_.size(); ++j) {
        QString text;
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

bool TDelivExportForm::BuildExport() {
  CollectCheckedItems();
  if (BuildExportRows()) return true;
  rows_.clear();
  ShowErrorMessage(this, "入出庫データの読み込みに失敗しました。\n出力は行われませんでした。");
  return false;
}

bool TDelivExportForm::WriteCsv(const QString& path, kv::CsvWriteError& error, std::size_t& replaced) {
  return ClsExportDispList::WriteCsvFile(path, rows_, columns_, &error, &replaced);
}

void TDelivExportForm::ExportDone() {
  try {
    SaveDelivExportItems(captions_);
  } catch (const SettingsError& e) {
    ShowErrorMessage(this, "%s", e.Message());
  }
}

void TDelivExportForm::Report(Outcome outcome, const QString& path) {
  ReportExport(outcome, path, QStringLiteral("入出庫情報"));
}
