#pragma once

// The begin of a writer's own transaction when the writer gives up on a
// refusal.

#include "yxDAODataBase.h"

namespace kv {

// Begins a transaction on `db`; true when it is open. A refused begin still
// counts a level that refuses every write until its matching end (see
// yxDAODataBase::BeginTrans); it is ended here, so that a writer that
// returns at once leaves the connection as it found it.
inline bool BeginWrite(yxDAODataBase& db) {
  if (db.BeginTrans()) return true;
  db.Rollback();
  return false;
}

}  // namespace kv
