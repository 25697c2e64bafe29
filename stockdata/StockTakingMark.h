#pragma once

// Writing the stock-taking mark (棚卸) of one item: the click on the 棚卸
// column of the stock grid and the main window's 「棚卸」チェック commands
// (kv::MarkStockTaking of StockGridBinding.h shows the outcome).
//
// The item is read again inside one stock movement scope, under the
// project's write lock, and only its mark is changed before the row is
// written back: a change another running copy made since the list was
// loaded is kept, and the stored set composition is left alone.
//
// User-interface thread only.

#include <QString>

class ClsStockDataList;

namespace kv {

enum class StockTakingMark {
  On,      // 棚卸 = 1
  Off,     // 棚卸 unset
  Toggle,  // the opposite of the stored mark
};

enum class StockTakingResult {
  Done,
  Gone,    // the item is no longer stored (or its item number changed)
  Busy,    // the write lock could not be taken
  Failed,  // the read or the write was refused; nothing changed
};

// Writes the mark without showing anything. On success the list's copy of
// the item is the stored record.
StockTakingResult WriteStockTakingMark(ClsStockDataList& list, const QString& goodsTurn,
                                       StockTakingMark mark);

}  // namespace kv
