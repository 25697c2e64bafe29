/*
 * Carries out the launcher's run command and its start-up checks. A run checks the chosen project
 * and the backup folder, hides the launcher, opens the project, starts the backup copier as a
 * separate process and stays in RunMainForm until the main window closes; then the launcher
 * returns. The abnormal-end flag links one run to the next: it is raised once the project is open
 * or the opening has failed, and an orderly close of the main window clears it. If it is still up
 * at the next start, the restore window is offered.
 */
#include "ProjectRun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>

#include "BitBtn2.h"
#include "DialogOpeners.h"
#include "FolderCheck.h"
#include "GeneralSettings.h"
#include "Kvdatabasedef.h"
#include "ManageFrm.h"
#include "MessageRoutines.h"
#include "ProjectOpen.h"
#include "ProjectFolderBackup.h"
#include "ProjectStore.h"
#include "SystemInfo.h"

namespace {

// A function-local static, so it exists whenever another start-up routine sets it. Empty means
// that QProcess starts the tool.
kv::DetachedStarter& Starter() {
  static kv::DetachedStarter starter;
  return starter;
}

void ShowStartFailure(TManageForm& launcher) {
  ShowErrorMessage(&launcher,
                   "Morvaneの起動に失敗しました。\n次回起動時に「在庫案件復帰」を起動します。\n"
                   "必要な場合は「在庫案件復帰」から過去データを復帰させて下さい。\nMorvaneを終了します。");
}

// The run button is disabled for the whole command and enabled again
// however it ends.
class RunButtonLock {
 public:
  explicit RunButtonLock(TManageForm& launcher) : launcher_(launcher) {
    launcher_.RunBtn->SetEnabled(false);
    // Handles waiting events now, so that the button is drawn disabled before the long work
    // begins.
    QCoreApplication::processEvents();
  }
  ~RunButtonLock() {
    launcher_.RunBtn->SetEnabled(true);
    QCoreApplication::processEvents();
  }

 private:
  TManageForm& launcher_;
};

}  // namespace

// Returns the replaced starter so that the caller can put it back later.
kv::DetachedStarter kv::SetBackupToolStarter(DetachedStarter starter) {
  DetachedStarter previous = std::move(Starter());
  Starter() = std::move(starter);
  return previous;
}

QString kv::BackupToolPath() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Oxlund")); }

// Creates a real temporary file instead of reading permission flags, so a full or write-protected
// volume can show up as well.
bool CheckBackupFolderWritable() {
  const QString root = GetBackupRoot();
  if (root.isEmpty() || !QFileInfo(root).isDir()) return false;
  QTemporaryFile probe(QDir(root).filePath(QStringLiteral(".kvwrite_XXXXXX")));
  return probe.open();  // removed again when the probe goes
}

// Interval 1 means one backup a day per project; other values make each run due. Today's entries
// are found by name alone: for symbol AB, today's eight digits plus 143000_AB match, while
// 143000_AB2 does not.
bool IsBackupDue(const ProjectRecord& record) {
  if (GetBackupInterval() != 1) return true;
  const QRegularExpression todays(QStringLiteral("^") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                  QStringLiteral("\\d{6}_") + QRegularExpression::escape(record.Symbol) +
                                  QStringLiteral("$"));
  const QStringList entries =
      QDir(GetBackupRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QString& name : entries)
    if (todays.match(name).hasMatch()) return false;
  return true;
}

void StartBackupTool(const ProjectRecord& record) {
  // The name must keep this form, 14 digits, underscore, symbol, because IsBackupDue searches for
  // it.
  const QString folder =
      QDir(GetBackupRoot())
          .filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("_") +
                    record.Symbol);
  const QStringList arguments{record.Dir, folder};
  const bool started =
      Starter() ? Starter()(kv::BackupToolPath(), arguments) : QProcess::startDetached(kv::BackupToolPath(), arguments);
  // The copier leaves its own trace once it runs; one that never started
  // gets it here, so that the next show of the launcher tells of it.
  if (!started) kv::MarkBackupUnfinished(folder);
}

void CheckFailedBackups(TManageForm& launcher) {
  const QStringList failed = kv::TakeUnfinishedBackups(kv::ConfiguredBackupRoot());
  if (failed.isEmpty()) return;
  ShowWarningMessage(&launcher,
                     "前回の自動バックアップに失敗しました。\nバックアップフォルダ[%s]へのコピーが完了していません。\n"
                     "残り容量や書き込み権限などをチェックしてください。",
                     failed.front());
}

void CheckAbnormalEnd(TManageForm& launcher) {
  if (!GetAbnormalEndFlag()) return;
  ShowWarningMessage(&launcher,
                     "前回、Morvaneは異常終了しました。\n必要があれば次に表示される「在庫案件復帰」で過去のデータを復元して下さい。");
  ShowRestoreDialog();
  // A restore may have changed the projects, so the list is read again.
  launcher.FillProjectList();
}

void RunProject(TManageForm& launcher) {
  RunButtonLock lock(launcher);
  ProjectRecord selected;
  if (!launcher.SelectedProject(selected)) {
    ShowErrorMessage(&launcher, "在庫案件を選択してください");
    return;
  }
  // Looks the project up afresh, as the list on screen may be out of date.
  if (!FindProject(selected.Symbol, CurrentProject)) {
    ShowErrorMessage(&launcher, "存在しない在庫案件です。\n処理を中止します。");
    return;
  }
  if (!kv::MainWindowAvailable()) {
    ShowErrorMessage(&launcher, "在庫管理画面を利用できません。\n処理を中止します。");
    return;
  }
  if (!CheckFolderUsable(CurrentProject.Dir, ValidateProjectFolder(CurrentProject.Dir, false))) return;
  if (!CheckBackupFolderWritable()) {
    ShowErrorMessage(&launcher,
                     "バックアップフォルダが正しく設定されていません。\n「バックアップフォルダ」ボタンをクリックして、\n"
                     "書き込み可能なフォルダを設定してください。");
    return;
  }
  const QString root = GetBackupRoot();
  if (!CheckFolderUsable(root, ValidateProjectFolder(root, false))) return;

  launcher.hide();
  // Decided here but acted on only after a successful opening, so a failed one starts no copy.
  const bool due = IsBackupDue(CurrentProject);
  // OpenProject reads its project from this entry, so it must be set first.
  SetProjectInUse(CurrentProject.Symbol);
  if (!InitDatabaseEngine()) {
    SetAbnormalEndFlag(true);
    ShowStartFailure(launcher);
    launcher.close();
    return;
  }
  try {
    ProjectOpenContext& context = launcher.OpenContext();
    context.Owner = &launcher;
    if (!OpenProject(context)) {
      SetAbnormalEndFlag(true);
      ShowStartFailure(launcher);
      ReleaseDatabaseEngine();
      launcher.close();
      return;
    }
    // Stays raised while the main window runs; kv::EndRunNormally lowers it, so a crash leaves it
    // for CheckAbnormalEnd.
    SetAbnormalEndFlag(true);
    if (due) StartBackupTool(CurrentProject);
    CreateSessionLogPath();
    launcher.ClockTimer->stop();
    launcher.FormActiveTimer->stop();
    RunMainForm();
  } catch (...) {
    ReleaseDatabaseEngine();
    throw;
  }
  ReleaseDatabaseEngine();
  // Called once by hand, so that its work does not wait for the first tick.
  launcher.ClockTimerTimer();
  launcher.ClockTimer->start();
  launcher.FormActiveTimer->start();
  launcher.FillProjectList();
  launcher.show();
}

void kv::InstallLauncherRunHooks() {
  // Starts from the current hooks, so those set by others survive.
  LauncherHooks hooks = GetLauncherHooks();
  hooks.Run = [](TManageForm& launcher) { RunProject(launcher); };
  hooks.StartupCheck = [](TManageForm& launcher) {
    CheckFailedBackups(launcher);
    CheckAbnormalEnd(launcher);
  };
  SetLauncherHooks(std::move(hooks));
}
