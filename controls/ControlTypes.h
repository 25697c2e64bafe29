#pragma once

// Enumerations and event types of the input controls that the kit does not
// hold yet: vertical text layout, character case, shift state and the key
// and mouse events in the form the windows handle them.
//
// Key codes in TKeyEvent are Qt key codes (Qt::Key_Return, Qt::Key_F2 ...).
// A handler that sets the key to 0 consumes it: the control does nothing
// more with it. A TKeyPressEvent handler receives one typed character; it
// may replace it, and a null character (QChar()) discards it.

#include <QChar>
#include <QObject>
#include <QString>
#include <functional>

class QEvent;
class QInputEvent;

// Vertical placement of a text line.
enum TTextLayout { tlTop, tlCenter, tlBottom };

// Case conversion of typed and pasted characters.
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Modifier keys and mouse buttons held during an input event, combined with |.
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

enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TKeyEvent = std::function<void(QObject* Sender, int& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;
using TMouseEvent = std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)>;

namespace kv {

// Sees every event a control receives, before the control handles it. It
// cannot stop the event.
using TWndProcEvent = std::function<void(QObject* Sender, QEvent* Message)>;

// Receives a text by reference and may change it (what a control shows).
using TSetEditTextFromListEvent = std::function<void(QObject* Sender, QString& SettingText)>;

// The shift state of a key or mouse event.
TShiftState ShiftStateOf(const QInputEvent* event);

}  // namespace kv
