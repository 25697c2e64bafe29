#pragma once

// The shipping window: new shipments of one item (also continuous capture
// from a barcode reader and shipments of several items without showing the
// window), the item's in/out history, and the actions on a selected row:
// changing or cancelling a shipment, returning goods to the supplier and
// cancelling such a return, cancelling divide and parts rows, documents,
// map and mail.
//
// One window lives for the whole run (object name "DeliveryForm"); it is
// shown modally for each use. Every write goes through ShipmentWrites.h as
// one movement; questions are asked before it, results told after it.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

#include "ModalDialog.h"
#include "EntryInputGuard.h"
#include "MovementChoice.h"
#include "SalesDataList.h"
#include "Shipmentdisplistdef.h"
#include "ShipmentWrites.h"
#include "StockRecord.h"
#include "WarehousingHistoryList.h"
#include "Wshistorydef.h"

class QLabel;
class QMenu;
class QAction;
class QPlainTextEdit;
class QScrollArea;
class QTimer;
class TBaseEdit;
class TBaseMemo;
class TBitBtn2;
class TDateEdit;
class XyxGrid;
class XyxSrchItemEdit;

// Two small arrows that step a value by one.
class TUpDown : public QWidget {
  Q_OBJECT
 public:
  explicit TUpDown(QWidget* parent = nullptr);
  int Min = -10000;
  int Max = 10000;
  // Raised with +1 for the upper arrow and -1 for the lower one.
  std::function<void(int step)> OnStep;
  void Step(int step);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
};

namespace kv {

// The place-search address of the map service, followed by the encoded
// postcode and address.
inline constexpr const char16_t* kMapSearchAddress = u"https://www.openstreetmap.org/search?query=";

// The map address for a postcode and an address (both trimmed by the
// caller), each percent-encoded; empty when both are empty.
QString MapAddressFor(const QString& zip, const QString& address);

// A number typed into a box read as "text value": not empty, at most 64
// characters, commas removed, the decimal number at its start (0 when it
// does not start with one); otherwise the unset marker.
double TextValueOf(const QString& text);

}  // namespace kv

class TDeliveryForm : public kv::ModalDialog {
  Q_OBJECT
 public:
  explicit TDeliveryForm(QWidget* parent = nullptr);
  ~TDeliveryForm() override;

  enum Mode { ModeNone = 0, ModeReference = 5, ModeNew = 6, ModeChange = 7, ModeReturn = 8 };

  bool StartShipment(const QString& goodsTurn, bool continuous);
  bool ShipWithoutDialog(const QStringList& goodsTurns);
  // The question step of several shipments: nothing written, no
  // transaction open. False when an item is missing or the user refuses an
  // item without stock; an item refused at the below-zero question is left
  // out of the plan.
  bool AskBatchShipment(const QStringList& goodsTurns, kv::ShipmentBatchPlan& plan);
  // The write step: every planned row as one movement
  // (kv::WriteShipmentBatch; a save point inside a caller's transaction).
  // Shows nothing; on false `failure` holds the text to show once the
  // caller's transaction has ended.
  bool WriteBatchShipment(kv::ShipmentBatchPlan& plan, QString& failure);
  // The text that tells a failed batch (empty for Done).
  static QString BatchFailureText(kv::ShipmentWrite result, const QString& failedItem);
  bool RegisterShipment();
  bool LoadItemHistory(const QString& goodsTurn);
  bool ShowReference(const QString& goodsTurn);
  bool ShowForReturn(const QString& goodsTurn);
  void ShowMovementRow(const MovementRow& row);

  int GetMode() const { return mode_; }
  const QString& GoodsTurn() const { return goodsTurn_; }
  bool Continuous() const { return continuous_; }
  const ShipmentDispList& DispList() const { return dispList_; }
  const MovementRow& SelectedRow() const { return selectedRow_; }
  // The movement the buttons act on (kv::MovementChoice); false when no row
  // is chosen.
  bool ChosenRow(MovementRow& row) const;
  // The panel of the fields and the history; it scrolls on a small screen.
  QScrollArea* ContentArea() const { return contentArea_; }

  // Event handlers.
  void ShowAfterTimerTimer();
  void DeliveryTimerTimer();
  void ShipmentManagementBtnClick();
  void SalesNumberEditChange();
  void SellingPriceEditChange();
  void MoneyRelatedShipmentEditChange();
  void GrossProfitEditChange();
  void ShipmentGridClick();
  void CancelBtnClick();
  void ShipmentChangeBtnClick();
  void ShipmentCancelBtnClick();
  void ReturnCancelBtnClick();
  void WarehousingReturnBtnClick();
  void cancelDivideBtnClick();
  void PartsCancelBtnClick();
  void BillMenuClick();
  void MapBtnClick();
  void MailBtnClick();
  void ZipToAddressBtnClick();
  void ZipNumberEditExit();
  void SalesDayBtnClick();
  void DateUpDownChangingEx(int step);
  void InputTargetMenuClick();

  // The controls, by their component names.
  XyxSrchItemEdit* ShipmentNameEdit = nullptr;
  XyxSrchItemEdit* ChargePersonEdit = nullptr;
  TBaseEdit* SalesNumberEdit = nullptr;
  TBaseEdit* ShipmentMoneyEdit = nullptr;
  TBaseEdit* SellingPriceEdit = nullptr;
  TBaseEdit* FeeEdit = nullptr;
  TBaseEdit* PaymentMoneyEdit = nullptr;
  TBaseEdit* ProcessCostEdit = nullptr;
  TBaseEdit* GrossProfitEdit = nullptr;
  TDateEdit* SalesDayEdit = nullptr;
  TUpDown* DateUpDown = nullptr;
  TBaseEdit* ZipNumberEdit = nullptr;
  TBaseEdit* AddressEdit = nullptr;
  TBaseEdit* Address2Edit = nullptr;
  TBaseEdit* TELEdit = nullptr;
  TBaseEdit* FAXEdit = nullptr;
  TBaseEdit* MailEdit = nullptr;
  TBaseEdit* NoteEdit = nullptr;
  TBaseEdit* ExStr1Edit = nullptr;
  TBaseEdit* ExStr2Edit = nullptr;
  TBaseMemo* ProductsMemo = nullptr;
  XyxGrid* ShipmentGrid = nullptr;
  QLabel* NoShipmentLabel = nullptr;
  TBitBtn2* ShipmentManagementBtn = nullptr;
  TBitBtn2* ShipmentChangeBtn = nullptr;
  TBitBtn2* ShipmentCancelBtn = nullptr;
  TBitBtn2* WarehousingReturnBtn = nullptr;
  TBitBtn2* ReturnCancelBtn = nullptr;
  TBitBtn2* cancelDivideBtn = nullptr;
  TBitBtn2* PartsCancelBtn = nullptr;
  TBitBtn2* MakeBillBtn = nullptr;
  TBitBtn2* CancelBtn = nullptr;
  TBitBtn2* ZipToAddressBtn = nullptr;
  TBitBtn2* MapBtn = nullptr;
  TBitBtn2* MailBtn = nullptr;
  QTimer* DeliveryTimer = nullptr;
  QTimer* ShowAfterTimer = nullptr;
  QMenu* EditPopupMenu = nullptr;
  QAction* InputTargetMenu = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public:
  void done(int result) override;

 private:
  enum class Entry { Shipment, Change, Return };

  void BuildControls();
  void FormShow();
  void FormClose();
  // The item as stored: the list's copy, or read back when the list does
  // not hold it. False when it is not stored.
  bool LookUpItem(const QString& goodsTurn, StockRecord& item) const;
  // The window's caption followed by the item it works on (品番 and 商品名).
  void SetItemCaption(const QString& caption, const StockRecord& item);
  void PrepareNewShipment(const StockRecord& item);
  void HideModeButtons();
  void ApplyNewShipmentButtons();
  void ApplyChangeButtons();
  void ApplyReferenceLook();
  // Reference mode for the item: its rows again, the chosen movement kept
  // where it now stands (the first one when the item is shown anew).
  void ShowReferenceMode(const QString& goodsTurn);
  // The fields and buttons of the chosen movement, or of none.
  void ShowChosenRow();
  void ShowNoRow();
  // After a row was deleted: no row chosen, the focus off the button that
  // deleted it.
  void AfterRowDeleted();
  // The entry of a change or a return begins (its typed input guarded).
  void BeginEntryGuard();
  void PlaceGrid();
  // The checks, questions and the record of a new shipment or a return.
  bool PrepareNewRecord(Entry entry, SalesDataRecord& record);
  bool CheckDateField(bool changeWording);
  bool CheckTextLengths(bool destinationLimits, bool noteLimit, bool returnWording);
  // 在庫数 read again for a question; false (message shown) when the item
  // is gone.
  bool FreshStock(double& stock, const QString& goneText);
  void FillRecordTexts(SalesDataRecord& record) const;
  QString NormalisedDay() const;
  // After a movement that was not committed: the message of its outcome.
  void TellFailure(kv::ShipmentWrite result, const QString& goneText, const QString& failText);
  // True, the user told which take-backs stand in the way, when `hold`
  // refuses the selected shipment's cancellation (`changed` null) or its
  // change to `changed`.
  bool RefusedForTakeBacks(const kv::ShipmentHold& hold, const SalesDataRecord* changed);
  void RefreshAfterWrite();
  void SetEditNumber(TBaseEdit* edit, double value);
  void SetFieldsFromRow(const MovementRow& row);
  void ClearEntryFields();
  // Focuses the next (previous) input that takes input; false when there
  // is none.
  bool MoveFocus(QWidget* from, bool forward);
  void ZipLookup(bool withMessages);
  void FormatZip();
  void ShowEditMenu(QWidget* control, const QPoint& globalPos);
  bool IsInputTarget(QWidget* control) const;
  std::vector<QWidget*> InputOrder() const;
  // The header sort the movement windows share, as the project keeps it.
  void LoadSortColumn();

  int mode_ = ModeNone;
  QString goodsTurn_;
  ShipmentDispList dispList_;
  kv::ItemHistoryRows history_;  // builds dispList_'s rows
  kv::MovementChoice choice_;
  kv::EntryInputGuard entryGuard_;
  MovementRow selectedRow_;
  QScrollArea* contentArea_ = nullptr;
  bool continuous_ = false;
  bool closing_ = false;
  QPointer<QWidget> focusTarget_;
  QPointer<QWidget> menuTarget_;
  std::vector<QWidget*> inputs_;
};

// The window created at start-up, or null.
TDeliveryForm* DeliveryForm();

namespace kv {
// Adds the window to the start-up window table.
void RegisterDeliveryForm();
}  // namespace kv
