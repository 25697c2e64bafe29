#pragma once

// The cached load and save that the five small-master data units share.

#include <vector>

#include "NameMasterTable.h"

namespace kv::names {

// Load: from the cache when it holds entries, otherwise through `read` (a
// read of the master's table), which then fills the cache. On false
// neither cache nor list changed.
template <class Entry, class Read>
bool LoadMaster(std::vector<Entry>& cache, std::vector<Entry>& list, Read read) {
  if (!cache.empty()) {
    list = cache;
    return true;
  }
  std::vector<Entry> loaded;
  if (!read(loaded)) return false;
  cache = std::move(loaded);
  list = cache;
  return true;
}

// Save: the table's rows are replaced by the list through `rewrite` (one
// transaction); the cache is replaced only after it went through.
template <class Entry, class Rewrite>
bool SaveMaster(std::vector<Entry>& cache, const std::vector<Entry>& list, Rewrite rewrite) {
  if (!rewrite(list)) return false;
  cache = list;
  return true;
}

// The same for the four masters of names and orders.
inline bool LoadMaster(SmallMaster master, NameMasterList& cache, NameMasterList& list) {
  return LoadMaster(cache, list, [master](NameMasterList& rows) { return ReadSmallMaster(master, rows); });
}
inline bool SaveMaster(SmallMaster master, NameMasterList& cache, const NameMasterList& list) {
  return SaveMaster(cache, list, [master](const NameMasterList& rows) { return RewriteSmallMaster(master, rows); });
}

}  // namespace kv::names
