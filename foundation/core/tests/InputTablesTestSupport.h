#pragma once

// A project file with the input-history and input-target tables, open in
// the program's database object.

#include "DatabaseTestSupport.h"
#include "InputHistory.h"
#include "InputTarget.h"
#include "SchemaTestSupport.h"

#include <sqlcipher/sqlite3.h>

#include <string>

class InputTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = testdb::NewFile(dir);
    ASSERT_TRUE(db().CreateEngine());
    db().SetBusyTimeout(50);
    ASSERT_TRUE(db().Open(path, false, false, testdb::kKey));
    kvtest::CreateProjectTables(db(), {"データ入力", "入力対象"});
    // The lists of the project opened before.
    ASSERT_TRUE(InputHistory::Load());
    ASSERT_TRUE(LoadInputTargets());
  }
  void TearDown() override { db().Close(); }

  static yxDAODataBase& db() { return kv::TheDatabase(); }

  // Runs SQLite's own SQL on the file past the program's dialect layer (for
  // triggers that make the program's statements fail).
  void Raw(const char* sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_key(raw, testdb::kKey.data(), int(testdb::kKey.size()));
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
  }

  QTemporaryDir dir;
  std::string path;
};
