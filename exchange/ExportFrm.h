#pragma once

// TExportForm "在庫情報外部出力": exports the stock items of the main stock
// grid (all rows or the selection rectangle) with the columns ticked in its
// check list, as a CSV file, tab text or spreadsheet HTML. The columns named
// in the project's list SOUTITEMS (and 品番 always) start ticked; after each
// successful export the ticked columns are stored there again.

#include "StockGridExportWindow.h"

class TExportForm : public kv::StockGridExportWindow {
  Q_OBJECT

 public:
  explicit TExportForm(QWidget* parent = nullptr);

 protected:
  // The stock columns.
  void AddColumns(const QStringList& stored) override;
  // One row per grid row of the range.
  bool BuildRows() override;
  bool WriteCsv(const QString& path, kv::CsvEncoding encoding, kv::CsvWriteError& error,
                std::size_t& replaced) override;
};
