#pragma once

// The stock-taking window (棚卸処理): the item's in/out history, and the
// counted stock entered as a receiving row of kind 4, which sets the item's
// stock from that row on. A stock-taking row can be cancelled again.
//
// Modes: 1 viewing, 2 entry. Opened by ShowInventoryDialog with
// "InventoryMode" 1 and the item number under "GoodsTurn".

#include "ItemEntryWindow.h"
#include "StockRecord.h"

class TInventoryForm : public kv::ItemEntryWindow {
  Q_OBJECT
 public:
  explicit TInventoryForm(QWidget* parent = nullptr);

  // Reads "InventoryMode" and "GoodsTurn": a mode other than 1 gives 3 at
  // once, nothing shown; otherwise the item is shown modally and 1 comes
  // back when the window has been closed.
  int exec() override;

  // What the show does before the window appears: grid style and columns,
  // labels, master lists, the item in viewing mode, the focus on 閉じる.
  void PrepareShow(const QString& goodsTurn);
  void ShowItem(const QString& goodsTurn, bool restorePosition) override;
  // The item's current record and its rows into the grid; false when the
  // item is not stored.
  bool LoadItemHistory(const QString& goodsTurn);
  // Buttons and inputs for a row; null for an item without rows.
  void ShowMovementRow(const MovementRow* row);

  int Mode() const { return mode_; }
  TBitBtn2* InventoryBtn() const { return inventoryBtn_; }
  TBitBtn2* InventoryCancelBtn() const { return inventoryCancelBtn_; }
  TBaseEdit* NumberRemainEdit() const { return QuantityEdit(); }
  TDateEdit* StockingDayEdit() const { return DateEdit(); }

  void InventoryBtnClick();
  void InventoryCancelBtnClick();

 protected:
  TBitBtn2* MainButton() const override { return inventoryBtn_; }
  void MainButtonClick() override { InventoryBtnClick(); }
  bool InEntry() const override { return mode_ == 2; }
  void ShowCurrentRow() override;

 private:
  void StartEntry(const StockRecord& item);
  void Register();
  // After a write: the rows again, viewing mode, the main window told.
  void RefreshAfterWrite(const QString& keepId, bool checkList);

  int mode_ = 1;
  StockRecord stock_;
  TBitBtn2* inventoryBtn_ = nullptr;
  TBitBtn2* inventoryCancelBtn_ = nullptr;
};
