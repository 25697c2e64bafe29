/*
 * Lets the user run an external background remover on one picture and accept or discard what it
 * wrote. The caller sets the input path before showing; each show loads that picture through
 * ShowInput, and RunRemover starts the program, waits and puts its output in the same picture
 * control. Buttons end the dialog through a modal result, and done decides whether the output file
 * survives. Since events are processed during the wait, running_ guards against a second run and
 * against closing.
 */
#include "removeBackgroundFrm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "BitBtn2.h"
#include "ExternalPrograms.h"
#include "Graphics.h"
#include "ImageBase.h"
#include "Kvwindowdef.h"
#include "MediaPrograms.h"
#include "MediaTempFiles.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "ShellHelpers.h"

namespace {

// Lets pending repaints and clicks through while RunRemover is still on the stack, so handlers can
// be entered again from here.
void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

TBitBtn2* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
  auto* button = new TBitBtn2(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->SetCaption(caption);
  button->setGeometry(geometry);
  return button;
}

}  // namespace

TremoveBackgroundForm::TremoveBackgroundForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("removeBackgroundForm"));
  setWindowTitle(QStringLiteral("背景除去"));
  resize(640, 540);

  imagePanel_ = new QFrame(this);
  imagePanel_->setObjectName(QStringLiteral("ImagePanel"));
  imagePanel_->setGeometry(8, 8, 624, 440);
  imagePanel_->setAutoFillBackground(true);
  QPalette silver = imagePanel_->palette();
  silver.setColor(QPalette::Window, kv::toQColor(clSilver));
  imagePanel_->setPalette(silver);

  mainImage_ = new kv::ImageBase(imagePanel_);
  mainImage_->setObjectName(QStringLiteral("MainImage"));
  // The picture fills the panel from 0, 0 and shares its parent with the message panel, so both
  // use the same coordinates.
  mainImage_->setGeometry(imagePanel_->rect());
  mainImage_->SetCenter(true);
  mainImage_->SetProportional(true);

  messagePanel_ = new QFrame(imagePanel_);
  messagePanel_->setObjectName(QStringLiteral("MessagePanel"));
  messagePanel_->setFrameShape(QFrame::Box);
  messagePanel_->setAutoFillBackground(true);
  QPalette white = messagePanel_->palette();
  white.setColor(QPalette::Window, Qt::white);
  messagePanel_->setPalette(white);
  auto* lines = new QVBoxLayout(messagePanel_);
  for (const QString& text : {QStringLiteral("現在処理中です、しばらくお待ちください。"),
                              QStringLiteral("※初回は背景削除AIデータのダウンロードのため１～３分間の時間が必要です。")}) {
    auto* line = new QLabel(text, messagePanel_);
    line->setAlignment(Qt::AlignCenter);
    lines->addWidget(line);
  }
  // RunRemover centres this size over the picture: in a 624x440 control it lands at x = (624 -
  // 560) / 2 = 32 and y = (440 - 80) / 2 = 180.
  messagePanel_->resize(560, 80);
  messagePanel_->hide();

  gpuModeCheckBox_ = new QCheckBox(QStringLiteral("利用可能な場合GPUを使用して高速化する"), this);
  gpuModeCheckBox_->setObjectName(QStringLiteral("GPUModeCheckBox"));
  gpuModeCheckBox_->setGeometry(8, 456, 400, 22);

  removeBackgroundBtn_ = MakeButton(this, "removeBackgroundBtn", QStringLiteral("背景除去"), {8, 490, 140, 32});
  applyBtn_ = MakeButton(this, "ApplyBtn", QStringLiteral("商品画像に適用"), {156, 490, 140, 32});
  resetBtn_ = MakeButton(this, "resetBtn", QStringLiteral("リセット"), {304, 490, 120, 32});
  closeBtn_ = MakeButton(this, "closeBtn", QStringLiteral("閉じる"), {512, 490, 120, 32});
  removeBackgroundBtn_->SetOnClick([this](QObject*) { RunRemover(); });
  // The button is enabled only after a result was loaded, so this way out implies a readable
  // output file.
  applyBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrOk); });
  resetBtn_->SetOnClick([this](QObject*) { ShowInput(); });
  closeBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  StyleTitleBar(this);
  for (TBitBtn2* button : {removeBackgroundBtn_, applyBtn_, resetBtn_, closeBtn_}) StyleButton(button);
}

void TremoveBackgroundForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  // Loading waits for the show because the paths are set after construction.
  ShowInput();
}

// Brings the dialog back to its state before a run. It serves both the first show and the reset
// button, so a result file still named by ResultPicturePath is deleted here.
void TremoveBackgroundForm::ShowInput() {
  if (!ResultPicturePath.isEmpty() && QFileInfo::exists(ResultPicturePath)) QFile::remove(ResultPicturePath);
  ResultPicturePath.clear();
  mainImage_->GetPicture().Clear();
  mainImage_->GetPicture().LoadFromFile(InputPicturePath);
  removeBackgroundBtn_->SetEnabled(true);
  applyBtn_->SetEnabled(false);
  resetBtn_->SetEnabled(false);
  messagePanel_->hide();
  // The box returns to the stored setting. A choice made since then is lost unless a run has saved
  // it.
  gpuModeCheckBox_->setChecked(ProjectSettings.IS_USE_GPU);
}

void TremoveBackgroundForm::RunRemover() {
  // The event processing below can deliver another click before the first run is over.
  if (running_) return;
  running_ = true;
  for (TBitBtn2* button : {closeBtn_, removeBackgroundBtn_, applyBtn_, resetBtn_}) {
    button->SetEnabled(false);
    ProcessMessages();
  }
  // Centred over the picture control (integer halves, toward zero).
  messagePanel_->move((mainImage_->width() - messagePanel_->width()) / 2 + mainImage_->x(),
                      (mainImage_->height() - messagePanel_->height()) / 2 + mainImage_->y());
  messagePanel_->show();
  messagePanel_->raise();
  // The message has to be painted now, before the wait begins.
  ProcessMessages();

  // The output of an earlier run is the dialog's own temporary file.
  if (!ResultPicturePath.isEmpty()) QFile::remove(ResultPicturePath);
  // A new name for each run, with any earlier output already deleted, means that a file found at
  // this path afterwards came from this run. An empty name is caught below, before the program is
  // started.
  ResultPicturePath = kv::FreeMediaTempPath(QStringLiteral(".png"));

  // The choice is kept even when the run then fails.
  ProjectSettings.IS_USE_GPU = gpuModeCheckBox_->isChecked();
  SaveProjectSettings();

  QStringList arguments;
  if (gpuModeCheckBox_->isChecked()) arguments << QStringLiteral("/gpu");
  arguments << InputPicturePath << ResultPicturePath;
  const QString remover = kv::BackgroundRemoverProgram();
  if (ResultPicturePath.isEmpty()) {
    ShowErrorMessage(this, "背景削除中にエラーが発生しました。\nインストールフォルダにPelvane.exeが存在するか確認して下さい。");
  } else if (!RunAndWait(remover, arguments)) {
    // The program itself could not be run, which is reported apart from a run that left no output.
    kv::ReportProgramNotStarted(this, kv::ExternalProgram::BackgroundRemover, remover);
  } else if (!QFileInfo::exists(ResultPicturePath)) {
    ShowErrorMessage(this,
                     "Pelvaneからの実行結果が出力されていませんでした。\nインストールフォルダにPelvane.exeが存在するか確認して下さい。");
  } else {
    kv::Picture result;
    // The file's existence is not enough: a file that does not load as a picture is an error too,
    // and leaves the apply button disabled.
    if (!result.LoadFromFile(ResultPicturePath)) {
      ShowErrorMessage(this, "Pelvaneからの実行結果が不正です。\nPelvaneが正しくインストールされているか確認して下さい。");
    } else {
      mainImage_->SetPicture(result);
      // Apply and reset become usable only on this path. After a failure just the remover and
      // close buttons come back, so the user can try again.
      applyBtn_->SetEnabled(true);
      resetBtn_->SetEnabled(true);
    }
  }

  messagePanel_->hide();
  ProcessMessages();
  removeBackgroundBtn_->SetEnabled(true);
  ProcessMessages();
  closeBtn_->SetEnabled(true);
  ProcessMessages();
  running_ = false;
}

// Refuses the window system's close request during a run; otherwise the base class handles it.
void TremoveBackgroundForm::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
    return;
  }
  kv::ModalDialog::closeEvent(event);
}

void TremoveBackgroundForm::done(int result) {
  // Escape and the title bar's close button wait for the remover too.
  if (running_) return;
  // The picture is dropped before the file it was loaded from is deleted.
  mainImage_->GetPicture().Clear();
  // Only an applied result is handed on (and removed by the caller); any
  // other output of the remover goes with the dialog.
  if (result != kv::mrOk && !ResultPicturePath.isEmpty()) QFile::remove(ResultPicturePath);
  kv::ModalDialog::done(result);
}
