/*
 * Builds the window shared by the column editors: three labelled edits above an Ok and a cancel
 * button. Cancel closes through its modal result alone, while Ok runs the derived class's
 * OkBtnClick, which has to check the values and set the result itself. Filling and reading the
 * edits is left to the users of the accessors.
 */
#include "DispItemEditBase.h"

#include <QLabel>

#include "BitBtn2.h"
#include "Graphics.h"
#include "ImeMode.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "TBaseEdit.h"

kv::DispItemEditBase::DispItemEditBase(const QString& objectName, const QString& caption, QWidget* parent)
    : ModalDialog(parent) {
  setObjectName(objectName);
  setWindowTitle(caption);
  static const char16_t* const labels[3] = {u"標準項目名", u"表示項目名", u"表示幅"};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(QString::fromUtf16(labels[i]), this);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    // Label tops are 18, 50 and 82, each 2 pixels below the top of its edit at 16, 48 and 80.
    label->setGeometry(16, 18 + i * 32, 80, 20);
  }
  stdItemNameLbl_ = new TBaseEdit(this);
  stdItemNameLbl_->setObjectName(QStringLiteral("StdItemNameLbl"));
  stdItemNameLbl_->setGeometry(100, 16, 220, 22);
  // Keeps Tab and clicks from giving the focus to a field that cannot be edited.
  stdItemNameLbl_->setFocusPolicy(Qt::NoFocus);

  dispItemNameEdit_ = new TBaseEdit(this);
  dispItemNameEdit_->setObjectName(QStringLiteral("DispItemNameEdit"));
  dispItemNameEdit_->SetMaxLength(50);
  dispItemNameEdit_->setGeometry(100, 48, 220, 22);

  dispItemWidthEdit_ = new TBaseEdit(this);
  dispItemWidthEdit_->setObjectName(QStringLiteral("DispItemWidthEdit"));
  // Three digits still allow values up to 999, so any narrower range must be checked in
  // OkBtnClick.
  dispItemWidthEdit_->SetMaxLength(3);
  dispItemWidthEdit_->SetKeyFilter(TEditKeyFilter::Number);
  dispItemWidthEdit_->SetDataType(TEditDataType::Integer);
  dispItemWidthEdit_->SetImeMode(imDisable);
  dispItemWidthEdit_->setGeometry(100, 80, 60, 22);

  okBtn_ = new TBitBtn2(this);
  okBtn_->setObjectName(QStringLiteral("OkBtn"));
  okBtn_->SetCaption(QStringLiteral("Ok"));
  okBtn_->SetDefault(true);
  okBtn_->setGeometry(148, 116, 80, 28);
  // OkBtnClick is pure virtual here; the call is made on a click, when the derived object is
  // complete, never during construction.
  okBtn_->SetOnClick([this](QObject*) { OkBtnClick(); });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->SetModalResult(mrCancel);
  cancelBtn_->setGeometry(240, 116, 80, 28);

  // The cancel button is the lower right control, and its right edge, 240 + 80 = 320, lines up
  // with that of the wide edits.
  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  StyleButton(okBtn_);
  StyleButton(cancelBtn_);
  StyleBaseEdit(stdItemNameLbl_);
  StyleBaseEdit(dispItemNameEdit_);
  StyleBaseEdit(dispItemWidthEdit_);
  // The standard name is shown, not edited: read-only in the read-only
  // colour, without a frame.
  stdItemNameLbl_->SetReadOnlyColor(0xEBEBEB);
  stdItemNameLbl_->SetReadOnly(true);
  stdItemNameLbl_->SetBeBorder(false);
  StyleForm(this);
}
