/*
 * Runs the shipment import on top of the shared import window. PrepareShow reads the CSV file and
 * shows the patterns, and OkBtnClick leads to RunImport, which has the links checked, writes the
 * rows and reports the outcome. The base class keeps the preview, the links and the importing
 * state; this code supplies the targets, the check pass and the writer.
 */
#include "DelivImportFrm.h"

#include <QCheckBox>
#include <QProgressBar>

#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "Kvsetsdef.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "ShipmentImporter.h"
#include "DialogRegistry.h"
#include "StavrokStart.h"
#include "TListView2.h"

namespace fp = kv::FormParamName;

TDelivImportForm::TDelivImportForm(QWidget* parent)
    : kv::ImportWindowBase(parent, QStringLiteral("DelivImportForm"), QStringLiteral("入出庫データ取り込み"), 1,
                           QStringLiteral("DelivImportForm"),
                           {QStringLiteral("セット"), QStringLiteral("解除")}, true) {
  kv::RegisterApplicationWindow(this);
  kv::RegisterLongLivedDialog(QStringLiteral("TDelivImportForm"), this);
}

QString& TDelivImportForm::LastPatternSetting() { return ProjectSettings.DELIVCSVPATTERN; }

void TDelivImportForm::FillTargets() {
  RightDataLV->clear();
  for (const ItemDef& def : StockListItems) {
    // The item number comes from the stock items. Order 0 is set on a copy, so StockListItems
    // keeps its own order.
    if (def.key != u"品番") continue;
    ItemDef first = def;
    first.order = 0;
    ImportPatternStore::AddTargetItem(RightDataLV, first);
  }
  for (const ItemDef& def : ShipmentListItems)
    if (kv::IsShipmentImportTarget(def.key)) ImportPatternStore::AddTargetItem(RightDataLV, def);
}

bool TDelivImportForm::PrepareShow() {
  // The window outlives a showing, so the path, the cancel request and the button are reset each
  // time.
  csvPath_.clear();
  FormParams::GetString(fp::CSVFilePath, csvPath_);
  cancelRequested_ = false;
  OkBtn->SetEnabled(true);
  const kv::SourceReadResult read = engine_.LoadCsvFile(csvPath_);
  // This must precede ShowPatterns, which decides the reading from the source_ that is stored
  // here.
  if (RefusedSource(read, kv::mrCancel)) return false;
  ProgressBar->hide();
  ShowPatterns();
  return true;
}

void TDelivImportForm::OkBtnClick() {
  if (importing_) return;
  // Disabled before Pump, which runs the message loop: a second click there would otherwise start
  // another import before importing_ is set.
  OkBtn->SetEnabled(false);
  Pump();
  RunImport();
  OkBtn->SetEnabled(true);
  Pump();
}

void TDelivImportForm::CheckRows(const kv::ImportLinks& links, kv::ImportCheck& check) {
  kv::CheckShipmentImport(PreviewRows(), links, check);
}

void TDelivImportForm::RunImport() {
  const kv::ImportLinks links = Links();
  kv::ImportCheck check;
  if (!StartImport(links, {QStringLiteral("品番"), QStringLiteral("出庫数"), QStringLiteral("販売日")},
                   QStringLiteral("出庫データ"), check))
    return;
  SetImporting(true);
  const kv::ImportOutcome outcome =
      kv::ImportShipmentRows(GlobalStockList, PreviewRows(), links, check, ProgressOver(80, true));
  SetImporting(false);
  if (outcome.result != kv::ImportResult::Done) {
    MainRefreshStockList(true, false);
    ProgressBar->hide();
  }
  // True for each result but Done, so the lines below run after a completed import.
  if (ReportImportFailure(outcome, QStringLiteral("出庫"))) return;
  MainRefreshStockList(false, false);
  SetProgress(100);
  ShowInfoMessage(this, "CSVファイルから出庫データの取り込みが終了しました。\n%s",
                  kv::ImportDoneCounts(PreviewRows(), check, outcome));
  SetModalResult(kv::mrOk);
}

void kv::RegisterDelivImportForm() {
  kv::RegisterLongLivedWindow(QStringLiteral("TDelivImportForm"),
                              [] { return std::unique_ptr<QWidget>(new TDelivImportForm()); });
}
