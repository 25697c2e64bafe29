#pragma once

// How far the shipment and receiving-history queries reach when they are
// not asked for one item: the whole project, or the folder selected in the
// folder window. One value for the whole process; the summary window sets
// it from its scope choice. False (the selected folder) from program start.

#include <cstdint>

namespace kv {

bool InOutScopeWholeProject();
void SetInOutScopeWholeProject(bool wholeProject);

// The id of the folder selected in the folder window (CurrentFolder); the
// root folder 0 when it has none.
std::int32_t ScopeFolderId();

}  // namespace kv
