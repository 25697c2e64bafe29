#pragma once

// Records the text of every statement the engine starts, on every
// connection opened while a recorder lives (the program's own and any
// other), as the engine reports them: what the program runs, not what a
// test lists by hand. One recorder at a time.

#include <cstddef>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace kvtest {

class StatementRecorder {
 public:
  StatementRecorder();
  ~StatementRecorder();
  StatementRecorder(const StatementRecorder&) = delete;
  StatementRecorder& operator=(const StatementRecorder&) = delete;

  // Every statement recorded so far, each text once.
  std::set<std::string> Statements() const;
  // How many statements were started so far (a mark for Since).
  std::size_t Count() const { return log_.size(); }
  // The statements started since the mark, in order, each run once.
  std::vector<std::string> Since(std::size_t mark) const;

 private:
  static int Attach(sqlite3* db, const char** error, const void* api);
  static int Trace(unsigned kind, void* context, void* statement, void* text);

  std::vector<std::string> log_;
};

}  // namespace kvtest
