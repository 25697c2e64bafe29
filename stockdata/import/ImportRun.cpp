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

// The import's page cache in KiB.
constexpr long long kImportPageCacheKiB = 32768;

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

ImportPageCache::ImportPageCache() {
  const std::optional<long long> setting = PageCacheSetting();
  // A page holds at least 1 KiB: a setting in pages is at least as many KiB.
  if (!setting || std::llabs(*setting) >= kImportPageCacheKiB) return;
  if (SetPageCache(-kImportPageCacheKiB)) previous_ = setting;
}

ImportPageCache::~ImportPageCache() {
  // Given back at once: the engine drops the pages over the old size.
  if (!previous_) return;
  // Giving the setting back is no part of the import: a text it refused is
  // still told.
  yxDAODataBase& db = TheDatabase();
  std::optional<std::string> refused = db.TakeRefusedTextColumn();
  static_cast<void>(SetPageCache(*previous_));  // on refusal the larger cache stays: no harm
  db.PutBackRefusedTextColumn(std::move(refused));
}

}  // namespace kv
