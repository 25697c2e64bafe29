/*
 * Runs the goods-master import on top of the shared import window. PrepareShow reads the CSV file
 * and notes its folder, which Options hands to both the check pass and the writer. OkBtnClick
 * leads to RunImport, which closes the window with mrOk after a completed import and leaves it
 * open after a failure.
 */
#include "GoodsMasterInportFrm.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QProgressBar>

#include "BitBtn2.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "ImagePictureCodec.h"
#include "Kvsetsdef.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "StockMovementScope.h"
#include "TGroupBox2.h"
#include "TListView2.h"

namespace fp = kv::FormParamName;

TGoodsMasterInportForm::TGoodsMasterInportForm(QWidget* parent)
    : kv::ImportWindowBase(parent, QStringLiteral("GoodsMasterInportForm"),
                           QStringLiteral("商品マスタデータ取り込み"), 2,
                           QStringLiteral("GoodsMasterInportForm"),
                           {QStringLiteral("→ セット"), QStringLiteral("←  解除")}, false) {
  // These replace the object names the base constructor gave, so a lookup by name must use the new
  // ones.
  SettingPanel->setObjectName(QStringLiteral("GroupBox1"));
  BottomPanel->setObjectName(QStringLiteral("GroupBox2"));
}

QString& TGoodsMasterInportForm::LastPatternSetting() { return ProjectSettings.GMASTCSVPATTERN; }

void TGoodsMasterInportForm::FillTargets() {
  RightDataLV->clear();
  for (const ItemDef& def : GoodsMasterListItems) ImportPatternStore::AddTargetItem(RightDataLV, def);
}

bool TGoodsMasterInportForm::PrepareShow() {
  csvPath_.clear();
  FormParams::GetString(fp::CSVFilePath, csvPath_);
  // For "C:/data/goods.csv" this is "C:/data"; without a path it stays empty.
  csvDir_ = csvPath_.isEmpty() ? QString() : QFileInfo(csvPath_).absolutePath();
  ProgressBar->hide();
  const kv::SourceReadResult read = engine_.LoadCsvFile(csvPath_);
  // A file that cannot be opened closes the window with result 3 and no message from here. Other
  // refusals go through RefusedSource, which shows one and closes with mrCancel.
  if (read.status == kv::SourceStatus::CannotOpen) {
    closeResult_ = 3;
    return false;
  }
  if (RefusedSource(read, kv::mrCancel)) return false;
  ShowPatterns();
  return true;
}

void TGoodsMasterInportForm::OkBtnClick() {
  if (importing_) return;
  RunImport();
}

void TGoodsMasterInportForm::CheckRows(const kv::ImportLinks& links, kv::ImportCheck& check) {
  kv::ImagePictureCodec pictures;
  kv::CheckGoodsMasterImport(PreviewRows(), links, Options(), pictures, check);
}

void TGoodsMasterInportForm::RunImport() {
  const kv::ImportLinks links = Links();
  kv::ImportCheck check;
  // The goods ID is the one link that must exist; other targets may stay unlinked.
  if (!StartImport(links, {QStringLiteral("商品ID")}, QStringLiteral("商品マスタ"), check)) return;
  kv::ImagePictureCodec pictures;
  SetImporting(true);
  const kv::ImportOutcome outcome =
      kv::ImportGoodsMasterRows(PreviewRows(), links, check, Options(), pictures, ProgressOver(80, false));
  SetImporting(false);
  if (outcome.result != kv::ImportResult::Done) ProgressBar->hide();
  switch (outcome.result) {
    case kv::ImportResult::Busy:
      ShowErrorMessage(this, "%s", kv::StockBusyMessage());
      return;
    case kv::ImportResult::RowFailed:
      ShowErrorMessage(this, "%d行目（商品ID[%s]）の書き込みに失敗しました。\n商品マスタに変更はありません。",
                       outcome.failedLine, outcome.failedKey);
      return;
    case kv::ImportResult::Cancelled:
    // The progress object is made with cancelling off, so this result has no message of its own
    // and is told as a failed write.
    case kv::ImportResult::Failed:
      ShowErrorMessage(this, "データの書き込みに失敗しました。\n商品マスタに変更はありません。");
      return;
    case kv::ImportResult::Done:
      break;
  }
  SetProgress(100);
  ShowInfoMessage(this, "CSVファイルからから商品マスタデータの取り込みが終了しました。\n%s",
                  kv::ImportDoneCounts(PreviewRows(), check, outcome));
  // Reached after Done alone, as the other cases have returned.
  SetModalResult(kv::mrOk);
}
