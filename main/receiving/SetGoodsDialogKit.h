#pragma once

// What the small set-goods dialogs (component adder, component quantity,
// composition tree, divide count, set method) share: their placement and
// frame, the way a typed quantity is read and the way a quantity is shown.

#include <QString>

class QWidget;

namespace kv {

// Fits the form's client area to its cancel button (plus 13 pixels),
// installs the house title bar and centres the form on its screen. A fixed
// form cannot be resized by the user.
void FinishSetGoodsDialog(QWidget* form, QWidget* cancelButton, bool fixedSize);
// Centres the window on the screen it is on (the primary screen when it has
// none yet).
void CenterOnScreen(QWidget* form);

// How a typed quantity reads: every ',' removed, the decimal number at the
// start of the text (blanks before it skipped) is taken.
enum class TypedNumber {
  Number,    // a number was read
  NoNumber,  // the text does not start with a number
  Failed,    // the number cannot be held by a double, or the text is too long
};
TypedNumber ReadTypedNumber(const QString& text, double& value);
// The typed quantity as the windows take it: 0 when nothing is readable.
double TypedNumberOrZero(const QString& text);

// A stock or component quantity as the set dialogs show it: two decimals
// cut, trailing zeros removed, thousands separators ("1,234.5").
QString QuantityDisplayText(double value);

}  // namespace kv
