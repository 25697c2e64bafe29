#pragma once

// Enumerations and event types of the input controls that the kit does not
// hold yet: vertical text layout, character case and the mouse-move, event
// watch and text events in the form the windows handle them.
//
// Key codes in TKeyEvent are Qt key codes (Qt::Key_Return, Qt::Key_F2 ...).
// A handler that sets the key to 0 consumes it: the control does nothing
// more with it. A TKeyPressEvent handler receives one typed character; it
// may replace it, and a null character (QChar()) discards it.

#include <QChar>
#include <QObject>
#include <QString>
#include <functional>

#include "ShiftState.h"

class QEvent;
class QInputEvent;

// Vertical placement of a text line.
enum TTextLayout { tlTop, tlCenter, tlBottom };

// Border styles. A label draws a one-pixel frame for every value other than
// bsNone; a plain edit knows only bsNone and bsSingle.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

// Case conversion of typed and pasted characters.
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The shift state, mouse buttons and the key and mouse events are shared
// with the grid (ShiftState.h).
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
