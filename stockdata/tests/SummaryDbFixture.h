#pragma once

// One project database shared by the cases of a suite (a fresh keyed file
// costs seconds under the sanitizers), with helpers that write stock,
// shipment and receipt rows and set the summary options.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "Kvdatabasedef.h"
#include "MovementScope.h"
#include "ProjectDataTestSupport.h"
#include "SettingsStore.h"
#include "SqlQuote.h"
#include "Stockfolderdef.h"
#include "Summaryoptiondef.h"
#include "yxDAODataBase.h"

namespace kvtest {

class SummaryDbSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    kv::SetSettingsFilePath(dir_->filePath(QStringLiteral("Ferrowyn/Morvane.ini")));
    ASSERT_TRUE(InitDatabaseEngine());
    const QString folder = dir_->filePath(QStringLiteral("project"));
    ASSERT_TRUE(MakeCurrentProjectFolder(folder));
    ASSERT_EQ(kv::OpenProjectFile(QDir(folder).filePath(QStringLiteral("kvpro.mdb"))), kv::ProjectFileOpen::Open);
  }
  static void TearDownTestSuite() {
    CloseProjectDatabase();
    kv::SetSettingsFilePath(QString());
    dir_.reset();
  }

  void SetUp() override {
    ClearMovements();
    SummaryOptions = SummaryOptionRecord();
    StockFolderRecordInitWithId(CurrentFolder, 2);
  }
  // Loading the summary options also sets the movement queries' scope; the
  // next test of the process starts from the scope a fresh process has.
  void TearDown() override {
    SummaryOptions = SummaryOptionRecord();
    kv::SetInOutScopeWholeProject(false);
  }

  static void ClearMovements() {
    Exec("DELETE FROM 在庫データ");
    Exec("DELETE FROM 販売データ");
    Exec("DELETE FROM 入庫履歴");
  }

  static void Exec(const std::string& sql) {
    (void)kv::TheDatabase().Execute(sql);
    ASSERT_FALSE(kv::TheDatabase().LastExecuteRefused()) << sql;
  }

  // A number or NULL for the empty text.
  static std::string Num(const std::string& value) { return value.empty() ? "NULL" : value; }

  static void AddItem(const std::string& turn, const std::string& name, int folder,
                      const std::string& cost, const std::string& quantity = "",
                      const std::string& amount = "") {
    Exec("INSERT INTO 在庫データ (品番,商品名,フォルダＩＤ,原価,在庫数,在庫金額) VALUES (" +
         kv::SqlQuote(turn) + "," + kv::SqlQuote(name) + "," + std::to_string(folder) + "," +
         Num(cost) + "," + Num(quantity) + "," + Num(amount) + ")");
  }
  static void AddShipment(const std::string& turn, const std::string& date,
                          const std::string& quantity, const std::string& transfer = "",
                          const std::string& profit = "") {
    Exec("INSERT INTO 販売データ (品番,販売日,出庫数,振込金額,粗利) VALUES (" + kv::SqlQuote(turn) +
         "," + kv::SqlQuote(date) + "," + Num(quantity) + "," + Num(transfer) + "," +
         Num(profit) + ")");
  }
  static void AddReceipt(const std::string& turn, const std::string& date,
                         const std::string& quantity) {
    Exec("INSERT INTO 入庫履歴 (品番,日付,入庫数) VALUES (" + kv::SqlQuote(turn) + "," +
         kv::SqlQuote(date) + "," + Num(quantity) + ")");
  }

  static inline std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace kvtest
