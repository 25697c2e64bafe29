/*
 * Keeps one registered reader and asks it anew on each call.
 */
#include "NameMasterNames.h"

#include <utility>

namespace {

kv::NameMasterNamesReader& Reader() {
  static kv::NameMasterNamesReader reader;
  return reader;
}

}  // namespace

kv::NameMasterNamesReader kv::SetNameMasterNamesReader(NameMasterNamesReader reader) {
  return std::exchange(Reader(), std::move(reader));
}

QStringList kv::NameMasterNames(NameMaster master) {
  QStringList names;
  // Names that a failing reader had already filled in are dropped.
  if (!Reader() || !Reader()(master, names)) return {};
  return names;
}
