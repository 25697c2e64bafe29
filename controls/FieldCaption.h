#pragma once

// The name a message gives an input box: what the window shows beside it.

#include <QString>

class QWidget;

namespace kv {

// The caption of `input` as its window shows it: the box's accessible name
// when the window gave it one; else the text of a label whose buddy the box
// is; else of the label nearest to its left on the same row (the label's
// middle within the box's height); else of the label nearest above it that
// shares some of its width. Labels (QLabel, TWinLabel) of the box's own
// parent only, and only
// those with a letter or a digit ("～" between the boxes of a range names
// neither); a trailing colon and blanks are dropped. Empty when there is
// none.
QString FieldCaptionOf(const QWidget* input);

}  // namespace kv
