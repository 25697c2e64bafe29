#pragma once

// What the stock-taking and the take-back window share: the item's rows in
// viewing mode and one entry mode, which 中止, a click in the grid or a
// finished write leave for viewing again.

#include "HistoryEntryWindow.h"

namespace kv {

class ItemEntryWindow : public HistoryEntryWindow {
  Q_OBJECT
 public:
  using HistoryEntryWindow::HistoryEntryWindow;

  // Viewing mode for the item (the window position restored with the flag).
  virtual void ShowItem(const QString& goodsTurn, bool restorePosition) = 0;

  // In an entry: back to viewing on the selected row; otherwise closes.
  void CancelBtnClick();
  // In an entry: back to viewing on the clicked row; otherwise the row's
  // buttons and inputs.
  void ShipmentGridClick();
  // Closing: the position kept, the caption reset, the inputs emptied.
  void done(int result) override;

 protected:
  virtual bool InEntry() const = 0;
  // Buttons and inputs for the selected row.
  virtual void ShowCurrentRow() = 0;
  void GridClick() override { ShipmentGridClick(); }

  // After a write: "閉じる", the position kept, the rows again with `keepId`
  // selected, the main window told.
  void ViewAfterWrite(const QString& keepId);

 private:
  // Viewing again, with the row `id` selected.
  void ViewRow(const QString& id, bool restorePosition);
};

}  // namespace kv
