#pragma once

// The take-back window (取戻処理): goods of a registered shipment come back
// into stock as a receiving row of kind 1 carrying the shipment's cost and
// its shares of the shipment's profit and 振込金額; no more than the
// shipment still holds is taken back, and never before the shipment. A take-back row can be cancelled
// again.
//
// Modes: 10 viewing, 11 entry. Opened by ShowReturnDialog with the item
// number under "GoodsTurn".

#include "ItemEntryWindow.h"
#include "TakeBackBounds.h"

class TReturnForm : public kv::ItemEntryWindow {
  Q_OBJECT
 public:
  explicit TReturnForm(QWidget* parent = nullptr);

  // Reads "GoodsTurn", shows the item modally; the dialog's result.
  int exec() override;

  // The grid bound, the item in viewing mode, columns, labels and master
  // lists, the focus on the grid.
  void PrepareShow(const QString& goodsTurn) override;
  bool LoadItemHistory(const QString& goodsTurn) override;
  void ShowMovementRow(const MovementRow* row) override;

  TBitBtn2* ReturnBtn() const { return entryBtn_; }
  TBitBtn2* ReturnCancelBtn() const { return entryCancelBtn_; }
  TBaseEdit* SalesNumberEdit() const { return QuantityEdit(); }
  TDateEdit* SalesDayEdit() const { return DateEdit(); }

  void ReturnBtnClick();
  void ReturnCancelBtnClick();

 protected:
  void MainButtonClick() override { ReturnBtnClick(); }
  void EntryCancelClick() override { ReturnCancelBtnClick(); }

 private:
  void StartEntry();
  void Register();
  // The item read again for a write; false (the user told) when it is gone
  // or no longer in the stock list.
  bool RereadForWrite();
  // After a write: the rows again with the take-back's shipment chosen, or
  // none after a take-back was cancelled.
  void RefreshAfterWrite(bool cancelled);
  // True, the user told, when the take-back of `quantity` on `date` is
  // refused: the shipment not named alone among the item's rows (named in
  // the message), gone (the rows shown again in viewing mode), more than
  // it still holds (the quantity box entered) or dated after the take-back
  // (the date box entered).
  bool TakeBackRefused(const kv::TakeBackRefusal& refusal, const MovementRow& shipment, double quantity,
                       const QString& date);
  // True, the user told (the shipment named), when no take-back can be
  // tied to the chosen shipment alone (kv::TakeBackShipment).
  bool ShipmentUntied(const MovementRow& shipment);
};
