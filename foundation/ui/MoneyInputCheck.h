#pragma once

// A window's check, before it asks or writes anything, that the amounts and
// quantities it is about to store fit the currency columns that hold them
// (MoneyAmount.h): a refusal names the field and what is wrong, in the words
// the database's refusal uses, instead of a failed write without a reason.

#include <QString>

#include <initializer_list>

class QWidget;

namespace kv {

// One value as the window will store it, and the input it came from.
struct MoneyInput {
  QWidget* input = nullptr;  // shown in the message (its text) and focused
  QString name;              // the field's name as the window shows it
  double value = 0;          // an unset value is no value and fits
};

// Shows "<name>[<input's text>]" and what is wrong with the first value that
// does not fit, puts the focus on its input and gives false; true when every
// value fits.
bool CheckMoneyInputs(QWidget* window, std::initializer_list<MoneyInput> inputs);

}  // namespace kv
