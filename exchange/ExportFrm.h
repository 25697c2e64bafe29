#pragma once

// TExportForm "在庫情報外部出力": exports the stock items of the main stock
// grid (all rows or the selection rectangle) with the columns ticked in its
// check list, as a CSV file, tab text or spreadsheet HTML. The columns named
// in the project's list SOUTITEMS (and 品番 always) start ticked; after each
// successful export the ticked columns are stored there again.

#include "ExportWindowBase.h"

class TExportForm : public kv::ExportWindowBase {
  Q_OBJECT

 public:
  explicit TExportForm(QWidget* parent = nullptr);

  // Fills the check list from the stock columns and SOUTITEMS.
  void FillItemList();
  // The ticked columns in list order.
  void CollectCheckedItems();
  // Row 0 the display names, then one row per grid row of the range.
  void BuildExportRows();

 protected:
  void FormShow() override;
  bool BuildExport() override;
  bool WriteCsv(const QString& path, kv::CsvWriteError& error, std::size_t& replaced) override;
  void ExportDone() override;
  void Report(Outcome outcome, const QString& path) override;

 private:
  QStringList captions_;
};
