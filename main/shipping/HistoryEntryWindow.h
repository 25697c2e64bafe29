#pragma once

// What the stock-taking, take-back and receiving-reference windows share:
// the item's in/out grid with its "入庫は行われていません" label, the entry
// strip (supplier and person search boxes, a quantity box, a date box with
// its calendar button and its day stepper), the buttons, the viewing and
// entry looks, and the keys (F1 help, F2 the main button or the calendar,
// Enter and Up between the inputs, Ctrl+Z and Ctrl+A in the focused box).

#include <QString>
#include <functional>

#include "HistoryMovementWrites.h"
#include "ModalDialog.h"
#include "EntryInputGuard.h"
#include "MovementChoice.h"
#include "SalesDataList.h"
#include "Shipmentdisplistdef.h"
#include "WarehousingHistoryList.h"
#include "Wshistorydef.h"

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QToolButton;
class TBaseEdit;
class TBitBtn2;
class TDateEdit;
class XyxGrid;
class XyxSrchItemEdit;

namespace kv {

// Two arrows beside a date box; each press reports +1 (up) or -1 (down).
class DateStepper : public QWidget {
  Q_OBJECT
 public:
  explicit DateStepper(QWidget* parent = nullptr);
  void SetOnStep(std::function<void(int)> handler) { onStep_ = std::move(handler); }
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

 private:
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  std::function<void(int)> onStep_;
};

class HistoryEntryWindow : public ModalDialog {
  Q_OBJECT
 public:
  // The longest texts 入庫履歴 holds.
  static constexpr int kSupplierMaxLength = 128;
  static constexpr int kPersonMaxLength = 255;

  HistoryEntryWindow(QWidget* parent, const QString& quantityName, const QString& dateName);
  ~HistoryEntryWindow() override;

  XyxGrid* ShipmentGrid() const { return grid_; }
  QLabel* NoShipmentLabel() const { return noShipmentLabel_; }
  XyxSrchItemEdit* ShipmentNameEdit() const { return supplierEdit_; }
  XyxSrchItemEdit* ChargePersonEdit() const { return personEdit_; }
  TBaseEdit* QuantityEdit() const { return quantityEdit_; }
  TDateEdit* DateEdit() const { return dateEdit_; }
  DateStepper* DateUpDown() const { return dateUpDown_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }
  QLabel* SupplierLabel() const { return supplierLabel_; }
  QLabel* QuantityLabel() const { return quantityLabel_; }
  QLabel* DateLabel() const { return dateLabel_; }
  const ShipmentDispList& Movements() const { return list_; }
  const QString& GoodsTurn() const { return goodsTurn_; }

  // Moves the grid's cursor to the data row of this movement ID; false
  // when no row shows it.
  bool SelectMovement(const QString& id);
  // The movement the buttons act on (kv::MovementChoice); false when no row
  // is chosen.
  bool CurrentRow(MovementRow& row) const;

 protected:
  // The button that F2 runs while it is visible.
  virtual TBitBtn2* MainButton() const = 0;
  virtual void MainButtonClick() = 0;
  // The chosen movement changed: a click, a key or a wheel notch chose
  // another row (or none).
  virtual void GridClick() = 0;
  // Whether Up stays put while a search list is open.
  virtual bool UpBlockedByOpenList() const { return true; }
  // The strip of inputs took this width (the window was resized).
  virtual void InputPanelResized(int width) { (void)width; }

  TBitBtn2* AddButton(const QString& objectName, const QString& caption);
  // Lays the buttons out right-aligned in the bottom strip, then styles the
  // title bar. Called once by the derived window's constructor.
  void FinishLayout();

  // Reloads both histories of the item, builds the rows (also for an item
  // the loaded stock list does not hold) and fills the grid; false, the grid
  // hidden, when the item has no rows. The chosen movement stays chosen
  // where it now stands.
  bool LoadMovements(const QString& goodsTurn);
  // The grid filled again from the rows as they are (another column
  // layout), the chosen movement kept.
  void RefillGrid();
  // The item shown anew: its first movement will be chosen.
  void ResetChoice();
  // The chosen row was deleted: no row chosen.
  void ForgetChoice();
  // After a deletion: the focus off the button that deleted, on the grid
  // when it shows rows.
  void FocusAfterDeletion();

  // Viewing: grid colours, inputs read-only, stepper hidden.
  void SetViewingLook();
  // Entry: inputs editable without clearing, stepper shown.
  void SetEntryLook();
  // The entry's input as it now reads is guarded against a move of the
  // grid's row (kv::EntryInputGuard) until EndEntryGuard.
  void BeginEntryGuard();
  void EndEntryGuard();
  // The header sort the movement windows share, as the project keeps it
  // (DELIVERYSHIPMENT_*): read before the columns are laid out.
  void LoadSortColumn();
  // The four inputs from a receiving row (or emptied).
  void FillFromReceiving(const MovementRow& row);
  void ClearInputs();
  void LoadMasterLists();

  // The quantity as the windows show it: 2 decimals cut, trailing zeros
  // removed, thousands separators.
  static QString QuantityText(double value);
  // The quantity box's value: commas removed, its leading number; unset for
  // an empty text or one of more than 64 characters.
  double QuantityValue() const;
  // The quantity `value` read from the quantity box, checked before any
  // question against what the currency column that stores it holds
  // (kv::CheckMoneyInputs): a fifth decimal (which the question would show
  // cut and the write store rounded) or a value beyond the column's range
  // tells the user, naming the box by `name`, puts the focus there and
  // gives false. An unset value fits.
  bool QuantityFits(const QString& name, double value);
  // The date box checked: empty or no date tells the user (naming it by
  // `name`), makes it the input target and gives false; a date gives true
  // and `date` as "yyyy/mm/dd".
  bool CheckDateInput(const QString& name, QString& date);
  // Supplier and person within their columns; otherwise tells the user.
  bool CheckTextLengths();
  HistoryEntry EntryFromInputs(double quantity, const QString& date) const;
  // Tells the user about a write that did not go through: the busy text,
  // or the window's own text for a gone item, a refused history row and a
  // refused item row. Gives true for Done.
  bool ReportWrite(HistoryWrite result, const std::function<void()>& itemGone,
                   const std::function<void()>& historyFailed,
                   const std::function<void()>& stockFailed);
  void TellStockBusy();

  static QString Today();
  static QString NowTime();

  // Closing: the position kept, the cancel button reads "閉じる" again and
  // the inputs are editable (emptied with clearInputs).
  void CloseWindow(bool clearInputs);

  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape answers as the cancel button: it ends an entry, else it closes.
  void keyPressEvent(QKeyEvent* event) override;

  QString goodsTurn_;
  ShipmentDispList list_;
  MovementChoice choice_;
  EntryInputGuard entryGuard_;
  SalesDataList sales_;
  WarehousingHistoryList receipts_;

  QWidget* cPanel_ = nullptr;
  QWidget* gridTitlePanel_ = nullptr;
  QWidget* gridLeftPanel_ = nullptr;
  QWidget* bottomPanel_ = nullptr;
  QLabel* supplierLabel_ = nullptr;
  QLabel* personLabel_ = nullptr;
  QLabel* quantityLabel_ = nullptr;
  QLabel* dateLabel_ = nullptr;
  QLabel* gridTitle_ = nullptr;
  QLabel* noShipmentLabel_ = nullptr;
  XyxSrchItemEdit* supplierEdit_ = nullptr;
  XyxSrchItemEdit* personEdit_ = nullptr;
  TBaseEdit* quantityEdit_ = nullptr;
  TDateEdit* dateEdit_ = nullptr;
  DateStepper* dateUpDown_ = nullptr;
  XyxGrid* grid_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
  std::vector<TBitBtn2*> buttons_;
  QHBoxLayout* buttonRow_ = nullptr;
};

}  // namespace kv
