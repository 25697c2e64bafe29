/*
 * Fills the check list on showing, turns the ticked entries into the columns to export and stores
 * their captions afterwards. BuildExport sets columns_ and captions_ together; StartRows then
 * takes its header from columns_, and ExportDone saves captions_ as the last build left them.
 */
#include "StockGridExportWindow.h"

#include <QRadioButton>
#include <utility>

#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "SettingsStore.h"
#include "TListView2.h"
#include "XyxGrid.h"

namespace kv {

StockGridExportWindow::StockGridExportWindow(QWidget* parent, const ExportWindowTexts& texts,
                                             StoredColumnList stored, QString subject)
    : ExportWindowBase(parent, texts), stored_(stored), subject_(std::move(subject)) {}

void StockGridExportWindow::FormShow() {
  ExportWindowBase::FormShow();
  QStringList names;
  try {
    stored_.load(names);
  } catch (const SettingsError&) {
    // The load may have filled part of the list before it threw; an unreadable list counts as an
    // empty one.
    names.clear();
  }
  if (ReadDataLV()) ReadDataLV()->clear();
  AddColumns(names);
  exportList_.SortItems();
}

bool StockGridExportWindow::BuildExport() {
  columns_ = exportList_.CheckedItems(&captions_);
  if (columns_.empty()) {
    // Rows without a column would be empty lines: nothing is written or copied.
    ShowWarningMessage(this, "出力するデータ項目が選択されていません。\n出力する項目にチェックを付けてください。");
    return false;
  }
  return BuildRows();
}

void StockGridExportWindow::ExportDone() {
  try {
    stored_.save(captions_);
  } catch (const SettingsError& e) {
    // The export itself is already done here, so a failed save is just reported.
    ShowErrorMessage(this, "%s", e.Message());
  }
}

void StockGridExportWindow::Report(Outcome outcome, const QString& path) { ReportExport(outcome, path, subject_); }

void StockGridExportWindow::StartRows(int& first, int& last) {
  // rows_ is kept between exports; without this a second export would add its rows to the first.
  rows_.clear();
  QStringList header;
  for (const ItemDef& def : columns_) header << def.displayName;
  rows_.push_back(header);
  ExportRowRange(MainStockGrid(), AllDataRBtn()->isChecked(), first, last);
}

QString StockGridExportWindow::CaptionOf(const ItemDef& def) {
  return def.displayName.isEmpty() ? def.key : def.displayName;
}

}  // namespace kv
