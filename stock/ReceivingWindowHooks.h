#pragma once

// What the column settings of this library ask of the receiving window's
// history grid. The receiving window lives in a higher library: it fills
// these hooks when it is created and empties them when it is destroyed.
// Without them nothing happens.

#include <functional>

namespace kv {

struct ReceivingHistoryGridHooks {
  // Sets the column count of the history grid.
  std::function<void(int count)> setColCount;
  // Lays out the history grid from the in/out column table again.
  std::function<void()> applySettings;
};

void SetReceivingHistoryGridHooks(ReceivingHistoryGridHooks hooks);

void SetReceivingHistoryGridColCount(int count);
void ApplyReceivingHistoryGridSettings();

}  // namespace kv
