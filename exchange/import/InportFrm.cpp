/*
 * Takes a file or a pasted table through a stock import in two stages: PrepareShow reads the
 * arguments, loads the source into the engine and lays out the patterns, and OkBtnClick later
 * checks the linked rows and writes them. The check pass and the write both take their rows from
 * PreviewRows and their settings from Options, so they work on the same data. PrepareShow has to
 * succeed first, since it sets the picture folder that Options hands on.
 */
#include "InportFrm.h"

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
#include "Stockfolderdef.h"
#include "TListView2.h"

namespace fp = kv::FormParamName;

TInportForm::TInportForm(QWidget* parent)
    : kv::ImportWindowBase(parent, QStringLiteral("InportForm"), QStringLiteral("在庫データ取り込み"), 0,
                           QStringLiteral("InportForm"),
                           {QStringLiteral("セット"), QStringLiteral("解除")}, true) {}

QString& TInportForm::LastPatternSetting() { return ProjectSettings.STOCKCSVPATTERN; }

void TInportForm::FillTargets() {
  RightDataLV->clear();
  for (const ItemDef& def : StockListItems)
    if (kv::IsStockImportTarget(def.key)) ImportPatternStore::AddTargetItem(RightDataLV, def);
}

bool TInportForm::PrepareShow() {
  clipboard_ = false;
  FormParams::GetBool(fp::import_type, clipboard_);
  clipboardText_.clear();
  csvPath_.clear();
  csvDir_.clear();
  FormParams::GetString(fp::ClipBoardStr, clipboardText_);
  FormParams::GetString(fp::CSVFilePath, csvPath_);
  FormParams::GetString(fp::CSVFileDir, csvDir_);
  // A pasted table has no folder of its own, so Options then passes an empty picture folder.
  if (clipboard_) csvDir_.clear();
  OkBtn->SetEnabled(true);
  cancelRequested_ = false;
  const kv::SourceReadResult read =
      clipboard_ ? engine_.SplitTabText(clipboardText_) : engine_.LoadCsvFile(csvPath_);
  if (RefusedSource(read, kv::mrCancel)) return false;
  ProgressBar->hide();
  ShowPatterns();
  setWindowTitle(clipboard_ ? QStringLiteral("Excelから貼り付け") : QStringLiteral("在庫データ取り込み"));
  return true;
}

void TInportForm::OkBtnClick() {
  // The message loop runs during the import, so a second call can arrive while the first is still
  // writing.
  if (importing_) return;
  OkBtn->SetEnabled(false);
  Pump();
  RunImport();
  OkBtn->SetEnabled(true);
  Pump();
}

kv::StockImportOptions TInportForm::Options() const {
  kv::StockImportOptions options;
  options.pictureFolder = csvDir_;
  options.folderId = CurrentFolder.folderId;
  options.virtualFolder = StockFolderRecordIsVirtual(CurrentFolder);
  return options;
}

void TInportForm::CheckRows(const kv::ImportLinks& links, kv::ImportCheck& check) {
  kv::CheckStockImport(PreviewRows(), links, Options(), check);
}

void TInportForm::RunImport() {
  const kv::ImportLinks links = Links();
  kv::ImportCheck check;
  if (!StartImport(links, {QStringLiteral("品番")}, QStringLiteral("在庫情報"), check)) return;
  SetImporting(true);
  // `check` carries the rows refused in StartImport. With a span of 70, grid row 50 of 100 shows
  // 10 + 35 = 45.
  const kv::ImportOutcome outcome =
      kv::ImportStockRows(GlobalStockList, PreviewRows(), links, check, Options(), ProgressOver(70, true));
  SetImporting(false);
  // The transaction has ended: now the messages.
  if (outcome.result != kv::ImportResult::Done) {
    MainRefreshStockList(true, false);
    ProgressBar->hide();
  }
  // At most five picture messages are shown, and they do not keep a Done import from finishing.
  if (!outcome.pictureMessages.isEmpty() && outcome.result == kv::ImportResult::Done)
    ShowErrorMessage(this, "%s", outcome.pictureMessages.mid(0, 5).join(u'\n'));
  // Returning here leaves the modal result unset; only a Done import reaches mrOk.
  if (ReportImportFailure(outcome, QStringLiteral("在庫"))) return;
  MainRefreshStockList(true, false);
  SetProgress(100);
  Pump();
  MainRefreshStockList(false, false);
  ShowInfoMessage(this, "CSVファイルから在庫データの取り込みが終了しました。\n%s",
                  kv::ImportDoneCounts(PreviewRows(), check, outcome));
  SetModalResult(kv::mrOk);
}
