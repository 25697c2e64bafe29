/*
 * Commits a caller's statements together, or rolls them back on failure.
 */
#include "WriteTransaction.h"

#include <exception>

#include "WriteBegin.h"
#include "yxDAODataBase.h"

namespace kv {

bool RunWriteTransaction(const std::function<bool(yxDAODataBase&)>& body) {
  yxDAODataBase& db = TheDatabase();
  if (!BeginWrite(db)) return false;
  try {
    if (!body(db)) {
      db.Rollback();
      return false;
    }
  } catch (const std::exception&) {
    // The exception stops here; the caller gets false without its reason.
    db.Rollback();
    return false;
  }
  return db.CommitTrans();
}

}  // namespace kv
