/*
 * Runs the launcher window: a list of the registered projects, with menus and buttons that act on
 * the selected row. FillProjectList loads projects_ and gives each row its index into it, so
 * vector and rows must be rebuilt together. Commands that need a project get a copy of its record
 * through RequireSelection, and several read the register again before acting. Running a project,
 * the import, the support mail and the start-up check are left to hooks set from outside. Timers
 * started on showing and stopped on closing drive the clock, its colours and the start-up check.
 */
#include "ManageFrm.h"

#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTime>
#include <QTimer>

#include <cerrno>
#include <sys/stat.h>

#include "ActionMainMenuBar2.h"
#include "BitBtn2.h"
#include "Canvas.h"
#include "DialogOpeners.h"
#include "FolderCheck.h"
#include "FormPosition.h"
#include "GeneralSettings.h"
#include "Kvcontroldef.h"
#include "Kvdatabasedef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "ProductInfo.h"
#include "ProjectFolderBackup.h"
#include "ProjectStore.h"
#include "SettingsStore.h"
#include "ShellDialogs.h"
#include "ShellHelpers.h"
#include "TListView2.h"
#include "TitleBar.h"
#include "WindowLayout.h"

namespace {

// A TColor holds blue in its high byte and red in its low one: 0xA56110 is blue 0xA5 = 165, green
// 0x61 = 97, red 0x10 = 16.
constexpr TColor kSelectedRow = 0xA56110;        // RGB(16, 97, 165)
constexpr TColor kBackupOlive = 0x00A6A6;        // RGB(166, 166, 0)
constexpr TColor kActiveBorder = 0xB58242;       // RGB(66, 130, 181)
constexpr TColor kInactiveBorder = 0xC99E67;     // RGB(103, 158, 201)
constexpr int kSymbolRole = Qt::UserRole;        // index into the project list
constexpr int kNetworkRole = Qt::UserRole + 1;   // the data folder is a network path

kv::LauncherHooks& Hooks() {
  // Built at the first call, so hooks can be set at any point of start-up, whatever the order in
  // which static objects are made.
  static kv::LauncherHooks hooks;
  return hooks;
}

QImage IconImage(bool network) {
  const QIcon icon =
      QApplication::style()->standardIcon(network ? QStyle::SP_DriveNetIcon : QStyle::SP_DirIcon);
  return icon.pixmap(16, 16).toImage();
}

void SetColor(QWidget* widget, QPalette::ColorRole role, TColor color) {
  QPalette pal = widget->palette();
  pal.setColor(role, kv::toQColor(color));
  widget->setPalette(pal);
  // Without this the labels and frames would not paint the Window colour set above.
  widget->setAutoFillBackground(true);
}

}  // namespace

namespace kv {

// Replaces the whole set of hooks. A window already on show enables or disables its commands only
// when UpdateHookedCommands runs again.
void SetLauncherHooks(LauncherHooks hooks) { Hooks() = std::move(hooks); }
const LauncherHooks& GetLauncherHooks() { return Hooks(); }

}  // namespace kv

TManageForm::TManageForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ManageForm"));
  setWindowTitle(QStringLiteral("Morvane Professional Edition"));

  ActionMainMenuBar = new TActionMainMenuBar2(this);
  ActionMainMenuBar->setObjectName(QStringLiteral("ActionMainMenuBar"));
  ActionMainMenuBar->setGeometry(0, 0, 380, 26);
  BuildMenus();

  ClockPanel = new QLabel(this);
  ClockPanel->setObjectName(QStringLiteral("ClockPanel"));
  ClockPanel->setAlignment(Qt::AlignCenter);
  ClockBorder2 = new QFrame(this);  // left
  ClockBorder1 = new QFrame(this);  // right

  TitleLbl = new QLabel(QStringLiteral("在庫案件選択"), this);
  TitleLbl->setObjectName(QStringLiteral("TitleLbl"));
  TitleLbl->setGeometry(13, 34, 300, 20);

  StocksListView = new TListView2(this);
  StocksListView->setObjectName(QStringLiteral("StocksListView"));
  StocksListView->setGeometry(13, 58, 446, 262);
  StocksListView->setColumnCount(3);
  StocksListView->setHeaderLabels(
      {QStringLiteral("記号"), QStringLiteral("名称"), QStringLiteral("最終ﾊﾞｯｸｱｯﾌﾟ")});
  StocksListView->setColumnWidth(0, 110);
  StocksListView->setColumnWidth(1, 190);
  StocksListView->setColumnWidth(2, 120);
  StocksListView->setRootIsDecorated(false);
  StocksListView->setSelectionMode(QAbstractItemView::SingleSelection);
  StocksListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  StocksListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StocksListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StocksListView->header()->setSectionsClickable(false);
  StocksListView->header()->setSectionsMovable(false);
  StocksListView->SetOnCustomDrawItem([this](QObject*, QTreeWidgetItem* item, kv::Canvas& canvas, bool& def) {
    def = false;
    DrawItem(item, canvas);
  });
  connect(StocksListView, &QTreeWidget::itemDoubleClicked, this, [this] { RunBtnClick(); });
  // The mouse events of an item view arrive at its viewport, so a filter on the view itself would
  // miss the right clicks.
  StocksListView->viewport()->installEventFilter(this);

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  QAction* popupOpen = PopupMenu->addAction(QStringLiteral("在庫案件をエクスプローラーで開く"));
  popupOpen->setObjectName(QStringLiteral("PopupOpenExplorerMenu"));
  connect(popupOpen, &QAction::triggered, this, [this] { OpenExplorerMenuClick(); });

  const int buttonTop = 332;
  // Takes the click handler as a member pointer; the inner lambda keeps its own copy, since the
  // parameter is gone by the time of a click.
  auto makeButton = [this](const char* name, const QString& caption, const QRect& r, void (TManageForm::*handler)()) {
    auto* b = new TBitBtn2(this);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setGeometry(r);
    b->SetOnClick([this, handler](QObject*) { (this->*handler)(); });
    return b;
  };
  BackupFolderBtn = makeButton("BackupFolderBtn", QStringLiteral("バックアップフォルダ"),
                               QRect(13, buttonTop, 128, 34), &TManageForm::BackupFolderBtnClick);
  BackupBtn = makeButton("BackupBtn", QStringLiteral("バックアップ"), QRect(147, buttonTop, 96, 34),
                         &TManageForm::BackupMenuClick);
  RunBtn = makeButton("RunBtn", QStringLiteral("在庫管理実行"), QRect(249, buttonTop, 112, 34),
                      &TManageForm::RunBtnClick);
  EndBtn = makeButton("EndBtn", QStringLiteral("終了"), QRect(367, buttonTop, 92, 34), &TManageForm::EndBtnClick);

  ClockTimer = new QTimer(this);
  ClockTimer->setObjectName(QStringLiteral("ClockTimer"));
  ClockTimer->setInterval(1000);
  connect(ClockTimer, &QTimer::timeout, this, [this] { ClockTimerTimer(); });
  FormActiveTimer = new QTimer(this);
  FormActiveTimer->setObjectName(QStringLiteral("FormActiveTimer"));
  FormActiveTimer->setInterval(100);
  connect(FormActiveTimer, &QTimer::timeout, this, [this] { FormActiveTimerTimer(); });
  StartupTimer = new QTimer(this);
  StartupTimer->setObjectName(QStringLiteral("StartupTimer"));
  // One shot after a millisecond: the check then runs from the event loop, once showEvent has
  // returned, and may open dialogs over a window that is already filled.
  StartupTimer->setSingleShot(true);
  StartupTimer->setInterval(1);
  connect(StartupTimer, &QTimer::timeout, this, [this] {
    if (const auto& check = Hooks().StartupCheck) check(*this);
  });

  // Creation, once per run.
  ClockTimerTimer();
  // The clock is placed from the right edge, so the window needs its width first. At a width of
  // 472 the panel covers 390 to 457, with the border lines at 389 and 458.
  SizeFormToButton(this, EndBtn);
  ClockPanel->setGeometry(width() - 82, 2, 68, 22);
  ClockBorder2->setGeometry(width() - 83, 2, 1, 22);
  ClockBorder1->setGeometry(width() - 14, 2, 1, 22);
  StyleButton(BackupFolderBtn);
  StyleButton(BackupBtn);
  StyleButton(RunBtn);
  StyleButton(EndBtn);
  SetMessageBoxCaption(QStringLiteral("Morvane Professional Edition"));
  // The full width of the last column, kept because FillProjectList narrows the column when the
  // list scrolls and must find its way back.
  thirdColumnWidth_ = StocksListView->columnWidth(2);
  openContext_.Owner = this;
  StyleTitleBar(this);
  StyleForm(this);
  // The controls stand where they were placed: the window keeps its size.
  setFixedSize(size());
  try {
    RestoreFormPosition(this, true);
  } catch (const SettingsError&) {
    // An unreadable settings file leaves the window where it is.
  }
  // Takes its colours from the title bar, hence after the styling; the window is not active yet.
  ApplyClockColors(false);
}

TManageForm::~TManageForm() = default;

// Builds the menus from tables, in which an entry without a name stands for a separator. The names
// become object names, and MenuItem finds the actions by them.
void TManageForm::BuildMenus() {
  struct Item {
    const char* name;
    const char* caption;
    void (TManageForm::*handler)();
  };
  auto addItems = [this](QMenu* menu, std::initializer_list<Item> items) {
    for (const Item& item : items) {
      if (!item.name) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString::fromUtf8(item.caption));
      action->setObjectName(QLatin1String(item.name));
      // The handler is copied out of the table, which no longer exists when the user picks the
      // command.
      connect(action, &QAction::triggered, this, [this, h = item.handler] { (this->*h)(); });
    }
  };
  QMenu* manage = ActionMainMenuBar->addMenu(QStringLiteral("在庫案件管理(&M)"));
  addItems(manage, {{"RefMenu", "在庫案件登録(&S)", &TManageForm::RefMenuClick},
                    {"AddMenu", "在庫案件作成(&A)", &TManageForm::AddMenuClick},
                    {nullptr, nullptr, nullptr},
                    {"BackupMenu", "在庫案件バックアップ(&B)", &TManageForm::BackupMenuClick},
                    {"RestoreMenu", "在庫案件復帰(&R)", &TManageForm::RestoreMenuClick},
                    {nullptr, nullptr, nullptr},
                    {"ModifyMenu", "在庫案件情報変更(&M)", &TManageForm::ModifyMenuClick},
                    {nullptr, nullptr, nullptr},
                    {"DeleteMenu", "在庫案件登録解除(&F)", &TManageForm::DeleteMenuClick},
                    {nullptr, nullptr, nullptr},
                    {"ImportKV12Menu", "Morvane(フリーウェア版)のデータ取込(&Y)", &TManageForm::ImportKV12MenuClick},
                    {nullptr, nullptr, nullptr},
                    {"OpenExplorerMenu", "在庫案件をエクスプローラーで開く(&Z)", &TManageForm::OpenExplorerMenuClick},
                    {nullptr, nullptr, nullptr},
                    {"EndMenu", "終了(&X)", &TManageForm::EndBtnClick}});
  QMenu* settings = ActionMainMenuBar->addMenu(QStringLiteral("設定(&O)"));
  addItems(settings, {{"TrayIconMenu", "最小化時アイコン表示(&T)", &TManageForm::TrayIconMenuClick},
                      {"MinimizeMenu", "起動時最小化(&M)", &TManageForm::MinimizeMenuClick},
                      {nullptr, nullptr, nullptr},
                      {"InitWinPosMenu", "Morvaneのウィンドウ位置と配置をインストール時に戻す(&Z)",
                       &TManageForm::InitWinPosMenuClick}});
  // Possible only after addItems has made the actions. Both marks get their state in showEvent.
  MenuItem(QStringLiteral("TrayIconMenu"))->setCheckable(true);
  MenuItem(QStringLiteral("MinimizeMenu"))->setCheckable(true);
  QMenu* database = ActionMainMenuBar->addMenu(QStringLiteral("データベース管理(&D)"));
  addItems(database, {{"CompactDBMenu", "データベース最適化/修復(&C)", &TManageForm::CompactDBMenuClick}});
  QMenu* help = ActionMainMenuBar->addMenu(QStringLiteral("ヘルプ(&H)"));
  addItems(help, {{"HelpMenu", "MorvaneProfessional Editionヘルプ(&H)", &TManageForm::HelpMenuClick},
                  {nullptr, nullptr, nullptr},
                  {"FerrowynMenu", "Ferrowynホームページ(&D)", &TManageForm::FerrowynMenuClick},
                  {"KVProfessionalEditionMenu", "Morvane Professional Edition紹介ページ(&P)",
                   &TManageForm::KVProfessionalEditionMenuClick},
                  {"AskMenu", "Ferrowynへお問合せ(&A)", &TManageForm::AskMenuClick},
                  {"SupportMailMenu", "サポート用メール送信(&S)", &TManageForm::SupportMailMenuClick},
                  {nullptr, nullptr, nullptr},
                  {"VersionMenu", "バージョン情報(&Z)", &TManageForm::VersionMenuClick}});
}

// Gives null for a name that no action bears, and the callers use the result at once; a name
// changed in BuildMenus has to be changed in the MenuItem calls too.
QAction* TManageForm::MenuItem(const QString& name) const { return findChild<QAction*>(name); }

// ---------------------------------------------------------------------------
// Showing, closing, activity

void TManageForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A show event from the window system, such as the return from the minimized state, must not
  // reload the list and lose the selection.
  if (e->spontaneous()) return;
  ClockTimer->start();
  FormActiveTimer->start();
  setWindowTitle(QStringLiteral("Morvane Professional Edition"));
  FillProjectList();
  StocksListView->setFocus();
  MenuItem(QStringLiteral("TrayIconMenu"))->setChecked(GetMinimizeTrayIcon());
  MenuItem(QStringLiteral("MinimizeMenu"))->setChecked(GetMinimizeRun());
  UpdateHookedCommands();
  // Started last, so the check finds the list filled and the commands in their right state.
  StartupTimer->start();
}

// A command is enabled just while its hook holds a function. This covers the button and the menu
// items; a double click on the list does not pass through here, so RunBtnClick tests its hook
// itself.
void TManageForm::UpdateHookedCommands() {
  RunBtn->SetEnabled(static_cast<bool>(Hooks().Run));
  MenuItem(QStringLiteral("ImportKV12Menu"))->setEnabled(static_cast<bool>(Hooks().ImportFreeEdition));
  MenuItem(QStringLiteral("SupportMailMenu"))->setEnabled(static_cast<bool>(Hooks().ComposeSupportMail));
}

void TManageForm::closeEvent(QCloseEvent* e) {
  // The window manager's close (Alt+F4) does not end the program.
  if (e->spontaneous()) {
    e->ignore();
    return;
  }
  // Reached through close(), as called by EndBtnClick and InitWinPosMenuClick, which is not
  // spontaneous.
  try {
    if (savePositionOnClose_) SaveFormPosition(this, true);
  } catch (const SettingsError&) {
    // The position is not worth stopping the end of the program for.
  }
  // The timers stop before Ended goes out, so no tick or late start-up check runs against a window
  // that has finished.
  ClockTimer->stop();
  FormActiveTimer->stop();
  StartupTimer->stop();
  e->accept();
  emit Ended();
}

void TManageForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::ActivationChange) {
    // clockActive_ has to match the colours last painted, because FormActiveTimerTimer repaints on
    // a difference between the two. ApplyClockColors does not set it, so each caller that changes
    // the colours on activity does.
    clockActive_ = isActiveWindow();
    ApplyClockColors(clockActive_);
  }
}

void TManageForm::ApplyClockColors(bool active) {
  const kv::TitleBar* bar = kv::TitleBar::Find(this);
  // With a title bar the panel takes its background and so blends into it; without one, fixed
  // colours for the active and inactive state stand in.
  const TColor panel = bar ? (active ? bar->GetBackgroundColor() : bar->GetInactiveBackgroundColor())
                           : (active ? TColor(0xA56110) : TColor(0xB58242));
  SetColor(ClockPanel, QPalette::Window, panel);
  SetColor(ClockPanel, QPalette::WindowText, clWhite);
  const TColor border = active ? kActiveBorder : kInactiveBorder;
  SetColor(ClockBorder1, QPalette::Window, border);
  SetColor(ClockBorder2, QPalette::Window, border);
}

void TManageForm::ClockTimerTimer() {
  ClockPanel->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
}

void TManageForm::FormActiveTimerTimer() {
  // Polled ten times a second beside changeEvent. While the program is active, the colours change
  // only when the state differs from clockActive_; another window of the program in front, such as
  // a dialog, counts as inactive here.
  if (QApplication::applicationState() == Qt::ApplicationActive) {
    const bool thisActive = QApplication::activeWindow() == this;
    if (thisActive && !clockActive_) {
      ApplyClockColors(true);
      clockActive_ = true;
    } else if (!thisActive && clockActive_) {
      ApplyClockColors(false);
      clockActive_ = false;
    }
  } else {
    ApplyClockColors(false);
    clockActive_ = false;
  }
}

bool TManageForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == StocksListView->viewport() && e->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(e);
    // The row under the pointer becomes current before the menu opens, so the menu's command acts
    // on that row. A click on the empty area keeps the selection, and without any selection no
    // menu appears. Returning true keeps the click from the list itself.
    if (me->button() == Qt::RightButton) {
      if (QTreeWidgetItem* item = StocksListView->itemAt(me->position().toPoint()))
        StocksListView->setCurrentItem(item);
      if (StocksListView->GetItemIndex() >= 0) PopupMenu->popup(me->globalPosition().toPoint());
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// The list

void TManageForm::FillProjectList() {
  ProjectRecord inUse;
  // Stays empty when no project is in use; the loop below then selects nothing.
  const QString inUseSymbol = LoadProjectInUse(inUse) ? inUse.Symbol : QString();
  LoadProjectList(projects_);
  StocksListView->clear();
  // Taken once, so the ages in all rows are measured from the same moment.
  const double now = kv::NowDayCount();
  QTreeWidgetItem* selected = nullptr;
  for (std::size_t i = 0; i < projects_.size(); ++i) {
    const ProjectRecord& r = projects_[i];
    // The height set below is, for a font 15 pixels high, max(20, 18) + 2 = 22, and for one of 24
    // pixels max(20, 27) + 2 = 29.
    auto* item = new QTreeWidgetItem(StocksListView);
    // A row holds the 16-pixel icon drawn 4 pixels down and the text drawn
    // 3 pixels down, whole.
    item->setSizeHint(0, QSize(0, std::max(4 + 16, 3 + StocksListView->fontMetrics().height()) + 2));
    item->setText(0, r.Symbol);
    item->setText(1, r.Name);
    item->setText(2, kv::LastBackupText(r.LastBackupTime, now));
    // An index instead of a pointer: it means something only until projects_ is loaded again,
    // which is why the rows are made anew each time.
    item->setData(0, kSymbolRole, static_cast<qulonglong>(i));
    item->setData(0, kNetworkRole, IsUncPath(r));
    if (!selected && r.Symbol == inUseSymbol && !inUseSymbol.isEmpty()) selected = item;
  }
  int visibleRows = 0;
  if (QTreeWidgetItem* first = StocksListView->topLevelItem(0)) {
    // Measured on the first row as it is laid out. A height of 0 leaves visibleRows at 0, and the
    // column then keeps its full width.
    const int rowHeight = StocksListView->visualItemRect(first).height();
    if (rowHeight > 0) visibleRows = StocksListView->viewport()->height() / rowHeight;
  }
  // Makes room for the vertical scroll bar, as there is no horizontal one. With rows of 22 pixels
  // in a viewport of 240, 240 / 22 = 10 rows fit; the eleventh project narrows the last column
  // from 120 to 95.
  const bool scrolls = StocksListView->topLevelItemCount() > visibleRows && visibleRows > 0;
  StocksListView->setColumnWidth(2, scrolls ? thirdColumnWidth_ - 25 : thirdColumnWidth_);
  if (selected) {
    StocksListView->SetItemIndex(StocksListView->indexOfTopLevelItem(selected));
    StocksListView->scrollToItem(selected);
  } else {
    // With no project in use the user has to pick a row; until then RequireSelection refuses the
    // commands.
    StocksListView->SetItemIndex(-1);
  }
}

const ProjectRecord* TManageForm::RowProject(const QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  const qulonglong i = item->data(0, kSymbolRole).toULongLong();
  // An index beyond the list gives null, which SelectedProject and DrawItem both handle.
  return i < projects_.size() ? &projects_[i] : nullptr;
}

bool TManageForm::SelectedProject(ProjectRecord& record) const {
  const int index = StocksListView->GetItemIndex();
  if (index < 0) return false;
  const ProjectRecord* r = RowProject(StocksListView->topLevelItem(index));
  if (!r) return false;
  // A copy, so the caller's record stays valid when FillProjectList replaces projects_ during the
  // command.
  record = *r;
  return true;
}

// The common start of the commands that need a project: it fills `record`, or tells the user to
// select a row and gives false, after which the command just returns.
bool TManageForm::RequireSelection(ProjectRecord& record) {
  if (!SelectedProject(record)) {
    ShowErrorMessage(this, "在庫案件を選択してください");
    return false;
  }
  return true;
}

void TManageForm::DrawItem(QTreeWidgetItem* item, kv::Canvas& canvas) {
  try {
    const int index = StocksListView->indexOfTopLevelItem(item);
    // Compared by index and not by focus, so the chosen row stays coloured while a button or a
    // dialog has the focus.
    const bool current = index >= 0 && index == StocksListView->GetItemIndex();
    const TColor fill = current ? kSelectedRow : clWhite;
    const TColor text = current ? clWhite : clBlack;
    canvas.brush = kv::Brush{fill, bsSolid};
    canvas.pen = kv::Pen{fill, 1, psSolid, {}};
    // The background of the whole row goes first; icon and texts are drawn over it.
    canvas.FillRect(StocksListView->ItemBounds(item));
    canvas.brush = kv::Brush{fill, bsClear};
    canvas.font.color = text;

    const QRect label = StocksListView->ItemLabelRect(item, 0);
    canvas.Draw(label.left(), label.top() + 4, IconImage(item->data(0, kNetworkRole).toBool()));
    canvas.brush = kv::Brush{fill, bsSolid};
    // The icon takes 16 pixels and a gap of 6 follows, so the text starts at 22. The width is held
    // at 0 or more for a column narrower than that.
    const QRect symbolRect(label.left() + 22, label.top(), std::max(0, label.width() - 22), label.height());
    // Texts wider than their column end in "…"; the list shows them whole
    // as tooltips.
    StocksListView->DrawCellText(canvas, item, 0, symbolRect, label.left() + 22, label.top() + 3, item->text(0));
    for (int column = 1; column < StocksListView->columnCount(); ++column) {
      const QRect r = StocksListView->ItemLabelRect(item, column);
      TColor color = text;
      if (column == 2) {
        const ProjectRecord* project = RowProject(item);
        // Class 1 gives olive and class 3 red, any other class the row's own text colour. These
        // colours also replace the white of a selected row. A row without a record is classed as
        // if its last backup time were 0.
        const int ageClass = BackupAgeClass(project ? project->LastBackupTime : 0.0);
        if (ageClass == 1)
          color = kBackupOlive;
        else if (ageClass == 3)
          color = clRed;
      }
      // Set for each column, because the backup column may have its own colour.
      canvas.font.color = color;
      StocksListView->DrawCellText(canvas, item, column, r, r.left() + 4, r.top() + 3, item->text(column));
    }
  } catch (const std::exception& ex) {
    // Not from inside the paint: the message opens after it.
    if (drawErrorPending_) return;
    // Stays set until the message is closed, so failing repaints behind the message do not queue
    // one message after another. With `this` as the timer's context, the call is dropped if the
    // window is destroyed first.
    drawErrorPending_ = true;
    const QString what = QString::fromUtf8(ex.what());
    QTimer::singleShot(0, this, [this, what] {
      ShowErrorMessage(this, "エラー発生[%s]", what);
      drawErrorPending_ = false;
    });
  }
}

// ---------------------------------------------------------------------------
// Project commands

void TManageForm::AddMenuClick() {
  ProjectRecord record;
  ProjectRecordInit(record);
  if (ShowAddAnkenDialog(record) != kv::mrOk) return;
  // Both checks show their own message, so a refusal just ends the command with nothing
  // registered.
  if (!CheckOutsideBackupRoot(record.Dir)) return;
  if (!CheckFolderUsable(record.Dir, ValidateProjectFolder(record.Dir, true))) return;
  if (RegisterProject(record)) {
    // Marked as in use before the list is filled, because FillProjectList selects the row of the
    // project in use; the new project is thus the selected one.
    SetProjectInUse(record.Symbol);
    FillProjectList();
  } else {
    ShowErrorMessage(this, "在庫案件の作成に失敗しました");
  }
}

// Takes the same steps as AddMenuClick for a project that exists already: the folder check gets
// false instead of true, and RegisterExistingProject does the registering.
void TManageForm::RefMenuClick() {
  ProjectRecord record;
  ProjectRecordInit(record);
  if (ShowRefAnkenDialog(record) != kv::mrOk) return;
  if (!CheckOutsideBackupRoot(record.Dir)) return;
  if (!CheckFolderUsable(record.Dir, ValidateProjectFolder(record.Dir, false))) return;
  if (RegisterExistingProject(record)) {
    SetProjectInUse(record.Symbol);
    FillProjectList();
  } else {
    ShowErrorMessage(this, "在庫案件の登録に失敗しました");
  }
}

void TManageForm::ModifyMenuClick() {
  ProjectRecord row;
  if (!RequireSelection(row)) return;
  ProjectRecord record;
  ProjectRecordInit(record);
  // Reads the register again, as its entry may have changed since the list was filled.
  FindProject(row.Symbol, record);
  QString name = record.Name;
  QString dir = record.Dir;
  if (ShowChangeAnkenDialog(record.Symbol.isEmpty() ? row.Symbol : record.Symbol, name, dir) != kv::mrOk) return;
  // The symbol identifies the record in the register, so it is taken from the row; only name and
  // folder come from the dialog.
  record.Symbol = row.Symbol;
  record.Name = name;
  record.Dir = dir;
  if (SaveProjectRecord(record))
    FillProjectList();
  else
    ShowErrorMessage(this, "在庫案件の変更に失敗しました");
}

void TManageForm::DeleteMenuClick() {
  ProjectRecord row;
  if (!RequireSelection(row)) return;
  // Starts from the values of the row, for the question below to have a name to show, and then
  // takes those of the register.
  ProjectRecord record = row;
  FindProject(row.Symbol, record);
  if (AskYesNo(this, "在庫案件[%s]の登録を解除してもよろしいですか", record.Name) != kv::kAnswerYes) return;
  if (UnregisterProject(record, false)) {
    ShowInfoMessage(this, "在庫案件[%s]の登録解除に成功しました。", record.Name);
    FillProjectList();
  } else {
    ShowErrorMessage(this, "在庫案件の登録解除に失敗しました。");
  }
}

void TManageForm::OpenExplorerMenuClick() {
  ProjectRecord row;
  if (!RequireSelection(row)) return;
  ProjectRecord record = row;
  FindProject(row.Symbol, record);
  struct stat st {};
  // With an empty folder name stat is not called and leaves errno alone. An EACCES from some
  // earlier call would then pick the access-denied message instead of the not-found one.
  errno = 0;
  if (record.Dir.isEmpty() || ::stat(QFile::encodeName(record.Dir).constData(), &st) != 0) {
    if (errno == EACCES || errno == EPERM)
      ShowErrorMessage(this,
                       "在庫案件データの格納フォルダ[%s]のアクセスが拒否されました。\n機器の接続やネットワークなどを確認して下さい。",
                       record.Dir);
    else
      ShowErrorMessage(this,
                       "在庫案件データの格納フォルダ[%s]が見つかりません。\n機器の接続やネットワークなどを確認して下さい。",
                       record.Dir);
  }
  kv::OpenFolderInFileManager(record.Dir);
}

void TManageForm::BackupMenuClick() {
  ProjectRecord row;
  if (!RequireSelection(row)) return;
  ProjectRecord record;
  // A project that has left the register since the list was filled ends the command here.
  if (!FindProject(row.Symbol, record)) {
    ShowErrorMessage(this, "存在しない在庫案件です。\n処理を中止します。");
    return;
  }
  const QString path = QDir(record.Dir).filePath(QString::fromLatin1(kv::kProjectDatabaseName));
  // The file is opened keyed but not upgraded, so a project that was never
  // run can be backed up as it is.
  if (!InitDatabaseEngine() || !OpenProjectDatabaseKeyed(path)) {
    // Closed on failure as well, since the opening may have stopped halfway.
    CloseProjectDatabase();
    ShowErrorMessage(this, "選択した在庫案件のデータベースファイル[%s]のオープンに失敗しました。", path);
    return;
  }
  // The result is kept while the database is closed and the engine released, so neither the
  // message nor the backup dialog runs with the project's file held open by this window.
  const bool checked = ProjectVersionTableReadable();
  CloseProjectDatabase();
  ReleaseDatabaseEngine();
  if (!checked) {
    ShowErrorMessage(this,
                     "在庫案件のデータベースファイル[%s]のテーブルチェックに失敗しました。\n"
                     "データベースファイルが壊れている可能性があります。\nバックアップの復帰を検討してくださいい。",
                     path);
    return;
  }
  // The last-backup column changes with a backup, so the list is filled again.
  if (ShowBackupAnkenDialog(record) == kv::mrOk) FillProjectList();
}

void TManageForm::RestoreMenuClick() {
  ShowRestoreDialog();
  // Filled again whatever the dialog did, as its outcome is not looked at here; a restored project
  // shows up at once.
  FillProjectList();
}

void TManageForm::BackupFolderBtnClick() { ShowBackupFolderDialog(); }

void TManageForm::CompactDBMenuClick() {
  ProjectRecord row;
  if (!RequireSelection(row)) return;
  if (CompactProjectDatabase(row.Symbol))
    ShowInfoMessage(this, "在庫案件の最適化/修復が完了しました。");
  else
    ShowErrorMessage(this, "在庫案件の最適化/修復に失敗しました。");
}

void TManageForm::ImportKV12MenuClick() {
  const auto& import = Hooks().ImportFreeEdition;
  if (!import) return;
  QString symbol, name, position, dir;
  if (ShowImportKV12Dialog(symbol, name, position, dir) != kv::mrOk) return;
  // On success the list is filled before the message, so the imported project is already visible
  // behind it. On failure nothing is said here.
  if (import(symbol, name, position, dir)) {
    FillProjectList();
    ShowInfoMessage(this, "Morvane(フリーウェア版)のデータ取り込みが完了しました。");
  }
}

void TManageForm::RunBtnClick() {
  // A double click on the list also comes here, even while the button is disabled, hence the test.
  if (const auto& run = Hooks().Run) run(*this);
}

void TManageForm::EndBtnClick() { close(); }

// ---------------------------------------------------------------------------
// Settings and help

void TManageForm::TrayIconMenuClick() {
  // The stored setting decides, not the check mark: Qt has already flipped the mark of a checkable
  // action when this runs. Setting it from the new value keeps the two in step.
  const bool value = !GetMinimizeTrayIcon();
  SetMinimizeTrayIcon(value);
  MenuItem(QStringLiteral("TrayIconMenu"))->setChecked(value);
}

void TManageForm::MinimizeMenuClick() {
  // Works from the stored setting in the same way as TrayIconMenuClick.
  const bool value = !GetMinimizeRun();
  SetMinimizeRun(value);
  MenuItem(QStringLiteral("MinimizeMenu"))->setChecked(value);
}

void TManageForm::InitWinPosMenuClick() {
  if (AskYesNo(this, "Morvaneのウィンドウ位置と配置をインストール時に戻します。\nよろしいでしょうか。") !=
      kv::kAnswerYes)
    return;
  ResetWindowLayout();
  savePositionOnClose_ = false;  // the reset position stands
  ShowInfoMessage(this,
                  "Morvaneのウィンドウ位置と配置をインストール時に戻しました。\nOKボタンをクリックした後、Morvaneを再起動してください。");
  // Ends the launcher through closeEvent, which skips SaveFormPosition because of the flag cleared
  // above; saving would write the present position over the reset one.
  close();
}

void TManageForm::HelpMenuClick() { OpenHelpFile(); }

void TManageForm::FerrowynMenuClick() { OpenDocument(QString::fromLatin1(kv::kMakerHomePage)); }

void TManageForm::KVProfessionalEditionMenuClick() {
  OpenDocument(QString::fromLatin1(kv::kProductPage));
}

void TManageForm::AskMenuClick() { OpenDocument(QString::fromLatin1(kv::kContactPage)); }

void TManageForm::SupportMailMenuClick() {
  // The menu item is disabled without a hook; the test covers a hook removed since
  // UpdateHookedCommands last ran.
  if (const auto& compose = Hooks().ComposeSupportMail) compose(this);
}

void TManageForm::VersionMenuClick() { ShowAboutBox(); }
