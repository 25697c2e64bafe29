#pragma once

// How the program opens its dialogs.
//
// Every on-demand dialog is created through a factory registered under the
// dialog's class name ("TOptionForm"). Each library registers the factories
// of its dialogs in its one registration function, which the program's
// start-up calls; a dialog is never reached by including its header from a
// lower library.
//
// RunDialog creates the dialog, lets the opener set its fields, shows it
// modally, lets the opener read its fields, and destroys it. While it is
// open, OpenDialogInstance(class name) gives the dialog (the dialog's "open
// instance"); before and after it gives null, also when the dialog or the
// opener threw. A dialog must not reach itself through it from its own
// constructor.
//
// Long-lived windows (created once at start-up) register themselves with
// RegisterApplicationWindow so that FindFormByName of their own library (or
// a higher one) finds them by name. A long-lived dialog that a lower library
// opens registers itself under its class name with RegisterLongLivedDialog,
// as the other dialogs register their factories; its opener shows it.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "ModalResult.h"

class QDialog;
class QObject;
class QWidget;

namespace kv {

// Creates the dialog with the given parent (the window it opens above).
using DialogFactory = std::function<std::unique_ptr<QDialog>(QWidget* parent)>;

// A second registration under the same class name replaces the first.
void RegisterDialogFactory(const QString& dialogClass, DialogFactory factory);
void WithdrawDialogFactory(const QString& dialogClass);
bool HasDialogFactory(const QString& dialogClass);
// The class names of every registered factory, in name order.
QStringList RegisteredDialogClasses();

// The dialog of that class opened by RunDialog and still open, else null.
QDialog* OpenDialogInstance(const QString& dialogClass);

template <class Dialog>
Dialog* OpenDialogAs(const QString& dialogClass) {
  return dynamic_cast<Dialog*>(OpenDialogInstance(dialogClass));
}

// Opens a dialog of the class modally and returns its modal result.
// setFields runs after creation and before the show; when it returns false
// the dialog is not shown and the result is Cancel. readFields runs after
// the show with the result, before the dialog is destroyed.
// Without a registered factory nothing is shown, the missing factory is
// reported on the error output and the result is Cancel.
// Whatever happens, the dialog is destroyed and its open instance is null
// when this returns or throws.
int RunDialog(const QString& dialogClass,
              const std::function<bool(QDialog&)>& setFields = {},
              const std::function<void(QDialog&, int)>& readFields = {});

// RunDialog for a dialog that exposes its fields through the interface
// Fields. A dialog without that interface is reported and not shown.
template <class Fields>
int RunDialogWithFields(const QString& dialogClass,
                        const std::function<void(QDialog&, Fields&)>& setFields,
                        const std::function<void(Fields&, int)>& readFields);

// Reports a dialog that cannot be opened on the error output.
void ReportUnopenableDialog(const QString& dialogClass, const char* reason);

// Long-lived windows and other objects reachable by name. The object is
// held weakly: once destroyed it is no longer found.
void RegisterApplicationWindow(QObject* object);

// A dialog that lives for the whole run, under its class name. Held weakly;
// a second registration under the same class name replaces the first.
void RegisterLongLivedDialog(const QString& dialogClass, QDialog* dialog);
// The registered long-lived dialog of the class, else null.
QDialog* LongLivedDialog(const QString& dialogClass);
// Shows the long-lived dialog of the class modally and returns its modal
// result. Without one nothing is shown, the missing dialog is reported on the
// error output and the result is mrNone.
int ShowLongLivedDialog(const QString& dialogClass);

}  // namespace kv

// The registered long-lived window or the dialog currently open through
// RunDialog whose object name is the name, when it is a window; null when
// there is none, when it is no window, or when the lookup fails.
QWidget* FindFormByName(const QString& name);

// ---------------------------------------------------------------------------

#include <QDialog>

template <class Fields>
int kv::RunDialogWithFields(const QString& dialogClass,
                            const std::function<void(QDialog&, Fields&)>& setFields,
                            const std::function<void(Fields&, int)>& readFields) {
  return RunDialog(
      dialogClass,
      [&](QDialog& dialog) {
        auto* fields = dynamic_cast<Fields*>(&dialog);
        if (!fields) {
          ReportUnopenableDialog(dialogClass, "the dialog lacks the field interface its opener needs");
          return false;
        }
        if (setFields) setFields(dialog, *fields);
        return true;
      },
      [&](QDialog& dialog, int result) {
        if (auto* fields = dynamic_cast<Fields*>(&dialog); fields && readFields) readFields(*fields, result);
      });
}
