#pragma once

// Closing a window's controls to input, as its input targets say.
//
// A window's components are its named descendant widgets, in creation order
// (depth first). Qt's own inner widgets of a control (named "qt_...") are
// parts of that control, not components. A component whose Tag is not 0 is
// never locked.
//
// The routine that closes one control (read-only, grey, no tab stop, plus
// what its kind needs) is passed in by the caller.

#include <QString>

#include <functional>

class QWidget;

namespace kv {

using InputControlLock = std::function<void(QWidget* control)>;

// Locks every component with Tag 0 that `owner` holds, whatever the input
// targets say.
void LockOwnedInputControls(QWidget* owner, const InputControlLock& lock);

}  // namespace kv

// Locks every component of `form` with Tag 0 whose input target (formName,
// the component's name) is marked closed (FindInputTarget).
void ApplyInputTargets(QWidget* form, const QString& formName, const kv::InputControlLock& lock);
