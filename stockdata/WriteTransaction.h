#pragma once

// One write transaction of the project database for the small stores
// (folders, folder sets, search conditions): the body runs its statements
// and answers whether they all went as required.

#include <functional>

class yxDAODataBase;

namespace kv {

// Begins a transaction on the project database, runs `body` and commits.
// A refused begin, a body that answers false or throws, and a refused
// commit end in false; every way but the commit rolls everything back.
bool RunWriteTransaction(const std::function<bool(yxDAODataBase&)>& body);

}  // namespace kv
