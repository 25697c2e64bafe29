/*
 * Collects modifier keys and pressed mouse buttons into one set of flags; a null event gives 0.
 */
#include "ControlTypes.h"

#include <QInputEvent>
#include <QMouseEvent>

namespace kv {

TShiftState ShiftStateOf(const QInputEvent* event) {
  if (!event) return 0;
  TShiftState shift = 0;
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (mods & Qt::ShiftModifier) shift |= ssShift;
  if (mods & Qt::AltModifier) shift |= ssAlt;
  if (mods & Qt::ControlModifier) shift |= ssCtrl;
  // Only mouse events carry buttons. On a press, buttons() already includes the button that caused
  // it.
  if (const auto* mouse = dynamic_cast<const QMouseEvent*>(event)) {
    const Qt::MouseButtons buttons = mouse->buttons();
    if (buttons & Qt::LeftButton) shift |= ssLeft;
    if (buttons & Qt::RightButton) shift |= ssRight;
    if (buttons & Qt::MiddleButton) shift |= ssMiddle;
    if (mouse->type() == QEvent::MouseButtonDblClick) shift |= ssDouble;
  }
  return shift;
}

}  // namespace kv
