#pragma once

// The reads of the summary window's in/out list besides the two histories:
// the items in the trash and the room the list will need.

#include <QSet>
#include <QString>

namespace kv {

// The item numbers of the trash folder, folded as the database compares
// them. False, the set empty, when the query fails.
bool LoadTrashGoodsTurns(QSet<QString>& turns);

// The rows of both histories (入庫履歴 and 販売データ) together: room for the
// in/out list's rows before they are read. A table that cannot be counted
// counts 0.
long long MovementHistoryRowCount();

}  // namespace kv
