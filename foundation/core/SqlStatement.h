#pragma once

// A prepared statement of the database engine, owned: it is finalised when
// its owner ends or prepares another, on every way out.

#include <sqlcipher/sqlite3.h>

#include <utility>

namespace kv {

class SqlStatement {
 public:
  SqlStatement() = default;
  ~SqlStatement() { sqlite3_finalize(st_); }
  SqlStatement(SqlStatement&& other) noexcept : st_(std::exchange(other.st_, nullptr)) {}
  SqlStatement& operator=(SqlStatement&& other) noexcept {
    if (this != &other) {
      sqlite3_finalize(st_);
      st_ = std::exchange(other.st_, nullptr);
    }
    return *this;
  }
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  // Finalises the statement held and prepares the first statement of
  // `sql`; `tail` gets where it ended. The engine's result code; on a
  // failure nothing is held.
  int Prepare(sqlite3* db, const char* sql, const char** tail = nullptr) {
    Finalize();
    return sqlite3_prepare_v2(db, sql, -1, &st_, tail);
  }
  void Finalize() {
    sqlite3_finalize(st_);
    st_ = nullptr;
  }

  sqlite3_stmt* get() const { return st_; }
  explicit operator bool() const { return st_ != nullptr; }

 private:
  sqlite3_stmt* st_ = nullptr;
};

}  // namespace kv
