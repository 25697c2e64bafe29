/*
 * Exports the stock grid itself, one output row per grid row in the chosen range. AddColumns
 * offers the stock columns, BuildRows turns each grid row into text cells in the order of
 * columns_, and WriteCsv hands the table to the writer that also copies the pictures.
 */
#include "ExportFrm.h"

#include "ClsStockDataList.h"
#include "ExportItems.h"
#include "Kvsetsdef.h"
#include "StockGridBinding.h"
#include "StockRecord.h"

namespace {

// The live stock columns, or the built-in ones before a project loaded them.
std::vector<ItemDef> StockColumns() {
  if (!StockListItems.empty()) return StockListItems;
  return std::vector<ItemDef>(StockListItemDefaults.begin(), StockListItemDefaults.end());
}

}  // namespace

TExportForm::TExportForm(QWidget* parent)
    : kv::StockGridExportWindow(parent,
                                {QStringLiteral("ExportForm"), QStringLiteral("在庫情報外部出力"),
                                 QStringLiteral("OutputRangeGroupBox"), QStringLiteral("出力するデータ範囲の選択"),
                                 QStringLiteral("現在表示中の在庫一覧表の在庫情報"),
                                 QStringLiteral("在庫一覧表で選択されている範囲の在庫情報"),
                                 QStringLiteral("在庫情報を出力する"), QStringLiteral("閉じる"), true},
                                {LoadExportItems, SaveExportItems}, QStringLiteral("在庫情報")) {}

void TExportForm::AddColumns(const QStringList& stored) {
  for (const ItemDef& def : StockColumns()) {
    const QString caption = CaptionOf(def);
    // The column with id 2 starts ticked whatever the stored list holds; this sets only the
    // starting state.
    const bool ticked = def.id == 2 || stored.contains(caption, Qt::CaseInsensitive);
    exportList_.AddItem(def, caption, ticked);
  }
}

bool TExportForm::BuildRows() {
  int first = 0, last = -1;
  StartRows(first, last);
  for (int row = first; row <= last; ++row) {
    StockRecord record;
    StockRecordInit(record);
    // A failed lookup resets the record and still gives a row, so the output keeps as many data
    // rows as the range has.
    if (!GlobalStockGrid.GetRecordAtRow(row, record)) StockRecordInit(record);
    QStringList cells;
    for (const ItemDef& def : columns_) {
      QString text;
      cells << StockFieldText(record, text, def.id);
    }
    rows_.push_back(cells);
  }
  return true;
}

bool TExportForm::WriteCsv(const QString& path, kv::CsvEncoding encoding, kv::CsvWriteError& error,
                           std::size_t& replaced) {
  // This writer cuts picture cells down to file names and puts copies of the pictures beside the
  // CSV file.
  return ClsExportDispList::WriteStockListCsvFile(path, rows_, columns_, &error, &replaced, encoding);
}
