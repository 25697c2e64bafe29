#pragma once

// Whether another connection holds a project database right now.

#include <QString>

namespace kv {

// True when "kvpro.mdb" in `folder` is held by another connection: an
// exclusive lock on it is refused at once. The lock is tried with the
// project key and, for a file not keyed yet, without it; it is released at
// once. A missing file, or one that is no database at all, counts as free.
bool IsProjectDatabaseLocked(const QString& folder);

}  // namespace kv
