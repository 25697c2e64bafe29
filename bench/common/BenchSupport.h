#pragma once

// Pieces the benchmark programs share: timing, memory figures, a project
// database in a temporary folder, and bulk writing of generated rows.

#include <QDate>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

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
