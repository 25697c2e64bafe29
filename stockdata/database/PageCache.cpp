#include "PageCache.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "yxDAODataBase.h"

namespace kv {

namespace {

// The whole number a PRAGMA answers with; none when it cannot be read.
std::optional<long long> PragmaNumber(const char* pragma) {
  std::optional<long long> value;
  std::vector<std::string> names;
  try {
    TheDatabase().ReadRecords(std::string("PRAGMA ") + pragma, names, [&](const std::vector<DbValue>& row) {
      if (!row.empty() && row[0].kind() == DbValue::Kind::Integer) value = row[0].AsInteger();
    });
  } catch (const DbError&) {
    return std::nullopt;
  }
  return value;
}

bool SetPageCache(long long setting) {
  return TheDatabase().ExecuteAccepted("PRAGMA cache_size = " + std::to_string(setting));
}

}  // namespace

long long DatabaseFileKiB() {
  const std::optional<long long> pages = PragmaNumber("page_count");
  const std::optional<long long> pageSize = PragmaNumber("page_size");
  return pages && pageSize && *pages > 0 && *pageSize > 0 ? *pages * *pageSize / 1024 : 0;
}

ScopedPageCache::ScopedPageCache(long long kib) {
  // The setting is in pages, or in KiB when negative.
  const std::optional<long long> setting = PragmaNumber("cache_size");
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
