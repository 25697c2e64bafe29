#pragma once

// Which stored row a movement the user chose in an item's history is
// (kv::MovementKey, RowStatements.h). Every write that changes or deletes a
// row of 販売データ or 入庫履歴 is given the movement's key and touches the
// one row the key names, or nothing: a row stored without an ID, or under
// an ID other rows hold too, is known by its item and serial number alone,
// and a row that neither names alone is refused. The windows ask before
// their question whether the movement is such a row and say so; the writes
// look again under their lock.

#include <QString>

#include "RowStatements.h"

struct MovementRow;

namespace kv {

// The key of the movement's stored row: its ID and its serial number.
MovementKey KeyOf(const MovementRow& row);

// Whether no key names the movement's stored row alone (its ID is empty or
// held by other rows too, and its item and serial number do not name it
// alone either), as the rows stand now.
bool IsUnkeyed(const MovementRow& row);

// What a window says when it refuses such a movement, naming its item,
// serial number (when it has one) and date.
QString UnkeyedMovementMessage(const MovementRow& row);

}  // namespace kv
