// The journal overlay against the engine's own rollback: a file left with a
// hot journal is copied twice; one copy is rolled back by the engine (the
// file rewritten, the journal deleted), the other is read through the
// overlay, and what the overlay shows must be the rolled-back file page for
// page, while its own file and journal stay as they were.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "CipherKey.h"
#include "JournalOverlay.h"

namespace {

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool CopyFile(const QString& from, const QString& to) {
  QFile::remove(to);
  return QFile::copy(from, to);
}

// A connection of its own; `layer` names the file layer (none: the
// engine's).
class Connection {
 public:
  Connection(const QString& path, const std::string& key, int flags, const char* layer = nullptr) {
    ok_ = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, layer) == SQLITE_OK &&
          (key.empty() || kv::ApplyProjectKey(db_, key));
  }
  ~Connection() { sqlite3_close(db_); }
  bool Ok() const { return ok_; }
  sqlite3* get() const { return db_; }
  int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
  std::string Error() const { return sqlite3_errmsg(db_); }

 private:
  sqlite3* db_ = nullptr;
  bool ok_ = false;
};

struct Scenario {
  const char* what;
  std::string key;                    // empty: a plain file
  std::vector<std::string> committed;  // the file as it is before the write
  std::vector<std::string> write;      // the write left uncommitted
};

std::string Rows(int from, int to, int width) {
  std::string sql = "INSERT INTO t(k, v) VALUES";
  for (int i = from; i < to; ++i)
    sql += (i > from ? ",(" : "(") + std::to_string(i) + ",'" + std::string(static_cast<std::size_t>(width), 'a' + i % 26) +
           "')";
  return sql;
}

// What the file reads through the overlay after the engine's rollback on
// it: the whole file as the main file's handle gives it.
QByteArray ThroughOverlay(const QString& path, const std::string& key, std::string* error) {
  kv::JournalOverlay overlay;
  if (!overlay.Ready()) {
    *error = "the overlay's file layer was refused";
    return {};
  }
  Connection c(path, key, SQLITE_OPEN_READWRITE, kv::JournalOverlay::kFileLayer);
  if (!c.Ok() || c.Exec("SELECT count(*) FROM t") != SQLITE_OK) {
    *error = "the overlaid file cannot be read: " + c.Error();
    return {};
  }
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(c.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods) {
    *error = "no handle of the main file";
    return {};
  }
  sqlite3_int64 size = 0;
  if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
    *error = "no size";
    return {};
  }
  QByteArray bytes(static_cast<qsizetype>(size), '\0');
  if (size > 0 && file->pMethods->xRead(file, bytes.data(), static_cast<int>(size), 0) != SQLITE_OK) {
    *error = "the read through the overlay failed";
    return {};
  }
  return bytes;
}

class JournalOverlayTest : public ::testing::TestWithParam<Scenario> {
 protected:
  QString In(const char* name) const { return QDir(dir_.path()).filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir_;
};

TEST_P(JournalOverlayTest, ShowsTheFileAsTheEnginesRollbackLeavesIt) {
  const Scenario& s = GetParam();
  ASSERT_TRUE(dir_.isValid());
  ASSERT_TRUE(QDir(dir_.path()).mkpath("engine") && QDir(dir_.path()).mkpath("overlay"));
  const QString source = In("p.db");
  {
    Connection c(source, s.key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(c.Ok());
    ASSERT_EQ(c.Exec("PRAGMA page_size=1024"), SQLITE_OK);
    ASSERT_EQ(c.Exec("CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT)"), SQLITE_OK) << c.Error();
    for (const std::string& sql : s.committed) ASSERT_EQ(c.Exec(sql), SQLITE_OK) << c.Error();
  }
  const QByteArray committed = ReadFile(source);

  // The writer: a cache of a few pages spills changed pages into the file
  // before the commit that never comes. Its file and journal are copied in
  // the middle of the write, as a writer that died there leaves them.
  {
    Connection writer(source, s.key, SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(writer.Ok());
    ASSERT_EQ(writer.Exec("PRAGMA cache_size=5"), SQLITE_OK);
    ASSERT_EQ(writer.Exec("BEGIN"), SQLITE_OK);
    for (const std::string& sql : s.write) ASSERT_EQ(writer.Exec(sql), SQLITE_OK) << writer.Error();
    for (const char* copy : {"engine/p.db", "overlay/p.db"}) {
      ASSERT_TRUE(CopyFile(source, In(copy)));
      ASSERT_TRUE(CopyFile(source + "-journal", In(copy) + "-journal"));
    }
    ASSERT_EQ(writer.Exec("ROLLBACK"), SQLITE_OK);
  }
  const QByteArray hotFile = ReadFile(In("overlay/p.db"));
  const QByteArray hotJournal = ReadFile(In("overlay/p.db-journal"));
  ASSERT_FALSE(hotJournal.isEmpty());
  ASSERT_NE(hotFile, committed) << "the write reached the file before its commit";

  // The engine rolls its copy back on the first read.
  {
    Connection c(In("engine/p.db"), s.key, SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(c.Ok());
    ASSERT_EQ(c.Exec("SELECT count(*) FROM t"), SQLITE_OK) << c.Error();
  }
  ASSERT_FALSE(QFile::exists(In("engine/p.db-journal")));
  const QByteArray rolledBack = ReadFile(In("engine/p.db"));

  std::string error;
  const QByteArray shown = ThroughOverlay(In("overlay/p.db"), s.key, &error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(shown.size(), rolledBack.size());
  constexpr qsizetype kPage = 1024;
  int differing = 0;
  for (qsizetype at = 0; at < std::max(shown.size(), rolledBack.size()); at += kPage)
    if (shown.mid(at, kPage) != rolledBack.mid(at, kPage) && ++differing <= 5)
      ADD_FAILURE() << "page " << at / kPage + 1 << " differs from the engine's rollback";
  EXPECT_EQ(differing, 0);

  // The overlaid copy is untouched: its file and its journal as they were.
  EXPECT_EQ(ReadFile(In("overlay/p.db")), hotFile);
  EXPECT_EQ(ReadFile(In("overlay/p.db-journal")), hotJournal);
}

const std::string kKey = "overlay test key";

INSTANTIATE_TEST_SUITE_P(
    Writes, JournalOverlayTest,
    ::testing::Values(
        Scenario{"rewritten", "", {Rows(0, 300, 200)}, {"UPDATE t SET v = v || 'changed'"}},
        Scenario{"grown", "", {Rows(0, 20, 100)}, {Rows(20, 600, 300)}},
        Scenario{"rows deleted rewritten and added", "", {Rows(0, 400, 250)},
                 {"DELETE FROM t WHERE k % 3 = 0", "UPDATE t SET v = 'x' || v WHERE k % 3 = 1", Rows(1000, 1100, 400)}},
        Scenario{"keyed, rewritten and grown", kKey, {Rows(0, 300, 200)},
                 {"UPDATE t SET v = upper(v)", Rows(300, 700, 300)}}),
    [](const ::testing::TestParamInfo<Scenario>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

}  // namespace
