#pragma once

// Windows laid out at fixed places (their design) on a screen too small for
// them.
//
// A window whose controls stand at fixed places and whose commands stand in
// a strip along its bottom keeps its design on every screen that holds it.
// Shown on a screen whose working area is smaller, its controls above the
// strip move into a scrolling area (the same places inside it, the same tab
// order) and the window takes the size of the working area; the strip stays
// in view along the bottom, its buttons kept at the right edge, and a field
// that takes the focus is scrolled into view. Text is never made smaller.

#include <vector>

class QScrollArea;
class QWidget;

namespace kv {

// Watches `window` (a top-level window, laid out already, the house title
// bar installed if it has one): at each show on a screen that cannot hold
// its design it is turned as above, once. `strip` names the widgets of the
// bottom strip (buttons, a progress bar); they lie below every other
// control.
void ScrollWhenScreenIsSmall(QWidget* window, std::vector<QWidget*> strip);

// The scrolling area a window was given on a small screen; null while it
// shows its design.
QScrollArea* SmallScreenArea(const QWidget* window);

}  // namespace kv
