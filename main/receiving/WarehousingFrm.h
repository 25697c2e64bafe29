#pragma once

// The item panel docked at the bottom of the main window (在庫参照): the
// item of the main grid's current row with its goods data, its set
// composition and its in/out history, and the input form of the three stock
// movements (入庫, 在庫変更, 在庫追加). Which of these it does at a moment is
// its mode:
//   0 idle (no item shown), 1 reference (read-only), 2 receiving input of a
//   new item, 3 stock change of the shown item, 4 stock add to the shown
//   item.
// The main window asks Mode() before each movement it starts itself.
//
// One window for the whole run ("WarehousingForm", created at start-up and
// put into the main window's bottom dock). It registers itself as the main
// window's panel (ReceivingPanelLink, ReceivingPanelFrameLink) and as the
// owner of its history grid.
//
// User-interface thread only.

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <map>
#include <vector>

#include "EntryInputGuard.h"
#include "MediaSlotCaller.h"
#include "MovementChoice.h"
#include "ReceivingGridOwner.h"
#include "ReceivingPanelFrame.h"
#include "ReceivingPanelLink.h"
#include "SalesDataList.h"
#include "Shipmentdisplistdef.h"
#include "StockRecord.h"
#include "WarehousingHistoryList.h"

class QAction;
class QKeyEvent;
class QGroupBox;
class QMenu;
class QLabel;
class QScrollArea;
class QTimer;
class TBaseEdit;
class TBaseMemo;
class TBitBtn2;
class TDateEdit;
class TListView2;
class XyxGrid;
class XyxSrchItemEdit;
class TMainForm;
namespace kv {
class ImageBase;
class MediaPlayer;
}

class TWarehousingForm : public QWidget,
                         public kv::ReceivingPanelLink,
                         public kv::ReceivingPanelFrameLink,
                         public kv::ReceivingGridOwner,
                         public kv::MediaSlotCaller {
  Q_OBJECT
 public:
  explicit TWarehousingForm(QWidget* parent = nullptr);
  ~TWarehousingForm() override;
  TWarehousingForm(const TWarehousingForm&) = delete;
  TWarehousingForm& operator=(const TWarehousingForm&) = delete;

  // Panel colours of the modes (0x00BBGGRR).
  static constexpr unsigned kReferenceColor = 0xBBFFD1;
  static constexpr unsigned kReceivingColor = 0xDDDDFF;
  static constexpr unsigned kChangeColor = 0xE3F8FF;
  static constexpr unsigned kAddColor = 0xD5F3D5;

  // ---- controls
  QWidget* CPanel = nullptr;
  QWidget* LPanel = nullptr;
  QWidget* RPanel = nullptr;
  QWidget* Panel2 = nullptr;
  QLabel* Label6 = nullptr;  // behind the hidden panels
  QLabel* Label1 = nullptr;  // behind the hidden history grid
  QLabel* CaptionLabel = nullptr;
  // The fields, pictures and history scroll vertically; the range ends 2
  // pixels below FirstStockingDayEdit.
  QScrollArea* ScrollBox = nullptr;

  TBaseEdit* GoodsTurnEdit = nullptr;
  XyxSrchItemEdit* GoodsIDEdit = nullptr;
  XyxSrchItemEdit* TradeNameEdit = nullptr;
  TBaseMemo* ProductsMemo = nullptr;
  TBaseEdit* URLEdit = nullptr;
  TBitBtn2* URLJumpBtn = nullptr;
  TBaseEdit* NoteEdit = nullptr;
  TBaseEdit* ExStr1Edit = nullptr;
  TBaseEdit* ExStr2Edit = nullptr;
  TBaseEdit* ExStr3Edit = nullptr;
  TBaseEdit* ExStr4Edit = nullptr;
  XyxSrchItemEdit* StockPlaceEdit = nullptr;
  XyxSrchItemEdit* ChargePersonEdit = nullptr;
  XyxSrchItemEdit* SupplierEdit = nullptr;
  XyxSrchItemEdit* UnitEdit = nullptr;
  TBaseEdit* StockingFeeEdit = nullptr;
  TBaseEdit* StockingTaxEdit = nullptr;
  TBaseEdit* Cost1Edit = nullptr;
  TBaseEdit* Cost2Edit = nullptr;
  TBaseEdit* CostEdit = nullptr;
  TBaseEdit* PlannedPriceEdit = nullptr;
  TBaseEdit* NStockEdit = nullptr;
  TBaseEdit* StockNumEdit = nullptr;
  TBaseEdit* StockMoneyEdit = nullptr;
  TBaseEdit* OPEdit = nullptr;
  TBaseEdit* OQEdit = nullptr;
  TDateEdit* StockingDayEdit = nullptr;
  TDateEdit* FirstStockingDayEdit = nullptr;
  // Up/down: a day later/earlier; shown while their date is editable.
  QWidget* SalesDayUpDownBtn = nullptr;
  QWidget* FirstStockingDayUpDownBtn = nullptr;
  QGroupBox* ColonyGroupBox = nullptr;
  TListView2* SetListView = nullptr;
  TBitBtn2* AddSetBtn = nullptr;
  TBitBtn2* ModifySetBtn = nullptr;
  TBitBtn2* DeleteSetBtn = nullptr;
  TBitBtn2* DiagramBtn = nullptr;
  XyxGrid* ShipmentGrid = nullptr;
  std::array<QWidget*, 3> ImagePanels{};
  std::array<kv::ImageBase*, 3> PhotoImages{};
  std::array<kv::MediaPlayer*, 3> MediaPlayers{};
  std::array<QLabel*, 3> ImageUnSetupLabels{};

  TBitBtn2* GoodsMasterRefBtn = nullptr;
  TBitBtn2* NextGoodsTurnBtn = nullptr;
  TBitBtn2* PrevGoodsTurnBtn = nullptr;
  TBitBtn2* WarehousingManagementBtn = nullptr;
  TBitBtn2* AddStockBtn = nullptr;
  TBitBtn2* ChangeStockBtn = nullptr;
  TBitBtn2* CancelBtn = nullptr;
  TBitBtn2* ShipmentBtn = nullptr;
  TBitBtn2* ShipmentReferenceBtn = nullptr;
  TBitBtn2* ShipmentReturnBtn = nullptr;

  // One shot: the history 500 ms after a display, the slots 100 ms after.
  QTimer* HistoryRefTimer = nullptr;
  QTimer* DispPhotoTimer = nullptr;

  // ---- state
  int Mode() const { return panelMode_; }
  const StockRecord& ShownRecord() const { return shown_; }
  const QString& ShownGoodsTurn() const { return shownGoodsTurn_; }
  const std::array<QString, 3>& SlotNames() const { return slotNames_; }
  bool Continuous() const { return continuous_; }
  // The caption the window shows for its mode.
  QString Caption() const;

  // ---- modes
  void ShowReference(const QString& goodsTurn) override;
  void ResetToIdle() override;
  // The main window's command state reaches the six buttons with a twin
  // there.
  void SetButtonEnabled(kv::PanelButton button, bool enabled) override;
  void StartReceiving();
  // False (mode unchanged) when the entry failed.
  bool StartChangingStock(const QString& goodsTurn);
  void StartStockAdd(const QString& goodsTurn, bool continuous);
  void CancelBtnClick();

  // ---- the three movements (WarehousingFrmCommit.cpp)
  // 入庫: starts receiving in modes 0 and 1, commits it in mode 2.
  void WarehousingManagementBtnClick();
  // 在庫追加 / 在庫変更: start on the main grid's selected item, or commit.
  void AddStockBtnClick();
  void ChangeStockBtnClick();
  // The commit of the mode the button names: WarehousingManagementBtn
  // receiving, AddStockBtn stock add, ChangeStockBtn stock change. Every
  // check and question comes before the one movement that writes.
  void WarehousingBtnClick(TBitBtn2* button);
  // The receiving commit's front for set goods (also Shift+Enter).
  void CommitReceiving();
  // Receiving of a set collected from the stock of its parts; true when
  // written.
  bool ReceiveComposedSet();
  // The writes of stock add with their messages; true when written.
  bool AddStockWithHistory(StockRecord& record, double quantity, bool collected);
  // The set list as the record's parts (親品番 the record's 品番, 個数 read
  // from the list, 順位 the row); the record becomes a set.
  void SetPartsFromList(StockRecord& record) const;
  // Before a set's parts are written: each part read fresh (its not-found
  // text), and with shipping the below-zero question for each part whose
  // stock is short. False when one is missing or answered いいえ.
  bool AskSetParts(const StockRecord& set, double quantity, bool shipping);
  // The checks of the commit of `mode` in their order; false (message shown,
  // input focused) at the first that fails.
  bool CheckCommitInputs(int mode);
  // The record the commit of `mode` writes, built from the inputs.
  StockRecord BuildCommitRecord(int mode) const;
  // The buttons' signals and the inputs' maximum lengths.
  void ConnectCommitEvents();

  // ---- set goods: the set list, the diagram and dividing (WarehousingFrmSet.cpp)
  // Divides `quantity` sets of the item (below 1: asks for the count).
  // True when the division was written.
  bool DivideSetStock(const QString& goodsTurn, double quantity);
  // A part picked in the add-part dialog joins the set list; a part already
  // listed and the set itself are refused.
  void AddSetBtnClick();
  // The selected part's count through the count dialog.
  void ModifySetBtnClick();
  void DeleteSetBtnClick();
  // The composition tree of the shown set (reference only).
  void DiagramBtnClick();

  // ---- history cancellations (WarehousingFrmHistory.cpp)
  // The menus of the history grid by the side of the row; the grid shows
  // the entries of the row's kind before it pops one up (reference only).
  QMenu* ShipmentHistPopupMenu = nullptr;
  QMenu* WHistPopupMenu = nullptr;
  QAction* ShipmentCancelMenu = nullptr;       // 出庫取消 (kind 2)
  QAction* ShipmentCancelPopupMenu = nullptr;  // 返品取消 (kind 3)
  QAction* CancelDivideMenu = nullptr;         // 分解取消 (kind 6)
  QAction* cancelPartsCancellation = nullptr;  // 部品取消 (kind 7)
  QAction* BillMenu = nullptr;                 // documents of a shipment row
  QAction* DeleteWHistMenu = nullptr;          // 入庫取消 (kind 0)
  QAction* ShipmentReturnPopupMenu = nullptr;  // 取戻取消 (kind 1)
  QAction* InventoryPopupMenu = nullptr;       // 棚卸取消 (kind 4)
  QAction* CancelSynthesisMenu = nullptr;      // 合成取消 (kind 5)
  QAction* cancelReductionMenu = nullptr;      // 還元取消 (kind 8)
  // The lines of the history grid.
  const ShipmentDispList& HistoryLines() const { return dispList_; }
  // The movement the history's commands act on: the one chosen in the
  // history grid (kv::MovementChoice: a click, the keys, the wheel, the
  // right click that opens a menu), kept through a sort or a refill by the
  // movement itself. False, row's keys cleared, when none is chosen or the
  // grid is hidden.
  bool CurrentMovement(MovementRow& row) const;
  // Each works on the chosen movement; with none chosen nothing happens.
  void ShipmentCancelMenuClick();
  void cancelPartsCancellationClick();
  void CancelDivideMenuClick();
  void DeleteWHistMenuClick();
  void cancelReductionMenuClick();
  void CancelSynthesisMenuClick();
  void BillMenuClick();

  // ---- display
  void ShowItem(const QString& goodsTurn);
  void FillItemFields(const StockRecord& record);
  void LoadSlotNames();
  void HistoryRefTimerTimer();
  void DispPhotoTimerTimer();
  void ApplyItemCaptions();
  bool ApplyHistoryGridSettings();
  void LoadInputLists();
  void FocusFirstInput(QWidget* from);

  // ---- live values of the number edits
  void StockingFeeEditChange(QObject* sender);
  void CostEditChange();

  // ---- lifecycle
  void FormShow();
  // Always allowed; mode 0, hidden, inputs unlocked and emptied.
  bool FormCloseQuery();

  // Before the stock list or the folder tree choose another item or
  // folder: true unless a receiving, stock change or stock add holds typed
  // input and the user, asked, keeps it.
  bool MayDropEntry() override { return entryGuard_.MayDrop(); }

  // ---- kv::ReceivingPanelFrameLink
  bool CancelWhenActive() override;
  void StopAllPlayers() override;
  void LoadStockPlaces() override;

  // ---- kv::ReceivingGridOwner
  int ReceivingPanelMode() const override { return panelMode_; }
  QMenu* MovementMenu(const QString& name) override;
  QAction* MovementMenuItem(const QString& name) override;

  // ---- picture and video slots
  // Shows one slot from a stored name; a missing file, a name outside the
  // project's IMAGE folder or an unknown kind leaves the slot empty.
  void ShowSlotMedia(int slot, const QString& storedName);
  void ClearSlot(int slot);
  bool AttachMedia(int slot, const QString& storedName) override;
  bool DetachMedia(int slot) override;
  void PhotoImageClick(int slot);
  void PhotoActualSizeDblClick(int slot);
  // Right click: the video menu for a video slot, else the picture menu;
  // with onlyPrepare the menu is set up but not opened.
  void PhotoImageMouseDown(int slot, const QPoint& globalPos, bool onlyPrepare = false);
  void PhotoPopupMenuPopup();
  void MoviePopupMenuPopup();
  void ImagePathCopyMenuClick();
  void ReleaseImageMenuClick();
  // box 0: full size; 1, 2, 3: within 640 × 480, 800 × 600, 1024 × 768.
  void ViewImageMenuClick(int box);
  void ViewMovieMenuClick();
  bool SlotShowsPicture(int slot) const;
  int MenuSlot() const { return menuSlot_; }
  QMenu* PhotoPopupMenu = nullptr;
  QMenu* MoviePopupMenu = nullptr;
  QAction* StockImageSettingMenu = nullptr;
  QAction* ImagePathCopyMenu = nullptr;
  QAction* ReleaseImageMenu = nullptr;
  std::array<QAction*, 4> ViewImageMenus{};
  QAction* StockMovieSettingMenu = nullptr;
  QAction* MoviePathCopyMenu = nullptr;
  QAction* ReleaseMovieMenu = nullptr;
  QAction* ViewMovieMenu = nullptr;

  // ---- input aids
  // Only with exactly one goods-master entry of that ID: its fields whose
  // transfer setting is on go into the inputs. True when one was copied.
  bool ApplyGoodsMaster(const QString& goodsId);
  void LoadGoodsIdList();
  // The goods ID of a list entry ("ID｜name"): the text before "｜", trimmed.
  static QString GoodsIdOfEntry(const QString& entry);
  void GoodsMasterRefBtnClick();
  void URLBtnClick();
  // Steps a date edit's date by the days (the up/down buttons).
  void StepDate(TDateEdit* edit, int days);
  // The edit menu opened for a control (prepared only with onlyPrepare).
  void EditPopupMenuPopup(QWidget* control, const QPoint& globalPos, bool onlyPrepare = false);
  void InputTargetMenuClick();
  void UDelMenuClick(const QString& entry);
  void FillTradeNameList();
  QMenu* EditPopupMenu = nullptr;
  QMenu* UtiPopupMenu = nullptr;
  QAction* UndoMenuItem = nullptr;
  QAction* CutMenuItem = nullptr;
  QAction* CopyMenuItem = nullptr;
  QAction* PasteMenuItem = nullptr;
  QAction* SelectAllMenuItem = nullptr;
  QAction* InputTargetMenu = nullptr;
  QWidget* EditPopupComponent() const { return editPopupComponent_; }

  // The field label of a stock column key ("仕入" ...), null when none.
  QLabel* FieldLabel(const QString& key) const;
  // The number edits whose change runs the live values.
  std::array<TBaseEdit*, 8> NumberEdits() const;
  // The order of Tab, Shift+Tab and the Enter walk: the fields as they
  // stand, row by row and left to right, then the set composition, the
  // history and the buttons.
  std::vector<QWidget*> TabOrder() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void ConnectEvents();
  void SetPanelColor(unsigned color);
  void SetGridCellColors(unsigned color);
  void SetPanelsVisible(bool visible);
  void FinishEntry(unsigned color);
  void ClearSlots();
  void SetCommandState(int state);
  TMainForm* MainWindow() const;
  void ShowHistoryGrid(bool shown);
  void BuildSlotMenus();
  bool eventFilter(QObject* watched, QEvent* event) override;

  void BuildSetButtons();
  void BuildHistoryMenus();
  bool HistoryMenusAct() const;
  // The chosen movement's figures in the fields and the main window's
  // buttons (idle and reference only): run when the choice changes and when
  // the history is shown anew. A hidden history (no movements) turns the
  // main window's shipment buttons off.
  void ShowChosenMovement();
  void CancelShipmentRow(const MovementRow& row, const char* goneText);
  void CancelReceivingSide(bool reduction);
  // After a cancellation of a shipment row: the item shown again with its
  // history, and the main window's search run again.
  void RefreshAfterShipmentCancel(const QString& goodsTurn);
  // The key handling of the window itself (F1, Ctrl+Z, Ctrl+A).
  bool FormKeyDown(QKeyEvent* key);
  void keyPressEvent(QKeyEvent* event) override;
  void UpdateScrollRange();
  QWidget* bodyPanel_ = nullptr;
  // Holds CaptionLabel; hidden while the panel sits in a dock.
  QWidget* captionStrip_ = nullptr;

  int menuSlot_ = 0;
  QWidget* editPopupComponent_ = nullptr;
  QString utiEntry_;
  bool TradeNameListMouseDown(QObject* watched, QEvent* event);
  void BuildInputAids();
  // The key handling of the edits; true when the key was consumed.
  bool EditKeyDown(QWidget* edit, QKeyEvent* key);
  QWidget* NextInputControl(QWidget* from, bool forward) const;

  // The texts the inputs of a stock change started with (the item as
  // shown): a change that leaves them all as they were writes nothing.
  struct ShownInputs {
    std::map<const QWidget*, QString> texts;
    QStringList setRows;
    std::array<QString, 3> slotNames;
    bool operator==(const ShownInputs&) const = default;
  };
  ShownInputs CurrentInputs() const;
  // The inputs as text, for the entry's guard: every box, the set rows and
  // the slots.
  QStringList InputsReading() const;
  // A receiving, stock change or stock add begins: its input as it reads
  // now is guarded until the panel shows an item again or its write went
  // through.
  void BeginEntryGuard();
  // The boxes of the amounts a commit reads (発注点, 発注量, 仕入 .. 原価,
  // 予定価格).
  std::array<TBaseEdit*, 8> AmountEdits() const;
  // The amount of a box as the commit of `mode` writes it: in a stock
  // change the stored value the box was filled with while nothing has
  // changed its text since (the box shows it cut to two decimals), else
  // what the box holds.
  double AmountOf(const TBaseEdit* box, int mode) const;
  // The live values follow typing in the three input modes only; showing an
  // item fills every box from the stored item.
  bool LiveValuesApply() const;

  int panelMode_ = 0;
  bool fillingFields_ = false;
  kv::EntryInputGuard entryGuard_;
  ShownInputs changeStart_;
  // The stored value each amount box was filled with, kept with the box
  // until its text changes.
  std::map<const QWidget*, double> shownAmounts_;
  StockRecord shown_;
  QString shownGoodsTurn_;
  std::array<QString, 3> slotNames_;
  bool continuous_ = false;
  ShipmentDispList dispList_;
  kv::ItemHistoryRows history_;  // builds dispList_'s rows
  kv::MovementChoice choice_;    // the movement of dispList_ the commands act on
  QString historyOf_;            // the item whose rows dispList_ holds
  std::vector<std::pair<QString, QLabel*>> labels_;
};

// The one panel of the run; null before it was created.
extern TWarehousingForm* WarehousingForm;

namespace kv {
// The size a w × h picture is shown at within a box: unchanged when it
// fits, else scaled keeping its aspect ratio, the side that limits more
// deciding (integer arithmetic, products first, the division truncating).
QSize FitIntoBox(int w, int h, int boxWidth, int boxHeight);

// A number text as the panel reads it, independent of the process locale:
// every ',' removed, the longest number at the start taken (blanks before it
// skipped). Empty texts and texts longer than 64 characters hold no value
// (unset); a text without a leading number reads 0 and `hasNumber` tells so.
double ReadPanelNumber(const QString& text, bool* hasNumber = nullptr);

// Text as the goods-name filter compares it, independent of the process
// locale: half-width ASCII and half-width katakana (voiced and semi-voiced
// marks joined to the kana before them) to full width, hiragana to
// katakana, Latin letters (full-width included) to upper case.
QString NormalizeForMatch(const QString& text);

// Adds the panel to the start-up's window table: it is created after the
// main window and put into its bottom dock.
void RegisterWarehousingForm();
}  // namespace kv
