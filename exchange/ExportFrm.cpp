#include "ExportFrm.h"

#include <QRadioButton>

#include "ClsStockDataList.h"
#include "ExportItems.h"
#include "Kvsetsdef.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "SettingsStore.h"
#include "StockRecord.h"
#include "XyxGrid.h"

namespace {

QString CaptionOf(const ItemDef& def) { return def.displayName.isEmpty() ? def.key : def.displayName; }

// The live stock columns, or the built-in ones before a project loaded them.
std::vector<ItemDef> StockColumns() {
  if (!StockListItems.empty()) return StockListItems;
  return std::vector<ItemDef>(StockListItemDefaults.begin(), StockListItemDefaults.end());
}

}  // namespace

TExportForm::TExportForm(QWidget* parent)
    : kv::ExportWindowBase(parent, {QStringLiteral("ExportForm"), QStringLiteral("在庫情報外部出力"),
                                    QStringLiteral("OutputRangeGroupBox"), QStringLiteral("出力するデータ範囲の選択"),
                                    QStringLiteral("現在表示中の在庫一覧表の在庫情報"),
                                    QStringLiteral("在庫一覧表で選択されている範囲の在庫情報"),
                                    QStringLiteral("在庫情報を出力する"), QStringLiteral("閉じる"), true}) {}

void TExportForm::FormShow() {
  kv::ExportWindowBase::FormShow();
  FillItemList();
}

void TExportForm::FillItemList() {
  QStringList names;
  try {
    LoadExportItems(names);
  } catch (const SettingsError&) {
    names.clear();
  }
  if (ReadDataLV()) ReadDataLV()->clear();
  for (const ItemDef& def : StockColumns()) {
    const QString caption = CaptionOf(def);
    const bool ticked = def.id == 2 || names.contains(caption, Qt::CaseInsensitive);
    exportList_.AddItem(def, caption, ticked);
  }
  exportList_.SortItems();
}

void TExportForm::CollectCheckedItems() { columns_ = exportList_.CheckedItems(&captions_); }

void TExportForm::BuildExportRows() {
  rows_.clear();
  QStringList header;
  for (const ItemDef& def : columns_) header << def.displayName;
  rows_.push_back(header);
  int first = 0, last = -1;
  kv::ExportRowRange(MainStockGrid(), AllDataRBtn()->isChecked(), first, last);
  for (int row = first; row <= last; ++row) {
    StockRecord record;
    StockRecordInit(record);
    if (!GlobalStockList.GetRecordAtRow(row, record)) StockRecordInit(record);
    QStringList cells;
    for (const ItemDef& def : columns_) {
      QString text;
      cells << StockFieldText(record, text, def.id);
    }
    rows_.push_back(cells);
  }
}

bool TExportForm::BuildExport() {
  CollectCheckedItems();
  BuildExportRows();
  return true;
}

bool TExportForm::WriteCsv(const QString& path, kv::CsvWriteError& error, std::size_t& replaced) {
  return ClsExportDispList::WriteStockListCsvFile(path, rows_, columns_, &error, &replaced);
}

void TExportForm::ExportDone() {
  try {
    SaveExportItems(captions_);
  } catch (const SettingsError& e) {
    ShowErrorMessage(this, "%s", e.Message());
  }
}

void TExportForm::Report(Outcome outcome, const QString& path) {
  ReportExport(outcome, path, QStringLiteral("在庫情報"));
}
