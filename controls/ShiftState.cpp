/*
 * Converts Qt modifiers and buttons to the controls' own types. Shift and Ctrl with the left
 * button give 1 + 4 + 8 = 13; ssDouble is not set here.
 */
#include "ShiftState.h"

namespace kv {

TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState s = 0;
  if (modifiers & Qt::ShiftModifier) s |= ssShift;
  if (modifiers & Qt::AltModifier) s |= ssAlt;
  if (modifiers & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

TMouseButton MouseButtonFromQt(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return mbRight;
    case Qt::MiddleButton:
      return mbMiddle;
    // Buttons other than right and middle, including no button, come out as mbLeft.
    default:
      return mbLeft;
  }
}

}  // namespace kv
