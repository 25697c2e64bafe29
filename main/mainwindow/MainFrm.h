#pragma once

// The main window of an open project: the stock grid of the global stock
// list (GlobalStockList) for the selected folder and the current search
// condition, the saved-search buttons "1".."4" and 全検索, the quick search,
// the item command buttons and the chosen item (GlobalStockGrid's), which
// the receiving panel shows and every command that takes one item acts on.
// The chosen item follows every change of the grid's current row (a click,
// the keys, the wheel, a right click, a search, a scan: the binding hears
// each from the grid) and the panel shows it at once (ShowCurrentStock); a
// reload or re-sort of the list keeps the chosen item where it now stands.
//
// The window is created once at program start and lives for the whole run;
// every opening of a project shows it again (FormShow). It implements the
// main-window hooks of the foundation, so other windows reach it through
// the forwarders of MainWindowHooks.h, and registers itself by name
// ("MainForm") as a long-lived window.
//
// The stock grid has two fixed rows (captions; the totals row, which the
// list fills and which is left out of copies), column 0 holds each data
// row's item number, every other cell is drawn from the list. While a
// search finds nothing the grid is hidden and the labels behind it explain.
//
// User-interface thread only.

#include <QMainWindow>
#include <QMenu>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "MainWindowHooks.h"
#include "SearchString.h"

class QAction;
class QCloseEvent;
class QDockWidget;
class QSystemTrayIcon;
class QToolBar;
class TStockFolderForm;
class QLabel;
class QMenu;
class QTimer;
class TBaseEdit;
class TBitBtn2;
class TBorderSpeedButton;
class TComboBox2;
class TSpeedButton2;
class XyxGrid;
struct StockRecord;

namespace kv {
class MainStatusBar;
class SpeedButton;
}

class TMainForm : public QMainWindow, public kv::MainWindowHooks {
  Q_OBJECT
 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // ---- quick-search modes (SRCH_TYPE)
  enum QuickMode { qmMatch = 0, qmGoodsTurn = 1, qmGoodsName = 2 };

  // ---- controls
  QWidget* MainPanel = nullptr;
  QWidget* SerchSelectPanel = nullptr;
  TBorderSpeedButton* OrgSrchBtn00 = nullptr;
  TBorderSpeedButton* OrgSrchBtn01 = nullptr;
  TBorderSpeedButton* OrgSrchBtn02 = nullptr;
  TBorderSpeedButton* OrgSrchBtn03 = nullptr;
  TBorderSpeedButton* AllSrchBtn = nullptr;
  TBitBtn2* VirtualFolderCondBtn = nullptr;
  QWidget* GroupBox1 = nullptr;  // the quick search (クイック検索)
  QLabel* QuickSrchCaption = nullptr;  // "クイック検索" above the mode buttons
  TSpeedButton2* MatchSrchBtn = nullptr;
  TSpeedButton2* GoodsTurnSrchBtn = nullptr;
  TSpeedButton2* GoodsNameSrchBtn = nullptr;
  TComboBox2* QuickSrchCBox = nullptr;
  TBitBtn2* QuickSrchBtn = nullptr;
  // The item command buttons; the commands behind them belong to the
  // movement windows.
  TBitBtn2* AddStockBtn = nullptr;
  TBitBtn2* DeleteStockBtn = nullptr;
  TBitBtn2* StockChangeBtn = nullptr;
  TBitBtn2* WarehousingRefBtn = nullptr;
  TBitBtn2* ShipmentReturnBtn = nullptr;
  TBitBtn2* InventoryBtn = nullptr;
  TBitBtn2* DivideBtn = nullptr;
  TBitBtn2* ShipmentReferenceBtn = nullptr;
  TBitBtn2* ShipmentBtn = nullptr;
  // The barcode box's mode buttons that carry display names; they come with
  // the barcode box and stay null until it exists.
  kv::SpeedButton* BarGoodsTurnBtn = nullptr;
  kv::SpeedButton* BarGoodsIDBtn = nullptr;
  // Behind the grid, seen while it is hidden.
  QWidget* NothingDispPanel = nullptr;
  QLabel* NothingDispLbl = nullptr;
  QLabel* DispSrchLbl = nullptr;
  // One shot, 10 ms after a show: AfterFormShow.
  QTimer* ShowAfterTimer = nullptr;
  // The popup of the four numbered search buttons and its two entries.
  QMenu* SrchBtnPopupMenu = nullptr;
  QAction* SrchCondChangeMenu = nullptr;
  QAction* SrchCondNameChangeMenu = nullptr;
  // Actions of the search menu: each presses its button and runs the saved
  // search. Action34 refreshes the list (F5).
  QAction* AllSrchMenu = nullptr;
  QAction* OrgSrchBtn00_Menu = nullptr;
  QAction* OrgSrchBtn01_Menu = nullptr;
  QAction* OrgSrchBtn02_Menu = nullptr;
  QAction* OrgSrchBtn03_Menu = nullptr;
  QAction* Action34 = nullptr;

  // ---- state
  // Search ID of each numbered search button, by its object name.
  std::map<QString, QString> SearchButtonIds;
  // The quick-search history of the project in use.
  SearchString QuickSrchHistory;
  // Saved sizes of the two dock panels, in pixels.
  int SavedBottomHeight = 220;
  int SavedLeftWidth = 150;

  // The search ID of a button's object name; an unknown name is added with
  // an empty ID and gives an empty text.
  QString SearchButtonId(const QString& buttonName);
  // The four numbered buttons in order, and the five search buttons.
  std::vector<TBorderSpeedButton*> NumberedSearchButtons() const;
  std::vector<TBorderSpeedButton*> SearchButtons() const;
  // The nine item command buttons.
  std::vector<TBitBtn2*> ItemButtons() const;
  // The pressed quick-search mode.
  QuickMode CurrentQuickMode() const;
  // The button the search popup was opened on, or null.
  QObject* PopupComponent() const { return popupComponent_; }
  // True when the query of the last search failed (as against finding no
  // item).
  bool LastSearchFailed() const { return lastSearchFailed_; }
  // The quick-search word that still filters the list, "" when none: the
  // match word (kept through later searches until the next quick search),
  // or the item number or goods name of a quick search until the next
  // search reads a condition. The status bar and the box show it.
  QString QuickFilterInForce() const;
  // Whether the grid shows (it is hidden while nothing is to be shown),
  // independent of whether the window itself is on screen.
  bool StockGridShown() const;

  // ---- showing
  // Runs each time the window is shown for a project.
  void FormShow();
  // Once, 10 ms after the show: focus to the grid when it shows; the
  // window is minimised when MINIMIZE_RUN is on.
  void AfterFormShow();

  // ---- search and list
  void RunSavedSearch();
  void RunQuickSearch();
  void RefreshSearchButtonCaptions();
  // The folder window calls this when the selected folder (CurrentFolder,
  // CurrentFolderSet) changed: the list is searched again.
  void FolderChanged();
  // Appends a data row for the item and makes it current, its item the
  // chosen one; a hidden grid is shown with it.
  void AppendStockRow(const StockRecord& record);
  // A row for each item, in order, looked up in the list by item number;
  // the first of them becomes current.
  void AppendStockRows(const std::vector<StockRecord>& records);
  // The enabled state of the item command buttons for a phase of the
  // receiving panel: 0 normal, 1 receiving input, 2 stock add, 3 stock
  // change.
  void SetCommandState(int phase);
  // Switches the quick-search mode as a click on its button does: the box
  // is emptied, its drop-down filled from the mode's history and its input
  // style set.
  void SelectQuickMode(QuickMode mode);
  // Opens the search-button popup for the button at a point of it.
  void PopupSearchMenu(QWidget* button, const QPoint& pos);
  // The popup entries: change the button's condition, rename it.
  void ChangeSearchCondition();
  void RenameSearchButton();
  // The condition of the selected virtual folder.
  void EditVirtualFolderCondition();

  // ---- kv::MainWindowHooks
  QWidget* Widget() override { return this; }
  XyxGrid* StockGrid() override { return stockGrid_; }
  // The search again; the chosen item stays chosen where the new list
  // shows it. Where it does not, no row is chosen, unless the list is
  // another one (another folder or condition): then its first row. A typed
  // entry of the receiving panel is asked for first (MayDropTypedEntry);
  // kept, nothing changes.
  void RunStockSearch(bool reloadSums, bool quick) override;
  // Shows the chosen item (GlobalStockGrid's, the current row's): the panel
  // shows it and the buttons follow it; with none chosen the panel goes
  // idle. The binding calls it after each choice; the others after the
  // chosen item changed in the list.
  void ShowCurrentStock() override;
  // Binds the loaded list to the grid and keeps the chosen item where the
  // rows now show it (none chosen when it is gone); asks for the panel's
  // typed entry first as RunStockSearch does.
  bool ShowStockList() override;
  void RestoreDockPanelSize(QWidget* form) override;
  void ResetCommandState() override;
  void SetGridColCount(int count) override;
  void SetGridDefaultRowHeight(int height) override;
  int GridFixedRows() override;
  void SetGridRowHeight(int row, int height) override;
  bool RefreshItemCaptions() override;
  void ApplyWheelType() override;
  QMenu* SearchPopupMenu() override { return SrchBtnPopupMenu; }
  // Empty when none of the four numbered buttons is pressed.
  QString CurrentSearchId() override;
  int SelectGoodsTurn(const QString& goodsTurn) override;
  // The one question before the list is filled again or the receiving
  // panel is pointed at another item: true when the panel holds no typed
  // entry, or the user lets it go ("入力した内容は登録されていません。…",
  // はい); false leaves everything as it is. The list's refill
  // (RunStockSearch, ShowStockList) and the grid's moves ask it.
  bool MayDropTypedEntry() override;
  // For a command that ends the panel's entry before it acts (it opens a
  // window that may fill the list again, hides the panel, closes the
  // project): MayDropTypedEntry, then the panel's entry is cancelled as its
  // キャンセル does. False (いいえ): the command does nothing.
  bool DropPanelEntry();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void ConnectEvents();
  void SetGridShown(bool shown);
  void DisableItemButtons();
  void FillQuickHistory(QuickMode mode);
  void ApplyQuickInputStyle(QuickMode mode);
  void SelectStartFolder();
  // What a search reads: the condition of the pressed search button or of
  // the quick search; a saved search in a virtual folder reads the
  // folder's own condition again.
  enum class SearchKind { Refresh, Quick, Saved };
  // RunStockSearch: false when the panel's typed entry was kept (the list,
  // the chosen item and the search buttons stay as they were).
  bool RefillStockList(bool reloadSums, SearchKind kind);
  // The search buttons show the search the list shows again (after a
  // search that did not run).
  void ShowListedSearchButton();
  // The command state for the phase the receiving panel is in.
  int PanelPhase() const;
  // The chosen item's record while the grid shows; false otherwise.
  bool CurrentItem(StockRecord& record) const;
  // The loaded list into the grid's rows (the empty state when it holds
  // nothing); false for an empty list. Nothing is chosen here.
  bool BindStockList();
  // Shows the quick-search word in force: the status bar's filter section,
  // and the box's grey hint while the box is empty.
  void ShowQuickFilter();

  XyxGrid* stockGrid_ = nullptr;
  QObject* popupComponent_ = nullptr;
  bool lastSearchFailed_ = false;
  // The last search was a quick search (its item number or goods name is
  // in force until the next one reads a condition).
  bool lastSearchQuick_ = false;
  // While the show selects the start folder, searches asked for are only
  // noted (and whether one asked for the sums); the last selection's runs
  // once afterwards.
  bool holdSearches_ = false;
  bool heldSearch_ = false;
  bool heldSearchSums_ = false;
  // The list holds every item of the project, just loaded with its sums by
  // the show, each item number from one row: the next search takes its
  // items from it instead of reading the table again.
  bool wholeProjectLoaded_ = false;
  // The statement of the last search without its order: another one makes
  // a new list.
  QString lastSearchRows_;
  // The saved-search button pressed when the list was last searched.
  TBorderSpeedButton* listedSearchButton_ = nullptr;
  int markedImage_ = 0;
  int unmarkedImage_ = 0;

  // --- frame: title band, docks, menus, status bar, tray, close
 public:
  // The band across the top (36 pixels): the saved-search panel, the clock
  // and the quick-search panel. It sits in the program's own title bar, or
  // at the top of the client area where the window manager decorates.
  QWidget* TitleBarPanel = nullptr;
  QWidget* SrchBoxPanel = nullptr;
  QLabel* ClockPanel = nullptr;
  QWidget* ClockBorder1 = nullptr;
  QWidget* ClockBorder2 = nullptr;
  QWidget* SrchSelBorder = nullptr;
  // Frame commands of the tool bar.
  QToolBar* ControlBar = nullptr;
  TSpeedButton2* FolderDispBtn = nullptr;
  TSpeedButton2* StockRefBtn = nullptr;
  TBitBtn2* PasswordBtn = nullptr;
  TBitBtn2* ScreenKeyboardBtn = nullptr;
  TBitBtn2* EndBtn = nullptr;
  // The two docks: the folder window on the left, the receiving panel (or
  // the stand-in until it exists) at the bottom.
  QDockWidget* LeftPanel = nullptr;
  QDockWidget* BottomPanel = nullptr;
  TStockFolderForm* StockFolderForm = nullptr;
  QTimer* ClockTimer = nullptr;
  QTimer* FormActiveTimer = nullptr;
  QTimer* BarEditTimer = nullptr;
  // The menu groups; 在庫管理(&E) is filled by the movement commands.
  QMenu* FileMenu = nullptr;
  QMenu* ViewMenu = nullptr;
  QMenu* SettingMenu = nullptr;
  // Created with the window, so the movement commands can fill it whenever
  // they are built.
  QMenu* StockManageMenu = new QMenu(QString::fromUtf8("在庫管理(&E)"), this);
  QMenu* SearchMenu = nullptr;
  QMenu* HelpMenu = nullptr;
  QMenu* StockFolderMenu = nullptr;
  kv::MainStatusBar* StatusBar1 = nullptr;
  QSystemTrayIcon* TrayIcon = nullptr;
  QMenu* TrayPopupMenu = nullptr;
  // Menu actions by object name ("StockRefMenu", "StatusBarMenu" ...); null
  // when unknown.
  QAction* MenuAction(const QString& name) const;

  // Title band colours; the flag tells which was painted last.
  void PaintTitleActive();
  void PaintTitleInactive();
  bool TitleActive() const { return titleActive_; }
  void ClockTimerTimer();
  void FormActiveTimerTimer();
  // Shows or hides the receiving panel with the StockRefBtn handler; nothing
  // when it is already in that state.
  void ShowBottomPanel(bool show);
  void StockRefBtnClick();
  void FolderDispBtnClick();
  // Caption blue while the toggle is pressed, black while raised.
  void PaintToggleCaption(kv::SpeedButton* button);
  // Puts the receiving panel into the bottom dock in place of the stand-in.
  void SetReceivingPanelWidget(QWidget* panel);
  QWidget* BottomClient() const;
  // The goods-page command of the file menu and the grid popup.
  void MakeGoodsPageMenuClick();
  void LogoutMenuClick();
  // The tray: icon and hidden window when minimising with the option on.
  void MinimizeToTray();
  void HandleTrayMessage(int reason);
  // The orderly close; the close is never refused.
  void FormCloseQuery();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  class FrameLayout;
  void FormCreate();
  void FrameShow();
  void BuildTitleBand();
  // Where the title band starts in the program's title bar: after the caption.
  int TitleBandLeft(const QWidget* bar) const;
  // The window is never narrower than its title band needs (the band lies
  // in the title bar, beside the layouts) nor than its layout needs.
  void FitMinimumWidth();
  void BuildDocks();
  void BuildMenus();
  void BuildControlBar();
  void ApplyHouseStyles();
  void ImportStockCsv();
  void ImportMovementCsv();
  bool TestReadCsv(const QString& path, bool movement);
  void OpenGoodsMaster();
  void DockFloatingChanged(QDockWidget* dock, bool floating);
  void UpdateFolderMenu();
  // Places the grid-command actions into their menus once they exist.
  void PlaceGridActions();
  // Selects the saved folder through the docked folder window; false when
  // the folder window is hidden.
  bool SelectFolderInDock();
  void ShowFromTray();
  // Shared so that the window's destructor needs no complete type.
  std::shared_ptr<FrameLayout> frameLayout_;
  QWidget* bottomStandIn_ = nullptr;
  bool titleActive_ = false;
  bool closing_ = false;
  // A show that only brings the window back from the tray is no new show.
  bool restoringFromTray_ = false;
  QMetaObject::Connection appStateConnection_;
  Qt::WindowStates rememberedState_ = Qt::WindowNoState;
  QSize folderUndockSize_;
  QSize receivingUndockSize_;
  // The last size of each dock while docked: [0] folder, [1] receiving.
  QSize lastDockedSize_[2];
  // A dock that is its panel's one visible client leaves its size as the
  // panel's saved size (bottom: height, left: width), which the panel
  // springs back to for the next client: called before the dock is hidden
  // and before the layout is stored, as undocking does with the last size.
  void KeepPanelSize(QDockWidget* dock);
  void KeepSizeOfArea(Qt::DockWidgetArea area, QSize size);
  // The bottom panel's height asked by the stored layout or its saved size:
  // a window still too small for it (maximised by the window system only
  // after the show) gives it on its next resizes, until it is reached or
  // the user drags a panel's edge.
  void AskBottomHeight(int height);
  void GiveBottomHeight();
  int pendingBottomHeight_ = 0;

  // --- commands: command state, stock-manage actions, grid pop-up and grid commands
 public:
  // Command buttons beside the nine item buttons. Receiving and the
  // summary are opened by the movement windows' handlers; sort and font
  // size are handled here.
  TBitBtn2* WarehousingBtn = nullptr;
  TBitBtn2* SummaryBtn = nullptr;
  TBitBtn2* SortStockBtn = nullptr;
  TBitBtn2* DispUpBtn = nullptr;
  TBitBtn2* DispDownBtn = nullptr;
  // The barcode box; read-only while the receiving panel is in input.
  TBaseEdit* BarCodeEdit = nullptr;
  // The barcode box's mode buttons; they come with the barcode box and stay
  // null until it exists.
  kv::SpeedButton* BarWarehousingBtn = nullptr;
  kv::SpeedButton* BarShipmentBtn = nullptr;
  kv::SpeedButton* BarShipmentReturnBtn = nullptr;
  kv::SpeedButton* BarInventoryBtn = nullptr;
  kv::SpeedButton* BarWareHousingReturnBtn = nullptr;

  // The actions of the 在庫管理(&E) menu. Each movement action follows the
  // enabled state of its button; PasteFromExcelMenu is set by
  // SetCommandState.
  QAction* WarehousingMainMenu = nullptr;  // 入庫(&W), F3
  QAction* AddStockMenu = nullptr;         // 在庫追加(&A), F4
  QAction* DeleteStockMainMenu = nullptr;  // 在庫削除(&D)
  QAction* StockChangeMainMenu = nullptr;  // 在庫変更(&C), F2
  QAction* WarehousingRefMenu = nullptr;   // 入庫参照(&R)
  QAction* InventoryMainMenu = nullptr;    // 棚卸(&I)
  QAction* DivideMainMenu = nullptr;       // 分解(&V)
  QAction* ShipmentRefMainMenu = nullptr;  // 出庫参照(&H), F6
  QAction* ShipmentMainMenu = nullptr;     // 出庫(&S), F7
  QAction* ShipmentReturnMenu = nullptr;   // 取戻(&Y)
  QAction* PasteFromExcelMenu = nullptr;   // Excelから貼り付け(&P)
  // ソート設定(&T), 文字を大きく表示する(&B), 文字を小さく表示する(&S).
  QAction* Action41 = nullptr;
  QAction* Action31 = nullptr;
  QAction* Action32 = nullptr;

  // The stock grid's popup menu and its entries.
  QMenu* PopupMenu = nullptr;
  QAction* WarehousingMenu = nullptr;   // 入庫
  QAction* StockAddMenu = nullptr;      // 在庫追加(&A)
  QAction* StockChangeMenu = nullptr;   // 在庫変更(&H)
  QAction* DeleteStockMenu = nullptr;   // 在庫削除(&D)
  QAction* ShipmentRefMenu = nullptr;   // 出庫参照(&H)
  QAction* ShipmentMenu = nullptr;      // 出庫(&S)
  QMenu* MoveStockMenu = nullptr;       // 在庫を移動(&M), rebuilt at each opening
  QAction* InventoryMenu = nullptr;     // 棚卸(&I)
  QAction* DivideMenu = nullptr;        // 分解(&V)
  QMenu* ShipmentCancelMenu = nullptr;  // 「棚卸」チェック
  QAction* CheckOnMenu = nullptr;       // オン
  QAction* CheckOffMenu = nullptr;      // オフ
  QAction* GoodsPagePopupMenu = nullptr;  // 商品ページ作成(&G)
  QAction* AllSelectMenu = nullptr;     // 全て選択
  QAction* StockGridCopyMenu = nullptr;  // 在庫一覧表をコピー(&C)

  // Adds the 在庫管理 actions to the menu, in menu order.
  void FillStockManageMenu(QMenu* menu);
  // What the popup does when it opens: the entries' enabled state by the
  // receiving panel's mode and the move submenu built again.
  void PreparePopupMenu();
  // PreparePopupMenu, then the popup at a screen position.
  void PopupGridMenu(const QPoint& globalPos);

  // Grid commands.
  void SortStockCommand();
  void DeleteStockCommand();
  // Moves the selected items into the folder at that index of StockFolders
  // (a move-submenu entry's Tag); a negative index does nothing.
  void MoveStockCommand(int folderIndex);
  void CheckStockTakingCommand(bool on);
  void CopyStockGridCommand();
  // 全て選択 for the focused control: the text of an edit, every data
  // row and column of the grid (the current row and the chosen item stay);
  // anything else is left alone.
  void SelectAllCommand();
  void SelectAllIn(QWidget* focus);
  // 商品ページ作成: the goods page of the selected item; nothing without a
  // selected row; a warning while the grid is hidden.
  void GoodsPageCommand();
  // The grid's font size changed by the step, kept within 5..18.
  void ChangeStockGridFontSize(int step);
  // The copied text of the grid: every row but the totals row.
  QString StockGridText();

 private:
  void BuildCommands();
  void BuildCommandControls();
  void BuildStockManageActions();
  void BuildGridPopupMenu();
  void RebuildMoveStockMenu();
  void MirrorCommandButtons();
  QObject* commandMirror_ = nullptr;

  // --- barcode box and movement commands (MainFrmBarcode.cpp, MainFrmMovements.cpp)
 public:
  // The bar of the barcode box: label, hint picture, the box, the five
  // mode buttons, the two key buttons and 連続取込.
  QToolBar* ToolBar1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Image1 = nullptr;
  kv::SpeedButton* ContinuousCaptureBtn = nullptr;

  // Where a scanned or selected item is handed over. Each member starts out
  // calling the real window; tests put recorders in their place.
  struct HandOverTargets {
    // The receiving panel: a stock add of the item / a new receiving with
    // the code in the item-number or goods-ID field.
    std::function<void(const QString& goodsTurn, bool continuous)> stockAdd;
    std::function<void(const QString& code, bool goodsIdKey)> newReceiving;
    // The shipping window: a shipment / a return; true when it wrote.
    std::function<bool(const QString& goodsTurn, bool continuous)> ship;
    std::function<bool(const QString& goodsTurn)> returnItem;
  };
  HandOverTargets& MovementTargets() { return targets_; }
  // The millisecond clock of the box's last-change time (monotonic).
  void SetBarcodeClock(std::function<qint64()> clock);

  // Mode (MODE_BARMODE) and key (MODE_BARSRCHKEY) from the pressed buttons.
  void BarModeBtnClick();
  void BarKeyBtnClick();
  void ContinuousCaptureBtnClick();
  // The barcode part of each show: buttons from the settings, the box
  // focused, no change recorded.
  void BarcodeFormShow();
  // Every 500 ms: the box takes the focus back, its text selected, once
  // more than three seconds have passed since its last change.
  void BarEditTimerTimer();
  // True when the box may take the focus now.
  bool BarcodeBoxCanFocus() const;
  // Enter in the box.
  void HandleBarcode();
  // Every key press of the application passes here first: Enter in the
  // box, and the characters typed elsewhere in the window that belong in
  // the box. True when the key was taken.
  bool BarcodeKeyFilter(QObject* watched, QEvent* event);
  // The first data row that shows the item (by its exact item number), or
  // -1; the current row is tried first.
  int ItemRow(const QString& goodsTurn) const;
  // True while HandleBarcode runs.
  bool HandlingBarcode() const { return handlingBarcode_; }
  // The five mode operations on a trimmed code.
  void BarcodeReceive(const QString& code, bool virtualFolder);
  void BarcodeShip(const QString& code);
  void BarcodeStockTake(const QString& code);
  void BarcodeTakeBack(const QString& code);
  void BarcodeReturn(const QString& code);

  // The commands of the buttons, popup entries and 在庫管理 actions.
  void WarehousingCommand();
  void AddStockCommand();
  void StockChangeCommand();
  void WarehousingRefCommand();
  void ShipmentRefCommand();
  void ShipmentCommand();
  void ShipmentReturnCommand();
  void InventoryCommand();
  void DivideCommand();
  void SummaryCommand();
  void PasteFromExcelCommand();
  // Enter in the stock grid.
  void GridEnterCommand();

 private:
  enum class BarMode { Receive, Ship, StockTake, TakeBack, Return };
  void BuildBarcodeBar();
  void ConnectMovementCommands();
  // Steps A-C of a mode operation: the code to one item, read again, its
  // row made current. False when the operation ends (its message shown);
  // `missing` then tells that no item has the code (receiving starts a new
  // one).
  bool FindScannedItem(BarMode mode, const QString& code, StockRecord& record, bool& reloaded, bool& missing);
  // Writes the item's record into the row that shows it, when one does.
  void RewriteItemRow(const QString& goodsTurn);
  bool RefusedInPanelMode(const char* receivingText, const char* changingText);
  void ShipSeveral(const QStringList& goodsTurns);
  bool ContinuousCapture() const;

  HandOverTargets targets_;
  std::function<qint64()> barcodeClock_;
  bool barcodeChanged_ = false;
  qint64 barcodeChangedAt_ = 0;
  bool handlingBarcode_ = false;
  QObject* keyForwarder_ = nullptr;
};
