#pragma once

// TManageForm: the project launcher, the program's first window. It lists
// the registered projects and carries every command on whole projects.
// Closing it ends the program (it emits Ended); a close asked by the window
// manager (Alt+F4) is refused, "終了", the title bar's close button and
// close() from the program close it.
//
// Running a project, the check after each show and the free-edition import
// are supplied by other parts of the program through kv::LauncherHooks;
// while a hook is missing its button or menu item is disabled. The backup,
// restore and backup-folder windows are reached through their openers.

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "ProjectRecord.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTimer;
class QTreeWidgetItem;
class TActionMainMenuBar2;
class TBitBtn2;
class TListView2;
class TManageForm;

namespace kv {
class Canvas;
}

// What the launcher hands to the opening of a project: the launcher as the
// owner of the opener's messages, and the record the opener fills with the
// project in use.
struct ProjectOpenContext {
  QWidget* Owner = nullptr;
  ProjectRecord Project;
};

namespace kv {

struct LauncherHooks {
  // "在庫管理実行" and a double click in the list.
  std::function<void(TManageForm& launcher)> Run;
  // Runs once, 1 ms after every show of the launcher.
  std::function<void(TManageForm& launcher)> StartupCheck;
  // Takes the free edition's data over as a new project; true on success.
  std::function<bool(const QString& symbol, const QString& name, const QString& position, const QString& dir)>
      ImportFreeEdition;
  // Composes the support mail.
  std::function<void(QWidget* owner)> ComposeSupportMail;
};

// Replaces the hooks; launchers read them when they are shown and when a
// command runs.
void SetLauncherHooks(LauncherHooks hooks);
const LauncherHooks& GetLauncherHooks();


}  // namespace kv

class TManageForm : public QWidget {
  Q_OBJECT
 public:
  explicit TManageForm(QWidget* parent = nullptr);
  ~TManageForm() override;

  // Components.
  TListView2* StocksListView = nullptr;
  QLabel* TitleLbl = nullptr;
  TBitBtn2* BackupFolderBtn = nullptr;
  TBitBtn2* BackupBtn = nullptr;
  TBitBtn2* RunBtn = nullptr;
  TBitBtn2* EndBtn = nullptr;
  TActionMainMenuBar2* ActionMainMenuBar = nullptr;
  QMenu* PopupMenu = nullptr;
  QLabel* ClockPanel = nullptr;
  QFrame* ClockBorder1 = nullptr;
  QFrame* ClockBorder2 = nullptr;
  QTimer* ClockTimer = nullptr;
  QTimer* FormActiveTimer = nullptr;
  QTimer* StartupTimer = nullptr;

  // The menu item by its object name ("AddMenu", "ModifyMenu", "TrayIconMenu"
  // ...), or null.
  QAction* MenuItem(const QString& name) const;

  // Reloads the register into the list and selects the project in use.
  void FillProjectList();
  // The record of the selected row; false when no row is selected.
  bool SelectedProject(ProjectRecord& record) const;
  ProjectOpenContext& OpenContext() { return openContext_; }

  // Command handlers.
  void RefMenuClick();
  void AddMenuClick();
  void BackupMenuClick();
  void RestoreMenuClick();
  void ModifyMenuClick();
  void DeleteMenuClick();
  void ImportKV12MenuClick();
  void OpenExplorerMenuClick();
  void EndBtnClick();
  void TrayIconMenuClick();
  void MinimizeMenuClick();
  void InitWinPosMenuClick();
  void CompactDBMenuClick();
  void HelpMenuClick();
  void FerrowynMenuClick();
  void KVProfessionalEditionMenuClick();
  void AskMenuClick();
  void SupportMailMenuClick();
  void VersionMenuClick();
  void RunBtnClick();
  void BackupFolderBtnClick();
  void ClockTimerTimer();
  void FormActiveTimerTimer();

  // Whether the clock shows its active colours.
  bool ClockActive() const { return clockActive_; }

 signals:
  // The launcher closed: the program ends.
  void Ended();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BuildMenus();
  void DrawItem(QTreeWidgetItem* item, kv::Canvas& canvas);
  void ApplyClockColors(bool active);
  void UpdateHookedCommands();
  // The row's project, null for none.
  const ProjectRecord* RowProject(const QTreeWidgetItem* item) const;
  // Shows "在庫案件を選択してください" and gives false without a selected row.
  bool RequireSelection(ProjectRecord& record);

  std::vector<ProjectRecord> projects_;
  ProjectOpenContext openContext_;
  int thirdColumnWidth_ = 120;
  bool clockActive_ = false;
  bool drawErrorPending_ = false;
  bool savePositionOnClose_ = true;
};
