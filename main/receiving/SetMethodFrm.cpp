/*
 * Builds the window that asks how a set is received and hands out its shared instance. The two
 * choice buttons set CollectExisting and close with mrOk, while cancel closes with mrCancel and
 * leaves the flag alone. TheForm() holds the window weakly, so one that has been destroyed reads
 * as null and the next SetMethodForm() call makes a new one.
 */
#include "SetMethodFrm.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <memory>

#include "BitBtn2.h"
#include "DialogRegistry.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "SetGoodsDialogKit.h"

namespace {

QPointer<TSetMethodForm>& TheForm() {
  static QPointer<TSetMethodForm> form;
  return form;
}

}  // namespace

TSetMethodForm::TSetMethodForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("SetMethodForm"));
  setWindowTitle(QStringLiteral("セット商品構成方式"));

  titleLbl_ = new QLabel(QStringLiteral("セット商品構成方式選択"), this);
  titleLbl_->setObjectName(QStringLiteral("TitleLbl"));
  titleLbl_->setGeometry(16, 14, 240, 18);

  collectBtn_ = new TBitBtn2(this);
  collectBtn_->setObjectName(QStringLiteral("CollectBtn"));
  collectBtn_->SetCaption(QStringLiteral("既存の在庫を集めて構成"));
  collectBtn_->setGeometry(16, 40, 240, 30);
  collectBtn_->SetOnClick([this](QObject*) {
    // Set before the modal result, so the choice is in place when the caller sees mrOk.
    CollectExisting = true;
    SetModalResult(kv::mrOk);
  });

  normalBtn_ = new TBitBtn2(this);
  normalBtn_->setObjectName(QStringLiteral("NormalBtn"));
  normalBtn_->SetCaption(QStringLiteral("そのまま入庫"));
  normalBtn_->setGeometry(16, 78, 240, 30);
  normalBtn_->SetOnClick([this](QObject*) {
    CollectExisting = false;
    SetModalResult(kv::mrOk);
  });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->setGeometry(176, 122, 80, 26);
  cancelBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  // The form is fitted to the cancel button, so that button must have its geometry by now.
  kv::FinishSetGoodsDialog(this, cancelBtn_, true);
  StyleButton(collectBtn_);
  StyleButton(normalBtn_);
  StyleButton(cancelBtn_);
  StyleForm(this);
}

std::unique_ptr<QWidget> kv::CreateSetMethodForm() {
  auto form = std::make_unique<TSetMethodForm>();
  kv::RegisterApplicationWindow(form.get());
  TheForm() = form.get();
  return form;
}

TSetMethodForm* SetMethodForm() {
  QPointer<TSetMethodForm>& form = TheForm();
  if (!form) {
    form = new TSetMethodForm();
    kv::RegisterApplicationWindow(form);
    // This window has no parent to delete it, so its deletion is tied to the end of the
    // application.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
