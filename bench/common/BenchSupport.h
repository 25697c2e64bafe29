#pragma once

// Pieces the benchmark programs share: timing, memory figures, a project
// database in a temporary folder, bulk writing of generated rows, the checks
// of a result and a connection of its own through the bare engine.

#include <QDate>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sqlcipher/sqlite3.h>

#include "ProjectDatabaseOpen.h"
#include "ProjectData.h"
#include "ProjectRecord.h"
#include "ProjectSchema.h"
#include "SettingsStore.h"
#include "yxDAODataBase.h"

namespace kvbench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline yxDAODataBase& Db() { return kv::TheDatabase(); }

// User and system CPU time of this process so far, in milliseconds: on a
// shared machine it moves less with the other processes than wall time.
inline double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec)) /
         1000.0;
}

// ---------------------------------------------------------------- memory

// A field of /proc/self/status in KiB; -1 when it cannot be read.
inline long StatusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string head = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(head, 0) == 0) return std::strtol(line.c_str() + head.size(), nullptr, 10);
  return -1;
}

// Starts a new peak: the kernel resets VmHWM to the current resident size.
inline bool ResetPeakMemory() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

// ---------------------------------------------------------------- rows

// Collects rows of one table and writes them as multi-row INSERTs.
class BulkInsert {
 public:
  BulkInsert(QString head, bool* ok) : head_(std::move(head)), ok_(ok) {}
  ~BulkInsert() { Flush(); }
  void Add(const QString& values) {
    if (!pending_.isEmpty()) pending_ += QLatin1Char(',');
    pending_ += QLatin1Char('(') + values + QLatin1Char(')');
    if (++rows_ == kRowsPerStatement) Flush();
  }
  void Flush() {
    if (rows_ == 0) return;
    if (!Db().Execute(head_ + QStringLiteral(" VALUES ") + pending_)) *ok_ = false;
    pending_.clear();
    rows_ = 0;
  }

 private:
  static constexpr int kRowsPerStatement = 200;
  QString head_;
  QString pending_;
  int rows_ = 0;
  bool* ok_;
};

inline QString Num(long v) { return QString::number(v); }

// ---------------------------------------------------------------- checks

// What a test asks a benchmark to make wrong on purpose, to see that it
// fails: MORVANE_BENCH_TAMPER=result runs a fixed step of the benchmark's own
// (named in its header) that makes its result wrong; =baseline makes one
// of its bare-engine baseline statements fail; =refuse makes the engine
// refuse a write of the program (where the benchmark names one). Nothing
// in a real run. The tampering is told on stderr.
enum class Tamper { None, Result, Baseline, Refuse };
Tamper TamperAsked();
// True when `kind` was asked; tells it on stderr with what the benchmark does.
bool Tampering(Tamper kind, const char* what);

// Ends a benchmark that cannot go on (bad arguments, no project, a step of
// the program that failed): one line "<program>: CHECK FAILED: <what>" on
// stderr; the exit code to end with, 2.
int FailRun(const char* program, const QString& what);

// The whole numbers a benchmark takes on its command line, from
// argv[first] on: each given one must be a whole number (digits only) from
// its least to its most, each left out takes its default. Read() is false,
// after a line "<program>: CHECK FAILED: ..." naming the argument, for
// anything else, and for more arguments than there are numbers.
class NumberArguments {
 public:
  struct Number {
    const char* what;  // "items", "pairs", ...
    long fallback, least, most;
  };
  NumberArguments(const char* program, std::vector<Number> numbers) : program_(program), numbers_(std::move(numbers)) {}
  bool Read(int argc, char** argv, int first = 1);
  long operator[](std::size_t i) const { return values_[i]; }

 private:
  const char* program_;
  std::vector<Number> numbers_;
  std::vector<long> values_;
};

// Errors planted on purpose, one for each figure a benchmark checks: each
// changes the program's data (a row it reads, a value it writes) so that
// exactly that figure is shown or stored wrong, and the benchmark must then
// fail with a line "<program>: CHECK FAILED: ..." holding the plant's check
// text. MORVANE_BENCH_TAMPER=list prints the benchmark's plants, one a line
// "plant<TAB><name><TAB><check text>", and the benchmark ends with 0 before
// any work; MORVANE_BENCH_TAMPER=plant:<name> asks for that one (a name the
// benchmark does not know ends it with 2). scripts/check_bench_fails.py
// runs every plant.
struct Plant {
  const char* name;   // what is made wrong, as a text without tabs
  const char* check;  // what the failure line of its check holds
};
class Plants {
 public:
  Plants(const char* program, std::vector<Plant> plants);
  // True when the benchmark only lists its plants (printed): it ends with 0.
  bool Listing() const { return listing_; }
  // False (after a CHECK FAILED line) when an unknown plant was asked.
  bool Known() const { return known_; }
  // True when this run makes the plant `name` (told on stderr as "tampered
  // on purpose: plant <name>").
  bool Asked(const char* name);
  // True when a plant was asked but never made: the benchmark must not pass.
  bool Missed() const { return !asked_.isEmpty() && !made_; }

 private:
  const char* program_;
  std::vector<Plant> plants_;
  QString asked_;
  bool listing_ = false, known_ = true, made_ = false;
};

// A sum of decimal values (money, quantities with decimals) in steps of the
// currency's smallest unit, a ten-thousandth: the value rounded to four
// decimals. None for none.
std::optional<long long> TenThousandths(std::optional<double> value);

// The checks of a benchmark's result against what it must be (figures
// computed from the generated data, plain statements on the bare engine).
// Nothing is compared within a tolerance: a sum one unit off fails however
// large it is. Each failure prints one line "<program>: CHECK FAILED: ..."
// on stderr.
class Checks {
 public:
  explicit Checks(const char* program) : program_(program) {}
  // False and a line when `ok` is false.
  bool That(bool ok, const QString& what);
  // Counts and sums of whole numbers: exactly equal.
  bool Equal(const QString& what, double expected, std::optional<double> got);
  // Sums of decimal values (amounts of money, quantities with decimals):
  // equal to the currency's four decimals.
  bool EqualDecimal(const QString& what, double expected, std::optional<double> got);
  bool Failed() const { return failures_ > 0; }
  int Failures() const { return failures_; }
  // 0 when every check held, else 2.
  int ExitCode() const { return failures_ ? 2 : 0; }

 private:
  const char* program_;
  int failures_ = 0;
};

// ---------------------------------------------------------------- bare engine

// A connection of its own to a project file through the bare engine, keyed
// and with the database's functions. The key is derived at opening (the
// first read of the file), so that no timed region pays for it. A statement
// the engine refuses prints one line "baseline: statement failed: ..." on
// stderr and answers false; Failed() then stays true.
class BareDb {
 public:
  BareDb(const QString& path, bool writable);
  ~BareDb();
  BareDb(const BareDb&) = delete;
  BareDb& operator=(const BareDb&) = delete;

  bool Ok() const { return db_ != nullptr; }
  sqlite3* get() const { return db_; }
  bool Failed() const { return failed_; }

  // Runs the statements to their ends.
  bool Exec(const std::string& sql);
  // Every row of the query fetched, every column read as text; `rows` (when
  // given) counts them.
  bool ReadAll(const std::string& sql, long* rows = nullptr);
  // The first column of the first row; none when the query fails or gives
  // no row or an empty value.
  std::optional<double> Number(const std::string& sql);
  // Every row as one text of its columns joined by "|", in the query's
  // order; false when the query fails.
  bool Rows(const std::string& sql, std::vector<std::string>& rows);
  // Every row with its cells by column name (none for NULL), in the
  // query's order; false when the query fails.
  using Cells = std::map<std::string, std::optional<std::string>>;
  bool Table(const std::string& sql, std::vector<Cells>& rows);
  // Reports a step or statement that went wrong outside Exec and ReadAll.
  bool Report(int rc, const char* sql);

 private:
  // Steps the query to its end, handing each row to `take`; false when it
  // fails.
  bool EachRow(const std::string& sql, const std::function<void(sqlite3_stmt*, int columns)>& take);

  sqlite3* db_ = nullptr;
  bool failed_ = false;
};

// A plant made by one statement on the project file.
struct PlantStatement {
  const char* name;
  std::string sql;
};

// Makes the plant this run asks for when it is one of `statements`, by
// running its statement on the project file at `path`; false when that
// statement fails.
bool MakeAskedPlant(Plants& plants, const QString& path, const std::vector<PlantStatement>& statements);

// Points the settings file and the current project at the bench project
// in the temporary folder `folder`; the path its database file has there.
inline QString UseBenchProject(const QString& folder, const QString& symbol) {
  const QDir tmp(folder);
  kv::SetSettingsFilePath(tmp.filePath(QStringLiteral("Ferrowyn/Morvane.ini")));
  ProjectRecordInit(CurrentProject);
  CurrentProject.Symbol = symbol;
  CurrentProject.Dir = tmp.filePath(QStringLiteral("project"));
  return QDir(CurrentProject.Dir).filePath(QStringLiteral("kvpro.mdb"));
}

// A current, keyed project file from the program's template in `tmp`, with
// a settings file of its own; the database object has it open. Its path.
inline QString CreateBenchProject(const QTemporaryDir& tmp, const QString& symbol) {
  const QString path = UseBenchProject(tmp.path(), symbol);
  if (!InitDatabaseEngine() || !kv::WriteProjectTemplate(CurrentProject.Dir)) return {};
  return OpenProjectDatabase(path) ? path : QString();
}

// Opens the project CreateBenchProject wrote in `folder` (its temporary
// folder), as another process: the same settings file and project record.
// The database file's path, or an empty text when it cannot be opened.
inline QString OpenBenchProject(const QString& folder, const QString& symbol) {
  const QString path = UseBenchProject(folder, symbol);
  return InitDatabaseEngine() && OpenProjectDatabase(path) ? path : QString();
}

}  // namespace kvbench
