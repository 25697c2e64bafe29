#pragma once

// The names of four small masters (persons in charge, suppliers, units,
// storage places) for windows of this library that offer them in drop-down
// lists. The masters belong to the masters library, which registers the
// reader at start-up; without it every list is empty.

#include <QStringList>
#include <functional>

namespace kv {

enum class NameMaster { ChargePerson, Supplier, Unit, StockPlace };

// Fills the names of the master in the master's order; false when the
// master cannot be read.
using NameMasterNamesReader = std::function<bool(NameMaster master, QStringList& names)>;

// Replaces the reader; an empty function removes it. Returns the previous one.
NameMasterNamesReader SetNameMasterNamesReader(NameMasterNamesReader reader);

// The names of the master; empty without a reader or when it fails.
QStringList NameMasterNames(NameMaster master);

}  // namespace kv
