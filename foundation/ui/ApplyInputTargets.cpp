/*
 * Collects a window's named widgets whose Tag is 0, then hands them to the caller's lock routine:
 * the whole list, or just those whose input target has InputNG set.
 */
#include "ApplyInputTargets.h"

#include "Component.h"
#include "InputTarget.h"

#include <QWidget>

#include <vector>

namespace {

// The components of `owner` with Tag 0, in creation order.
std::vector<QWidget*> UntaggedComponents(QWidget* owner) {
  std::vector<QWidget*> out;
  // A null window gives an empty list, so neither caller checks for it.
  if (owner == nullptr) return out;
  for (QWidget* w : owner->findChildren<QWidget*>()) {
    const QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
    if (kv::GetTag(w) == 0) out.push_back(w);
  }
  return out;
}

}  // namespace

void kv::LockOwnedInputControls(QWidget* owner, const InputControlLock& lock) {
  // Calling an empty std::function would throw std::bad_function_call.
  if (!lock) return;
  for (QWidget* w : UntaggedComponents(owner)) lock(w);
}

void ApplyInputTargets(QWidget* form, const QString& formName, const kv::InputControlLock& lock) {
  if (!lock) return;
  for (QWidget* w : UntaggedComponents(form))
    if (FindInputTarget(formName, w->objectName()).InputNG) lock(w);
}
