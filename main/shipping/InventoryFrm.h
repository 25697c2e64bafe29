#pragma once

// The stock-taking window (棚卸処理): the item's in/out history, and the
// counted stock entered as a receiving row of kind 4, which sets the item's
// stock from that row on. A stock-taking row can be cancelled again.
//
// Modes: 1 viewing, 2 entry. Opened by ShowInventoryDialog with
// "InventoryMode" 1 and the item number under "GoodsTurn".

#include "ItemEntryWindow.h"

class TInventoryForm : public kv::ItemEntryWindow {
  Q_OBJECT
 public:
  explicit TInventoryForm(QWidget* parent = nullptr);

  // Reads "InventoryMode" and "GoodsTurn": a mode other than 1 gives 3 at
  // once, nothing shown; otherwise the item is shown modally and 1 comes
  // back when the window has been closed.
  int exec() override;

  // Grid style and columns, labels, master lists, the item in viewing
  // mode, the focus on 閉じる.
  void PrepareShow(const QString& goodsTurn) override;
  bool LoadItemHistory(const QString& goodsTurn) override;
  void ShowMovementRow(const MovementRow* row) override;

  TBitBtn2* InventoryBtn() const { return entryBtn_; }
  TBitBtn2* InventoryCancelBtn() const { return entryCancelBtn_; }
  TBaseEdit* NumberRemainEdit() const { return QuantityEdit(); }
  TDateEdit* StockingDayEdit() const { return DateEdit(); }

  void InventoryBtnClick();
  void InventoryCancelBtnClick();

 protected:
  void MainButtonClick() override { InventoryBtnClick(); }
  void EntryCancelClick() override { InventoryCancelBtnClick(); }

 private:
  void StartEntry(const StockRecord& item);
  void Register();
  // After a write: the rows again, viewing mode, the main window told;
  // after a count (`counted`) the chosen row stays chosen, after a cancel
  // none is.
  void RefreshAfterWrite(bool counted);
};
