/*
 * Edits one column whose values travel through the shared form values. The caller stores them
 * before exec, showEvent copies them into the edits, and OkBtnClick writes name and width back
 * before it sets the OK result. After a cancel the form values are still those the caller stored.
 */
#include "GoodsMasterDispItemEditFrm.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "BlankTrim.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "Kvcontroldef.h"
#include "MessageRoutines.h"
#include "TBaseEdit.h"
#include "UnsetMarkers.h"

TGoodsMasterDispItemEditForm::TGoodsMasterDispItemEditForm(QWidget* parent)
    : kv::DispItemEditBase(QStringLiteral("GoodsMasterDispItemEditForm"), QStringLiteral("商品マスタ表示項目の編集"),
                           parent) {
  showAfterTimer_ = new QTimer(this);
  showAfterTimer_->setObjectName(QStringLiteral("ShowAfterTimer"));
  showAfterTimer_->setInterval(100);
  showAfterTimer_->setSingleShot(true);
  // The display name gets the focus 100 ms after showing, once per start of the timer, so that
  // this happens after the show event has been handled.
  connect(showAfterTimer_, &QTimer::timeout, this, [this] { kv::ControlDef().EnterControl(DispItemNameEdit()); });
}

void TGoodsMasterDispItemEditForm::showEvent(QShowEvent* event) {
  kv::DispItemEditBase::showEvent(event);
  QString standard, name;
  std::int32_t width = 0;
  FormParams::GetString(kv::FormParamName::StdItemName, standard);
  FormParams::GetString(kv::FormParamName::DispItemName, name);
  FormParams::GetInt(kv::FormParamName::DispItemWidth, width);
  StdItemNameLbl()->setText(standard);
  DispItemNameEdit()->setText(name);
  DispItemWidthEdit()->SetIntValue(width);
  showAfterTimer_->start();
}

void TGoodsMasterDispItemEditForm::OkBtnClick() {
  if (DispItemNameEdit()->IsEmpty()) {
    ShowErrorMessage(this, "表示項目名を入力してください");
    return;
  }
  const std::int32_t width = DispItemWidthEdit()->GetIntValue();
  // Only a lower limit is checked here; the upper one, 999, comes from the three digits the edit
  // accepts.
  if (width == kv::kUnsetInt || width <= 0) {
    ShowErrorMessage(this, "表示幅を入力してください");
    return;
  }
  // Both checks come before the first write, so a refused width never leaves a new name behind in
  // the form values.
  FormParams::SetString(kv::FormParamName::DispItemName, kv::TrimBlanks(DispItemNameEdit()->text()));
  FormParams::SetInt(kv::FormParamName::DispItemWidth, width);
  SetModalResult(kv::mrOk);
}

TGoodsMasterDispItemEditForm* GoodsMasterDispItemEditForm() {
  static QPointer<TGoodsMasterDispItemEditForm> form;
  if (!form) {
    form = new TGoodsMasterDispItemEditForm();
    kv::RegisterApplicationWindow(form);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
