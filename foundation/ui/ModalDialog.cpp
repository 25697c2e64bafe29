/*
 * Ends the dialog through done(), so exec() returns mrOk, mrCancel or the caller's own value.
 */
#include "ModalDialog.h"

namespace kv {

ModalDialog::ModalDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void ModalDialog::SetModalResult(int result) { done(result); }

void ModalDialog::accept() { done(mrOk); }

void ModalDialog::reject() { done(mrCancel); }

}  // namespace kv
