/*
 * Asks how many of a set item to take apart, with the current stock as the upper limit. Both
 * values travel through the form parameters: showEvent reads NumberRemain, and DivideBtnClick
 * writes DivideNum just before it closes with mrOk. NumberRemain therefore has to be stored before
 * the dialog shows, and this form leaves DivideNum untouched on a cancel or a refusal.
 */
#include "DivideNumFrm.h"

#include <QLabel>

#include "BitBtn2.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "Kvcheckkeydef.h"
#include "Kvcontroldef.h"
#include "MessageRoutines.h"
#include "SetGoodsDialogKit.h"
#include "TBaseEdit.h"

namespace fp = kv::FormParamName;

TDivideNumForm::TDivideNumForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("DivideNumForm"));
  setWindowTitle(QStringLiteral("セット商品構成商品個数"));

  mesLabel_ = new QLabel(this);
  mesLabel_->setObjectName(QStringLiteral("MesLabel"));
  mesLabel_->setGeometry(16, 14, 260, 18);

  divideNumLbl_ = new QLabel(QStringLiteral("分解数"), this);
  divideNumLbl_->setObjectName(QStringLiteral("DivideNumLbl"));
  divideNumLbl_->setGeometry(16, 45, 50, 18);

  cellNumEdit_ = new TBaseEdit(this);
  cellNumEdit_->setObjectName(QStringLiteral("CellNumEdit"));
  cellNumEdit_->setGeometry(70, 42, 150, 24);
  cellNumEdit_->SetMaxLength(12);
  cellNumEdit_->SetImeMode(imClose);
  cellNumEdit_->SetKeyFilter(TEditKeyFilter::RealNumber);
  cellNumEdit_->SetDataType(TEditDataType::Real);
  kv::InstallKeyFilter(cellNumEdit_, &FilterKeyDigitsDotAlt);

  divideBtn_ = new TBitBtn2(this);
  divideBtn_->setObjectName(QStringLiteral("DivideBtn"));
  divideBtn_->SetCaption(QStringLiteral("分解"));
  divideBtn_->SetDefault(true);
  divideBtn_->setGeometry(110, 80, 80, 26);
  divideBtn_->SetOnClick([this](QObject*) { DivideBtnClick(); });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->setGeometry(196, 80, 80, 26);
  cancelBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  kv::FinishSetGoodsDialog(this, cancelBtn_, true);
  StyleBaseEdit(cellNumEdit_);
  StyleForm(this);
}

void TDivideNumForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  // Starting from 0 keeps the limit of an earlier showing from living on if GetDouble leaves the
  // variable unchanged. With 0 as the limit no count passes the checks.
  numberRemain_ = 0;
  FormParams::GetDouble(fp::NumberRemain, numberRemain_);
  mesLabel_->setText(QStringLiteral("現在の在庫数は[") + kv::QuantityDisplayText(numberRemain_) +
                     QStringLiteral("]です。"));
  cellNumEdit_->ClearText();
  kv::ControlDef().TrySetFocus(cellNumEdit_);
}

// Returns nothing, so the checks can show their message and leave in one step with "return
// Refuse()".
void TDivideNumForm::Refuse() { kv::ControlDef().TrySetFocus(cellNumEdit_); }

void TDivideNumForm::DivideBtnClick() {
  if (cellNumEdit_->IsEmpty()) {
    ShowErrorMessage(this, "分解数を入力してください");
    return Refuse();
  }
  double count = 0;
  // Stricter than TCellNumForm: a text without a number is refused here as not convertible instead
  // of counting as 0.
  if (kv::ReadTypedNumber(cellNumEdit_->text(), count) != kv::TypedNumber::Number) {
    ShowErrorMessage(this, "分解数を数値に変換することが出来ません。\n正しい数値を入力してください。");
    return Refuse();
  }
  // The negated form also stops NaN, which the next check would let through because NaN >
  // numberRemain_ is false.
  if (!(count > 0)) {
    ShowErrorMessage(this, "分解数は０より大きい数値を入力してください。");
    return Refuse();
  }
  // Taking apart the whole stock is allowed: with 5 in stock, 5 passes and 5.5 is refused.
  if (count > numberRemain_) {
    ShowErrorMessage(this, "分解数は在庫数以下で入力してください。");
    return Refuse();
  }
  FormParams::SetDouble(fp::DivideNum, kv::TypedNumberOrZero(cellNumEdit_->text()));
  SetModalResult(kv::mrOk);
}
