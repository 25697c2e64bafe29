#pragma once

// The key name under which a project's values live below "Items".
//
// A project symbol is text the user typed when registering the project. In
// the settings file a '\' separates key names, so a symbol holding one would
// name a key inside another project's key ("A\SOUTITEMS" is the export list of
// project A). The key name therefore writes '\' as "%5C" and, to keep
// different symbols apart, '%' as "%25"; every other character stays as it
// is (the settings file escapes brackets, '=', ';' and line breaks itself).
// Every routine that reads or writes a project's section, or the item-list
// key of a project, goes through this.

#include <QString>

namespace kv {

// The key name of a project symbol; empty for an empty symbol.
QString ProjectKeyName(const QString& symbol);

// The key name of the project in use (CurrentProject); empty while no
// project is in use.
QString CurrentProjectKeyName();

}  // namespace kv
