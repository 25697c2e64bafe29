/*
 * Switches a window between viewing an item's rows and one entry, with mode_ telling which of the
 * two holds. ShowItem is the way into viewing: it loads the rows, then sets the inputs and buttons
 * from the chosen row. BeginEntry is the way into an entry; the cancel button, a newly chosen row
 * and a finished write all leave it through ViewChosen.
 */
#include "ItemEntryWindow.h"

#include "BitBtn2.h"
#include "FormPosition.h"
#include "ItemNaming.h"
#include "Kvcontroldef.h"
#include "MainWindowHooks.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "XyxSrchItemEdit.h"

namespace kv {

ItemEntryWindow::ItemEntryWindow(QWidget* parent, const ItemEntryLayout& layout)
    : HistoryEntryWindow(parent, layout.quantityName, layout.dateName),
      caption_(layout.caption),
      viewingMode_(layout.viewingMode),
      entryMode_(layout.entryMode),
      mode_(layout.viewingMode) {
  setObjectName(layout.objectName);
  setWindowTitle(layout.caption);
  entryBtn_ = AddButton(layout.entryName, layout.entryCaption);
  entryCancelBtn_ = AddButton(layout.entryCancelName, layout.entryCancelCaption);
  cancelBtn_ = AddButton(QStringLiteral("CancelBtn"), QStringLiteral("閉じる"));
  entryBtn_->SetOnClick([this](QObject*) { MainButtonClick(); });
  entryCancelBtn_->SetOnClick([this](QObject*) { EntryCancelClick(); });
  cancelBtn_->SetOnClick([this](QObject*) { CancelBtnClick(); });
  FinishLayout();
  for (QObject* input : {static_cast<QObject*>(supplierEdit_), static_cast<QObject*>(personEdit_),
                         static_cast<QObject*>(quantityEdit_), static_cast<QObject*>(dateEdit_)})
    UnlockInputControl(input, true);
}

void ItemEntryWindow::ShowItem(const QString& goodsTurn, bool restorePosition) {
  // Ended before LoadItemHistory and ShowCurrentRow rewrite the boxes, which the guard would
  // otherwise take for typed input.
  EndEntryGuard();
  goodsTurn_ = goodsTurn;
  LoadItemHistory(goodsTurn);
  // The title names the item the window acts on, as the shipping window's.
  setWindowTitle(caption_ + QStringLiteral("　") + NamedItem(stock_.品番, stock_.商品名));
  ShowCurrentRow();
  SetViewingLook();
  mode_ = viewingMode_;
  if (restorePosition) RestoreFormPosition(this, false);
}

void ItemEntryWindow::ShowCurrentRow() {
  MovementRow row;
  ShowMovementRow(CurrentRow(row) ? &row : nullptr);
}

void ItemEntryWindow::BeginEntry(const std::function<void()>& fillInputs) {
  SetEntryLook();
  entryCancelBtn_->setEnabled(false);
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  supplierEdit_->setFocus();
  fillInputs();
  dateEdit_->setText(Today());
  mode_ = entryMode_;
  // Comes last so that the filled-in texts and today's date count as the starting input; only what
  // is typed after this is guarded.
  BeginEntryGuard();
}

void ItemEntryWindow::ViewChosen(bool restorePosition) {
  cancelBtn_->SetCaption(QStringLiteral("閉じる"));
  ShowItem(goodsTurn_, restorePosition);
}

void ItemEntryWindow::ViewAfterWrite(bool rowDeleted) {
  // Saved first because ViewChosen(true) restores the position: without this the window would go
  // back to an older one.
  SaveFormPosition(this, false);
  // Has to precede the reload, whose fill of the grid then leaves no row chosen.
  if (rowDeleted) ForgetChoice();
  ViewChosen(true);
  if (rowDeleted) FocusAfterDeletion();
  MainStockSelectionChanged();
}

void ItemEntryWindow::CancelBtnClick() {
  if (!InEntry()) {
    done(kv::mrCancel);
    return;
  }
  ViewChosen(false);
}

void ItemEntryWindow::ShipmentGridClick() {
  if (!InEntry()) {
    ShowCurrentRow();
    return;
  }
  // Another row chosen ends the entry (the guard asked first when it held
  // typed input).
  ViewChosen(true);
}

void ItemEntryWindow::done(int result) {
  CloseWindow(true);
  HistoryEntryWindow::done(result);
}

}  // namespace kv
