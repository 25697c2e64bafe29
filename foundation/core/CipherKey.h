#pragma once

// Keying of project database connections. Every project file is written
// with the same cipher parameters; they are pinned explicitly so that a
// newer encryption library with other defaults still reads existing files.

#include <sqlcipher/sqlite3.h>
#include <string>

namespace kv {

inline constexpr const char* kCipherPageSize = "1024";
inline constexpr const char* kCipherKdfIter = "64000";

// Pins the cipher parameters of the attached schema `schema` ("main" for the
// connection's own file). False when the engine refuses.
bool PinCipherParameters(sqlite3* db, const char* schema = "main");

// Keys a freshly opened connection with the project password and pins the
// cipher parameters. An empty password leaves the connection plain. False
// when the engine refuses.
bool ApplyProjectKey(sqlite3* db, const std::string& password);

}  // namespace kv
