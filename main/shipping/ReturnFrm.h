#pragma once

// The take-back window (取戻処理): goods of a registered shipment come back
// into stock as a receiving row of kind 1 carrying the shipment's cost and a
// share of its profit; a take-back row can be cancelled again.
//
// Modes: 10 viewing, 11 entry. Opened by ShowReturnDialog with the item
// number under "GoodsTurn".

#include "ItemEntryWindow.h"
#include "StockRecord.h"

class TReturnForm : public kv::ItemEntryWindow {
  Q_OBJECT
 public:
  explicit TReturnForm(QWidget* parent = nullptr);

  // Reads "GoodsTurn", shows the item modally; the dialog's result.
  int exec() override;

  // What the show does before the window appears: the grid bound, the item
  // in viewing mode, columns, labels and master lists, the focus on the grid.
  void PrepareShow(const QString& goodsTurn);
  void ShowItem(const QString& goodsTurn, bool restorePosition) override;
  bool LoadItemHistory(const QString& goodsTurn);
  void ShowMovementRow(const MovementRow* row);

  int Mode() const { return mode_; }
  TBitBtn2* ReturnBtn() const { return returnBtn_; }
  TBitBtn2* ReturnCancelBtn() const { return returnCancelBtn_; }
  TBaseEdit* SalesNumberEdit() const { return QuantityEdit(); }
  TDateEdit* SalesDayEdit() const { return DateEdit(); }

  void ReturnBtnClick();
  void ReturnCancelBtnClick();

 protected:
  TBitBtn2* MainButton() const override { return returnBtn_; }
  void MainButtonClick() override { ReturnBtnClick(); }
  bool InEntry() const override { return mode_ == 11; }
  void ShowCurrentRow() override;

 private:
  void StartEntry();
  void Register();
  // The item read again for a write; false (the user told) when it is gone
  // or no longer in the stock list.
  bool RereadForWrite();
  void RefreshAfterWrite(const QString& keepId, bool cancelled);

  int mode_ = 10;
  StockRecord stock_;
  TBitBtn2* returnBtn_ = nullptr;
  TBitBtn2* returnCancelBtn_ = nullptr;
};
