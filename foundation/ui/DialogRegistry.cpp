#include "DialogRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <QtGlobal>

#include <map>
#include <utility>
#include <vector>

#include "AppExceptionHook.h"

namespace {

std::map<QString, kv::DialogFactory>& Factories() {
  static std::map<QString, kv::DialogFactory> factories;
  return factories;
}

std::map<QString, QPointer<QDialog>>& OpenInstances() {
  static std::map<QString, QPointer<QDialog>> instances;
  return instances;
}

std::vector<QPointer<QObject>>& ApplicationWindows() {
  static std::vector<QPointer<QObject>> windows;
  return windows;
}

std::map<QString, QPointer<QDialog>>& LongLivedDialogs() {
  static std::map<QString, QPointer<QDialog>> dialogs;
  return dialogs;
}

// The window a new dialog stacks above: the dialog in front, else the
// active window (null when the program has none).
QWidget* DialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

// The component name of a dialog class: "TOptionForm" -> "OptionForm".
QString DefaultObjectName(const QString& dialogClass) {
  return dialogClass.startsWith(u'T') ? dialogClass.mid(1) : dialogClass;
}

// Destroys the dialog and restores the open-instance reference on every
// way out of RunDialog. The reference goes back to what it was before, so a
// dialog that opens a second one of its own class keeps its own reference.
class OpenDialogScope {
 public:
  explicit OpenDialogScope(const QString& dialogClass)
      : dialogClass_(dialogClass), previous_(OpenInstances()[dialogClass]) {
    OpenInstances()[dialogClass_] = nullptr;
  }
  OpenDialogScope(const OpenDialogScope&) = delete;
  OpenDialogScope& operator=(const OpenDialogScope&) = delete;

  ~OpenDialogScope() {
    OpenInstances()[dialogClass_] = previous_;
    // A dialog whose parent went away during the show was destroyed with it.
    if (!guard_) (void)dialog_.release();
    dialog_.reset();
  }

  void Adopt(std::unique_ptr<QDialog> dialog) {
    dialog_ = std::move(dialog);
    guard_ = dialog_.get();
    OpenInstances()[dialogClass_] = guard_;
  }
  QDialog* Dialog() const { return guard_.data(); }

 private:
  QString dialogClass_;
  QPointer<QDialog> previous_;
  std::unique_ptr<QDialog> dialog_;
  QPointer<QDialog> guard_;
};

}  // namespace

void kv::RegisterDialogFactory(const QString& dialogClass, DialogFactory factory) {
  Factories().insert_or_assign(dialogClass, std::move(factory));
}

void kv::WithdrawDialogFactory(const QString& dialogClass) { Factories().erase(dialogClass); }

bool kv::HasDialogFactory(const QString& dialogClass) {
  const auto it = Factories().find(dialogClass);
  return it != Factories().end() && it->second;
}

QDialog* kv::OpenDialogInstance(const QString& dialogClass) {
  const auto it = OpenInstances().find(dialogClass);
  return it == OpenInstances().end() ? nullptr : it->second.data();
}

QStringList kv::RegisteredDialogClasses() {
  QStringList classes;
  for (const auto& [name, factory] : Factories())
    if (factory) classes << name;
  return classes;
}

void kv::ReportUnopenableDialog(const QString& dialogClass, const char* reason) {
  qCritical("Dialog %s cannot be opened: %s.", qUtf8Printable(dialogClass), reason);
}

int kv::RunDialog(const QString& dialogClass, const std::function<bool(QDialog&)>& setFields,
                  const std::function<void(QDialog&, int)>& readFields) {
  const auto it = Factories().find(dialogClass);
  if (it == Factories().end() || !it->second) {
    ReportUnopenableDialog(dialogClass, "no factory is registered for it");
    return mrNone;
  }
  // Copied: the factory may register or withdraw factories itself.
  const DialogFactory factory = it->second;

  OpenDialogScope scope(dialogClass);
  scope.Adopt(factory(DialogParent()));
  QDialog* dialog = scope.Dialog();
  if (!dialog) {
    ReportUnopenableDialog(dialogClass, "its factory created no dialog");
    return mrNone;
  }
  // The opener owns the dialog; closing it must not delete it under us.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  if (dialog->objectName().isEmpty()) dialog->setObjectName(DefaultObjectName(dialogClass));

  if (setFields && !setFields(*dialog)) return mrCancel;
  const int result = dialog->exec();
  if (readFields && scope.Dialog()) readFields(*scope.Dialog(), result);
  return result;
}

void kv::RegisterApplicationWindow(QObject* object) {
  auto& windows = ApplicationWindows();
  std::erase_if(windows, [](const QPointer<QObject>& p) { return p.isNull(); });
  if (object) windows.emplace_back(object);
}

void kv::RegisterLongLivedDialog(const QString& dialogClass, QDialog* dialog) {
  LongLivedDialogs().insert_or_assign(dialogClass, QPointer<QDialog>(dialog));
}

QDialog* kv::LongLivedDialog(const QString& dialogClass) {
  const auto it = LongLivedDialogs().find(dialogClass);
  return it == LongLivedDialogs().end() ? nullptr : it->second.data();
}

int kv::ShowLongLivedDialog(const QString& dialogClass) {
  QDialog* dialog = LongLivedDialog(dialogClass);
  if (!dialog) {
    ReportUnopenableDialog(dialogClass, "the long-lived window is not registered");
    return mrNone;
  }
  return dialog->exec();
}

QWidget* FindFormByName(const QString& name) {
  try {
    QObject* found = nullptr;
    for (const auto& object : ApplicationWindows()) {
      if (object && object->objectName() == name) {
        found = object.data();
        break;
      }
    }
    if (!found) {
      for (const auto& [dialogClass, dialog] : OpenInstances()) {
        if (dialog && dialog->objectName() == name) {
          found = dialog.data();
          break;
        }
      }
    }
    auto* widget = qobject_cast<QWidget*>(found);
    return widget && widget->isWindow() ? widget : nullptr;
  } catch (...) {
    kv::HandleAppException();
    return nullptr;
  }
}
