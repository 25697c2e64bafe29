#pragma once

// What the column settings of this library ask of the receiving window
// ("WarehousingForm"), which lives in a higher library. Its history grid is
// reached by name; re-applying its column settings goes through the applier
// that library registers at start-up. Without the window or the applier
// nothing happens.

#include <functional>

namespace kv {

void SetHistoryGridSettingsApplier(std::function<void()> apply);

// The column count of the receiving window's history grid ("ShipmentGrid").
void SetReceivingHistoryGridColCount(int count);
// The receiving window lays out its history grid from the in/out column
// table again.
void ApplyReceivingHistoryGridSettings();

}  // namespace kv
