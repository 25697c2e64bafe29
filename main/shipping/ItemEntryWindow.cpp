#include "ItemEntryWindow.h"

#include "BitBtn2.h"
#include "FormPosition.h"
#include "MainWindowHooks.h"

namespace kv {

void ItemEntryWindow::ViewRow(const QString& id, bool restorePosition) {
  cancelBtn_->SetCaption(QStringLiteral("閉じる"));
  ShowItem(goodsTurn_, restorePosition);
  Reselect(id);
  ShowCurrentRow();
}

void ItemEntryWindow::ViewAfterWrite(const QString& keepId) {
  SaveFormPosition(this, false);
  ViewRow(keepId, true);
  MainStockSelectionChanged();
}

void ItemEntryWindow::CancelBtnClick() {
  if (!InEntry()) {
    done(kv::mrCancel);
    return;
  }
  MovementRow current;
  CurrentRow(current);
  ViewRow(current.ID, false);
}

void ItemEntryWindow::ShipmentGridClick() {
  if (!InEntry()) {
    ShowCurrentRow();
    return;
  }
  SetGridClickEnabled(false);
  MovementRow clicked;
  CurrentRow(clicked);
  ViewRow(clicked.ID, true);
  SetGridClickEnabled(true);
}

void ItemEntryWindow::done(int result) {
  CloseWindow(true);
  HistoryEntryWindow::done(result);
}

}  // namespace kv
