#pragma once

// Mouse buttons, held modifiers and the mouse and key events of the
// controls, with their conversion from Qt events.

#include <QChar>
#include <QObject>
#include <Qt>
#include <functional>

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Bits of the held modifiers and mouse buttons, combined with |.
enum TShiftFlag : unsigned {
  ssShift = 1u,
  ssAlt = 2u,
  ssCtrl = 4u,
  ssLeft = 8u,
  ssRight = 16u,
  ssMiddle = 32u,
  ssDouble = 64u,
};
using TShiftState = unsigned;

using TMouseEvent = std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
// Key is a Qt key code (letters and digits share the desktop key codes);
// a handler may set it to 0 to stop the key.
using TKeyEvent = std::function<void(QObject* Sender, int& Key, TShiftState Shift)>;
// A typed character; a handler may set it to 0 to drop it.
using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;

namespace kv {

TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
TMouseButton MouseButtonFromQt(Qt::MouseButton button);

}  // namespace kv
