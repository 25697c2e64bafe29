#pragma once

// The receiving reference window (入庫参照): the in/out history of one item
// and the corrections of its receiving side: a receiving changed or deleted,
// a reduction entry (還元) deleted, a synthesis entry (合成) cancelled.
//
// One window for the whole run ("WarehousingRefForm", created at start-up,
// registered as the long-lived dialog "TWarehousingRefForm"), shown modally
// by ShowWarehousingRefDialog for each request; it reads the item number
// under "GoodsTurn" at each show and always starts viewing.

#include "HistoryEntryWindow.h"

class QTimer;

class TWarehousingRefForm : public kv::HistoryEntryWindow {
  Q_OBJECT
 public:
  explicit TWarehousingRefForm(QWidget* parent = nullptr);

  int exec() override;

  // What the show does before the window appears (the item from
  // "GoodsTurn", viewing mode, labels, lists, sort, focus on 閉じる).
  void PrepareShow();
  // The item's rows again, the current row shown, viewing mode.
  void ShowItem();
  void ShowMovementRow(const MovementRow* row);

  bool Changing() const { return changing_; }
  QLabel* HowToUseLabel() const { return howToUseLabel_; }
  QLabel* MesLabel() const { return mesLabel_; }
  TBitBtn2* ShipmentChangeBtn() const { return changeBtn_; }
  TBitBtn2* ShipmentCancelBtn() const { return deleteBtn_; }
  TBitBtn2* CancelReductionBtn() const { return reductionBtn_; }
  TBitBtn2* CancelSynthesisBtn() const { return synthesisBtn_; }
  TBaseEdit* SalesNumberEdit() const { return QuantityEdit(); }
  TDateEdit* SalesDayEdit() const { return DateEdit(); }
  QTimer* ShowAfterTimer() const { return showAfterTimer_; }

  void ShipmentChangeBtnClick();
  // 入庫履歴削除 (reduction false) and 還元履歴削除 (reduction true).
  void ShipmentCancelBtnClick(bool reduction);
  void CancelSynthesisBtnClick();
  void CancelBtnClick();
  void ShipmentGridClick();
  // Closing: the position kept, the caption reset, the inputs editable.
  void done(int result) override;

 protected:
  TBitBtn2* MainButton() const override { return changeBtn_; }
  void MainButtonClick() override { ShipmentChangeBtnClick(); }
  void GridClick() override { ShipmentGridClick(); }
  bool UpBlockedByOpenList() const override { return false; }
  // The two hints take the room right of the inputs, narrower (and on more
  // lines) in a window fitted to a small screen.
  void InputPanelResized(int width) override;

 private:
  void ShowCurrentRow();
  void EnterChanging();
  void CommitChange();
  // The item read again for a correction; false when it is not stored.
  bool RereadItem();
  // After a successful correction: the item again with the chosen row kept
  // (none after `rowDeleted`), the main window told, viewing mode.
  void FinishCorrection(bool rowDeleted);
  // Viewing again on the chosen row.
  void EndChanging();

  bool changing_ = false;
  QLabel* howToUseLabel_ = nullptr;
  QLabel* mesLabel_ = nullptr;
  TBitBtn2* changeBtn_ = nullptr;
  TBitBtn2* deleteBtn_ = nullptr;
  TBitBtn2* reductionBtn_ = nullptr;
  TBitBtn2* synthesisBtn_ = nullptr;
  QTimer* showAfterTimer_ = nullptr;
};

namespace kv {
// Registers the window with the start-up table of long-lived windows.
void RegisterWarehousingRefForm();
}  // namespace kv
