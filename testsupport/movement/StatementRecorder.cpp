/*
 * Registers an SQLite auto-extension, so each new connection gets a statement trace that appends
 * to the log of the recorder held in Current().
 */
#include "StatementRecorder.h"

#include <sqlcipher/sqlite3.h>

namespace kvtest {

namespace {

StatementRecorder*& Current() {
  static StatementRecorder* current = nullptr;
  return current;
}

}  // namespace

StatementRecorder::StatementRecorder() {
  Current() = this;
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Attach));
}

StatementRecorder::~StatementRecorder() {
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Attach));
  Current() = nullptr;
}

std::set<std::string> StatementRecorder::Statements() const { return {log_.begin(), log_.end()}; }

std::vector<std::string> StatementRecorder::Since(std::size_t mark) const {
  if (mark >= log_.size()) return {};
  return {log_.begin() + static_cast<std::ptrdiff_t>(mark), log_.end()};
}

int StatementRecorder::Attach(sqlite3* db, const char**, const void*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Trace, nullptr);
  return SQLITE_OK;
}

int StatementRecorder::Trace(unsigned, void*, void* statement, void*) {
  // A connection can outlive the recorder and keeps its trace; the null Current() then turns the
  // callback into a no-op.
  if (StatementRecorder* recorder = Current()) {
    // sqlite3_sql gives the text as prepared, so parameters stay placeholders.
    if (const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement))) recorder->log_.emplace_back(text);
  }
  return 0;
}

}  // namespace kvtest
