#pragma once

// Writing single history rows: the row identity and the one-statement
// transaction that the shipment and receiving-history writes share.

#include <QString>

namespace kv {

// A new row identity: a GUID in registry form, upper case, 38 characters.
QString NewRowId();

// Runs one insert, update or delete. With ownTransaction it runs in a
// transaction of its own, committed when the statement changed a row and
// rolled back otherwise. True when it changed a row (and, with its own
// transaction, the commit succeeded).
bool ExecuteRowStatement(const QString& sql, bool ownTransaction);

}  // namespace kv
