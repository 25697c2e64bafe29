/*
 * Lets the dialog close with OK only after the display name and then the width pass their checks.
 * A refused value leaves it open with the input in place.
 */
#include "DispItemEditFrm.h"

#include <QApplication>
#include <QPointer>

#include "DialogRegistry.h"
#include "MessageRoutines.h"
#include "TBaseEdit.h"
#include "UnsetMarkers.h"

TDispItemEditForm::TDispItemEditForm(QWidget* parent)
    : kv::DispItemEditBase(QStringLiteral("DispItemEditForm"), QStringLiteral("在庫データ項目の編集"), parent) {}

void TDispItemEditForm::OkBtnClick() {
  if (DispItemNameEdit()->IsEmpty()) {
    ShowErrorMessage(this, "表示項目名を入力してください");
    return;
  }
  const std::int32_t width = DispItemWidthEdit()->GetIntValue();
  // Both limits are allowed: 8 and 512 pass, 7 and 513 do not.
  if (width == kv::kUnsetInt || width < 8 || width > 512) {
    ShowErrorMessage(this, "表示幅は８～５１２の間で設定してください");
    return;
  }
  SetModalResult(kv::mrOk);
}

TDispItemEditForm* DispItemEditForm() {
  // The window has no parent; QPointer turns null once it is deleted, and a later call would build
  // a new one.
  static QPointer<TDispItemEditForm> form;
  if (!form) {
    form = new TDispItemEditForm();
    kv::RegisterApplicationWindow(form);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
