/*
 * Holds the process-wide scope flag and gives queries the selected folder's id, with an unset id
 * read as 0.
 */
#include "MovementScope.h"

#include "Stockfolderdef.h"
#include "UnsetMarkers.h"

namespace {
bool wholeProject = false;
}

bool kv::InOutScopeWholeProject() { return wholeProject; }

void kv::SetInOutScopeWholeProject(bool value) { wholeProject = value; }

std::int32_t kv::ScopeFolderId() {
  return kv::IsUnsetInt(CurrentFolder.folderId) ? 0 : CurrentFolder.folderId;
}
