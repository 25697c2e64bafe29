#pragma once

// One project database shared by the cases of a suite (a fresh keyed file
// costs seconds under the sanitizers), with helpers that write stock,
// shipment and receipt rows and set the summary options.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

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

  // One row of either history: 種別 2 is a shipment row of 販売データ, the
  // others receiving rows of 入庫履歴 (1 a take-back with its shares of its
  // shipment's profit and 振込金額 as 粗利 and 仕入, 4 a stock-taking with
  // the counted quantity); `cost` is the row's own 原価 (a receiving row's
  // may differ from the item's today).
  struct Movement {
    std::string turn;
    std::string date;
    std::string time;
    int kind = 0;
    std::string quantity;
    std::string transfer = "";  // 振込金額 of a shipment, 仕入 of a take-back
    std::string profit = "";
    std::string cost = "";
  };
  static void AddMovement(const Movement& m) {
    if (m.kind == 2) {
      Exec("INSERT INTO 販売データ (品番,販売日,時刻,種別,出庫数,振込金額,粗利) VALUES (" + kv::SqlQuote(m.turn) +
           "," + kv::SqlQuote(m.date) + "," + kv::SqlQuote(m.time) + ",2," + Num(m.quantity) + "," +
           Num(m.transfer) + "," + Num(m.profit) + ")");
    } else {
      Exec("INSERT INTO 入庫履歴 (品番,日付,時刻,種別,入庫数,仕入,粗利,原価) VALUES (" + kv::SqlQuote(m.turn) + "," +
           kv::SqlQuote(m.date) + "," + kv::SqlQuote(m.time) + "," + std::to_string(m.kind) + "," + Num(m.quantity) +
           "," + Num(m.transfer) + "," + Num(m.profit) + "," + Num(m.cost) + ")");
    }
  }

  // Three items through 2024 with receipts at another cost than today's,
  // stock-takings that find the stock as booked, lower it and raise it, and
  // partial and whole take-backs of profitable and loss-making shipments.
  // Worked by hand (valued at today's 原価: 商品A 10, 商品B 100, 商品C 50):
  //   March   A in 100, out 30 (振込金額 450, 粗利 150), counted 70 = the book
  //   April   A on one day: in 5, counted 65 where the book is 75 (−10, −100
  //           yen), out 2 (30, 粗利 10): stock 63, 630 yen
  //   May     B in 10, out 4 (600, 粗利 200), 2 taken back (粗利 −100, 振込金額
  //           300): out 2 in all; A counted 72 where the book is 63 (+9, +90
  //           yen): stock A 72 + B 8 = 1,520 yen
  //   June    B out 3 (450, 粗利 150), all 3 taken back (−150, 450): out 0,
  //           1,520 yen
  //   July    C in 4, out 4 at a loss (100, 粗利 −100), 1 taken back (+25, 25):
  //           out 3, 1,570 yen
  // A take-back is no receipt: its pieces come off what went out.
  static void AddStockTakingAndTakeBackProject() {
    AddItem("CA", "商品A", 2, "10");
    AddItem("CB", "商品B", 2, "100");
    AddItem("CC", "商品C", 3, "50");
    const Movement movements[] = {
        {"CA", "2024/03/01", "", 0, "100", "", "0", "8"},
        {"CA", "2024/03/05", "", 2, "30", "450", "150"},
        {"CA", "2024/03/20", "", 4, "70"},
        {"CA", "2024/04/10", "090000", 0, "5", "", "0", "10"},
        {"CA", "2024/04/10", "100000", 4, "65"},
        {"CA", "2024/04/10", "110000", 2, "2", "30", "10"},
        {"CB", "2024/05/01", "", 0, "10", "", "0", "90"},
        {"CB", "2024/05/03", "", 2, "4", "600", "200"},
        {"CB", "2024/05/10", "", 1, "2", "300", "-100", "100"},
        {"CA", "2024/05/15", "", 4, "72"},
        {"CB", "2024/06/02", "", 2, "3", "450", "150"},
        {"CB", "2024/06/05", "", 1, "3", "450", "-150", "100"},
        {"CC", "2024/07/01", "", 0, "4", "", "0", "50"},
        {"CC", "2024/07/02", "", 2, "4", "100", "-100"},
        {"CC", "2024/07/03", "", 1, "1", "25", "25", "50"},
    };
    for (const Movement& m : movements) AddMovement(m);
  }

  // The monthly lines of that project for 2024 (January on, closing at the
  // month's end, the whole project), as shown (出庫数, 出庫金額 and 振込金額
  // less what the take-backs returned and paid back): the line (0 the
  // carry-over),
  // then 入庫数, 入庫金額, 出庫数, 出庫金額, 振込金額, 粗利, 在庫金額,
  // 月間在庫回転率 and 月間利益率(%).
  struct ShownLine {
    int line;
    std::vector<std::string> figures;
  };
  static const std::vector<ShownLine>& StockTakingAndTakeBackMonths() {
    static const std::vector<ShownLine> lines = {
        {0, {"", "", "", "", "", "", "0", "", ""}},
        {2, {"", "", "", "", "", "", "0", "", ""}},
        {3, {"100", "1,000", "30", "300", "450", "150", "700", "0.86", "33.33"}},
        {4, {"5", "50", "2", "20", "30", "10", "630", "0.03", "33.33"}},
        // 2 × 200 / (630 + 1,520); nothing stayed sold in June.
        {5, {"10", "1,000", "2", "200", "300", "100", "1,520", "0.19", "33.33"}},
        {6, {"", "", "0", "0", "0", "0", "1,520", "", ""}},
        {7, {"4", "200", "3", "150", "75", "-75", "1,570", "0.10", "-100.00"}},
        {12, {"", "", "", "", "", "", "1,570", "", ""}},
    };
    return lines;
  }

  static inline std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace kvtest
