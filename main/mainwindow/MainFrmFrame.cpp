// The frame of the main window: the title band with the clock, the two docks
// and the stored layout, the menu bar, the status bar, the tray icon and the
// orderly close of a project.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>
#include <QScopeGuard>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "BitBtn2.h"
#include "BorderSpeedButton.h"
#include "ClsStockDataList.h"
#include "ControlClasses.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "ExternalPrograms.h"
#include "FileChooser.h"
#include "FormParamNames.h"
#include "FormPosition.h"
#include "FormParams.h"
#include "GeneralSettings.h"
#include "ImportSource.h"
#include "Kvdatabasedef.h"
#include "Kvwindowdef.h"
#include "MainFrm.h"
#include "MainStatusBar.h"
#include "MainTray.h"
#include "MessageRoutines.h"
#include "ModalResult.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "ProjectStore.h"
#include "ReceivingPanelFrame.h"
#include "ReceivingPanelLink.h"
#include "SettingsStore.h"
#include "ShellDialogs.h"
#include "ShellHelpers.h"
#include "ShipSummaryList.h"
#include "SpeedButton2.h"
#include "StockFolderFrm.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "StockMovementScope.h"
#include "Srchconddef.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "ProductInfo.h"
#include "SupportMail.h"
#include "SystemInfo.h"
#include "TextHelpers.h"
#include "TitleBar.h"
#include "Waresummarylistdef.h"
#include "WindowLayout.h"
#include "Wshistorydef.h"
#include "XyxGrid.h"
#include "yxDAODataBase.h"

namespace fp = kv::FormParamName;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

constexpr int kTitleBandHeight = 36;
// Title band colours (0x00BBGGRR).
constexpr TColor kTitleActive = 0xA56110;    // RGB 16, 97, 165
constexpr TColor kTitleInactive = 0xB58242;  // RGB 66, 130, 181
constexpr TColor kBorderActive = 0xB58242;
constexpr TColor kBorderInactive = 0xC99D67;  // RGB 103, 157, 201
// A collapsed dock panel, and the least a splitter leaves a panel.
constexpr int kCollapsedPanel = 4;
constexpr int kMinimumPanel = 16;

const char* const kWarningExport =
    "現在、在庫情報が一件も表示されてないため、在庫データ外部出力を実行する事が出来ません。\n"
    "詳細検索などの設定で在庫情報を表示した状態で、在庫データ外部出力を選択してください。";
const char* const kWarningDelivExport =
    "現在、在庫情報が一件も表示されてないため、出庫データ外部出力を実行する事が出来ません。\n"
    "詳細検索などの設定で在庫情報を表示した状態で、出庫データ外部出力を選択してください。";
const char* const kWarningStockListPrint =
    "現在、在庫情報が一件も表示されてないため、在庫一覧印刷を実行する事が出来ません。\n"
    "詳細検索などの設定で在庫情報を表示した状態で、在庫一覧印刷を選択してください。";
const char* const kWarningItemDisplayPrint =
    "現在、在庫情報が一件も表示されてないため、現品票印刷を実行する事が出来ません。\n"
    "詳細検索などの設定で在庫情報を表示した状態で、現品票印刷を選択してください。";
const char* const kWarningInventoryPrint =
    "現在、在庫情報が一件も表示されてないため、棚卸支援表印刷を実行する事が出来ません。\n"
    "詳細検索などの設定で在庫情報を表示した状態で、棚卸支援表印刷を選択してください。";

// The buttons of each house style, by object name; a button not built yet is
// passed over.
const char* const kBlueButtons[] = {"ShipmentReferenceBtn", "ShipmentBtn", "DispUpBtn", "DispDownBtn",
                                    "EndBtn", "PasswordBtn", "ScreenKeyboardBtn"};
const char* const kRedButtons[] = {"WarehousingBtn",    "AddStockBtn",       "DeleteStockBtn", "StockChangeBtn",
                                   "WarehousingRefBtn", "ShipmentReturnBtn", "InventoryBtn"};
const char* const kGreenButtons[] = {"SummaryBtn", "SortStockBtn"};
const char* const kSpeedButtons[] = {"FolderDispBtn",        "StockRefBtn",       "BarWarehousingBtn",
                                     "BarShipmentBtn",       "BarShipmentReturnBtn", "BarInventoryBtn",
                                     "BarWareHousingReturnBtn", "BarGoodsTurnBtn", "BarGoodsIDBtn",
                                     "ContinuousCaptureBtn", "MatchSrchBtn",      "GoodsTurnSrchBtn",
                                     "GoodsNameSrchBtn"};

// The grid-command actions and the menu each goes into, after the action
// named in the third column (empty: at the end).
struct GridActionPlace {
  const char* action;
  const char* menu;
  const char* after;
};
const GridActionPlace kGridActionPlaces[] = {
    {"Action31", "ViewMenu", "SummaryMenu"},
    {"Action32", "ViewMenu", "Action31"},
    {"Action41", "SettingMenu", "UnitMasterMenu"},
};

// Calls back when the watched widget changes its size.
class ResizeWatch : public QObject {
 public:
  ResizeWatch(QWidget* watched, std::function<void()> onResize) : QObject(watched), onResize_(std::move(onResize)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) onResize_();
    return false;
  }

 private:
  std::function<void()> onResize_;
};

void Fill(QWidget* widget, TColor color) {
  if (widget) kv::SetControlColor(widget, color);
}

void FitFloatingDock(QDockWidget* dock) {
  // A floating panel stays within the screen's working area, frame and
  // buttons with it: on a small screen it is made smaller and scrolls what
  // it cannot show.
  const QScreen* screen = dock->screen();
  if (!dock->isFloating() || !screen) return;
  const QSize frame = dock->frameGeometry().size() - dock->size();
  const QSize room = screen->availableGeometry().size() - frame;
  dock->setMinimumSize(dock->minimumSizeHint().boundedTo(room));
  // The frame is placed within the area: its place and its outer size.
  const QRect fitted = kv::FitIntoScreen(QRect(dock->pos(), dock->size().boundedTo(room) + frame), dock);
  dock->move(fitted.topLeft());
  dock->resize(fitted.size() - frame);
}

}  // namespace

// ------------------------------------------------------------------ layout interface

class TMainForm::FrameLayout : public kv::MainWindowLayout {
 public:
  explicit FrameLayout(TMainForm& form) : f_(form) {}

  QRect Bounds() const override {
    const QPoint frameOffset = f_.geometry().topLeft() - f_.pos();
    if (f_.isMaximized()) return QRect(f_.normalGeometry().topLeft() - frameOffset, f_.normalGeometry().size());
    return QRect(f_.pos(), f_.size());
  }
  void SetBounds(const QRect& bounds) override {
    // Bounds kept from a larger screen, or the default size on a small one,
    // are fitted into the screen's working area: every edge of the window
    // (its buttons, its status bar) stays within reach.
    const QRect fitted = kv::FitIntoScreen(bounds, &f_);
    f_.move(fitted.topLeft());
    f_.resize(fitted.size());
  }
  bool IsMaximized() const override { return f_.isMaximized(); }
  void SetMaximized(bool maximized) override {
    const bool wasMaximized = f_.isMaximized();
    const QRect normal = Bounds();
    Qt::WindowStates state = f_.windowState();
    state.setFlag(Qt::WindowMaximized, maximized);
    f_.setWindowState(state);
    // The normal bounds at once, not whenever the window system gets to it.
    if (wasMaximized && !maximized) SetBounds(normal);
  }

  int SavedBottomDockHeight() const override { return f_.SavedBottomHeight; }
  void SetSavedBottomDockHeight(int height) override { f_.SavedBottomHeight = height; }
  int SavedLeftDockWidth() const override { return f_.SavedLeftWidth; }
  void SetSavedLeftDockWidth(int width) override { f_.SavedLeftWidth = width; }

  QSize DockPanelSize(kv::DockPanel panel) const override {
    SettleLayout();
    QDockWidget* dock = VisibleDockIn(panel);
    const QWidget* centre = f_.centralWidget();
    if (!dock) {
      return panel == kv::DockPanel::Left ? QSize(kCollapsedPanel, centre->height())
                                          : QSize(centre->width(), kCollapsedPanel);
    }
    return dock->size();
  }
  void SetDockPanelWidth(kv::DockPanel panel, int width) override {
    if (panel != kv::DockPanel::Left) return;
    if (QDockWidget* dock = DockedIn(panel)) Resize(dock, width, Qt::Horizontal);
    // The folder window asks for the saved width when it is shown; the
    // width of the stored record is what the panel keeps.
    pendingLeftWidth_ = width;
  }
  void SetDockPanelHeight(kv::DockPanel panel, int height) override {
    if (panel != kv::DockPanel::Bottom) return;
    if (DockedIn(panel)) f_.AskBottomHeight(height);
  }

  kv::DockPanel HostOf(kv::DockedWindow window) const override {
    QDockWidget* dock = Dock(window);
    if (dock->isFloating()) return kv::DockPanel::None;
    switch (f_.dockWidgetArea(dock)) {
      case Qt::LeftDockWidgetArea:
        return kv::DockPanel::Left;
      case Qt::BottomDockWidgetArea:
        return kv::DockPanel::Bottom;
      default:
        return kv::DockPanel::None;
    }
  }
  void DockInto(kv::DockedWindow window, kv::DockPanel panel) override {
    QDockWidget* dock = Dock(window);
    if (panel == kv::DockPanel::None) {
      dock->setFloating(true);
      return;
    }
    const Qt::DockWidgetArea area =
        panel == kv::DockPanel::Left ? Qt::LeftDockWidgetArea : Qt::BottomDockWidgetArea;
    if (f_.dockWidgetArea(dock) != area) f_.addDockWidget(area, dock);
    dock->setFloating(false);
  }
  bool IsShown(kv::DockedWindow window) const override { return !Dock(window)->isHidden(); }
  void SetShown(kv::DockedWindow window, bool shown) override {
    QDockWidget* dock = Dock(window);
    if (!shown) f_.KeepPanelSize(dock);
    if (QWidget* client = dock->widget()) client->setVisible(shown);
    dock->setVisible(shown);
    if (shown && window == kv::DockedWindow::Folder && pendingLeftWidth_ > 0) {
      if (QDockWidget* left = DockedIn(kv::DockPanel::Left); left == dock) Resize(dock, pendingLeftWidth_, Qt::Horizontal);
      pendingLeftWidth_ = 0;
    }
  }
  QRect WindowBounds(kv::DockedWindow window) const override {
    SettleLayout();
    QDockWidget* dock = Dock(window);
    return QRect(dock->pos(), dock->size());
  }
  void SetWindowPos(kv::DockedWindow window, const QPoint& leftTop) override {
    QDockWidget* dock = Dock(window);
    if (dock->isFloating()) dock->move(leftTop);
  }
  void SetWindowSize(kv::DockedWindow window, const QSize& size) override {
    QDockWidget* dock = Dock(window);
    if (dock->isFloating() && size.isValid()) dock->resize(size);
  }
  QSize UndockSize(kv::DockedWindow window) const override {
    return window == kv::DockedWindow::Folder ? f_.folderUndockSize_ : f_.receivingUndockSize_;
  }
  void SetUndockSize(kv::DockedWindow window, const QSize& size) override {
    (window == kv::DockedWindow::Folder ? f_.folderUndockSize_ : f_.receivingUndockSize_) = size;
  }

  bool IsStatusBarShown() const override { return !f_.StatusBar1->isHidden(); }
  void SetStatusBarShown(bool shown) override {
    f_.StatusBar1->setVisible(shown);
    if (QAction* action = f_.MenuAction(QStringLiteral("StatusBarMenu"))) action->setChecked(shown);
  }

  // The docks of the window's panel that are docked (not floating).
  QDockWidget* DockedIn(kv::DockPanel panel) const {
    for (QDockWidget* dock : {f_.LeftPanel, f_.BottomPanel})
      if (!dock->isFloating() && HostOf(dock == f_.LeftPanel ? kv::DockedWindow::Folder
                                                             : kv::DockedWindow::Receiving) == panel)
        return dock;
    return nullptr;
  }
  QDockWidget* VisibleDockIn(kv::DockPanel panel) const {
    QDockWidget* dock = DockedIn(panel);
    return dock && !dock->isHidden() ? dock : nullptr;
  }

 private:
  // A dock just shown or hidden gets its place only with the window's next
  // layout, which runs after the current event: read before it, a dock
  // never shown in this run reports the size it was created with (about
  // 35 pixels high), and that size would be stored for the next opening.
  void SettleLayout() const {
    if (QLayout* layout = f_.layout()) layout->activate();
  }
  QDockWidget* Dock(kv::DockedWindow window) const {
    return window == kv::DockedWindow::Folder ? f_.LeftPanel : f_.BottomPanel;
  }
  void Resize(QDockWidget* dock, int size, Qt::Orientation orientation) {
    if (QLayout* layout = f_.layout()) layout->activate();
    f_.resizeDocks({dock}, {std::max(size, kMinimumPanel)}, orientation);
  }

  TMainForm& f_;
  int pendingLeftWidth_ = 0;
};

// ------------------------------------------------------------------ creation

void TMainForm::FormCreate() {
  frameLayout_ = std::make_shared<FrameLayout>(*this);
  BuildTitleBand();
  BuildControlBar();
  BuildDocks();
  StatusBar1 = new kv::MainStatusBar(this);
  setStatusBar(StatusBar1);
  BuildMenus();

  ClockTimer = new QTimer(this);
  ClockTimer->setObjectName(QStringLiteral("ClockTimer"));
  ClockTimer->setInterval(1000);
  connect(ClockTimer, &QTimer::timeout, this, [this] { ClockTimerTimer(); });
  FormActiveTimer = new QTimer(this);
  FormActiveTimer->setObjectName(QStringLiteral("FormActiveTimer"));
  FormActiveTimer->setInterval(100);
  connect(FormActiveTimer, &QTimer::timeout, this, [this] { FormActiveTimerTimer(); });
  // The barcode box's re-focus.
  BarEditTimer = new QTimer(this);
  BarEditTimer->setObjectName(QStringLiteral("BarEditTimer"));
  BarEditTimer->setInterval(500);
  connect(BarEditTimer, &QTimer::timeout, this, [this] { BarEditTimerTimer(); });

  TrayPopupMenu = new QMenu(this);
  TrayPopupMenu->setObjectName(QStringLiteral("TrayPopupMenu"));
  TrayPopupMenu->addAction(U("在庫一覧画面を表示する(&D)"))->setObjectName(QStringLiteral("TrayShowMenu"));
  TrayPopupMenu->addAction(U("終了(&X)"))->setObjectName(QStringLiteral("TrayEndMenu"));
  TrayIcon = new QSystemTrayIcon(this);
  TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
  QIcon icon = QApplication::windowIcon();
  if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
  TrayIcon->setIcon(icon);
  TrayIcon->setToolTip(QStringLiteral("Morvane Professional Edition"));
  connect(TrayIcon, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) { HandleTrayMessage(reason); });

  ClockTimerTimer();
  ApplyHouseStyles();
  PaintTitleInactive();
}

void TMainForm::BuildTitleBand() {
  TitleBarPanel = new QWidget(this);
  TitleBarPanel->setObjectName(QStringLiteral("TitleBarPanel"));
  TitleBarPanel->setFixedHeight(kTitleBandHeight);
  auto* band = new QHBoxLayout(TitleBarPanel);
  band->setContentsMargins(4, 2, 4, 2);
  band->setSpacing(0);

  // The saved searches leave the client area for the band; the quick search
  // goes to a panel of its own beside the clock.
  if (QLayout* old = MainPanel->layout()) old->removeWidget(SerchSelectPanel);
  SerchSelectPanel->setParent(TitleBarPanel);
  band->addWidget(SerchSelectPanel);
  SrchSelBorder = new QWidget(TitleBarPanel);
  SrchSelBorder->setObjectName(QStringLiteral("SrchSelBorder"));
  SrchSelBorder->setFixedWidth(1);
  band->addWidget(SrchSelBorder);
  band->addStretch(1);
  SrchBoxPanel = new QWidget(TitleBarPanel);
  SrchBoxPanel->setObjectName(QStringLiteral("SrchBoxPanel"));
  auto* box = new QHBoxLayout(SrchBoxPanel);
  box->setContentsMargins(0, 0, 0, 0);
  if (QLayout* old = SerchSelectPanel->layout()) old->removeWidget(GroupBox1);
  box->addWidget(GroupBox1);
  // The quick search takes the room the band has to spare, up to a point.
  SrchBoxPanel->setMaximumWidth(520);
  band->addWidget(SrchBoxPanel, 1);
  ClockBorder2 = new QWidget(TitleBarPanel);
  ClockBorder2->setObjectName(QStringLiteral("ClockBorder2"));
  ClockBorder2->setFixedWidth(1);
  band->addWidget(ClockBorder2);
  ClockPanel = new QLabel(TitleBarPanel);
  ClockPanel->setObjectName(QStringLiteral("ClockPanel"));
  ClockPanel->setAlignment(Qt::AlignCenter);
  ClockPanel->setFixedWidth(68);
  {
    QPalette p = ClockPanel->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    ClockPanel->setPalette(p);
  }
  band->addWidget(ClockPanel);
  ClockBorder1 = new QWidget(TitleBarPanel);
  ClockBorder1->setObjectName(QStringLiteral("ClockBorder1"));
  ClockBorder1->setFixedWidth(1);
  band->addWidget(ClockBorder1);

  // The menu bar sits below the band.
  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("TitleBarBasePanel"));
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->setSpacing(0);
  auto* menuBar = new QMenuBar(top);
  menuBar->setObjectName(QStringLiteral("ActionMainMenuBar"));
  menuBar->setAutoFillBackground(true);
  menuBar->setNativeMenuBar(false);

  StyleTitleBar(this);
  if (kv::TitleBar* bar = kv::TitleBar::Find(this)) {
    // The program's own title bar carries the band between its caption and
    // its buttons.
    bar->SetHeight(kTitleBandHeight);
    TitleBarPanel->setParent(bar);
    auto place = [this, bar] {
      const int left = TitleBandLeft(bar);
      const QRect buttons = bar->ButtonRect(kv::TitleBar::MinimizeButton);
      const int right = buttons.isEmpty() ? bar->width() : buttons.left();
      TitleBarPanel->setGeometry(left, 0, std::max(0, right - left), kTitleBandHeight);
    };
    place();
    new ResizeWatch(bar, place);
  } else {
    topLayout->addWidget(TitleBarPanel);
  }
  topLayout->addWidget(menuBar);
  setMenuWidget(top);
}

int TMainForm::TitleBandLeft(const QWidget* bar) const {
  return bar->fontMetrics().horizontalAdvance(windowTitle()) + 24;
}

void TMainForm::FitMinimumWidth() {
  int need = layout()->totalMinimumSize().width();
  if (const kv::TitleBar* bar = kv::TitleBar::Find(this)) {
    const QRect buttons = bar->ButtonRect(kv::TitleBar::MinimizeButton);
    const int beside = buttons.isEmpty() ? 0 : bar->width() - buttons.left();
    need = std::max(need, TitleBandLeft(bar) + TitleBarPanel->minimumSizeHint().width() + beside);
  }
  // The item buttons down to what their captions need, beside what the
  // window holds around their row (the docks on the left and right).
  if (QWidget* row = AddStockBtn->parentWidget(); row && row->layout() && row->isVisible())
    need = std::max(need, width() - row->width() + row->layout()->minimumSize().width());
  if (StatusBar1) need = std::max(need, StatusBar1->LegendWidth());
  // Never wider than the screen: a window that cannot be as narrow as the
  // screen could not be maximised on it.
  if (const QScreen* s = screen()) need = std::min(need, s->availableGeometry().width());
  setMinimumWidth(need);
}

void TMainForm::BuildControlBar() {
  ControlBar = new QToolBar(U("ControlBar"), this);
  ControlBar->setObjectName(QStringLiteral("ControlBar"));
  ControlBar->setMovable(false);
  ControlBar->setFloatable(false);
  addToolBar(Qt::TopToolBarArea, ControlBar);
  auto makeToggle = [this](const char* name, const char* caption, int group) {
    auto* button = new TSpeedButton2(ControlBar);
    button->setObjectName(QString::fromLatin1(name));
    button->SetCaption(U(caption));
    button->SetGroupIndex(group);
    button->SetAllowAllUp(true);
    button->setFixedSize(80, 28);
    ControlBar->addWidget(button);
    return button;
  };
  // Each toggle is a group of its own.
  FolderDispBtn = makeToggle("FolderDispBtn", "フォルダ", 101);
  StockRefBtn = makeToggle("StockRefBtn", "在庫参照", 102);
  ControlBar->addSeparator();
  auto makeButton = [this](const char* name, const char* caption, const char* hint) {
    auto* button = new TBitBtn2(ControlBar);
    button->setObjectName(QString::fromLatin1(name));
    button->SetCaption(U(caption));
    if (hint) button->setToolTip(U(hint));
    button->setMinimumSize(80, 28);
    ControlBar->addWidget(button);
    return button;
  };
  PasswordBtn = makeButton("PasswordBtn", "パスワード", "利用者パスワード設定");
  ScreenKeyboardBtn = makeButton("ScreenKeyboardBtn", "キーボード", "スクリーンキーボードの表示");
  EndBtn = makeButton("EndBtn", "ログアウト", nullptr);

  FolderDispBtn->SetOnClick([this](QObject*) { FolderDispBtnClick(); });
  StockRefBtn->SetOnClick([this](QObject*) { StockRefBtnClick(); });
  PasswordBtn->SetOnClick([](QObject*) { ShowPassChangeDialog(); });
  ScreenKeyboardBtn->SetOnClick([this](QObject*) { kv::OpenOnScreenKeyboard(this); });
  EndBtn->SetOnClick([this](QObject*) { LogoutMenuClick(); });
}

void TMainForm::BuildDocks() {
  setDockOptions(QMainWindow::AnimatedDocks);
  const QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;

  LeftPanel = new QDockWidget(U("在庫フォルダ"), this);
  LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
  LeftPanel->setFeatures(features);
  LeftPanel->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::BottomDockWidgetArea);
  LeftPanel->setMinimumWidth(kMinimumPanel);
  StockFolderForm = new TStockFolderForm(LeftPanel);
  StockFolderForm->SetOnDockClose([this](QObject*) { StockFolderForm->ClearTree(); });
  // Another folder's list would drop the panel's typed input: it is asked
  // for first, and let go, before the folder window changes anything.
  StockFolderForm->SetOnLeavingFolder([this] { return DropPanelEntry(); });
  // The splitter, not the window's contents, decides how narrow it gets.
  StockFolderForm->setMinimumWidth(kMinimumPanel);
  LeftPanel->setWidget(StockFolderForm);
  addDockWidget(Qt::LeftDockWidgetArea, LeftPanel);

  BottomPanel = new QDockWidget(U("在庫参照"), this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  BottomPanel->setFeatures(features);
  BottomPanel->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::BottomDockWidgetArea);
  BottomPanel->setMinimumHeight(kMinimumPanel);
  // Stands in for the receiving panel until it is built.
  bottomStandIn_ = new QWidget(BottomPanel);
  bottomStandIn_->setObjectName(QStringLiteral("ReceivingStandIn"));
  BottomPanel->setWidget(bottomStandIn_);
  addDockWidget(Qt::BottomDockWidgetArea, BottomPanel);

  // Both are placed by the stored layout when the window is shown.
  LeftPanel->hide();
  BottomPanel->hide();
  for (QDockWidget* dock : {LeftPanel, BottomPanel}) {
    connect(dock, &QDockWidget::topLevelChanged, this, [this, dock](bool floating) { DockFloatingChanged(dock, floating); });
    // The size of a docked client is what its panel keeps when it leaves.
    new ResizeWatch(dock, [this, dock] {
      if (!dock->isFloating() && !dock->isHidden()) lastDockedSize_[dock == BottomPanel ? 1 : 0] = dock->size();
    });
  }
}

void TMainForm::SetReceivingPanelWidget(QWidget* panel) {
  if (!panel) return;
  panel->setMinimumHeight(kMinimumPanel);
  BottomPanel->setWidget(panel);
  if (bottomStandIn_) {
    bottomStandIn_->deleteLater();
    bottomStandIn_ = nullptr;
  }
}

QWidget* TMainForm::BottomClient() const { return BottomPanel->widget(); }

void TMainForm::BuildMenus() {
  auto* bar = findChild<QMenuBar*>(QStringLiteral("ActionMainMenuBar"));
  struct Item {
    const char* name;
    const char* caption;
    std::function<void()> handler;
  };
  auto addItems = [this](QMenu* menu, std::initializer_list<Item> items) {
    for (const Item& item : items) {
      if (!item.name) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(U(item.caption));
      action->setObjectName(QString::fromLatin1(item.name));
      if (item.handler) connect(action, &QAction::triggered, this, [h = item.handler] { h(); });
    }
  };
  auto whileGridShown = [this](int (*open)(), const char* warning) {
    return [this, open, warning] {
      if (StockGridShown())
        open();
      else
        ShowWarningMessage(this, "%s", U(warning));
    };
  };

  FileMenu = bar->addMenu(U("ファイル(&F)"));
  FileMenu->setObjectName(QStringLiteral("FileMenu"));
  addItems(FileMenu,
           {{"StockCsvImportMenu", "在庫情報CSV入力(&C)...", [this] { ImportStockCsv(); }},
            {"ExportMenu", "在庫情報外部出力(&O)...", whileGridShown(&ShowExportDialog, kWarningExport)},
            {nullptr, nullptr, {}},
            {"DelivCsvImportMenu", "入出庫データCSV入力(&A)...", [this] { ImportMovementCsv(); }},
            {"DelivExportMenu", "入出庫データ外部出力(&B)...",
             whileGridShown(&ShowDelivExportDialog, kWarningDelivExport)},
            {nullptr, nullptr, {}},
            {"StockListPrintMenu", "在庫一覧表印刷(&P)...",
             whileGridShown(&ShowStockListPrintDialog, kWarningStockListPrint)},
            {"ItemDisplayPrintMenu", "現品票印刷(&I)...",
             whileGridShown(&ShowItemDisplayPrintDialog, kWarningItemDisplayPrint)},
            {"InventoryListPrintMenu", "棚卸支援表印刷(&Z)...",
             whileGridShown(&ShowInventoryListPrintDialog, kWarningInventoryPrint)},
            {nullptr, nullptr, {}},
            {"MakeGoodsPageMenu", "商品ページ作成(&G)", [this] { MakeGoodsPageMenuClick(); }},
            {"DocumentMenu", "請求書等文書作成(&D)...",
             [] { ShowDocumentDialog(true, MovementRow{}, StockRecord{}); }},
            {nullptr, nullptr, {}},
            {"PasswordMenu", "利用者パスワード設定(&W)...", [] { ShowPassChangeDialog(); }},
            {nullptr, nullptr, {}},
            {"LogoutMenu", "ログアウト(&X)", [this] { LogoutMenuClick(); }}});

  bar->addMenu(StockManageMenu);
  StockManageMenu->setObjectName(QStringLiteral("StockManageMenu"));

  ViewMenu = bar->addMenu(U("表示(&V)"));
  ViewMenu->setObjectName(QStringLiteral("ViewMenu"));
  addItems(ViewMenu, {{"StockRefMenu", "在庫参照(&C)",
                       [this] {
                         StockRefBtn->Click();
                       }},
                      {"SummaryMenu", "集計表(&A)", [this] { SummaryCommand(); }},
                      {nullptr, nullptr, {}},
                      {"ScreenKeyboardMenu", "スクリーンキーボード(&K)", [this] { kv::OpenOnScreenKeyboard(this); }}});
  ViewMenu->addAction(Action34);
  addItems(ViewMenu, {{nullptr, nullptr, {}}, {"StatusBarMenu", "ステータスバー(&Z)", {}}});
  MenuAction(QStringLiteral("StockRefMenu"))->setCheckable(true);
  QAction* statusBarMenu = MenuAction(QStringLiteral("StatusBarMenu"));
  statusBarMenu->setCheckable(true);
  statusBarMenu->setChecked(true);
  connect(statusBarMenu, &QAction::triggered, this,
          [this](bool checked) { frameLayout_->SetStatusBarShown(checked); });

  SettingMenu = bar->addMenu(U("設定(&Z)"));
  SettingMenu->setObjectName(QStringLiteral("SettingMenu"));
  addItems(SettingMenu,
           // Both windows show the list again when they close with OK.
           {{"StockListSettingMenu", "在庫情報表示設定(&Z)",
             [this] {
               if (DropPanelEntry()) ShowStockListSettingDialog();
             }},
            {"ShipmentListSettingMenu", "入庫・出庫情報表示設定(&S)",
             [this] {
               if (DropPanelEntry()) ShowShipmentListSettingDialog();
             }},
            {nullptr, nullptr, {}},
            {"GoodsMasterMenu", "商品マスタ管理(&G)", [this] { OpenGoodsMaster(); }},
            {"StockPlaceMasterMenu", "保管場所マスタ管理(&P)",
             [] {
               if (ShowStockPlaceMasterDialog() == kv::mrOk) kv::ReceivingPanelLoadStockPlaces();
             }},
            {"ChargePersonMasterMenu", "担当者マスタ管理(&C)", [] { ShowChargePersonMasterDialog(); }},
            {"DelivShipmentNameMasterMenu", "出庫先マスタ管理(&D)", [] { ShowDelivShipmentNameMasterDialog(); }},
            {"SupplierMasterMenu", "仕入先マスタ管理(&X)", [] { ShowSupplierMasterDialog(); }},
            {"UnitMasterMenu", "単位マスタ管理(&U)", [] { ShowUnitMasterDialog(); }},
            {nullptr, nullptr, {}}});
  StockFolderMenu = SettingMenu->addMenu(U("在庫フォルダ(&F)"));
  StockFolderMenu->setObjectName(QStringLiteral("StockFolderMenu"));
  addItems(StockFolderMenu,
           {{"MainNewFolderMenu", "追加(&A)", [this] { StockFolderForm->NewFolderMenuClick(); }},
            {"MainDeleteFolderMenu", "削除(&D)", [this] { StockFolderForm->DeleteFolderMenuClick(); }},
            {"MainChangeFolderNameMenu", "名称変更(&R)", [this] { StockFolderForm->ChangeFolderNameMenuClick(); }},
            {"MainVoidTrushBoxMenu", "ごみ箱を空にする(&Y)", [this] { StockFolderForm->VoidTrushBoxMenuClick(); }}});
  connect(StockFolderMenu, &QMenu::aboutToShow, this, [this] { UpdateFolderMenu(); });
  addItems(SettingMenu, {{nullptr, nullptr, {}},
                         {"CompanyInfoMenu", "自社情報設定(&Y)", [] { ShowCompanyInfoDialog(); }},
                         {"OptionMenu", "オプション(&O)",
                          [this] {
                            if (ShowOptionDialog() == kv::mrOk) ApplyWheelType();
                          }}});

  SearchMenu = bar->addMenu(U("検索(&S)"));
  SearchMenu->setObjectName(QStringLiteral("SearchMenu"));
  SearchMenu->addAction(AllSrchMenu);
  SearchMenu->addSeparator();
  for (QAction* action : {OrgSrchBtn00_Menu, OrgSrchBtn01_Menu, OrgSrchBtn02_Menu, OrgSrchBtn03_Menu})
    SearchMenu->addAction(action);

  HelpMenu = bar->addMenu(U("ヘルプ(&H)"));
  HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
  addItems(HelpMenu,
           {{"HelpFileMenu", "MorvaneProfessional Editionヘルプ(&H)", [] { OpenHelpFile(); }},
            {nullptr, nullptr, {}},
            {"FerrowynMenu", "Ferrowynホームページ(&D)",
             [] { OpenDocument(QString::fromLatin1(kv::kMakerHomePage)); }},
            {"KVProfessionalEditionMenu", "Morvane Professional Edition紹介ページ(&P)",
             [] { OpenDocument(QString::fromLatin1(kv::kProductPage)); }},
            {"AskMenu", "Ferrowynへお問合せ(&A)", [] { OpenDocument(QString::fromLatin1(kv::kContactPage)); }},
            {"SupportMailMenu", "サポート用メール送信(&S)", [this] { ComposeSupportMail(this); }},
            {nullptr, nullptr, {}},
            {"VersionMenu", "バージョン情報(&Z)", [] { ShowAboutBox(); }}});
  QAction* help = MenuAction(QStringLiteral("HelpFileMenu"));
  help->setShortcut(QKeySequence(Qt::Key_F1));
  help->setShortcutContext(Qt::WindowShortcut);
  addAction(help);

  PlaceGridActions();
}

void TMainForm::PlaceGridActions() {
  for (const GridActionPlace& place : kGridActionPlaces) {
    QAction* action = MenuAction(QString::fromLatin1(place.action));
    auto* menu = findChild<QMenu*>(QString::fromLatin1(place.menu));
    if (!action || !menu || menu->actions().contains(action)) continue;
    const QList<QAction*> actions = menu->actions();
    const int after = actions.indexOf(MenuAction(QString::fromLatin1(place.after)));
    menu->insertAction(after >= 0 && after + 1 < actions.size() ? actions[after + 1] : nullptr, action);
  }
}

QAction* TMainForm::MenuAction(const QString& name) const { return findChild<QAction*>(name); }

void TMainForm::ApplyHouseStyles() {
  for (const char* name : kBlueButtons) StyleButton(findChild<TBitBtn2*>(QString::fromLatin1(name)));
  for (const char* name : kRedButtons) StyleButtonRed(findChild<TBitBtn2*>(QString::fromLatin1(name)));
  for (const char* name : kGreenButtons) StyleButtonGreen(findChild<TBitBtn2*>(QString::fromLatin1(name)));
  for (const char* name : kSpeedButtons) StyleSpeedButton(findChild<TSpeedButton2*>(QString::fromLatin1(name)));
  PaintToggleCaption(FolderDispBtn);
  PaintToggleCaption(StockRefBtn);
}

// ------------------------------------------------------------------ showing

void TMainForm::FrameShow() {
  if (auto* bar = findChild<QMenuBar*>(QStringLiteral("ActionMainMenuBar"))) {
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Window));
    bar->setPalette(p);
  }
  PlaceGridActions();
  ApplyHouseStyles();
  if (!appStateConnection_) {
    appStateConnection_ = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
      if (s == Qt::ApplicationActive)
        PaintTitleActive();
      else
        PaintTitleInactive();
    });
  }
  try {
    LoadMainWindowLayout(*frameLayout_);
  } catch (const SettingsError&) {
    // An unreadable settings file leaves the window as it is.
  }
  setWindowTitle(QStringLiteral("Morvane Professional Edition"));
  FolderDispBtn->SetDown(ProjectSettings.MODE_ISFOLDERDISP);
  LeftPanel->setVisible(FolderDispBtn->GetDown());
  StockRefBtn->SetDown(!BottomPanel->isHidden());
  MenuAction(QStringLiteral("StockRefMenu"))->setChecked(StockRefBtn->GetDown());
  PaintToggleCaption(FolderDispBtn);
  PaintToggleCaption(StockRefBtn);
  ClockTimerTimer();
  titleActive_ = false;
  ClockTimer->start();
  FormActiveTimer->start();
  BarEditTimer->start();
  FitMinimumWidth();
}

bool TMainForm::SelectFolderInDock() {
  if (LeftPanel->isHidden()) return false;
  StockFolderForm->BuildFolderSetTabs();
  StockFolderForm->BuildFolderTree();
  StockFolderForm->SelectFolderSet(CurrentProject.SelectFolderSet);
  if (!StockFolderForm->SelectFolderById(CurrentProject.SelectFolder)) StockFolderForm->SelectFirstNode();
  // A window not on screen builds no tree; the list is searched anyway.
  if (!StockFolderForm->RootNode()) return false;
  return true;
}

// ------------------------------------------------------------------ title band and clock

void TMainForm::PaintTitleActive() {
  for (QWidget* w : std::initializer_list<QWidget*>{TitleBarPanel, SerchSelectPanel, ClockPanel, SrchBoxPanel})
    Fill(w, kTitleActive);
  for (TBorderSpeedButton* b : SearchButtons()) b->SetColor(kTitleActive);
  for (QWidget* w : {ClockBorder1, ClockBorder2, SrchSelBorder}) Fill(w, kBorderActive);
  titleActive_ = true;
}

void TMainForm::PaintTitleInactive() {
  for (QWidget* w : std::initializer_list<QWidget*>{TitleBarPanel, SerchSelectPanel, ClockPanel, SrchBoxPanel})
    Fill(w, kTitleInactive);
  for (TBorderSpeedButton* b : SearchButtons()) b->SetColor(kTitleInactive);
  for (QWidget* w : {ClockBorder1, ClockBorder2, SrchSelBorder}) Fill(w, kBorderInactive);
  titleActive_ = false;
}

void TMainForm::ClockTimerTimer() {
  if (kv::StockMovementScope::AnyOpen()) return;
  // "mm" is the minute; "MM" would be the month.
  ClockPanel->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void TMainForm::FormActiveTimerTimer() {
  if (kv::StockMovementScope::AnyOpen()) return;
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) return;
  const bool mainActive = QApplication::activeWindow() == this;
  if (mainActive && !titleActive_)
    PaintTitleActive();
  else if (!mainActive && titleActive_)
    PaintTitleInactive();
}

// ------------------------------------------------------------------ docks

void TMainForm::DockFloatingChanged(QDockWidget* dock, bool floating) {
  const bool bottom = dock == BottomPanel;
  if (floating) {
    // The panel it leaves: when it was the panel's one visible client, its
    // size is kept for the next client and the panel frees its room.
    bool others = false;
    for (QDockWidget* other : {LeftPanel, BottomPanel})
      if (other != dock && !other->isFloating() && !other->isHidden() &&
          dockWidgetArea(other) == dockWidgetArea(dock))
        others = true;
    if (!others) KeepSizeOfArea(dockWidgetArea(dock), lastDockedSize_[bottom]);
    const QSize undock = bottom ? receivingUndockSize_ : folderUndockSize_;
    if (undock.width() > 0 && undock.height() > 0) dock->resize(undock);
    // Once the window system has framed it, too.
    FitFloatingDock(dock);
    QTimer::singleShot(0, dock, [dock] { FitFloatingDock(dock); });
    return;
  }
  // Dropped into a panel: the panel springs back to its saved size.
  if (dockWidgetArea(dock) == Qt::BottomDockWidgetArea)
    frameLayout_->SetDockPanelHeight(kv::DockPanel::Bottom, SavedBottomHeight);
  else if (dockWidgetArea(dock) == Qt::LeftDockWidgetArea)
    frameLayout_->SetDockPanelWidth(kv::DockPanel::Left, SavedLeftWidth);
}

void TMainForm::KeepSizeOfArea(Qt::DockWidgetArea area, QSize size) {
  if (area == Qt::BottomDockWidgetArea && size.height() > kCollapsedPanel)
    SavedBottomHeight = size.height();
  else if (area == Qt::LeftDockWidgetArea && size.width() > kCollapsedPanel)
    SavedLeftWidth = size.width();
}

void TMainForm::KeepPanelSize(QDockWidget* dock) {
  if (!dock || dock->isHidden() || dock->isFloating()) return;
  const Qt::DockWidgetArea area = dockWidgetArea(dock);
  for (QDockWidget* other : {LeftPanel, BottomPanel})
    if (other != dock && !other->isFloating() && !other->isHidden() && dockWidgetArea(other) == area) return;
  if (QLayout* frame = layout()) frame->activate();
  QSize size = dock->size();
  // A height the window has not been able to give yet is still the one
  // wanted, not the one the small window squeezed it to.
  if (area == Qt::BottomDockWidgetArea && pendingBottomHeight_ > size.height()) size.setHeight(pendingBottomHeight_);
  KeepSizeOfArea(area, size);
}

void TMainForm::AskBottomHeight(int height) {
  pendingBottomHeight_ = height;
  GiveBottomHeight();
}

void TMainForm::GiveBottomHeight() {
  if (pendingBottomHeight_ <= 0) return;
  if (BottomPanel->isHidden() || BottomPanel->isFloating() || dockWidgetArea(BottomPanel) != Qt::BottomDockWidgetArea)
    return;
  if (QLayout* frame = layout()) frame->activate();
  resizeDocks({BottomPanel}, {std::max(pendingBottomHeight_, kMinimumPanel)}, Qt::Vertical);
  if (QLayout* frame = layout()) frame->activate();
  if (BottomPanel->height() >= pendingBottomHeight_) pendingBottomHeight_ = 0;
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The window grew (maximised by the window system after the show): the
  // panel gets the height it could not have before.
  GiveBottomHeight();
}

bool TMainForm::event(QEvent* event) {
  // A press on the window itself starts a drag of a panel's edge: the
  // user's height replaces the one waiting for room.
  if (event->type() == QEvent::MouseButtonPress) pendingBottomHeight_ = 0;
  return QMainWindow::event(event);
}

void TMainForm::PaintToggleCaption(kv::SpeedButton* button) {
  if (!button) return;
  kv::VclFont font = button->GetFont();
  font.color = button->GetDown() ? clBlue : clBlack;
  button->SetFont(font);
}

void TMainForm::StockRefBtnClick() {
  const bool down = StockRefBtn->GetDown();
  // The panel's entry ends with the panel: its typed input is asked for.
  if (!down && !BottomPanel->isHidden() && !DropPanelEntry()) {
    StockRefBtn->SetDown(true);
    PaintToggleCaption(StockRefBtn);
    MenuAction(QStringLiteral("StockRefMenu"))->setChecked(true);
    return;
  }
  MenuAction(QStringLiteral("StockRefMenu"))->setChecked(down);
  frameLayout_->SetShown(kv::DockedWindow::Receiving, down);
  if (down) ShowCurrentStock();
  PaintToggleCaption(StockRefBtn);
  // A panel that closes with the window must not store its hiding over the
  // layout the close has just stored.
  if (closing_) return;
  try {
    KeepPanelSize(BottomPanel);
    KeepPanelSize(LeftPanel);
    SaveMainWindowLayout(*frameLayout_);
  } catch (const SettingsError&) {
    // The layout is written again at the close.
  }
}

void TMainForm::ShowBottomPanel(bool show) {
  if (show == !BottomPanel->isHidden()) return;
  if (show) {
    frameLayout_->SetShown(kv::DockedWindow::Receiving, true);
    ShowCurrentStock();
  } else {
    KeepPanelSize(BottomPanel);
    BottomPanel->hide();
  }
  StockRefBtn->SetDown(show);
  StockRefBtnClick();
}

void TMainForm::FolderDispBtnClick() {
  const bool down = FolderDispBtn->GetDown();
  frameLayout_->SetShown(kv::DockedWindow::Folder, down);
  ProjectSettings.MODE_ISFOLDERDISP = down;
  PaintToggleCaption(FolderDispBtn);
  // A folder window hidden since the show has no tree yet. Built again, it
  // selects the folder the list shows; the searches its selections ask for
  // on the way are only noted, and the list is searched again only when
  // that folder is gone.
  if (down && !StockFolderForm->RootNode()) {
    const std::int32_t listedFolder = CurrentFolder.folderId;
    const QString listedSet = CurrentFolderSet.fsid;
    const SrchCondRecord listedCondition = SrchCond;
    holdSearches_ = true;
    heldSearch_ = heldSearchSums_ = false;
    {
      const auto release = qScopeGuard([this] { holdSearches_ = false; });
      StockFolderForm->BuildFolderSetTabs();
      StockFolderForm->BuildFolderTree();
      StockFolderForm->SelectFolderSet(CurrentFolderSet.fsid);
      if (!StockFolderForm->SelectFolderById(CurrentFolder.folderId)) StockFolderForm->SelectFirstNode();
    }
    if (CurrentFolder.folderId == listedFolder && CurrentFolderSet.fsid == listedSet)
      SrchCond = listedCondition;
    else if (heldSearch_)
      RunStockSearch(heldSearchSums_, false);
  }
}

void TMainForm::UpdateFolderMenu() {
  const bool inTrash = CurrentFolder.folderId == TRASH_FOLDER_ID;
  for (const char* name : {"MainNewFolderMenu", "MainDeleteFolderMenu", "MainChangeFolderNameMenu"})
    MenuAction(QString::fromLatin1(name))->setEnabled(!inTrash);
  MenuAction(QStringLiteral("MainVoidTrushBoxMenu"))->setEnabled(inTrash);
}

// ------------------------------------------------------------------ menu commands

void TMainForm::LogoutMenuClick() {
  if (DropPanelEntry()) close();
}

bool TMainForm::TestReadCsv(const QString& path, bool movement) {
  const kv::SourceReadResult kind = kv::CheckImportFilePath(path);
  if (!kind.Ok()) {
    ShowErrorMessage(this, "%s", kv::SourceReadMessage(kind));
    return false;
  }
  try {
    QString content;
    if (ReadTextFileAnsi(path, content)) return true;
  } catch (const std::exception&) {
    if (movement) {
      ShowErrorMessage(this,
                       "CSVファイル[%s]の読み込みに失敗しました。正しくないパスかアクセス権が存在しない可能性があります。",
                       path);
      return false;
    }
  }
  ShowErrorMessage(this, "CSVファイル[%s]のオープンに失敗しました。正しくないパスかアクセス権が存在しない可能性があります。",
                   path);
  return false;
}

namespace {

QString ChooseCsvFile(QWidget* parent) {
  kv::FileRequest request;
  request.parent = parent;
  request.filter = QString::fromUtf8("CSVファイル (*.csv)");
  request.defaultSuffix = QStringLiteral("csv");
  return kv::ChooseOpenFile(request);
}

}  // namespace

void TMainForm::ImportStockCsv() {
  // The import shows the list again with what it stored.
  if (!DropPanelEntry()) return;
  const QString path = ChooseCsvFile(this);
  if (path.isEmpty() || !TestReadCsv(path, false)) return;
  ShowInportDialog(false, QString(), path, QFileInfo(path).absolutePath());
}

void TMainForm::ImportMovementCsv() {
  if (!DropPanelEntry()) return;
  const QString path = ChooseCsvFile(this);
  if (path.isEmpty() || !TestReadCsv(path, true)) return;
  // The import window lives for the whole run; without it nothing opens.
  ShowDelivImportDialog(path, QFileInfo(path).absolutePath());
}

void TMainForm::MakeGoodsPageMenuClick() {
  if (!StockGridShown()) {
    ShowWarningMessage(this, "%s",
                       U("現在在庫情報が一件も表示されてないため、商品ページ作成を実行する事が出来ません。\n"
                         "詳細検索などの設定で在庫情報を表示した状態で、商品ページ作成を選択してください。"));
    return;
  }
  StockRecord record;
  if (!GlobalStockGrid.GetSelected(record) || record.品番.isEmpty()) return;
  ShowMakeGoodsPageDialog(record);
}

void TMainForm::OpenGoodsMaster() {
  // The list is searched again when the window closes.
  if (!DropPanelEntry()) return;
  StockRecord record;
  const bool selected = StockGridShown() && GlobalStockGrid.GetSelected(record) && !record.品番.isEmpty();
  FormParams::SetString(fp::DefaultGoodsID, selected ? record.商品ID : QString());
  kv::ReceivingPanelStopAllPlayers();
  QString goodsId;
  ShowGoodsMasterDialog(false, goodsId);
  RunStockSearch(false, false);
}

// ------------------------------------------------------------------ tray

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) {
    if (!isActiveWindow() && !closing_) PaintTitleInactive();
    return;
  }
  if (event->type() != QEvent::WindowStateChange || closing_) return;
  if (isMinimized()) {
    rememberedState_ = static_cast<QWindowStateChangeEvent*>(event)->oldState() & ~Qt::WindowMinimized;
    MinimizeToTray();
  } else if (GetMinimizeTrayIcon() && TrayIcon->isVisible()) {
    TrayIcon->hide();
    ShowFromTray();
  }
}

void TMainForm::MinimizeToTray() {
  if (!GetMinimizeTrayIcon()) return;
  // Without a notification area the window would be out of reach: it stays
  // an ordinary minimised window.
  if (!kv::TrayAvailable()) return;
  TrayIcon->setToolTip(QStringLiteral("Morvane Professional Edition"));
  TrayIcon->show();
  // After the minimise has finished showing the window.
  QTimer::singleShot(0, this, [this] {
    if (TrayIcon->isVisible()) hide();
  });
}

void TMainForm::ShowFromTray() {
  restoringFromTray_ = true;
  show();
  restoringFromTray_ = false;
}

void TMainForm::HandleTrayMessage(int reason) {
  // Showing the window searches the project: not while an import writes.
  if (kv::StockMovementScope::AnyOpen()) return;
  if (reason == QSystemTrayIcon::Context) {
    raise();
    activateWindow();
    TrayPopupMenu->popup(QCursor::pos());
    return;
  }
  if (reason != QSystemTrayIcon::Trigger) return;
  TrayIcon->hide();
  setWindowState(rememberedState_ & ~Qt::WindowMinimized);
  ShowFromTray();
  raise();
  activateWindow();
  RunStockSearch(false, false);
}

// ------------------------------------------------------------------ close

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!closing_) FormCloseQuery();
  event->accept();
}

void TMainForm::FormCloseQuery() {
  closing_ = true;
  // 1. No more activation painting.
  disconnect(appStateConnection_);
  appStateConnection_ = {};
  // 2.-3. The project's settings, with the pressed saved search.
  ProjectSettings.SRCHBUTTON.clear();
  for (TBorderSpeedButton* b : NumberedSearchButtons())
    if (b->GetDown()) ProjectSettings.SRCHBUTTON = b->objectName();
  SaveProjectSettings();
  // 4.
  BarEditTimer->stop();
  ClockTimer->stop();
  FormActiveTimer->stop();
  TrayIcon->hide();
  // 5.
  try {
    KeepPanelSize(BottomPanel);
    KeepPanelSize(LeftPanel);
    SaveMainWindowLayout(*frameLayout_);
  } catch (const SettingsError&) {
    // The close goes on; the next show takes the layout stored before.
  }
  // 6.-8. Where the user was, for the next open of the project.
  QString goodsTurn;
  try {
    if (StockGridShown()) goodsTurn = GlobalStockGrid.SelectedGoodsTurn();
  } catch (const std::exception&) {
    goodsTurn.clear();
  }
  SaveLastGoodsTurn(GlobalStockList);
  CurrentProject.SelectFolderSet = CurrentFolderSet.fsid;
  CurrentProject.SelectFolder = CurrentFolder.folderId;
  CurrentProject.SelectGoodsTurn = goodsTurn;
  SaveProjectRecord(CurrentProject);
  // 9.
  CloseProjectDatabase();
  // 10. The docked windows close; the next show places them again.
  if (QWidget* client = BottomClient()) client->close();
  BottomPanel->hide();
  StockFolderForm->close();
  LeftPanel->hide();
  // 11.
  XyxGrid* grid = StockGrid();
  for (int r = 0; r < grid->RowCount(); ++r) grid->SetCells(0, r, QString());
  // 12.-13.
  DeleteSessionLog();
  SetAbnormalEndFlag(false);
  // 14.-15.
  GlobalStockList.Clear();
  GlobalShipSummaryList.Clear();
  GlobalWareSummaryList.Clear();
  kv::TheDatabase().Close();
  closing_ = false;
}
