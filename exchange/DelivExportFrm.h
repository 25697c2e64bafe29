#pragma once

// TDelivExportForm "入出庫データ外部出力": exports the in/out rows of the
// items in the main stock grid (all rows or the selection rectangle), one
// output row per movement, optionally led by columns of the item (品番,
// 商品ID, 商品名, 通し番号, always first). The columns named in the
// project's list DELIVOUT_ITEMS start ticked; after each successful export
// the ticked columns are stored there again.
//
// A grid row whose item is no longer loaded is skipped. When the movements
// of an item cannot be read, the window says so and exports nothing.

#include "StockGridExportWindow.h"
#include "Shipmentdisplistdef.h"

class TDelivExportForm : public kv::StockGridExportWindow {
  Q_OBJECT

 public:
  explicit TDelivExportForm(QWidget* parent = nullptr);

  // The in/out rows of one item into the window's in/out list; false when
  // a read or the build failed.
  bool BuildItemMovements(const QString& goodsTurn);
  // One row per movement of each grid row's item; false when the
  // movements of an item could not be read.
  bool BuildExportRows();

  int StockExportColumnCount() const { return stockExportColumnCount_; }
  const ShipmentDispList& MovementList() const { return movements_; }

 protected:
  // The item columns offered first, then the in/out columns.
  void AddColumns(const QStringList& stored) override;
  // The item columns ticked counted, then the rows; says so when the
  // movements could not be read.
  bool BuildRows() override;
  bool WriteCsv(const QString& path, kv::CsvEncoding encoding, kv::CsvWriteError& error,
                std::size_t& replaced) override;

 private:
  ShipmentDispList movements_;
  int stockExportColumnCount_ = 0;
};
