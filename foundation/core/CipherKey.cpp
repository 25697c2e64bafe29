#include "CipherKey.h"

namespace kv {

bool PinCipherParameters(sqlite3* db, const char* schema) {
  const std::string prefix = std::string("PRAGMA ") + schema + ".";
  const std::string page = prefix + "cipher_page_size = " + kCipherPageSize;
  const std::string kdf = prefix + "kdf_iter = " + kCipherKdfIter;
  return sqlite3_exec(db, page.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_exec(db, kdf.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool ApplyProjectKey(sqlite3* db, const std::string& password) {
  if (password.empty()) return true;
  return sqlite3_key(db, password.data(), static_cast<int>(password.size())) == SQLITE_OK &&
         PinCipherParameters(db);
}

}  // namespace kv
