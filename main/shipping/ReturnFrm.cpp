#include "ReturnFrm.h"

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

QString Column(kv::ColumnList list, const char* key) {
  return kv::ColumnDisplayName(list, QString::fromUtf8(key));
}

}  // namespace

TReturnForm::TReturnForm(QWidget* parent)
    : kv::ItemEntryWindow(parent, {QStringLiteral("ReturnForm"), QStringLiteral("取戻処理"),
                                   QStringLiteral("SalesNumberEdit"), QStringLiteral("SalesDayEdit"),
                                   QStringLiteral("ReturnBtn"), QStringLiteral("取戻実行"),
                                   QStringLiteral("ReturnCancelBtn"), QStringLiteral("取戻取消"), 10, 11}) {
  // A minus typed or pasted stays in the box, to be refused with the
  // window's own words when the take-back is registered: pieces come back,
  // never go out.
  quantityEdit_->SetKeyFilter(TEditKeyFilter::RealNumber);
}

int TReturnForm::exec() {
  QString goodsTurn;
  FormParams::GetString(kv::FormParamName::GoodsTurn, goodsTurn);
  PrepareShow(goodsTurn);
  return kv::HistoryEntryWindow::exec();
}

void TReturnForm::PrepareShow(const QString& goodsTurn) {
  StyleGrid(grid_);
  LoadSortColumn();
  ResetChoice();
  ShowItem(goodsTurn, true);
  list_.SetupColumns(true);
  RefillGrid();
  ShowCurrentRow();
  quantityLabel_->setText(Column(kv::ColumnList::Shipment, "入庫数"));
  dateLabel_->setText(Column(kv::ColumnList::Stock, "仕入日"));
  supplierLabel_->setText(Column(kv::ColumnList::Shipment, "仕入先"));
  LoadMasterLists();
  if (!InEntry()) grid_->setFocus();
}

bool TReturnForm::LoadItemHistory(const QString& goodsTurn) {
  const bool found = kv::RereadStockItem(goodsTurn, stock_) == kv::StockReread::Found;
  if (!found) StockRecordInitGoodsTurn(stock_, goodsTurn);
  LoadMovements(goodsTurn);
  quantityEdit_->clear();
  dateEdit_->clear();
  return found;
}

void TReturnForm::ShowMovementRow(const MovementRow* row) {
  if (!row) {
    entryCancelBtn_->setEnabled(false);
    entryBtn_->setEnabled(false);
    quantityEdit_->clear();
    dateEdit_->clear();
    supplierEdit_->clear();
  } else if (row->Side == 0) {
    entryCancelBtn_->setEnabled(kv::IsKind(row->種別, kv::MovementKind::TakeBack));
    entryBtn_->setEnabled(false);
    FillFromReceiving(*row);
  } else {
    entryCancelBtn_->setEnabled(false);
    entryBtn_->setEnabled(kv::IsKind(row->種別, kv::MovementKind::Shipment));
    ClearInputs();
  }
}

void TReturnForm::ReturnBtnClick() {
  if (!InEntry())
    StartEntry();
  else
    Register();
}

void TReturnForm::StartEntry() {
  MovementRow row;
  if (CurrentRow(row) && ShipmentUntied(row)) return;
  BeginEntry([&] {
    supplierEdit_->setText(row.出庫先);
    personEdit_->setText(row.担当者);
    // A shipment of no pieces, or one booked negative (read from a file),
    // has none to take back.
    const bool pieces = !kv::IsUnsetDouble(row.出庫数) && row.出庫数 > 0;
    quantityEdit_->setText(pieces ? FormatNumber(row.出庫数, 2, 1, true).toQString() : QString());
  });
}

bool TReturnForm::RereadForWrite() {
  StockRecord item;
  if (kv::RereadStockItem(goodsTurn_, item) != kv::StockReread::Found) {
    ShowErrorMessage(this, "取戻処理を行うことは出来ません。");
    return false;
  }
  if (!FindStockInList(GlobalStockList, goodsTurn_, stock_)) {
    ShowErrorMessage(this, "取戻処理に伴う品番[%s]の在庫情報の取得に失敗しました。", goodsTurn_);
    return false;
  }
  return true;
}

void TReturnForm::Register() {
  if (!RereadForWrite()) return;
  QString date;
  if (!CheckDateInput(Column(kv::ColumnList::Shipment, "仕入日"), date)) return;
  MovementRow shipment;
  // Only a shipment (出庫) can be taken back; returns, divisions and parts
  // cannot.
  if (!CurrentRow(shipment) || shipment.Side != 1 || !kv::IsKind(shipment.種別, kv::MovementKind::Shipment)) {
    ShowErrorMessage(this, "取戻処理を行うことは出来ません。");
    return;
  }
  // A take-back of nothing would book nothing: the quantity is asked for
  // as the stock-taking asks for its count; 0 and below (to the four
  // decimals a quantity is stored with) are refused by the bounds below.
  const QString quantityName = Column(kv::ColumnList::Shipment, "入庫数");
  const double quantity = QuantityValue();
  if (kv::IsUnsetDouble(quantity)) {
    ShowErrorMessage(this, "%sが入力されてません。", quantityName);
    kv::ControlDef().EnterControl(quantityEdit_);
    return;
  }
  // The pieces as they will be stored (what the question shows), then the
  // shipment as stored now: named alone among the item's rows, still
  // there, not dated after the take-back, and holding the pieces (less
  // those already taken back).
  if (!QuantityFits(quantityName, quantity)) return;
  if (TakeBackRefused(kv::CheckTakeBack(goodsTurn_, kv::KeyOf(shipment), quantity, date), shipment, quantity, date))
    return;
  if (!CheckTextLengths()) return;
  // The question names the shipment the pieces come back from, and the
  // pieces and the day they come back.
  const QString takeBack = QStringLiteral("\n取戻 %1[%2] %3[%4]")
                               .arg(Column(kv::ColumnList::Shipment, "仕入日"), date, quantityName,
                                    kv::TakeBackQuantityText(quantity));
  if (AskYesNo(this, "取戻処理を実行してもよろしいですか%s%s", kv::NamingLines(goodsTurn_, stock_.商品名, &shipment),
               takeBack) != 0)
    return;
  kv::TakeBackRefusal refusal;
  QString tiedTo;
  const kv::HistoryWrite result =
      kv::RegisterTakeBack(goodsTurn_, kv::KeyOf(shipment), EntryFromInputs(quantity, date), &refusal, &tiedTo);
  // Another copy cancelled or changed the shipment, or took pieces back,
  // since.
  if (TakeBackRefused(refusal, shipment, quantity, date)) return;
  if (!ReportWrite(
          result, [&] { ShowErrorMessage(this, "取戻処理を行うことは出来ません。"); },
          [&] { ShowErrorMessage(this, "入庫履歴の追加に失敗しました。"); },
          [&] { ShowErrorMessage(this, "取戻処理に失敗しました。"); }))
    return;
  RefreshAfterWrite(false);
  // A shipment stored without an ID took one to tie the take-back to: the
  // same movement stays chosen under it.
  if (tiedTo != shipment.ID) SelectMovement(tiedTo);
}

bool TReturnForm::ShipmentUntied(const MovementRow& shipment) {
  if (shipment.Side != 1 ||
      kv::CheckTakeBack(goodsTurn_, kv::KeyOf(shipment), kv::kUnsetDouble, QString()).reason !=
          kv::TakeBackRefusal::Reason::Unkeyed)
    return false;
  ShowErrorMessage(this, "%s", kv::UnkeyedMovementMessage(shipment));
  return true;
}

bool TReturnForm::TakeBackRefused(const kv::TakeBackRefusal& refusal, const MovementRow& shipment, double quantity,
                                  const QString& date) {
  switch (refusal.reason) {
    case kv::TakeBackRefusal::Reason::None:
      return false;
    case kv::TakeBackRefusal::Reason::Unkeyed:
      ShowErrorMessage(this, "%s", kv::UnkeyedMovementMessage(shipment));
      return true;
    case kv::TakeBackRefusal::Reason::ShipmentGone:
      ShowErrorMessage(this, "選択された出庫は他のMorvaneによって取り消されました。\n取戻処理を中止します。");
      // The rows as they are now, without the shipment.
      CancelBtnClick();
      return true;
    case kv::TakeBackRefusal::Reason::Exceeds: {
      const QString name = Column(kv::ColumnList::Shipment, "入庫数");
      ShowErrorMessage(
          this,
          "この出庫の取戻可能数[%s]より%s[%s]が大きいです。\n%sは取戻可能数以下に設定してください。",
          kv::TakeBackQuantityText(refusal.remaining), name, kv::TakeBackQuantityText(quantity), name);
      kv::ControlDef().EnterControl(quantityEdit_);
      return true;
    }
    case kv::TakeBackRefusal::Reason::NoPieces:
      // A take-back returns pieces: 0 or fewer would book none, or book a
      // shipment as a receipt.
      ShowErrorMessage(this, "%sは０より大きい数値を入力してください。", Column(kv::ColumnList::Shipment, "入庫数"));
      kv::ControlDef().EnterControl(quantityEdit_);
      return true;
    case kv::TakeBackRefusal::Reason::DatedBefore: {
      const QString name = Column(kv::ColumnList::Shipment, "仕入日");
      const QString sold = Column(kv::ColumnList::Shipment, "販売日");
      ShowErrorMessage(this, "%s[%s]が取戻す出庫の%s[%s]より前です。\n%sは出庫の%s以降に設定してください。", name,
                       date, sold, refusal.shipmentDate, name, sold);
      kv::ControlDef().EnterControl(dateEdit_);
      return true;
    }
  }
  return false;
}

void TReturnForm::ReturnCancelBtnClick() {
  if (!RereadForWrite()) return;
  MovementRow row;
  if (!CurrentRow(row) || row.Side != 0 || !kv::IsKind(row.種別, kv::MovementKind::TakeBack)) {
    ShowErrorMessage(this, "取戻取り消しを行うことは出来ません。");
    return;
  }
  if (kv::RefuseUnkeyedMovement(this, row)) return;
  if (AskYesNo(this, "選択されている取戻履歴を削除してもよろしいですか%s", kv::NamingLines(goodsTurn_, stock_.商品名, &row)) !=
      0)
    return;
  const kv::HistoryWrite result = kv::DeleteReceivingRow(goodsTurn_, kv::KeyOf(row), kv::MovementKind::TakeBack);
  if (!ReportWrite(
          result, [&] { ShowErrorMessage(this, "取戻処理を行うことは出来ません。"); },
          [&] { ShowErrorMessage(this, "取戻履歴の削除に失敗しました。"); },
          [&] { ShowErrorMessage(this, "取戻履歴の削除に伴う在庫変更に失敗しました。"); })) {
    ShowItem(goodsTurn_, false);
    return;
  }
  RefreshAfterWrite(true);
}

void TReturnForm::RefreshAfterWrite(bool cancelled) {
  StockRecord listed;
  if (!FindStockInList(GlobalStockList, goodsTurn_, listed)) {
    if (cancelled)
      ShowErrorMessage(this, "取戻履歴の削除に伴う品番[%s]の在庫情報の取得に失敗しました。",
                       goodsTurn_);
    else
      ShowErrorMessage(this, "出庫返品に伴う品番[%s]の在庫情報の取得に失敗しました。", goodsTurn_);
  }
  ViewAfterWrite(cancelled);
}
