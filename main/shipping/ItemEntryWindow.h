#pragma once

// What the stock-taking and the take-back window share: the item's rows in
// viewing mode and one entry mode, which 中止, a click in the grid or a
// finished write leave for viewing again; the button that starts and
// writes an entry, the button that cancels a written row, and 閉じる.

#include "HistoryEntryWindow.h"
#include "StockRecord.h"

namespace kv {

// How one window of the kind is named and numbered.
struct ItemEntryLayout {
  QString objectName;
  QString caption;
  QString quantityName;  // object names of the quantity and the date box
  QString dateName;
  QString entryName;  // the button that starts and writes an entry
  QString entryCaption;
  QString entryCancelName;  // the button that cancels a written row
  QString entryCancelCaption;
  int viewingMode = 0;  // the numbers Mode() gives in viewing and in an entry
  int entryMode = 0;
};

class ItemEntryWindow : public HistoryEntryWindow {
  Q_OBJECT
 public:
  ItemEntryWindow(QWidget* parent, const ItemEntryLayout& layout);

  // What the show does before the window appears.
  virtual void PrepareShow(const QString& goodsTurn) = 0;
  // Viewing mode for the item: its rows again, the title naming it, the
  // buttons and inputs of the chosen row (kept where it now stands), the
  // position restored with the flag.
  void ShowItem(const QString& goodsTurn, bool restorePosition);
  // The item's current record and its rows into the grid; false when the
  // item is not stored.
  virtual bool LoadItemHistory(const QString& goodsTurn) = 0;
  // Buttons and inputs for a row; null when no row is chosen (an item
  // without rows, or after its chosen row was deleted).
  virtual void ShowMovementRow(const MovementRow* row) = 0;

  int Mode() const { return mode_; }

  // In an entry: back to viewing on the selected row; otherwise closes.
  void CancelBtnClick();
  // The row the click, the keys or the wheel moved to becomes the chosen
  // one: in an entry back to viewing on it (unless typed input stays on
  // the entry's row); otherwise the row's buttons and inputs.
  void ShipmentGridClick();
  // Closing: the position kept, the caption reset, the inputs emptied.
  void done(int result) override;

 protected:
  TBitBtn2* MainButton() const override { return entryBtn_; }
  // The button that cancels a written row.
  virtual void EntryCancelClick() = 0;
  bool InEntry() const { return mode_ == entryMode_; }
  // Buttons and inputs for the chosen row.
  void ShowCurrentRow();
  void GridClick() override { ShipmentGridClick(); }

  // Entry mode: the entry look, the row cancel disabled, "キャンセル", the
  // focus in the supplier box; `fillInputs` fills supplier, person and
  // quantity, the date becomes today.
  void BeginEntry(const std::function<void()>& fillInputs);
  // After a write: "閉じる", the position kept, the rows again with the
  // chosen row kept (none after `rowDeleted`, the focus then on the grid),
  // the main window told.
  void ViewAfterWrite(bool rowDeleted);

  StockRecord stock_;
  TBitBtn2* entryBtn_ = nullptr;
  TBitBtn2* entryCancelBtn_ = nullptr;

 private:
  // Viewing again on the chosen row.
  void ViewChosen(bool restorePosition);

  const QString caption_;
  const int viewingMode_;
  const int entryMode_;
  int mode_;
};

}  // namespace kv
