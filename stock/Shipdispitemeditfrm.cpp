/*
 * Accepts the dialog with mrOk only when both required edits are filled, and hands out one shared
 * form, created on first request.
 */
#include "Shipdispitemeditfrm.h"

#include <QApplication>
#include <QPointer>

#include "DialogRegistry.h"
#include "MessageRoutines.h"
#include "TBaseEdit.h"

TShipDispItemEditForm::TShipDispItemEditForm(QWidget* parent)
    : kv::DispItemEditBase(QStringLiteral("ShipDispItemEditForm"), QStringLiteral("入庫・出庫情報表示項目の編集"),
                           parent) {}

void TShipDispItemEditForm::OkBtnClick() {
  // With both edits empty, only the name's message appears.
  if (DispItemNameEdit()->IsEmpty()) {
    ShowErrorMessage(this, "表示項目名を入力してください");
    return;
  }
  if (DispItemWidthEdit()->IsEmpty()) {
    ShowErrorMessage(this, "表示幅を入力してください");
    return;
  }
  SetModalResult(kv::mrOk);
}

TShipDispItemEditForm* ShipDispItemEditForm() {
  // QPointer turns null once the form is destroyed, so a later call builds a new one.
  static QPointer<TShipDispItemEditForm> form;
  if (!form) {
    form = new TShipDispItemEditForm();
    kv::RegisterApplicationWindow(form);
    // Created without a parent, the form is deleted on quit instead.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
