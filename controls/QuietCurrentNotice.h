#pragma once

// Holds a grid's OnCurrentChanged for a scope (StringGridBase's
// HoldCurrentNotice) and ends the hold quietly: the cursor's moves made
// meanwhile are the owner's own (a fill, a choice it tells itself), never
// told as the user's.

#include <QPointer>

#include "StringGridBase.h"

class QuietCurrentNotice {
 public:
  explicit QuietCurrentNotice(StringGridBase& grid) : grid_(&grid) { grid_->HoldCurrentNotice(); }
  ~QuietCurrentNotice() {
    if (grid_) grid_->ReleaseCurrentNotice(true);
  }
  QuietCurrentNotice(const QuietCurrentNotice&) = delete;
  QuietCurrentNotice& operator=(const QuietCurrentNotice&) = delete;

 private:
  QPointer<StringGridBase> grid_;
};
