/*
 * Shows an item's in/out rows and books a stock count on it or cancels one. PrepareShow hands the
 * item to ShowItem of the base class, which calls back LoadItemHistory for the record and the
 * rows, then ShowMovementRow for the chosen row. One button serves two steps: the first press
 * starts an entry, the next one checks it, asks and writes it. stock_ holds the record these steps
 * share and is read again at either press. A write that went through ends in RefreshAfterWrite,
 * which leads back to viewing.
 */
#include "InventoryFrm.h"

#include <QLabel>

#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "ColumnNames.h"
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
#include "NumberFormat.h"
#include "StockMovementScope.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"

namespace {

QString StockColumn(const char* key) {
  return kv::ColumnDisplayName(kv::ColumnList::Stock, QString::fromUtf8(key));
}

}  // namespace

TInventoryForm::TInventoryForm(QWidget* parent)
    : kv::ItemEntryWindow(parent, {QStringLiteral("InventoryForm"), QStringLiteral("棚卸処理"),
                                   QStringLiteral("NumberRemainEdit"), QStringLiteral("StockingDayEdit"),
                                   QStringLiteral("InventoryBtn"), QStringLiteral("棚卸"),
                                   QStringLiteral("InventoryCancelBtn"), QStringLiteral("棚卸取消"), 1, 2}) {}

int TInventoryForm::exec() {
  std::int32_t mode = 0;
  FormParams::GetInt(kv::FormParamName::InventoryMode, mode);
  QString goodsTurn;
  FormParams::GetString(kv::FormParamName::GoodsTurn, goodsTurn);
  if (mode != 1) return 3;
  PrepareShow(goodsTurn);
  // The dialog's own result is dropped, so the caller gets 1 even though 閉じる ends the dialog with
  // mrCancel.
  kv::HistoryEntryWindow::exec();
  return 1;
}

void TInventoryForm::PrepareShow(const QString& goodsTurn) {
  StyleGrid(grid_);
  LoadSortColumn();
  list_.SetupColumns(true);
  quantityLabel_->setText(StockColumn("在庫数"));
  dateLabel_->setText(StockColumn("仕入日"));
  supplierLabel_->setText(kv::ColumnDisplayName(kv::ColumnList::Shipment, QStringLiteral("仕入先")));
  LoadMasterLists();
  // Must come before ShowItem: its fill of the grid chooses the first movement only after a reset,
  // and would otherwise look for the movement chosen when the window was last shown.
  ResetChoice();
  ShowItem(goodsTurn, true);
  if (!InEntry()) cancelBtn_->setFocus();
}

bool TInventoryForm::LoadItemHistory(const QString& goodsTurn) {
  if (kv::RereadStockItem(goodsTurn, stock_) != kv::StockReread::Found) {
    // stock_ is set up anew for the number, because ShowItem builds the title from it and
    // ShowMovementRow the quantity; the rows are loaded all the same.
    StockRecordInitGoodsTurn(stock_, goodsTurn);
    LoadMovements(goodsTurn);
    return false;
  }
  LoadMovements(goodsTurn);
  quantityEdit_->clear();
  dateEdit_->clear();
  return true;
}

void TInventoryForm::ShowMovementRow(const MovementRow* row) {
  quantityEdit_->setText(QuantityText(stock_.在庫数));
  if (!row) {
    entryCancelBtn_->setEnabled(false);
    // A count is of the item: it needs no chosen row, only rows to count
    // against.
    entryBtn_->setEnabled(grid_->isVisibleTo(this));
    dateEdit_->clear();
    supplierEdit_->clear();
  } else if (row->Side == 1) {
    entryCancelBtn_->setEnabled(false);
    entryBtn_->setEnabled(true);
    dateEdit_->clear();
    supplierEdit_->clear();
    personEdit_->clear();
  } else {
    entryCancelBtn_->setEnabled(kv::IsKind(row->種別, kv::MovementKind::StockTaking));
    entryBtn_->setEnabled(true);
    dateEdit_->setText(row->日付);
    supplierEdit_->setText(row->仕入先);
    personEdit_->setText(row->担当者);
  }
}

void TInventoryForm::InventoryBtnClick() {
  StockRecord item;
  if (kv::RereadStockItem(goodsTurn_, item) != kv::StockReread::Found) {
    ShowErrorMessage(this, "対象品番[%s]の在庫情報取得に失敗しました。", goodsTurn_);
    return;
  }
  // Replaced only after a good read, so a failed one leaves the record, the mode and the typed
  // input as they were.
  stock_ = item;
  if (!InEntry())
    StartEntry(item);
  else
    Register();
}

void TInventoryForm::StartEntry(const StockRecord& item) {
  BeginEntry([&] {
    supplierEdit_->clear();
    personEdit_->clear();
    quantityEdit_->setText(FormatNumber(item.在庫数, 2, 1, true).toQString());
  });
}

void TInventoryForm::Register() {
  const double counted = QuantityValue();
  // Unset stands for an empty box and is not 0: a count of 0 passes here.
  if (kv::IsUnsetDouble(counted)) {
    ShowErrorMessage(this, "%sが入力されてません。", StockColumn("在庫数"));
    kv::ControlDef().EnterControl(quantityEdit_);
    return;
  }
  // The count as it will be stored, which the question names.
  if (!QuantityFits(StockColumn("在庫数"), counted)) return;
  QString date;
  if (!CheckDateInput(StockColumn("仕入日"), date) || !CheckTextLengths()) return;
  // The question names the item and the count it books.
  MovementRow entry;
  entry.日付 = date;
  entry.種別 = kv::Stored(kv::MovementKind::StockTaking);
  entry.入庫数 = counted;
  // Only the answer 0 goes on; another one leaves the entry open with its inputs.
  if (AskYesNo(this, "棚卸処理を実行してもよろしいですか%s", kv::NamingLines(goodsTurn_, stock_.商品名, &entry)) != 0)
    return;
  const kv::HistoryWrite result = kv::RegisterStockCount(goodsTurn_, EntryFromInputs(counted, date));
  if (!ReportWrite(
          result,
          [&] { ShowErrorMessage(this, "対象品番[%s]の在庫情報取得に失敗しました。", goodsTurn_); },
          [&] { ShowErrorMessage(this, "棚卸処理に伴う入庫履歴の追加に失敗しました。"); },
          [&] { ShowErrorMessage(this, "棚卸処理に伴う在庫情報の更新に失敗しました。"); }))
    return;
  RefreshAfterWrite(true);
}

void TInventoryForm::InventoryCancelBtnClick() {
  MovementRow row;
  // Tested again although ShowMovementRow enables the button by the same rule, since the deletion
  // acts on whatever row is chosen now.
  if (!CurrentRow(row) || row.Side != 0 || !kv::IsKind(row.種別, kv::MovementKind::StockTaking)) {
    ShowErrorMessage(this, "棚卸取り消しを行うことは出来ません。");
    return;
  }
  if (kv::RefuseUnkeyedMovement(this, row)) return;
  if (AskYesNo(this, "選択されている棚卸履歴を削除してもよろしいですか%s", kv::NamingLines(row)) != 0) return;
  const kv::HistoryWrite result = kv::CancelStockCount(goodsTurn_, kv::KeyOf(row));
  if (!ReportWrite(
          result,
          [&] { ShowErrorMessage(this, "対象品番[%s]の在庫情報取得に失敗しました。", goodsTurn_); },
          [&] { ShowErrorMessage(this, "棚卸の取消に伴う入庫履歴の削除失敗しました。"); },
          [&] { ShowErrorMessage(this, "棚卸の取消に伴う在庫変更に失敗しました。"); })) {
    // The stored rows may differ from those on show; loading them again keeps the choice if its
    // row is still there and drops it if not.
    ShowItem(goodsTurn_, false);
    return;
  }
  RefreshAfterWrite(false);
}

void TInventoryForm::RefreshAfterWrite(bool counted) {
  StockRecord listed;
  if (counted && !FindStockInList(GlobalStockList, goodsTurn_, listed))
    ShowErrorMessage(this, "棚卸処理に伴う品番[%s]の在庫情報の取得に失敗しました。", goodsTurn_);
  // The flag turns over: a cancel comes in as counted false and goes on as true for a deleted row,
  // which drops the choice.
  ViewAfterWrite(!counted);
}
