/*
 * Asks for one quantity and accepts it only when the text reads as a number above 0. SetBtnClick
 * checks in turn for an empty edit, a text that cannot be converted and a value that is too small;
 * each refusal shows a message, returns the focus to the edit and leaves the dialog open. The
 * number itself is not kept, so the caller takes the text from CellNumText and converts it again.
 */
#include "CellNumFrm.h"

#include <QLabel>

#include "BitBtn2.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "SetGoodsDialogKit.h"
#include "TBaseEdit.h"

TCellNumForm::TCellNumForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("CellNumForm"));
  setWindowTitle(QStringLiteral("セット商品構成商品個数"));

  cellNumLbl_ = new QLabel(QStringLiteral("個数"), this);
  cellNumLbl_->setObjectName(QStringLiteral("CellNumLbl"));
  cellNumLbl_->setGeometry(16, 19, 40, 18);

  cellNumEdit_ = new TBaseEdit(this);
  cellNumEdit_->setObjectName(QStringLiteral("CellNumEdit"));
  cellNumEdit_->setGeometry(60, 16, 150, 24);
  cellNumEdit_->SetMaxLength(12);
  cellNumEdit_->SetImeMode(imClose);
  cellNumEdit_->SetKeyFilter(TEditKeyFilter::RealNumber);
  cellNumEdit_->SetDataType(TEditDataType::Real);

  setBtn_ = new TBitBtn2(this);
  setBtn_->setObjectName(QStringLiteral("SetBtn"));
  setBtn_->SetCaption(QStringLiteral("セット"));
  setBtn_->SetDefault(true);
  setBtn_->setGeometry(44, 54, 80, 26);
  setBtn_->SetOnClick([this](QObject*) { SetBtnClick(); });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->setGeometry(130, 54, 80, 26);
  cancelBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  kv::FinishSetGoodsDialog(this, cancelBtn_, true);
  StyleButton(setBtn_);
  StyleButton(cancelBtn_);
  StyleBaseEdit(cellNumEdit_);
  StyleForm(this);
}

void TCellNumForm::SetCellNumText(const QString& text) { cellNumEdit_->setText(text); }

QString TCellNumForm::CellNumText() const { return cellNumEdit_->text(); }

void TCellNumForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  // A text given to SetCellNumText before the dialog shows is lost here; one set while it is open
  // stays.
  cellNumEdit_->ClearText();
  kv::ControlDef().TrySetFocus(cellNumEdit_);
}

void TCellNumForm::SetBtnClick() {
  if (cellNumEdit_->IsEmpty()) {
    ShowErrorMessage(this, "個数を入力してください");
    kv::ControlDef().TrySetFocus(cellNumEdit_);
    return;
  }
  double quantity = 0;
  switch (kv::ReadTypedNumber(cellNumEdit_->text(), quantity)) {
    case kv::TypedNumber::Failed:
      ShowErrorMessage(this, "個数の数値への変換が出来ません。\n不正な文字が入力されていないかチェックして下さい。");
      kv::ControlDef().TrySetFocus(cellNumEdit_);
      return;
    // A text that holds no number counts as 0, so it ends in the message about values above 0 and
    // not in the one about conversion.
    case kv::TypedNumber::NoNumber:
      quantity = 0;
      break;
    case kv::TypedNumber::Number:
      break;
  }
  // Written as a negation so that NaN, for which every comparison is false, is refused as well. 0
  // is refused and 0.5 passes.
  if (!(quantity > 0)) {
    ShowErrorMessage(this, "個数は０より大きい、整数または実数を入力してください。");
    kv::ControlDef().TrySetFocus(cellNumEdit_);
    return;
  }
  SetModalResult(kv::mrOk);
}
