#pragma once

// Event signatures of the buttons (see Component.h for the conventions).
//
// Mouse events carry the button, the held modifiers and the position in the
// control's client coordinates. Key events carry the Qt key code by
// reference: a handler that sets it to 0 has used the key, and the control
// does nothing more with it.

#include <QObject>
#include <Qt>
#include <functional>

namespace kv {

using MouseEvent =
    std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using MouseMoveEvent = std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
using KeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;

}  // namespace kv
