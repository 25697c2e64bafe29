#pragma once

// Input-method modes of the edit controls and how they reach Qt.
//
// Linux input methods cannot be switched per widget into a given kana or
// width mode. What survives of a mode is whether the input method may be
// used at all: imDisable, imClose, imAlpha and imSAlpha switch it off for the
// widget (boxes for codes, numbers and dates); every other mode leaves it on
// and lets the user's input method decide.

#include <Qt>

class QWidget;

enum TImeMode {
  imDisable,
  imClose,
  imOpen,
  imDontCare,
  imSAlpha,
  imAlpha,
  imHira,
  imSKata,
  imKata,
  imChinese,
  imSHanguel,
  imHanguel,
};

namespace kv {

// Whether the input method is usable in a widget of this mode.
bool ImeModeEnablesInput(TImeMode mode);
// The input-method hints given to a widget of this mode.
Qt::InputMethodHints ImeModeHints(TImeMode mode);

// Applies the mode to the widget (attribute and hints) and remembers it
// (dynamic property "ImeMode"), so GetImeMode gives it back.
void ApplyImeMode(QWidget* widget, TImeMode mode);
// The mode last applied to the widget; imDontCare when none was.
TImeMode GetImeMode(const QWidget* widget);

}  // namespace kv
