/*
 * Builds a small modal dialog with one edit and two buttons, and hands out a single shared
 * instance of it. The buttons end the dialog through its modal result; the text is neither filled
 * in nor read here, so callers reach it through LabelValEdit().
 */
#include "LabelModifyFrm.h"

#include <QCoreApplication>
#include <QPointer>

#include "BitBtn2.h"
#include "DialogRegistry.h"
#include "Graphics.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "TBaseEdit.h"

TLabelModifyForm::TLabelModifyForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("LabelModifyForm"));
  setWindowTitle(QStringLiteral("ラベルの変更"));

  labelValEdit_ = new TBaseEdit(this);
  labelValEdit_->setObjectName(QStringLiteral("LabelValEdit"));
  labelValEdit_->SetMaxLength(128);
  labelValEdit_->setGeometry(12, 14, 330, 22);

  modifyBtn_ = new TBitBtn2(this);
  modifyBtn_->setObjectName(QStringLiteral("ModifyBtn"));
  modifyBtn_->SetCaption(QStringLiteral("変更"));
  modifyBtn_->SetDefault(true);
  modifyBtn_->setGeometry(162, 48, 88, 28);
  modifyBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrOk); });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->setGeometry(256, 48, 88, 28);
  cancelBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  // This button reaches furthest right, 256 + 88 = 344 against 342 for the edit, so it needs its
  // geometry before this call.
  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  StyleButton(modifyBtn_);
  StyleButton(cancelBtn_);
  StyleForm(this);
  // The text is typed in the face of the page it goes on.
  kv::ApplyVclFont(labelValEdit_, kv::VclFont{QStringLiteral("ＭＳ Ｐゴシック"), 12, 0, clBlack});
}

void TLabelModifyForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  // The one form is reused, so the focus would otherwise stay where the last showing left it, for
  // instance on a button.
  kv::ControlDef().TrySetFocus(labelValEdit_);
}

TLabelModifyForm* LabelModifyForm() {
  // QPointer turns null when the form is deleted, so a later call builds a new one instead of
  // returning a dangling pointer.
  static QPointer<TLabelModifyForm> form;
  if (!form) {
    form = new TLabelModifyForm();
    kv::RegisterApplicationWindow(form);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
