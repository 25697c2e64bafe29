/*
 * Starts outside programs and words the message shown when one fails. Each opener builds a report
 * closure before starting anything and passes it to the start routine for a failure that shows
 * only later. A start that fails at once is reported by the opener itself, through the same
 * closure or, for a missing help file, with a message of its own.
 */
#include "ExternalPrograms.h"

#include "GeneralSettings.h"
#include "MessageRoutines.h"
#include "SettingsStore.h"
#include "ShellHelpers.h"

#include <QPointer>
#include <QWidget>

namespace kv {

namespace {

// Where a program of section STANDARD is set.
QString SettingsKey(const char* name) {
  return QStringLiteral("設定ファイル(") + SettingsFilePath() + QStringLiteral(")の[STANDARD] ") +
         QString::fromLatin1(name);
}

}  // namespace

void ReportProgramNotStarted(QWidget* owner, ExternalProgram which, const QString& program) {
  QString what;
  QString setting;
  // A new enumerator needs its own case here, or the message shows an empty program kind and an
  // empty place to set it.
  switch (which) {
    case ExternalProgram::OnScreenKeyboard:
      what = QStringLiteral("スクリーンキーボード");
      setting = SettingsKey("OSK_PATH");
      break;
    case ExternalProgram::PaintProgram:
      what = QStringLiteral("ペイントブラシ");
      setting = SettingsKey("PAINT_PATH");
      break;
    case ExternalProgram::PictureEditor:
      what = QStringLiteral("画像編集ソフト");
      setting = QStringLiteral("画像の右クリックメニューの「画像編集ソフトの設定」");
      break;
    case ExternalProgram::BackgroundRemover:
      what = QStringLiteral("背景除去プログラム");
      setting = SettingsKey("PELVANE_PATH");
      break;
    case ExternalProgram::HelpViewer:
      what = QStringLiteral("ヘルプビューア");
      setting = QStringLiteral("デスクトップの既定のアプリケーション(CHMファイル)");
      break;
    case ExternalProgram::MailProgram:
      what = QStringLiteral("メールソフト");
      setting = QStringLiteral("デスクトップの既定のアプリケーション(メール)");
      break;
  }
  // For PaintProgram the first line begins ペイントブラシ[program] and the second names the settings
  // file's path, [STANDARD] and PAINT_PATH.
  ShowErrorMessage(owner, "%s[%s]を起動できません。\n%sで設定してください。", what, program, setting);
}

void OpenOnScreenKeyboard(QWidget* owner) {
  // The report can run from the event loop after the owner has closed; the weak pointer then gives
  // null instead of a dangling window.
  const QPointer<QWidget> window(owner);
  const QString program = OnScreenKeyboardProgram();
  const auto report = [window, program] {
    ReportProgramNotStarted(window.data(), ExternalProgram::OnScreenKeyboard, program);
  };
  if (!StartOnScreenKeyboard(owner, report)) report();
}

bool OpenMailProgram(QWidget* owner, const MailRequest& request) {
  const QPointer<QWidget> window(owner);
  const QString launcher = DesktopLauncher();
  const auto report = [window, launcher] {
    ReportProgramNotStarted(window.data(), ExternalProgram::MailProgram, launcher);
  };
  if (SendMailTo(request, report)) return true;
  report();
  return false;
}

void OpenHelpDocument(const QString& path) {
  const QString launcher = DesktopLauncher();
  const auto report = [launcher] { ReportProgramNotStarted(nullptr, ExternalProgram::HelpViewer, launcher); };
  if (OpenDocumentWatched(path, report)) return;
  // Only a missing file gets this message; any other immediate failure is put down to the viewer.
  if (GetLastOpenError() == kOpenErrorFileNotFound)
    // No help file comes with the program: say so beside the missing path.
    ShowErrorMessage(nullptr, "ヘルプファイル[%s]のオープンに失敗しました。\nヘルプファイルはこのプログラムに付属していません。",
                     path);
  else
    report();
}

}  // namespace kv
