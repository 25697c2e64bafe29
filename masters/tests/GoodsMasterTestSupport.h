/*
 * Gives each test a project database and points the program's global project and settings at it.
 * SetUp() runs the base fixture first, then saves both globals and loads the list items;
 * TearDown() puts the globals back before the base cleans up. Derived fixtures must call both.
 * Most helpers go through the program's own database object, while RawExec() opens a second
 * connection to the same file.
 */
#pragma once

// A project database for the goods-master tests, with helpers to put goods
// masters and stock rows into it and to read them back.

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QString>

#include <string>

#include "CipherKey.h"
#include "GoodsMasterRecord.h"
#include "Kvsetsdef.h"
#include "ProjectDbTestSupport.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "RegistrySettings.h"
#include "SqlQuote.h"
#include "yxDAODataBase.h"

namespace gmtest {

inline QString U(const char* text) { return QString::fromUtf8(text); }

class GoodsMasterDbTest : public kvtest::ProjectDbTest {
 protected:
  void SetUp() override {
    kvtest::ProjectDbTest::SetUp();
    savedProject_ = CurrentProject;
    savedSettings_ = ProjectSettings;
    CurrentProject.Symbol = QStringLiteral("GMTEST");
    CurrentProject.Dir = ProjectDir();
    ASSERT_GE(LoadGoodsMasterListItems(false), 0);
  }
  void TearDown() override {
    CurrentProject = savedProject_;
    ProjectSettings = savedSettings_;
    kvtest::ProjectDbTest::TearDown();
  }

  static bool Exec(const QString& sql) { return kv::TheDatabase().Execute(sql); }
  static std::string Cell(const QString& sql) { return kvtest::Scalar(sql.toStdString()); }
  static std::string GoodsCell(const QString& id, const char* column) {
    // The column name goes in as it is, the ID as a quoted literal. Passing both to one arg() call
    // keeps a %1 inside the ID from being replaced.
    return Cell(QStringLiteral("SELECT %1 FROM 商品マスタ WHERE 商品ID=%2").arg(U(column), kv::SqlQuote(id)));
  }
  static std::string StockCell(const char* goodsTurn, const char* column) {
    return Cell(QStringLiteral("SELECT %1 FROM 在庫データ WHERE 品番='%2'").arg(U(column), U(goodsTurn)));
  }
  static int GoodsRowCount() { return std::stoi(Cell(QStringLiteral("SELECT COUNT(*) FROM 商品マスタ"))); }

  static GoodsMasterRecord Master(const char* id, const char* name = "品名") {
    GoodsMasterRecord r;
    r.商品ID = U(id);
    r.商品名 = U(name);
    return r;
  }
  static void AddMaster(const GoodsMasterRecord& r) { ASSERT_TRUE(r.Save()) << r.商品ID.toStdString(); }

  // Plain engine SQL beside the program's dialect (triggers).
  void RawExec(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(DbPath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // SQLCipher needs the key before the first statement; without it the encrypted file cannot be
    // read.
    ASSERT_TRUE(kv::ApplyProjectKey(db, kv::DatabasePassword().toStdString()));
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }

  ProjectRecord savedProject_;
  ProjectSettingsRecord savedSettings_;
};

}  // namespace gmtest
