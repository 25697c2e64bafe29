/*
 * Shows the movements of one item and lets the user change a receipt or remove a receipt, a
 * restored row or a composed row. exec() first runs PrepareShow, which takes the goods number from
 * FormParams and loads the rows; ShowMovementRow then enables the buttons that suit the current
 * row. Each command rereads the item, checks the row, asks the user and leaves the storing to a kv
 * function. Only when ReportWrite accepts the result are the window and the main list refreshed.
 * changing_ tells whether the change button starts or commits an entry, and whether the cancel
 * button ends it or closes the window.
 */
#include "WarehousingRefFrm.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>

#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "ColumnNames.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "FormPosition.h"
#include "HistoryMovementWrites.h"
#include "ItemNaming.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "MovementKeys.h"
#include "MovementKind.h"
#include "ProjectRecord.h"
#include "SortSettings.h"
#include "StavrokStart.h"
#include "StockGridBinding.h"
#include "StockMovementScope.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"

namespace {

QString ShipmentColumn(const char* key) {
  return kv::ColumnDisplayName(kv::ColumnList::Shipment, QString::fromUtf8(key));
}

QString KindWord(bool reduction) {
  return reduction ? QStringLiteral("還元履歴") : QStringLiteral("入庫履歴");
}

}  // namespace

TWarehousingRefForm::TWarehousingRefForm(QWidget* parent)
    : kv::HistoryEntryWindow(parent, QStringLiteral("SalesNumberEdit"),
                             QStringLiteral("SalesDayEdit")) {
  setObjectName(QStringLiteral("WarehousingRefForm"));
  setWindowTitle(QStringLiteral("入庫参照"));
  quantityLabel_->setObjectName(QStringLiteral("NumberDeliveryLbl"));
  dateLabel_->setObjectName(QStringLiteral("StockingDayLbl"));
  supplierLabel_->setObjectName(QStringLiteral("ShipmentNameLbl"));
  personLabel_->setObjectName(QStringLiteral("ChargePersonLbl"));

  howToUseLabel_ = new QLabel(
      QStringLiteral("変更したい入庫情報を「 現在の入出庫情報」から】選択して「入庫変更」、"
                     "「入庫履歴削除」、「還元履歴削除」のいずれかをクリックしてください。"),
      cPanel_);
  howToUseLabel_->setObjectName(QStringLiteral("HowToUseLabel"));
  howToUseLabel_->setWordWrap(true);
  mesLabel_ = new QLabel(
      QStringLiteral("「仕入先」などの変更情報を入力して「入庫変更」で確定します。"
                     "止める場合は「キャンセル」をクリックします。"),
      cPanel_);
  mesLabel_->setObjectName(QStringLiteral("MesLabel"));
  mesLabel_->setWordWrap(true);
  mesLabel_->hide();
  // Sets the geometry of both hint labels, so it must come after both have been created.
  InputPanelResized(cPanel_->width());

  changeBtn_ = AddButton(QStringLiteral("ShipmentChangeBtn"), QStringLiteral("入庫変更"));
  deleteBtn_ = AddButton(QStringLiteral("ShipmentCancelBtn"), QStringLiteral("入庫履歴削除"));
  reductionBtn_ = AddButton(QStringLiteral("cancelReductionBtn"), QStringLiteral("還元履歴削除"));
  synthesisBtn_ = AddButton(QStringLiteral("cancelSynthesisBtn"), QStringLiteral("合成履歴削除"));
  cancelBtn_ = AddButton(QStringLiteral("CancelBtn"), QStringLiteral("閉じる"));
  changeBtn_->SetOnClick([this](QObject*) { ShipmentChangeBtnClick(); });
  // One handler serves both deletions; the flag selects receipt or restored rows.
  deleteBtn_->SetOnClick([this](QObject*) { ShipmentCancelBtnClick(false); });
  reductionBtn_->SetOnClick([this](QObject*) { ShipmentCancelBtnClick(true); });
  synthesisBtn_->SetOnClick([this](QObject*) { CancelSynthesisBtnClick(); });
  cancelBtn_->SetOnClick([this](QObject*) { CancelBtnClick(); });
  for (XyxSrchItemEdit* edit : {supplierEdit_, personEdit_})
    edit->SetOnExit([edit](QObject*) { kv::ControlDef().LeaveControl(edit); });

  // Restores the window position shortly after opening. While a stock movement scope is open the
  // single-shot timer starts itself again, so the restoring waits until none is left.
  showAfterTimer_ = new QTimer(this);
  showAfterTimer_->setObjectName(QStringLiteral("showAfterTimer"));
  showAfterTimer_->setSingleShot(true);
  showAfterTimer_->setInterval(1);
  connect(showAfterTimer_, &QTimer::timeout, this, [this] {
    if (kv::StockMovementScope::AnyOpen())
      showAfterTimer_->start();
    else
      RestoreFormPosition(this, false);
  });

  for (QObject* input : {static_cast<QObject*>(supplierEdit_), static_cast<QObject*>(personEdit_),
                         static_cast<QObject*>(quantityEdit_), static_cast<QObject*>(dateEdit_)})
    UnlockInputControl(input, false);
  dateUpDown_->show();
  FinishLayout();
  StylePanel(gridTitlePanel_);
  StylePanel(gridLeftPanel_);
  StylePanel(bottomPanel_);
  kv::RegisterApplicationWindow(this);
  // The name must stay equal to the one in RegisterWarehousingRefForm, which registers the factory
  // for this window.
  kv::RegisterLongLivedDialog(QStringLiteral("TWarehousingRefForm"), this);
}

// The window object lives on between openings, so its content is prepared anew each time before
// the base class runs the dialog.
int TWarehousingRefForm::exec() {
  PrepareShow();
  return kv::HistoryEntryWindow::exec();
}

void TWarehousingRefForm::PrepareShow() {
  StyleGrid(grid_);
  // Cleared first so that the number from an earlier opening cannot stay behind.
  goodsTurn_.clear();
  FormParams::GetString(kv::FormParamName::GoodsTurn, goodsTurn_);
  // The title names the item whose receipts the window changes and cancels.
  StockRecord item;
  // A failed read does not stop the opening; the title then carries the number without a name. The
  // commands do their own reread before changing anything.
  const bool known = kv::RereadStockItem(goodsTurn_, item) == kv::StockReread::Found;
  setWindowTitle(QStringLiteral("入庫参照　") + kv::NamedItem(goodsTurn_, known ? item.商品名 : QString()));
  cancelBtn_->SetCaption(QStringLiteral("閉じる"));
  LoadSortColumn();
  ResetChoice();
  ShowItem();
  mesLabel_->hide();
  list_.SetupColumns(true);
  RefillGrid();
  // ShowItem already did this, but the grid has been set up and refilled since, so the inputs and
  // buttons are matched to the row that is current now.
  ShowCurrentRow();
  supplierLabel_->setText(ShipmentColumn("仕入先"));
  quantityLabel_->setText(ShipmentColumn("入庫数"));
  dateLabel_->setText(ShipmentColumn("仕入日"));
  LoadMasterLists();
  SetViewingLook();
  cancelBtn_->setFocus();
  showAfterTimer_->start();
}

// Reloads the movements and returns to viewing. It is also the way out of an entry: the guard is
// ended and changing_ is reset, so callers need not do either.
void TWarehousingRefForm::ShowItem() {
  EndEntryGuard();
  LoadMovements(goodsTurn_);
  ShowCurrentRow();
  SetViewingLook();
  dateLabel_->show();
  changing_ = false;
}

// Without a current row it passes null, which disables the four row commands and empties the
// inputs.
void TWarehousingRefForm::ShowCurrentRow() {
  MovementRow row;
  ShowMovementRow(CurrentRow(row) ? &row : nullptr);
}

// Side 0 marks a receiving row; only such rows enable a command or fill the inputs. A restored row
// enables just reductionBtn_, and a row of another side enables nothing.
void TWarehousingRefForm::ShowMovementRow(const MovementRow* row) {
  const bool receiving = row && row->Side == 0;
  // Testing receiving first keeps a null row from being dereferenced.
  const auto is = [&](kv::MovementKind kind) { return receiving && kv::IsKind(row->種別, kind); };
  changeBtn_->setEnabled(is(kv::MovementKind::Receipt));
  deleteBtn_->setEnabled(is(kv::MovementKind::Receipt));
  reductionBtn_->setEnabled(is(kv::MovementKind::Restored));
  synthesisBtn_->setEnabled(is(kv::MovementKind::Composed));
  if (receiving)
    FillFromReceiving(*row);
  else
    ClearInputs();
}

// The same button works in two steps: the first click opens the inputs, the second stores them.
void TWarehousingRefForm::ShipmentChangeBtnClick() {
  if (!changing_)
    EnterChanging();
  else
    CommitChange();
}

void TWarehousingRefForm::EnterChanging() {
  SetEntryLook();
  // The restored and composed buttons are already off, since a change can start only from a row of
  // kind Receipt.
  deleteBtn_->setEnabled(false);
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  mesLabel_->show();
  supplierEdit_->setFocus();
  changing_ = true;
  // The guard begins last, once the entry look and the focus are in place; ShowItem ends it.
  BeginEntryGuard();
}

// Only whether the item can still be found matters; the record read is discarded.
bool TWarehousingRefForm::RereadItem() {
  StockRecord item;
  return kv::RereadStockItem(goodsTurn_, item) == kv::StockReread::Found;
}

// Every check comes before the question, and the question before the write. Each early return
// leaves changing_ set, so the user can correct the input and click again.
void TWarehousingRefForm::CommitChange() {
  if (!RereadItem()) {
    ShowErrorMessage(this, "入庫変更に伴う品番[%s]の在庫情報の取得に失敗しました。", goodsTurn_);
    return;
  }
  QString date;
  if (!CheckDateInput(ShipmentColumn("仕入日"), date)) return;
  MovementRow row;
  if (!CurrentRow(row)) return;
  if (row.Side != 0) {
    ShowErrorMessage(this, "出庫履歴の変更は行うことは出来ません。");
    return;
  }
  // Only a receiving (入庫) is changed here; the other receiving kinds are
  // corrected by their own windows.
  if (!kv::IsKind(row.種別, kv::MovementKind::Receipt)) {
    ShowErrorMessage(this, "入庫履歴の更新に失敗しました。");
    return;
  }
  const double quantity = QuantityValue();
  // The tests stop at the first one that fails. RefuseUnkeyedMovement answers true when it
  // refuses, unlike the other two, which answer true when the input is acceptable.
  if (!QuantityFits(ShipmentColumn("入庫数"), quantity) || !CheckTextLengths() ||
      kv::RefuseUnkeyedMovement(this, row))
    return;
  if (AskYesNo(this, "選択されている入庫履歴を変更してもよろしいですか%s", kv::NamingLines(row)) != 0) return;
  const kv::HistoryWrite result = kv::ChangeReceiving(goodsTurn_, kv::KeyOf(row), EntryFromInputs(quantity, date));
  // The three callbacks are given in the order item not found, history row not written, stock not
  // updated; swapping them would show the wrong message. On false the entry stays open.
  if (!ReportWrite(
          result,
          [&] {
            ShowErrorMessage(this, "入庫変更に伴う品番[%s]の在庫情報の取得に失敗しました。",
                             goodsTurn_);
          },
          [&] { ShowErrorMessage(this, "入庫履歴の更新に失敗しました。"); },
          [&] { ShowErrorMessage(this, "入庫履歴の更新に伴う在庫変更に失敗しました。"); }))
    return;
  // The row still exists after a change, so the choice is kept.
  FinishCorrection(false);
}

void TWarehousingRefForm::ShipmentCancelBtnClick(bool reduction) {
  const QString word = KindWord(reduction);
  if (!RereadItem()) {
    ShowErrorMessage(this, "%s削除に伴う品番[%s]の在庫情報の取得に失敗しました。", word,
                     goodsTurn_);
    return;
  }
  MovementRow row;
  if (!CurrentRow(row)) return;
  // The buttons already follow the row's kind, but it is tested again here, and the same kind is
  // handed to the write.
  const kv::MovementKind kind = reduction ? kv::MovementKind::Restored : kv::MovementKind::Receipt;
  if (row.Side != 0 || !kv::IsKind(row.種別, kind)) {
    ShowErrorMessage(this, "%sの削除は行うことは出来ません。", word);
    return;
  }
  if (kv::RefuseUnkeyedMovement(this, row)) return;
  if (AskYesNo(this, "選択されている%sを削除してもよろしいですか%s", word, kv::NamingLines(row)) != 0) return;
  // The item's 仕入日 follows the receipts that remain, as after a
  // cancellation in the item panel (the write decides it for both).
  const kv::HistoryWrite result = kv::DeleteReceivingRow(goodsTurn_, kv::KeyOf(row), kind);
  if (!ReportWrite(
          result,
          [&] {
            ShowErrorMessage(this, "%s削除に伴う品番[%s]の在庫情報の取得に失敗しました。", word,
                             goodsTurn_);
          },
          [&] { ShowErrorMessage(this, "%sの削除に失敗しました。", word); },
          [&] { ShowErrorMessage(this, "%sの削除に伴う在庫変更に失敗しました。", word); }))
    return;
  FinishCorrection(true);
}

void TWarehousingRefForm::CancelSynthesisBtnClick() {
  if (!RereadItem()) {
    ShowErrorMessage(this, "合成履歴削除削除に伴う品番[%s]の在庫情報の取得に失敗しました。",
                     goodsTurn_);
    return;
  }
  MovementRow row;
  if (!CurrentRow(row)) return;
  if (row.Side != 0 || !kv::IsKind(row.種別, kv::MovementKind::Composed)) {
    ShowErrorMessage(this, "合成履歴の削除は行うことは出来ません。");
    return;
  }
  if (kv::RefuseUnkeyedMovement(this, row)) return;
  if (AskYesNo(this,
               "選択合成履歴の取消をしてもよろしいですか？\n合成の取消の場合は、\n"
               "セットの履歴が消去されてその分の在庫数が減ります。\n"
               "セットを構成する商品の在庫数は変化しません。\n"
               "(※在庫情報の状態によっては処理が出来ない場合があります)%s",
               kv::NamingLines(row)) != 0)
    return;
  const kv::HistoryWrite result = kv::CancelSynthesisRow(goodsTurn_, kv::KeyOf(row));
  // Failure of the row and failure of the stock update share one message here, so the same
  // callback is passed twice.
  const auto failed = [&] { ShowErrorMessage(this, "合成履歴の削除に失敗しました。"); };
  if (!ReportWrite(
          result,
          [&] {
            ShowErrorMessage(this,
                             "合成履歴削除削除に伴う品番[%s]の在庫情報の取得に失敗しました。",
                             goodsTurn_);
          },
          failed, failed))
    return;
  mesLabel_->hide();
  cancelBtn_->SetCaption(QStringLiteral("閉じる"));
  // The chosen row is gone, so the choice is dropped before ShowItem loads the rows again. This
  // path refreshes the main list itself and does not use FinishCorrection.
  ForgetChoice();
  ShowItem();
  FocusAfterDeletion();
  MainRefreshStockList(false, false);
}

// The order matters after a deletion: the choice is forgotten before EndChanging reloads the rows,
// and the focus is placed only after the reload.
void TWarehousingRefForm::FinishCorrection(bool rowDeleted) {
  if (rowDeleted) ForgetChoice();
  EndChanging();
  if (rowDeleted) FocusAfterDeletion();
  MainStockSelectionChanged();
  GlobalStockGrid.RefreshSelectedRow();
}

// Reloading through ShowItem replaces whatever was typed with the values of the current row, so
// this serves both a finished and an abandoned change.
void TWarehousingRefForm::EndChanging() {
  ShowItem();
  mesLabel_->hide();
  cancelBtn_->SetCaption(QStringLiteral("閉じる"));
}

// During a change this only abandons the entry; a second click, with changing_ now false, closes
// the window.
void TWarehousingRefForm::CancelBtnClick() {
  if (changing_) {
    EndChanging();
    return;
  }
  done(kv::mrCancel);
}

void TWarehousingRefForm::ShipmentGridClick() {
  // Another row chosen ends a change (the guard asked first when it held
  // typed input).
  if (changing_)
    EndChanging();
  else
    ShowCurrentRow();
}

void TWarehousingRefForm::InputPanelResized(int width) {
  constexpr int kHintLeft = 540, kHintWidth = 310, kRightMargin = 10, kNarrowest = 160;
  // The hints take the space right of x 540, less a margin of 10, held between 160 and 310. A
  // panel 800 wide gives 250, one 1000 wide is capped at 310, and one 600 wide still gets 160.
  const int hintWidth = std::clamp(width - kHintLeft - kRightMargin, kNarrowest, kHintWidth);
  howToUseLabel_->setGeometry(kHintLeft, 4, hintWidth, 52);
  mesLabel_->setGeometry(kHintLeft, 58, hintWidth, 52);
}

// CloseWindow runs before the base class ends the dialog, whatever the result is.
void TWarehousingRefForm::done(int result) {
  CloseWindow(false);
  kv::HistoryEntryWindow::done(result);
}

// Registers a factory, so the window is built only when the registry calls it. It has no parent,
// and the returned pointer hands over its ownership.
void kv::RegisterWarehousingRefForm() {
  kv::RegisterLongLivedWindow(QStringLiteral("TWarehousingRefForm"), [] {
    return std::unique_ptr<QWidget>(new TWarehousingRefForm());
  });
}
