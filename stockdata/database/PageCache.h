#pragma once

// How many of the project file's pages the database keeps in memory.

#include <optional>

namespace kv {

// The project file's size in KiB (its pages times their size); 0 when it
// cannot be read.
long long DatabaseFileKiB();

// For its lifetime the database keeps up to `kib` KiB of the file's pages
// in memory, when it keeps fewer: work that reads the same pages more than
// once finds them there instead of reading and decrypting them from the
// file again, page by page. The size the database had comes back (and the
// pages over it are given back) when it ends.
class ScopedPageCache {
 public:
  explicit ScopedPageCache(long long kib);
  ~ScopedPageCache();
  ScopedPageCache(const ScopedPageCache&) = delete;
  ScopedPageCache& operator=(const ScopedPageCache&) = delete;

 private:
  std::optional<long long> previous_;  // the setting it replaced
};

}  // namespace kv
