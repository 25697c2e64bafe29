#include "Canvas.h"
#include "MainFrm.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QValidator>
#include <QVBoxLayout>
#include <QDockWidget>

#include <utility>

#include "AppExceptionHook.h"
#include "BitBtn2.h"
#include "BlankTrim.h"
#include "BorderSpeedButton.h"
#include "ClsStockDataList.h"
#include "ComboBox2.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "FormPosition.h"
#include "GeneralSettings.h"
#include "HistoryGrids.h"
#include "Kvsetsdef.h"
#include "Kvwindowdef.h"
#include "MainStatusBar.h"
#include "MessageRoutines.h"
#include "ModalResult.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "ReceivingPanelFrame.h"
#include "ReceivingPanelLink.h"
#include "RegistrySettings.h"
#include "SalesDataList.h"
#include "ShipSummaryList.h"
#include "SortSettings.h"
#include "SpeedButton2.h"
#include "Srchconddef.h"
#include "StockGridBinding.h"
#include "StockListLoad.h"
#include "StockListQuery.h"
#include "StockMovementScope.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "Waresummarylistdef.h"
#include "SystemInfo.h"
#include "XyxGrid.h"

namespace fp = kv::FormParamName;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// The fixed search IDs of the four numbered search buttons.
const struct {
  const char* button;
  const char* caption;
  const char* searchId;
} kSearchButtons[] = {
    {"OrgSrchBtn00", "1", "{E26731B6-6672-48BF-A333-24A286655420}"},
    {"OrgSrchBtn01", "2", "{3E54C31B-9C34-4764-967E-10CD92A758F2}"},
    {"OrgSrchBtn02", "3", "{07D71D9A-0BB2-4564-B619-3E0CBD894210}"},
    {"OrgSrchBtn03", "4", "{07D71D9A-0BB2-4564-B619-3E0CBD8942E7}"},
};

constexpr int kFixedRows = 2;
// Group indexes of the latched button groups.
constexpr int kSearchButtonGroup = 1;
// The quick search's two rows inside the title band's 32 pixels.
constexpr int kQuickModeFontHeight = 10;
constexpr int kQuickModeRowHeight = 14;
constexpr int kQuickBoxFontHeight = 10;
constexpr int kQuickBoxRowHeight = 18;

// The title band on a screen narrower than the window's minimum width has
// less room than its controls need. Its layout then gives them less than
// their width (each keeps its width at the least in the band's minimum, so
// the window's minimum width still shows them whole), and rather than lie
// over each other they take the narrower place and end their captions with
// "…", the whole caption in a tooltip.

// Lays a control out at its maximum width, as a fixed width would, while the
// control itself may be laid narrower.
class BandItem : public QWidgetItem {
 public:
  using QWidgetItem::QWidgetItem;
  QSize sizeHint() const override { return Whole(QWidgetItem::sizeHint()); }
  QSize minimumSize() const override { return Whole(QWidgetItem::minimumSize()); }

 private:
  QSize Whole(QSize size) const {
    if (!isEmpty()) size.setWidth(widget()->maximumWidth());
    return size;
  }
};

// A caption of the title band: laid narrower than its text, it ends the text
// with "…".
class BandCaption : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* e) override {
    const QRect room = contentsRect();
    const QString shown = kv::FitTextToWidth(fontMetrics(), text(), room.width());
    if (shown == text()) {
      QLabel::paintEvent(e);
      return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty() &&
        fontMetrics().horizontalAdvance(text()) > contentsRect().width()) {
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
      return true;
    }
    return QLabel::event(e);
  }
};

// A mode button as wide as its caption, which follows the display names.
void FitQuickModeButton(TSpeedButton2* button) {
  const QFontMetrics metrics(kv::toQFont(button->GetFont()));
  button->setFixedHeight(kQuickModeRowHeight);
  button->setMaximumWidth(metrics.horizontalAdvance(button->GetCaption()) + 10);
}
constexpr int kQuickModeGroup = 2;

const char* const kNothingText = "表示対象となる在庫情報は存在しません。";
const char* const kVirtualNeedsConditionText =
    "仮想フォルダには検索条件が１つ以上必要です、「詳細検索」で検索条件を設定して「検索」ボタンをクリックしてください。";

// Upper-cases what is typed (item-number mode of the quick search).
class UpperCaseValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

// Display name of stock column `id`, or its key when the table is not
// loaded.
QString StockColumnName(int id) {
  if (id >= 0 && id < static_cast<int>(StockListItems.size()))
    return StockListItems[static_cast<std::size_t>(id)].displayName;
  if (id >= 0 && id < static_cast<int>(StockListItemDefaults.size()))
    return StockListItemDefaults[static_cast<std::size_t>(id)].key;
  return QString();
}

int ShownStockColumns() {
  int shown = 0;
  for (const ItemDef& item : StockListItems)
    if (item.gridColumn > 0) ++shown;
  return shown;
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Morvane Professional Edition"));
  for (const auto& b : kSearchButtons) SearchButtonIds[U(b.button)] = U(b.searchId);
  BuildControls();
  ConnectEvents();
  BuildCommands();
  FormCreate();
  FillStockManageMenu(StockManageMenu);
  FitMinimumWidth();
  BindStockGrid(GlobalStockGrid, stockGrid_);
  // The chosen item follows the grid's current row, however it moved (a
  // click, the keys, the wheel, a right click, a search, a scan, a program
  // move): the panel shows it and the buttons follow it at once.
  GlobalStockGrid.SetOnChosen([this] { ShowCurrentStock(); });
  SetGridShown(false);
  NothingDispLbl->setText(U(kNothingText));
  kv::RegisterApplicationWindow(this);
  kv::RegisterMainWindowHooks(this);
  kv::SetProjectGridsLocator([this] {
    kv::ProjectGrids grids = kv::FindHistoryGrids();
    grids.stockGrid = stockGrid_;
    return grids;
  });
}

TMainForm::~TMainForm() {
  // No key may reach a window that is being taken apart.
  delete keyForwarder_;
  keyForwarder_ = nullptr;
  kv::SetProjectGridsLocator({});
  kv::WithdrawMainWindowHooks(this);
  if (GlobalStockGrid.Grid() == stockGrid_) {
    GlobalStockGrid.SetOnChosen({});
    GlobalStockGrid.SetGrid(nullptr);
  }
}

void TMainForm::BuildControls() {
  MainPanel = new QWidget(this);
  MainPanel->setObjectName(QStringLiteral("MainPanel"));
  setCentralWidget(MainPanel);
  auto* layout = new QVBoxLayout(MainPanel);

  // Saved searches and the condition of a virtual folder.
  SerchSelectPanel = new QWidget(MainPanel);
  SerchSelectPanel->setObjectName(QStringLiteral("SerchSelectPanel"));
  auto* searchRow = new QHBoxLayout(SerchSelectPanel);
  searchRow->setContentsMargins(0, 0, 0, 0);
  // The row shares the title band with the quick search: tight spacing and
  // buttons as wide as their captions leave 仮想フォルダ条件 whole at the
  // window's default width.
  searchRow->setSpacing(2);
  searchRow->addWidget(new BandCaption(U("詳細検索"), SerchSelectPanel));
  auto makeSearchButton = [&](const QString& name, const QString& caption) {
    auto* button = new TBorderSpeedButton(SerchSelectPanel);
    button->setObjectName(name);
    button->SetCaption(caption);
    button->SetGroupIndex(kSearchButtonGroup);
    button->setFixedHeight(24);
    button->setMaximumWidth(
        caption.size() > 1 ? QFontMetrics(kv::toQFont(button->GetFont())).horizontalAdvance(caption) + 14 : 24);
    searchRow->addItem(new BandItem(button));
    return button;
  };
  OrgSrchBtn00 = makeSearchButton(U(kSearchButtons[0].button), U(kSearchButtons[0].caption));
  OrgSrchBtn01 = makeSearchButton(U(kSearchButtons[1].button), U(kSearchButtons[1].caption));
  OrgSrchBtn02 = makeSearchButton(U(kSearchButtons[2].button), U(kSearchButtons[2].caption));
  OrgSrchBtn03 = makeSearchButton(U(kSearchButtons[3].button), U(kSearchButtons[3].caption));
  AllSrchBtn = makeSearchButton(QStringLiteral("AllSrchBtn"), U("全検索"));
  AllSrchBtn->setToolTip(U("現在のフォルダの全在庫情報を表示します"));
  for (TBorderSpeedButton* b : NumberedSearchButtons()) {
    b->setToolTip(U("右クリックまたは２秒以上長押しででメニュー表示"));
    b->SetLongMouseUpTime(2000);
    b->setContextMenuPolicy(Qt::CustomContextMenu);
  }
  VirtualFolderCondBtn = new TBitBtn2(SerchSelectPanel);
  VirtualFolderCondBtn->setObjectName(QStringLiteral("VirtualFolderCondBtn"));
  VirtualFolderCondBtn->SetCaption(U("仮想フォルダ条件"));
  VirtualFolderCondBtn->setToolTip(U("選択仮想フォルダの検索条件設定"));
  VirtualFolderCondBtn->SetEnabled(false);
  searchRow->addWidget(VirtualFolderCondBtn);
  searchRow->addStretch(1);

  // Quick search. It lives in the 36-pixel title band: two rows, the caption
  // and the mode buttons in a small face above, the box and 検索 below, so
  // every part shows also at the window's default width.
  GroupBox1 = new QWidget(SerchSelectPanel);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setAccessibleName(U("クイック検索"));
  auto* quickRows = new QVBoxLayout(GroupBox1);
  quickRows->setContentsMargins(0, 0, 0, 0);
  quickRows->setSpacing(0);
  auto* modeRow = new QHBoxLayout;
  modeRow->setSpacing(2);
  auto* quickRow = new QHBoxLayout;
  quickRow->setSpacing(2);
  quickRows->addLayout(modeRow);
  quickRows->addLayout(quickRow);
  QuickSrchCaption = new BandCaption(U("クイック検索"), GroupBox1);
  QuickSrchCaption->setObjectName(QStringLiteral("QuickSrchCaption"));
  {
    kv::VclFont small;
    small.height = kQuickModeFontHeight;
    small.color = clWhite;
    kv::ApplyVclFont(QuickSrchCaption, small);
  }
  QuickSrchCaption->setFixedHeight(kQuickModeRowHeight);
  modeRow->addWidget(QuickSrchCaption);
  auto makeModeButton = [&](const char* name, const QString& caption) {
    auto* button = new TSpeedButton2(GroupBox1);
    button->setObjectName(QString::fromLatin1(name));
    kv::VclFont small = button->GetFont();
    small.height = kQuickModeFontHeight;
    button->SetFont(small);
    button->SetCaption(caption);
    button->SetGroupIndex(kQuickModeGroup);
    FitQuickModeButton(button);
    modeRow->addItem(new BandItem(button));
    return button;
  };
  MatchSrchBtn = makeModeButton("MatchSrchBtn", U("キーワード"));
  GoodsTurnSrchBtn = makeModeButton("GoodsTurnSrchBtn", StockColumnName(2) + U("検索"));
  GoodsNameSrchBtn = makeModeButton("GoodsNameSrchBtn", StockColumnName(7) + U("検索"));
  modeRow->addStretch(1);
  MatchSrchBtn->SetDown(true);
  QuickSrchCBox = new TComboBox2(GroupBox1);
  QuickSrchCBox->setObjectName(QStringLiteral("QuickSrchCBox"));
  QuickSrchCBox->SetStyle(csDropDown);
  QuickSrchCBox->setInsertPolicy(QComboBox::NoInsert);
  QuickSrchCBox->setMinimumWidth(120);
  // Without the frame the typed text has the row's full height.
  QuickSrchCBox->setFrame(false);
  {
    kv::VclFont boxFont = QuickSrchCBox->GetFont();
    boxFont.height = kQuickBoxFontHeight;
    QuickSrchCBox->SetFont(boxFont);
  }
  QuickSrchCBox->setFixedHeight(kQuickBoxRowHeight);
  quickRow->addWidget(QuickSrchCBox, 1);
  QuickSrchBtn = new TBitBtn2(GroupBox1);
  QuickSrchBtn->setObjectName(QStringLiteral("QuickSrchBtn"));
  QuickSrchBtn->SetCaption(U("検索"));
  QuickSrchBtn->setFixedHeight(kQuickBoxRowHeight);
  QuickSrchBtn->setMaximumWidth(44);
  quickRow->addWidget(QuickSrchBtn);
  searchRow->addWidget(GroupBox1);
  layout->addWidget(SerchSelectPanel);

  // Item commands. In a narrow window the buttons narrow from 72 pixels down
  // to what their captions need, and no further (the window's minimum width
  // keeps that room).
  auto* buttonPanel = new QWidget(MainPanel);
  buttonPanel->setObjectName(QStringLiteral("ItemButtonPanel"));
  buttonPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* buttonRow = new QHBoxLayout(buttonPanel);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  auto makeItemButton = [&](const char* name, const char* caption) {
    auto* button = new TBitBtn2(buttonPanel);
    button->setObjectName(QString::fromLatin1(name));
    button->SetCaption(U(caption));
    button->setMinimumHeight(28);
    button->setMaximumWidth(72);
    buttonRow->addWidget(button);
    return button;
  };
  AddStockBtn = makeItemButton("AddStockBtn", "在庫追加");
  DeleteStockBtn = makeItemButton("DeleteStockBtn", "在庫削除");
  StockChangeBtn = makeItemButton("StockChangeBtn", "在庫変更");
  WarehousingRefBtn = makeItemButton("WarehousingRefBtn", "入庫参照");
  ShipmentReturnBtn = makeItemButton("ShipmentReturnBtn", "取戻");
  InventoryBtn = makeItemButton("InventoryBtn", "棚卸");
  DivideBtn = makeItemButton("DivideBtn", "分解");
  ShipmentReferenceBtn = makeItemButton("ShipmentReferenceBtn", "出庫参照");
  ShipmentBtn = makeItemButton("ShipmentBtn", "出庫");
  buttonRow->addStretch(1);
  layout->addWidget(buttonPanel);

  // The grid, and behind it the labels of the empty list.
  auto* gridArea = new QGridLayout();
  NothingDispPanel = new QWidget(MainPanel);
  NothingDispPanel->setObjectName(QStringLiteral("NothingDispPanel"));
  auto* emptyLayout = new QVBoxLayout(NothingDispPanel);
  NothingDispLbl = new QLabel(NothingDispPanel);
  NothingDispLbl->setObjectName(QStringLiteral("NothingDispLbl"));
  NothingDispLbl->setWordWrap(true);
  NothingDispLbl->setAlignment(Qt::AlignCenter);
  DispSrchLbl = new QLabel(U("「詳細検索」を確認する"), NothingDispPanel);
  DispSrchLbl->setObjectName(QStringLiteral("DispSrchLbl"));
  DispSrchLbl->setAlignment(Qt::AlignCenter);
  {
    QPalette p = DispSrchLbl->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    DispSrchLbl->setPalette(p);
  }
  emptyLayout->addStretch(1);
  emptyLayout->addWidget(NothingDispLbl);
  emptyLayout->addWidget(DispSrchLbl);
  emptyLayout->addStretch(1);
  stockGrid_ = new XyxGrid(MainPanel);
  stockGrid_->setObjectName(QStringLiteral("StockGrid"));
  stockGrid_->SetFixedRows(kFixedRows);
  stockGrid_->SetFixedCols(1);
  stockGrid_->SetColCount(1);
  stockGrid_->SetRowCount(kFixedRows + 1);
  stockGrid_->SetColWidths(0, 0);
  stockGrid_->SetOptions(stockGrid_->Options() | goRowSelect | goRangeSelect | goColSizing);
  gridArea->addWidget(NothingDispPanel, 0, 0);
  gridArea->addWidget(stockGrid_, 0, 0);
  layout->addLayout(gridArea, 1);

  ShowAfterTimer = new QTimer(this);
  ShowAfterTimer->setObjectName(QStringLiteral("ShowAfterTimer"));
  ShowAfterTimer->setSingleShot(true);
  ShowAfterTimer->setInterval(10);

  SrchBtnPopupMenu = new QMenu(this);
  SrchBtnPopupMenu->setObjectName(QStringLiteral("SrchBtnPopupMenu"));
  SrchCondChangeMenu = SrchBtnPopupMenu->addAction(U("検索条件変更"));
  SrchCondChangeMenu->setObjectName(QStringLiteral("SrchCondChangeMenu"));
  SrchCondNameChangeMenu = SrchBtnPopupMenu->addAction(U("名称変更"));
  SrchCondNameChangeMenu->setObjectName(QStringLiteral("SrchCondNameChangeMenu"));

  auto makeAction = [&](const char* name, const QString& text) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    addAction(action);
    return action;
  };
  AllSrchMenu = makeAction("AllSrchMenu", U("全検索(&Z)"));
  OrgSrchBtn00_Menu = makeAction("OrgSrchBtn00_Menu", QStringLiteral("&1"));
  OrgSrchBtn01_Menu = makeAction("OrgSrchBtn01_Menu", QStringLiteral("&2"));
  OrgSrchBtn02_Menu = makeAction("OrgSrchBtn02_Menu", QStringLiteral("&3"));
  OrgSrchBtn03_Menu = makeAction("OrgSrchBtn03_Menu", QStringLiteral("&4"));
  Action34 = makeAction("Action34", U("最新の情報に更新(&R)"));
  Action34->setShortcut(QKeySequence(Qt::Key_F5));
  Action34->setShortcutContext(Qt::WindowShortcut);

  resize(930, 650);
}

void TMainForm::ConnectEvents() {
  for (TBorderSpeedButton* b : SearchButtons()) b->SetOnClick([this](QObject*) { RunSavedSearch(); });
  for (TBorderSpeedButton* b : NumberedSearchButtons()) {
    connect(b, &QWidget::customContextMenuRequested, this, [this, b](const QPoint& pos) { PopupSearchMenu(b, pos); });
    // A long press opens the popup where it ends, when that is inside the
    // button.
    b->SetOnLongMouseUp([this, b](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
      if (b->rect().contains(x, y)) PopupSearchMenu(b, QPoint(x, y));
    });
  }
  connect(SrchCondChangeMenu, &QAction::triggered, this, [this] { ChangeSearchCondition(); });
  connect(SrchCondNameChangeMenu, &QAction::triggered, this, [this] { RenameSearchButton(); });
  const std::pair<QAction*, TBorderSpeedButton*> menuButtons[] = {
      {AllSrchMenu, AllSrchBtn},
      {OrgSrchBtn00_Menu, OrgSrchBtn00},
      {OrgSrchBtn01_Menu, OrgSrchBtn01},
      {OrgSrchBtn02_Menu, OrgSrchBtn02},
      {OrgSrchBtn03_Menu, OrgSrchBtn03}};
  for (const auto& [action, button] : menuButtons) {
    TBorderSpeedButton* b = button;
    connect(action, &QAction::triggered, this, [this, b] {
      if (!b->isEnabled()) return;
      b->SetDown(true);
      RunSavedSearch();
    });
  }
  connect(Action34, &QAction::triggered, this, [this] { RunStockSearch(false, false); });
  VirtualFolderCondBtn->SetOnClick([this](QObject*) { EditVirtualFolderCondition(); });

  QuickSrchBtn->SetOnClick([this](QObject*) { RunQuickSearch(); });
  MatchSrchBtn->SetOnClick([this](QObject*) { SelectQuickMode(qmMatch); });
  GoodsTurnSrchBtn->SetOnClick([this](QObject*) { SelectQuickMode(qmGoodsTurn); });
  GoodsNameSrchBtn->SetOnClick([this](QObject*) { SelectQuickMode(qmGoodsName); });
  QuickSrchCBox->installEventFilter(this);
  if (QLineEdit* edit = QuickSrchCBox->lineEdit()) edit->installEventFilter(this);
  DispSrchLbl->installEventFilter(this);

  // A right click chooses the row its menu acts on. While the panel holds
  // an entry with typed input, a click, key or wheel notch that would
  // choose another item asks first (the panel's kv::EntryInputGuard):
  // いいえ leaves the row, the chosen item and the input as they were. The
  // binding's own moves after a reload keep the chosen item and ask nothing
  // (it sets this handler aside meanwhile).
  stockGrid_->SetRightClickChooses(true);
  stockGrid_->SetOnSelectCell([this](QObject*, int, int row, bool& canSelect) {
    if (GlobalStockGrid.ShowsChosen(row)) return;
    canSelect = MayDropTypedEntry();
  });
  // While an import holds a movement open, a timer that would read the
  // project or show something waits until it has ended.
  connect(ShowAfterTimer, &QTimer::timeout, this, [this] {
    if (kv::StockMovementScope::AnyOpen()) {
      ShowAfterTimer->start();
      return;
    }
    ShowAfterTimer->stop();
    AfterFormShow();
  });
}

// ------------------------------------------------------------------ lookups

QString TMainForm::SearchButtonId(const QString& buttonName) { return SearchButtonIds[buttonName]; }

std::vector<TBorderSpeedButton*> TMainForm::NumberedSearchButtons() const {
  return {OrgSrchBtn00, OrgSrchBtn01, OrgSrchBtn02, OrgSrchBtn03};
}

std::vector<TBorderSpeedButton*> TMainForm::SearchButtons() const {
  return {OrgSrchBtn00, OrgSrchBtn01, OrgSrchBtn02, OrgSrchBtn03, AllSrchBtn};
}

std::vector<TBitBtn2*> TMainForm::ItemButtons() const {
  return {AddStockBtn,  DeleteStockBtn, StockChangeBtn,       WarehousingRefBtn, ShipmentReturnBtn,
          InventoryBtn, DivideBtn,      ShipmentReferenceBtn, ShipmentBtn};
}

TMainForm::QuickMode TMainForm::CurrentQuickMode() const {
  if (GoodsTurnSrchBtn->GetDown()) return qmGoodsTurn;
  if (GoodsNameSrchBtn->GetDown()) return qmGoodsName;
  return qmMatch;
}

bool TMainForm::StockGridShown() const { return !stockGrid_->isHidden(); }

QString TMainForm::CurrentSearchId() {
  for (TBorderSpeedButton* b : NumberedSearchButtons())
    if (b->GetDown()) return SearchButtonId(b->objectName());
  return QString();
}

// ------------------------------------------------------------------ showing

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A restore from the minimised state is no new show.
  if (!event->spontaneous() && !restoringFromTray_) FormShow();
}

void TMainForm::FormShow() {
  FrameShow();
  StyleGrid(stockGrid_);

  // The stock-taking marks of the 棚卸 column, registered once.
  if (!stockGrid_->HasImage(markedImage_) || !stockGrid_->HasImage(unmarkedImage_)) {
    markedImage_ = stockGrid_->AddImage(kv::CheckListPicture(true));
    unmarkedImage_ = stockGrid_->AddImage(kv::CheckListPicture(false));
  }
  GlobalStockGrid.SetGridState(markedImage_, unmarkedImage_);
  LoadStockSortKeys(CurrentProject.Symbol, StockSortKeys);

  // The saved-search button pressed when the window last closed.
  TBorderSpeedButton* pressed = AllSrchBtn;
  for (TBorderSpeedButton* b : NumberedSearchButtons())
    if (b->objectName() == ProjectSettings.SRCHBUTTON) pressed = b;
  pressed->SetDown(true);
  listedSearchButton_ = pressed;

  // The quick-search mode used last, with its history.
  QuickMode mode = qmMatch;
  switch (QuickSrchHistory.ReadSearchType()) {
    case qmGoodsTurn:
      mode = qmGoodsTurn;
      break;
    case qmGoodsName:
      mode = qmGoodsName;
      break;
    default:
      break;
  }
  (mode == qmGoodsTurn ? GoodsTurnSrchBtn : mode == qmGoodsName ? GoodsNameSrchBtn : MatchSrchBtn)->SetDown(true);
  FillQuickHistory(mode);
  ApplyQuickInputStyle(mode);
  // The match word outlives a project's close for the rest of the run: the
  // box shows it again as it showed it after the search.
  QuickSrchCBox->setEditText(mode == qmMatch ? SrchCond.freeWord : QString());
  lastSearchQuick_ = false;
  ShowQuickFilter();

  lastSearchRows_.clear();
  ShowStockList();

  // Once per project: every item loaded with freshly summed totals. The
  // flag is set only when that load went through, so a failed one is tried
  // again at the next show. The start folder's search below takes its
  // items from this load instead of reading the table again.
  wholeProjectLoaded_ = false;
  if (!ProjectSettings.STOCKREMAINFIXED) {
    const QString sql = kv::WholeStockListQuery();
    AppendSessionLog(sql);
    bool oneRowEach = false;
    if (LoadStockList(GlobalStockList, sql, true, &oneRowEach)) {
      wholeProjectLoaded_ = oneRowEach;
      ProjectSettings.STOCKREMAINFIXED = true;
      SaveProjectSettings();
    }
  }

  SetCommandState(0);

  FolderSetRecord folderSet;
  if (FindFolderSet(CurrentProject.SelectFolderSet, folderSet)) CurrentFolderSet = folderSet;
  SelectStartFolder();
  wholeProjectLoaded_ = false;

  RefreshSearchButtonCaptions();

  bool isNumber = false;
  const int fontSize = ReadSystemSetting(QStringLiteral("FONTSIZE"), QStringLiteral("9")).trimmed().toInt(&isNumber);
  SetStockGridFontSize(GlobalStockGrid, isNumber ? fontSize : 0);

  BarcodeFormShow();
  ShowAfterTimer->start();
}

void TMainForm::SelectStartFolder() {
  // The folder window, when docked, selects the saved folder itself and so
  // runs the search; without it the saved folder (or the first) of the
  // loaded set is selected here. The docked window first selects the saved
  // set, whose root it selects, then the saved folder, each selection
  // asking for a search: only the last one's list would be seen, so that
  // one runs alone, followed by the buttons' update that followed it.
  holdSearches_ = true;
  heldSearch_ = heldSearchSums_ = false;
  bool docked = false;
  {
    const auto release = qScopeGuard([this] { holdSearches_ = false; });
    docked = SelectFolderInDock();
  }
  if (docked) {
    if (heldSearch_) {
      // As in the folder window's selection, a failure leaves the list
      // and is told.
      try {
        RunStockSearch(heldSearchSums_, false);
        ResetCommandState();
      } catch (...) {
        kv::HandleAppException(QStringLiteral("在庫一覧を表示できませんでした。"));
      }
    }
    return;
  }
  StockFolderRecord folder;
  if (!StockFolders.FindById(CurrentProject.SelectFolder, folder) && StockFolders.Count() > 0)
    folder = StockFolders.IdAt(0);
  if (StockFolderRecordHasId(folder)) StockFolderRecordAssign(CurrentFolder, folder);
  RunStockSearch(false, false);
}

void TMainForm::AfterFormShow() {
  if (StockGridShown() && isVisible()) stockGrid_->setFocus();
  if (GetMinimizeRun()) showMinimized();
}

void TMainForm::FolderChanged() { RunStockSearch(false, false); }

// ------------------------------------------------------------------ search

void TMainForm::RunStockSearch(bool reloadSums, bool quick) {
  RefillStockList(reloadSums, quick ? SearchKind::Quick : SearchKind::Refresh);
}

bool TMainForm::RefillStockList(bool reloadSums, SearchKind kind) {
  if (holdSearches_) {
    heldSearch_ = true;
    heldSearchSums_ = heldSearchSums_ || reloadSums;
    return true;
  }
  // Every road into a new list passes here (a search, a folder, a sort, F5,
  // a window that changed the items): the panel's typed entry, which the
  // new list would drop, is asked for first, before anything changes.
  if (!MayDropTypedEntry()) {
    ShowListedSearchButton();
    return false;
  }
  for (TBorderSpeedButton* b : SearchButtons())
    if (b->GetDown()) listedSearchButton_ = b;
  const bool quick = kind == SearchKind::Quick;
  lastSearchQuick_ = quick && !StockFolderRecordIsVirtual(CurrentFolder);
  if (StockFolderRecordIsVirtual(CurrentFolder)) {
    // A virtual folder searches with its own condition, which whoever
    // selected the folder has loaded; a saved search reads it again.
    if (kind == SearchKind::Saved) ReadSearchCondition(CurrentFolder.virtualId);
    for (TBorderSpeedButton* b : SearchButtons()) b->SetEnabled(false);
    VirtualFolderCondBtn->SetEnabled(true);
  } else {
    for (TBorderSpeedButton* b : SearchButtons()) b->SetEnabled(true);
    VirtualFolderCondBtn->SetEnabled(false);
    if (quick) {
      ReadSearchCondition(QString::fromUtf16(kv::kNoSearchId));
      const QString text = kv::TrimBlanks(QuickSrchCBox->currentText());
      const QuickMode mode = CurrentQuickMode();
      SrchCond.freeWord = mode == qmMatch ? text : QString();
      SrchCond.goodsTurn = mode == qmGoodsTurn ? text : QString();
      SrchCond.goodsName = mode == qmGoodsName ? text : QString();
    } else {
      // The match word is no part of a saved condition: it stays in force.
      const QString id = CurrentSearchId();
      ReadSearchCondition(id.isEmpty() ? QString::fromUtf16(kv::kNoSearchId) : id);
    }
  }

  const QString sql = BuildStockListQuery(CurrentFolder);
  AppendSessionLog(sql);
  // The item chosen before is found again in the list as it is now; a list
  // of other items (another folder or condition) is a new list, the same
  // items in another order (a header click) are none.
  const QString rows = BuildStockListRowsQuery(CurrentFolder);
  const bool newList = std::exchange(lastSearchRows_, rows) != rows;
  SetGridShown(true);
  const bool fromWholeProject = std::exchange(wholeProjectLoaded_, false) && !reloadSums;
  // The list shows the sums the lists hold; lists that do not hold every
  // item's (as when a project whose totals are fixed is opened again) are
  // filled by this load, or an item sold out would show no shipments.
  const bool withSums =
      reloadSums || !GlobalShipSummaryList.HoldsEveryItem() || !GlobalWareSummaryList.HoldsEveryItem();
  lastSearchFailed_ = !(fromWholeProject && kv::NarrowStockList(GlobalStockList, sql)) &&
                      !LoadStockList(GlobalStockList, sql, withSums);
  GlobalStockGrid.KeepChosenThrough(newList, [&] {
    if (!BindStockList()) {
      SetGridShown(false);
      return false;
    }
    GlobalStockGrid.ApplySavedSort(kFixedRows, stockGrid_->RowCount() - 1);
    if (stockGrid_->HasChoice()) stockGrid_->SetCol(0);
    return true;
  });
  stockGrid_->update();
  ShowQuickFilter();
  if (lastSearchFailed_)
    ShowErrorMessage(this,
                     "在庫情報の検索に失敗しました。\n他のMorvaneが在庫案件を使用中の可能性があります。\n"
                     "しばらくしてから「最新の情報に更新」を実行してください。");
  return true;
}

void TMainForm::ShowListedSearchButton() {
  if (listedSearchButton_ && !listedSearchButton_->GetDown()) listedSearchButton_->SetDown(true);
}

bool TMainForm::ShowStockList() {
  // Binding the rows again shows the chosen item afresh in the panel.
  if (!MayDropTypedEntry()) return StockGridShown();
  bool shown = false;
  GlobalStockGrid.KeepChosenThrough(false, [&] { return shown = BindStockList(); });
  return shown;
}

bool TMainForm::BindStockList() {
  for (int r = 0; r < stockGrid_->RowCount(); ++r) stockGrid_->SetCells(0, r, QString());
  GlobalStockList.Touch();
  if (GlobalStockList.Count() > 0) {
    stockGrid_->SetColCount(1 + ShownStockColumns());
    stockGrid_->SetRowCount(GlobalStockList.Count() + kFixedRows);
    QStringList goodsTurns;
    GlobalStockList.CollectGoodsTurns(goodsTurns);
    GlobalStockGrid.SetRowGoodsTurns(kFixedRows, goodsTurns);
    return true;
  }
  SetGridShown(false);
  DisableItemButtons();
  kv::ReceivingPanelResetToIdle();
  NothingDispLbl->setText(StockFolderRecordIsVirtual(CurrentFolder) && IsSrchCondEmpty()
                              ? U(kVirtualNeedsConditionText)
                              : U(kNothingText));
  return false;
}

bool TMainForm::MayDropTypedEntry() { return kv::ReceivingPanelMayDropEntry(); }

bool TMainForm::DropPanelEntry() {
  if (!MayDropTypedEntry()) return false;
  kv::ReceivingPanelCancelWhenActive();
  return true;
}

void TMainForm::RunSavedSearch() { RefillStockList(false, SearchKind::Saved); }

void TMainForm::RefreshSearchButtonCaptions() {
  for (std::size_t i = 0; i < std::size(kSearchButtons); ++i) {
    TBorderSpeedButton* b = NumberedSearchButtons()[i];
    const QString name = GetSearchConditionName(SearchButtonId(b->objectName()));
    b->SetCaption(name.isEmpty() ? U(kSearchButtons[i].caption) : name);
  }
}

// ------------------------------------------------------------------ quick search

void TMainForm::RunQuickSearch() {
  if (!RefillStockList(false, SearchKind::Quick)) return;
  const QString text = kv::TrimBlanks(QuickSrchCBox->currentText());
  if (!text.isEmpty()) {
    const QuickMode mode = CurrentQuickMode();
    switch (mode) {
      case qmGoodsTurn:
        QuickSrchHistory.AddGoodsTurnHistory(text);
        break;
      case qmGoodsName:
        QuickSrchHistory.AddGoodsNameHistory(text);
        break;
      case qmMatch:
        QuickSrchHistory.AddMatchHistory(text);
        break;
    }
    const QString shown = QuickSrchCBox->currentText();
    FillQuickHistory(mode);
    QuickSrchCBox->setEditText(shown);
  }
  if (QLineEdit* edit = QuickSrchCBox->lineEdit()) edit->selectAll();
  QuickSrchCBox->setFocus();
}

void TMainForm::SelectQuickMode(QuickMode mode) {
  TSpeedButton2* button = mode == qmGoodsTurn ? GoodsTurnSrchBtn : mode == qmGoodsName ? GoodsNameSrchBtn : MatchSrchBtn;
  button->SetDown(true);
  QuickSrchCBox->setEditText(QString());
  FillQuickHistory(mode);
  QuickSrchCBox->setEditText(QString());
  ApplyQuickInputStyle(mode);
  // The word of the last quick search still filters: the emptied box says so.
  ShowQuickFilter();
}

QString TMainForm::QuickFilterInForce() const {
  if (!SrchCond.freeWord.isEmpty()) return SrchCond.freeWord;
  if (!lastSearchQuick_) return QString();
  return SrchCond.goodsTurn.isEmpty() ? SrchCond.goodsName : SrchCond.goodsTurn;
}

void TMainForm::ShowQuickFilter() {
  const QString word = QuickFilterInForce();
  if (StatusBar1) StatusBar1->SetFilterText(word.isEmpty() ? QString() : U("絞込:") + word);
  if (QLineEdit* edit = QuickSrchCBox->lineEdit())
    edit->setPlaceholderText(word.isEmpty() ? QString() : U("「") + word + U("」で絞り込み中"));
}

void TMainForm::FillQuickHistory(QuickMode mode) {
  QStringList history;
  switch (mode) {
    case qmGoodsTurn:
      QuickSrchHistory.GetGoodsTurnHistory(history);
      break;
    case qmGoodsName:
      QuickSrchHistory.GetGoodsNameHistory(history);
      break;
    case qmMatch:
      QuickSrchHistory.GetMatchHistory(history);
      break;
  }
  QuickSrchCBox->clear();
  QuickSrchCBox->addItems(history);
}

void TMainForm::ApplyQuickInputStyle(QuickMode mode) {
  const bool itemNumbers = mode == qmGoodsTurn;
  // Item numbers are typed in upper case, without the input method.
  const QString name = QStringLiteral("UpperCaseValidator");
  QValidator* upper = QuickSrchCBox->findChild<QValidator*>(name, Qt::FindDirectChildrenOnly);
  if (itemNumbers && !upper) {
    upper = new UpperCaseValidator(QuickSrchCBox);
    upper->setObjectName(name);
  }
  QuickSrchCBox->setValidator(itemNumbers ? upper : nullptr);
  QuickSrchCBox->setAttribute(Qt::WA_InputMethodEnabled, !itemNumbers);
  if (QLineEdit* edit = QuickSrchCBox->lineEdit()) edit->setAttribute(Qt::WA_InputMethodEnabled, !itemNumbers);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  const bool quickBox = watched == QuickSrchCBox || watched == QuickSrchCBox->lineEdit();
  if (quickBox && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter searches; the box never sees it.
      if (event->type() == QEvent::KeyPress) RunQuickSearch();
      return true;
    }
  }
  if (watched == DispSrchLbl && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
    QPalette p = DispSrchLbl->palette();
    p.setColor(QPalette::WindowText, event->type() == QEvent::Enter ? Qt::red : Qt::blue);
    DispSrchLbl->setPalette(p);
  }
  return QMainWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------------ search-button popup

void TMainForm::PopupSearchMenu(QWidget* button, const QPoint& pos) {
  popupComponent_ = button;
  SrchBtnPopupMenu->popup(button->mapToGlobal(pos));
}

void TMainForm::ChangeSearchCondition() {
  // The search window stores the condition and searches the list with it.
  if (!popupComponent_ || !DropPanelEntry()) return;
  const QString id = SearchButtonId(popupComponent_->objectName());
  ReadSearchCondition(id);
  SetCommandState(0);
  FormParams::SetString(fp::CondChangeID, id);
  FormParams::SetBool(fp::IsSrchBtnCondChange, true);
  FormParams::SetBool(fp::IsSaveOnly, true);
  ShowSearchDialog();
}

void TMainForm::RenameSearchButton() {
  auto* button = qobject_cast<kv::SpeedButton*>(popupComponent_);
  if (!button) return;
  const QString id = SearchButtonId(button->objectName());
  QString name = button->GetCaption();
  if (ShowNameInputDialog(name, U("検索条件名称入力"), U("名称"), U("検索条件名称入力"), 0, 32, false) != kv::mrOk)
    return;
  if (name.isEmpty()) return;
  if (!RenameSearchCondition(id, name)) {
    ShowErrorMessage(this, "検索条件の名称[%s]を保存できませんでした。", name);
    return;
  }
  RefreshSearchButtonCaptions();
}

void TMainForm::EditVirtualFolderCondition() {
  if (!DropPanelEntry()) return;
  // A condition edited through a numbered button before must not decide
  // where this one is saved.
  FormParams::SetBool(fp::IsSaveOnly, true);
  FormParams::SetBool(fp::IsSrchBtnCondChange, false);
  ShowSearchDialog();
}

// ------------------------------------------------------------------ current item

bool TMainForm::CurrentItem(StockRecord& record) const {
  return StockGridShown() && GlobalStockGrid.GetSelected(record);
}

void TMainForm::ShowCurrentStock() {
  try {
    StockRecord record;
    if (CurrentItem(record)) {
      kv::ReceivingPanelShowReference(record.品番);
      SetCommandState(0);
      stockGrid_->update();
      DivideBtn->SetEnabled(record.isSet);
      return;
    }
  } catch (const std::exception&) {
    // The buttons stay off below.
  }
  DisableItemButtons();
  kv::ReceivingPanelResetToIdle();
}

void TMainForm::DisableItemButtons() {
  for (TBitBtn2* b : ItemButtons()) b->SetEnabled(false);
}

// After a new list the panel shows an item (phase 0); while it still holds
// its entry the entry's commands stay as they are.
void TMainForm::ResetCommandState() { SetCommandState(PanelPhase()); }

int TMainForm::PanelPhase() const {
  switch (kv::ReceivingPanelMode()) {
    case kv::kPanelReceiving:
      return 1;
    case kv::kPanelStockAdd:
      return 2;
    case kv::kPanelStockChange:
      return 3;
    default:
      return 0;
  }
}

void TMainForm::SetGridShown(bool shown) {
  stockGrid_->setVisible(shown);
  NothingDispPanel->setVisible(!shown);
}

// ------------------------------------------------------------------ appending rows

void TMainForm::AppendStockRow(const StockRecord& record) {
  const bool wasShown = StockGridShown();
  const int n = wasShown ? stockGrid_->RowCount() : kFixedRows;
  if (!wasShown) stockGrid_->SetColCount(1 + ShownStockColumns());
  stockGrid_->SetRowCount(n + 1);
  GlobalStockGrid.SetRowGoodsTurn(n, record.品番);
  if (!wasShown) SetGridShown(true);
  GlobalStockGrid.SelectRow(n);
}

void TMainForm::AppendStockRows(const std::vector<StockRecord>& records) {
  if (records.empty()) return;
  const bool wasShown = StockGridShown();
  const int n = wasShown ? stockGrid_->RowCount() : kFixedRows;
  if (!wasShown) stockGrid_->SetColCount(1 + ShownStockColumns());
  stockGrid_->SetRowCount(n + static_cast<int>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) {
    StockRecord found;
    const int row = n + static_cast<int>(i);
    if (FindStockInList(GlobalStockList, records[i].品番, found))
      GlobalStockGrid.SetRowGoodsTurn(row, found.品番);
    else
      stockGrid_->SetCells(0, row, QString());
  }
  if (!wasShown) SetGridShown(true);
  GlobalStockGrid.SelectRow(n);
}

// ------------------------------------------------------------------ captions and grid settings

bool TMainForm::RefreshItemCaptions() {
  GlobalStockGrid.SetHeaderCaptions();
  if (BarGoodsTurnBtn) BarGoodsTurnBtn->SetCaption(StockColumnName(2));
  if (BarGoodsIDBtn) BarGoodsIDBtn->SetCaption(StockColumnName(3));
  GoodsTurnSrchBtn->SetCaption(StockColumnName(2) + U("検索"));
  GoodsNameSrchBtn->SetCaption(StockColumnName(7) + U("検索"));
  for (TSpeedButton2* b : {GoodsTurnSrchBtn, GoodsNameSrchBtn}) FitQuickModeButton(b);
  FitMinimumWidth();
  return true;
}

void TMainForm::ApplyWheelType() {
  const TWheelType type = ProjectSettings.MOUSEWHEEL ? whNormal : whBorland;
  stockGrid_->SetWheelType(type);
  if (auto* history = dynamic_cast<XyxGrid*>(kv::FindHistoryGrids().receivingGrid)) history->SetWheelType(type);
}

void TMainForm::RestoreDockPanelSize(QWidget* form) {
  if (!form) return;
  QDockWidget* dock = nullptr;
  for (QWidget* w = form; w; w = w->parentWidget())
    if ((dock = qobject_cast<QDockWidget*>(w))) break;
  if (!dock || dock->isFloating() || dock->parentWidget() != this) return;
  const Qt::DockWidgetArea area = dockWidgetArea(dock);
  if (area != Qt::BottomDockWidgetArea && area != Qt::LeftDockWidgetArea) return;
  // Only when the form is the panel's one visible client.
  for (QDockWidget* other : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (other != dock && other->isVisible() && !other->isFloating() && dockWidgetArea(other) == area) return;
  if (area == Qt::BottomDockWidgetArea && dock == BottomPanel)
    AskBottomHeight(SavedBottomHeight);
  else if (area == Qt::BottomDockWidgetArea)
    resizeDocks({dock}, {SavedBottomHeight}, Qt::Vertical);
  else
    resizeDocks({dock}, {SavedLeftWidth}, Qt::Horizontal);
}

void TMainForm::SetGridColCount(int count) { stockGrid_->SetColCount(count); }

void TMainForm::SetGridDefaultRowHeight(int height) { stockGrid_->SetDefaultRowHeight(height); }

int TMainForm::GridFixedRows() { return stockGrid_->FixedRows(); }

void TMainForm::SetGridRowHeight(int row, int height) { stockGrid_->SetRowHeights(row, height); }

int TMainForm::SelectGoodsTurn(const QString& goodsTurn) {
  // The receiving panel shows the row selected, as after a click on it.
  if (!GlobalStockGrid.SelectGoodsTurn(goodsTurn)) return -1;
  return stockGrid_->Row();
}
