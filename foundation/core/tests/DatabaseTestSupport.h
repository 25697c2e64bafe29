#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "yxDAODataBase.h"

namespace testdb {

inline const std::string kKey = "test-key-0123";

// An empty file: the database object opens existing files only.
inline std::string NewFile(const QTemporaryDir& dir, const char* name = "kvpro.mdb") {
  const QString path = dir.filePath(QString::fromUtf8(name));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.close();
  return path.toStdString();
}

// Every row of a query as cell texts; the first row holds the names.
inline std::vector<std::vector<std::string>> Query(yxDAODataBase& db, const std::string& sql) {
  yxDAORecordset rs;
  db.OpenRecordset(sql, rs);
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> names;
  rs.LoadFieldNames(names);
  out.push_back(names);
  std::vector<DbValue> row;
  while (rs.FetchRow(row, static_cast<int>(names.size()))) {
    std::vector<std::string> cells;
    for (const auto& v : row) cells.push_back(v.ToText());
    out.push_back(cells);
  }
  return out;
}

// The one cell of a one-value query.
inline std::string Scalar(yxDAODataBase& db, const std::string& sql) {
  const auto rows = Query(db, sql);
  return rows.size() > 1 && !rows[1].empty() ? rows[1][0] : std::string("<no row>");
}

class DbFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = NewFile(dir);
    ASSERT_TRUE(db.CreateEngine());
    db.SetBusyTimeout(50);
    ASSERT_TRUE(db.Open(path, false, false, kKey));
  }

  QTemporaryDir dir;
  std::string path;
  yxDAODataBase db;
};

}  // namespace testdb
