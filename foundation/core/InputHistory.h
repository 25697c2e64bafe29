#pragma once

// The texts typed into the data-entry edits, remembered per edit so that its
// search list can offer them again, most recent first.
//
// Table データ入力, one row per remembered text: KEY the edit's component
// name, VALUE the text, RANK the time of its last use as "yyyyMMddHHmmss"
// (local time, so that text order is time order). The list is read once when
// a project is opened; every change reaches the table at once, each in a
// transaction of its own, and the list follows only a change the table has
// taken. There is no limit on the number of texts per edit.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

struct InputHistoryEntry {
  QString Key;
  QString Value;
  QString Rank;
};

class InputHistory {
 public:
  // Empties the list and reads the whole table; false (the list empty) when
  // the table cannot be read.
  static bool Load();

  // Remembers a text under a key, dated now: a known pair gets the new date,
  // a new one is added. An empty text is passed over (true). False, the
  // table and the list unchanged, when the table does not take the change.
  static bool Add(const QString& key, const QString& value);

  // Forgets a remembered text. An empty text or a pair not remembered is
  // passed over (true). False, the table and the list unchanged, when the
  // table does not take the change.
  static bool Delete(const QString& key, const QString& value);

  // Empties `list` and fills it with the key's texts, the most recently
  // used first; texts of the same date keep the order in which they were
  // read or added.
  static void GetValues(const QString& key, QStringList& list);
};

namespace kv {

// The clock that dates history entries; an empty function puts back the
// system clock. For tests.
void SetInputHistoryClock(std::function<QDateTime()> clock);

}  // namespace kv
