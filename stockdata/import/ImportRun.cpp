#include "ImportRun.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "BlankTrim.h"
#include "yxDAODataBase.h"

namespace kv {

QString ImportRows::Cell(int row, int column) const {
  if (column < 0 || column >= columnCount) return {};
  return table.Field(first + row, column);
}

bool ImportRows::IsBlank(int row) const {
  for (int c = 0; c < columnCount; ++c)
    if (!TrimBlanks(Cell(row, c)).isEmpty()) return false;
  return true;
}

void ImportRows::CheckFieldCount(int row, ImportCheck& check) const {
  const int fields = table.FieldCount(first + row);
  if (fields != columnCount) check.Convert(LineOf(row), QString(), QString(), ReasonFieldCount(fields));
}

QString ImportLinks::NameOf(const QString& key) const {
  const auto it = names.find(key);
  return it == names.end() || it->second.isEmpty() ? key : it->second;
}

namespace {

// The page cache as PRAGMA cache_size says it (pages, or KiB when
// negative); none when it cannot be read.
std::optional<long long> PageCacheSetting() {
  std::optional<long long> setting;
  std::vector<std::string> names;
  try {
    TheDatabase().ReadRecords("PRAGMA cache_size", names, [&](const std::vector<DbValue>& row) {
      if (!row.empty() && row[0].kind() == DbValue::Kind::Integer) setting = row[0].AsInteger();
    });
  } catch (const DbError&) {
    return std::nullopt;
  }
  return setting;
}

bool SetPageCache(long long setting) {
  return TheDatabase().ExecuteAccepted("PRAGMA cache_size = " + std::to_string(setting));
}

}  // namespace

ScopedPageCache::ScopedPageCache(long long kib) {
  const std::optional<long long> setting = PageCacheSetting();
  // A page holds at least 1 KiB: a setting in pages is at least as many KiB.
  if (!setting || std::llabs(*setting) >= kib) return;
  if (SetPageCache(-kib)) previous_ = setting;
}

ScopedPageCache::~ScopedPageCache() {
  // Given back at once: the engine drops the pages over the old size.
  if (!previous_) return;
  // A refusal that ended the work is still to be told after this.
  std::optional<std::string> refused = TheDatabase().TakeRefusedTextColumn();
  static_cast<void>(SetPageCache(*previous_));  // on refusal the larger cache stays: no harm
  TheDatabase().RestoreRefusedTextColumn(std::move(refused));
}

}  // namespace kv
