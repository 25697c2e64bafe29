// The checks and the bare-engine connection of the benchmarks.

#include "BenchSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "AccessDialect.h"
#include "CipherKey.h"
#include "RegistrySettings.h"
#include "SqlStatement.h"

namespace kvbench {

// Read from the environment again on each call. An unset variable gives None, and so does any text
// other than the three words, including the "list" and "plant:" forms that Plants reads from the
// same variable.
Tamper TamperAsked() {
  const QByteArray asked = qgetenv("MORVANE_BENCH_TAMPER");
  if (asked == "result") return Tamper::Result;
  if (asked == "baseline") return Tamper::Baseline;
  if (asked == "refuse") return Tamper::Refuse;
  return Tamper::None;
}

// Only tells whether to tamper and prints the notice; the caller makes the wrong result itself
// when this returns true.
bool Tampering(Tamper kind, const char* what) {
  if (TamperAsked() != kind) return false;
  std::fprintf(stderr, "tampered on purpose: %s\n", what);
  return true;
}

// A failure is counted and the run goes on, so one run can show several. The result is handed back
// so that a caller can skip checks that depend on this one.
bool Checks::That(bool ok, const QString& what) {
  if (ok) return true;
  ++failures_;
  std::fprintf(stderr, "%s: CHECK FAILED: %s\n", program_, what.toUtf8().constData());
  return false;
}

// Does not end the process: the caller has to return the 2 from main.
int FailRun(const char* program, const QString& what) {
  std::fprintf(stderr, "%s: CHECK FAILED: %s\n", program, what.toUtf8().constData());
  return 2;
}

// Arguments are taken by position from argv[first], and values_ keeps the order of numbers_. A
// missing argument takes its fallback, which is not held against least and most. After a refusal
// values_ holds only the numbers before the bad one.
bool NumberArguments::Read(int argc, char** argv, int first) {
  values_.clear();
  const int given = argc - first;
  if (given > static_cast<int>(numbers_.size())) {
    FailRun(program_, QStringLiteral("%1 arguments given, at most %2 taken")
                          .arg(QString::number(given), QString::number(numbers_.size())));
    return false;
  }
  for (std::size_t i = 0; i < numbers_.size(); ++i) {
    const Number& n = numbers_[i];
    const int at = first + static_cast<int>(i);
    if (at >= argc) {
      values_.push_back(n.fallback);
      continue;
    }
    const char* text = argv[at];
    // Only digits pass, so "-5", "1e3" and an empty argument are refused, while "007" is read as
    // 7. The length is capped before strtol sees the text.
    bool digits = *text != '\0' && std::strlen(text) <= 12;
    for (const char* c = text; digits && *c; ++c) digits = *c >= '0' && *c <= '9';
    const long value = digits ? std::strtol(text, nullptr, 10) : 0;
    if (!digits || value < n.least || value > n.most) {
      FailRun(program_, QStringLiteral("the %1 must be a whole number from %2 to %3, not \"%4\"")
                            .arg(QString::fromUtf8(n.what), QString::number(n.least), QString::number(n.most),
                                 QString::fromLocal8Bit(text)));
      return false;
    }
    values_.push_back(value);
  }
  return true;
}

Plants::Plants(const char* program, std::vector<Plant> plants) : program_(program), plants_(std::move(plants)) {
  const QByteArray asked = qgetenv("MORVANE_BENCH_TAMPER");
  if (asked == "list") {
    listing_ = true;
    for (const Plant& p : plants_) std::printf("plant\t%s\t%s\n", p.name, p.check);
    std::fflush(stdout);
    return;
  }
  if (!asked.startsWith("plant:")) return;
  // 6 is the length of "plant:"; the rest must match a plant's name exactly.
  asked_ = QString::fromUtf8(asked.mid(6));
  known_ = std::any_of(plants_.begin(), plants_.end(),
                       [&](const Plant& p) { return asked_ == QString::fromUtf8(p.name); });
  if (!known_) FailRun(program_, QStringLiteral("no plant named \"%1\"").arg(asked_));
}

// A match also records the plant as made, so ask only at the place where the error is then put in.
bool Plants::Asked(const char* name) {
  if (asked_.isEmpty() || asked_ != QString::fromUtf8(name)) return false;
  made_ = true;
  std::fprintf(stderr, "tampered on purpose: plant %s\n", name);
  return true;
}

// Rounding to whole units of 0.0001 lets figures that differ only in their binary tail compare
// equal: 0.1 + 0.2 and 0.3 both give 3000. Two empty results also compare equal, so a caller must
// make sure that one side holds a value.
std::optional<long long> TenThousandths(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return std::llround(*value * 10000);
}

namespace {

// A whole number as such, anything else with every digit it holds.
QString Figure(std::optional<double> v) {
  if (!v) return QStringLiteral("nothing");
  // Below 1e15 a double holds whole numbers exactly. The 17 digits used otherwise tell any two
  // doubles apart, so a failed exact comparison does not print the same figure twice.
  if (std::isfinite(*v) && *v == std::trunc(*v) && std::fabs(*v) < 1e15) return QString::number(*v, 'f', 0);
  return QString::number(*v, 'g', 17);
}

QString FourDecimals(std::optional<long long> units) {
  if (!units) return QStringLiteral("nothing");
  const long long whole = *units / 10000, part = std::llabs(*units % 10000);
  // The division drops the sign when the whole part is 0, so it is put back by hand: -5000 gives
  // "-0.5000", while -12345 gives whole -1 and part 2345, "-1.2345".
  return QStringLiteral("%1%2.%3")
      .arg(*units < 0 && whole == 0 ? QStringLiteral("-") : QString(), QString::number(whole),
           QStringLiteral("%1").arg(part, 4, 10, QLatin1Char('0')));
}

}  // namespace

// Exact comparison, suited to counts; a missing value fails.
bool Checks::Equal(const QString& what, double expected, std::optional<double> got) {
  return That(got && *got == expected,
              QStringLiteral("%1: expected %2, got %3").arg(what, Figure(expected), Figure(got)));
}

bool Checks::EqualDecimal(const QString& what, double expected, std::optional<double> got) {
  const std::optional<long long> want = TenThousandths(expected), have = TenThousandths(got);
  // Both must be present, since two empty values would otherwise count as equal.
  return That(want && have && *want == *have,
              QStringLiteral("%1: expected %2, got %3").arg(what, FourDecimals(want), FourDecimals(have)));
}

BareDb::BareDb(const QString& path, bool writable) {
  const int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  // The key has to be set before anything reads the file. Opening alone does not read it, so the
  // count on sqlite_master is what brings out a wrong key. Without the CREATE flag a missing file
  // is an error, not a new empty database.
  if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK ||
      !kv::ApplyProjectKey(db_, kv::DatabasePassword().toStdString()) || !kv::dialect::RegisterFunctions(db_) ||
      sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "baseline: cannot open %s\n", path.toUtf8().constData());
    // SQLite usually hands out a handle even when opening fails, so it is closed here. The null
    // then makes later calls report SQLITE_CANTOPEN, and closing null in the destructor does
    // nothing.
    sqlite3_close(db_);
    db_ = nullptr;
    failed_ = true;
  }
}

BareDb::~BareDb() { sqlite3_close(db_); }

// The message is the connection's latest error, so call this right after the call that gave rc.
bool BareDb::Report(int rc, const char* sql) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  failed_ = true;
  std::fprintf(stderr, "baseline: statement failed: %s: %s\n", sql, db_ ? sqlite3_errmsg(db_) : "no connection");
  return false;
}

bool BareDb::Exec(const std::string& sql) {
  if (!db_) return Report(SQLITE_CANTOPEN, sql.c_str());
  return Report(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), sql.c_str());
}

bool BareDb::ReadAll(const std::string& sql, long* rows) {
  if (!db_) return Report(SQLITE_CANTOPEN, sql.c_str());
  kv::SqlStatement statement;
  if (!Report(statement.Prepare(db_, sql.c_str()), sql.c_str())) return false;
  sqlite3_stmt* st = statement.get();
  const int columns = sqlite3_column_count(st);
  int rc;
  long count = 0;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    ++count;
    // Fetching each column as text makes the engine read and convert the values, so the pass bears
    // that cost.
    for (int c = 0; c < columns; ++c) sqlite3_column_text(st, c);
  }
  if (rows) *rows = count;
  return Report(rc, sql.c_str());
}

std::optional<double> BareDb::Number(const std::string& sql) {
  if (!db_) {
    Report(SQLITE_CANTOPEN, sql.c_str());
    return std::nullopt;
  }
  kv::SqlStatement statement;
  if (!Report(statement.Prepare(db_, sql.c_str()), sql.c_str())) return std::nullopt;
  const int rc = sqlite3_step(statement.get());
  // A query without rows ends in SQLITE_DONE, which Report accepts, hence the separate test for a
  // row.
  if (!Report(rc, sql.c_str()) || rc != SQLITE_ROW || sqlite3_column_type(statement.get(), 0) == SQLITE_NULL)
    return std::nullopt;
  return sqlite3_column_double(statement.get(), 0);
}

// Rows taken before an error stay with the caller, so the result must be checked. Text pointers
// from the statement last only until the next step; `take` has to copy what it keeps.
bool BareDb::EachRow(const std::string& sql, const std::function<void(sqlite3_stmt*, int columns)>& take) {
  if (!db_) return Report(SQLITE_CANTOPEN, sql.c_str());
  kv::SqlStatement statement;
  if (!Report(statement.Prepare(db_, sql.c_str()), sql.c_str())) return false;
  sqlite3_stmt* st = statement.get();
  const int columns = sqlite3_column_count(st);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) take(st, columns);
  return Report(rc, sql.c_str());
}

bool BareDb::Rows(const std::string& sql, std::vector<std::string>& rows) {
  rows.clear();
  return EachRow(sql, [&](sqlite3_stmt* st, int columns) {
    std::string row;
    for (int c = 0; c < columns; ++c) {
      if (c > 0) row += '|';
      // NULL adds nothing and so looks like an empty text: NULL and 'b' give "|b". Table keeps the
      // two apart.
      if (const unsigned char* text = sqlite3_column_text(st, c)) row += reinterpret_cast<const char*>(text);
    }
    rows.push_back(std::move(row));
  });
}

bool BareDb::Table(const std::string& sql, std::vector<Cells>& rows) {
  rows.clear();
  return EachRow(sql, [&](sqlite3_stmt* st, int columns) {
    Cells row;
    for (int c = 0; c < columns; ++c) {
      const unsigned char* text = sqlite3_column_text(st, c);
      // Cells are keyed by column name, so result columns need distinct names or the later one
      // replaces the earlier.
      row[sqlite3_column_name(st, c)] =
          text ? std::optional<std::string>(reinterpret_cast<const char*>(text)) : std::nullopt;
    }
    rows.push_back(std::move(row));
  });
}

// Runs at most one statement, on its own connection, closed on return. True also when the asked
// plant is not in this list, as a caller may hold several lists for different moments of the run.
bool MakeAskedPlant(Plants& plants, const QString& path, const std::vector<PlantStatement>& statements) {
  for (const PlantStatement& plant : statements) {
    if (!plants.Asked(plant.name)) continue;
    BareDb project(path, true);
    return project.Exec(plant.sql);
  }
  return true;
}

}  // namespace kvbench
