// The three importers without a window (no Qt GUI in this runner): decoded
// rows, links and options in, an outcome out; the check pass, the writes,
// progress and cancel, a refused row, and memory put back after a rollback.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "ClsStockDataList.h"
#include "GoodsMasterImporter.h"
#include "MoneyAmount.h"
#include "MovementData.h"
#include "ProjectDataTestSupport.h"
#include "SalesDataList.h"
#include "ShipSummaryList.h"
#include "ShipmentImporter.h"
#include "StockImporter.h"
#include "StockListLoad.h"
#include "StockRecord.h"
#include "Waresummarylistdef.h"
#include "yxDAODataBase.h"

using namespace kvtest;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// Rows as a source decodes them: the fields of each line, lines from 2 on
// (line 1 was the header).
kv::ImportRows Rows(std::initializer_list<QStringList> rows) {
  kv::ImportRows out;
  int line = 2;
  for (const QStringList& fields : rows) out.table.AppendRow(fields, line++);
  out.count = out.table.RowCount();
  out.columnCount = out.count == 0 ? 0 : out.table.FieldCount(0);
  return out;
}

kv::ImportLinks Links(std::initializer_list<std::pair<const char*, int>> columns) {
  kv::ImportLinks links;
  for (const auto& [key, column] : columns) links.columns[U(key)] = column;
  links.names[U("品番")] = U("品番表示");
  return links;
}

class ImportersTest : public MovementDataTest {
 protected:
  void SetUp() override {
    MovementDataTest::SetUp();
    ASSERT_TRUE(FillSmallProject());
    ASSERT_TRUE(tmp.isValid());
    clock = std::make_unique<kv::ScopedImportClock>([] { return QDateTime(QDate(2024, 6, 7), QTime(8, 9, 10)); });
  }
  void TearDown() override {
    clock.reset();
    MovementDataTest::TearDown();
  }
  QString WriteFile(const QString& name, const QByteArray& bytes) {
    QFile f(tmp.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  QStringList ImageFiles() const {
    QStringList files;
    QDirIterator it(QDir(ProjectDir()).filePath(QStringLiteral("IMAGE")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    return files;
  }
  // Follows an import: the rows reported, and a cancel at one of them.
  kv::ImportProgress Follow(int cancelAt = -1) {
    kv::ImportProgress progress;
    progress.cancelRequested = [this] { return cancelled; };
    progress.rowReached = [this, cancelAt](int row) {
      reached.push_back(row);
      if (row == cancelAt) cancelled = true;
    };
    return progress;
  }

  QTemporaryDir tmp;
  std::unique_ptr<kv::ScopedImportClock> clock;
  std::vector<int> reached;
  bool cancelled = false;
};

TEST_F(ImportersTest, StockRowsAreCheckedThenWritten) {
  WriteFile(QStringLiteral("p.png"), "picture bytes");
  const kv::ImportRows rows = Rows({{"a001", "追加", "4", "p.png"},  // the stored A001, in another case
                                    {"", "キーなし", "1", ""},
                                    {"N1", "新品", "2", ""},
                                    {" ", "", "", ""}});
  const kv::ImportLinks links = Links({{"品番", 0}, {"商品名", 1}, {"仕入個数", 2}, {"写真１", 3}});
  kv::StockImportOptions options;
  options.pictureFolder = tmp.path();
  kv::ImportCheck check;
  kv::CheckStockImport(rows, links, options, check);
  EXPECT_EQ(check.RefusedRows(), 1);
  EXPECT_TRUE(check.IsRefused(1));
  ASSERT_EQ(check.Findings().size(), 1u);
  EXPECT_EQ(check.Findings()[0].line, 3);
  EXPECT_EQ(check.Findings()[0].column, U("品番表示"));

  const kv::ImportOutcome outcome = kv::ImportStockRows(GlobalStockList, rows, links, check, options, Follow());
  ASSERT_EQ(outcome.result, kv::ImportResult::Done);
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 3, 4})) << "every row, then the end of the rows";
  EXPECT_EQ(outcome.leftOut, 0);
  EXPECT_EQ(outcome.touchedItems, (QStringList{U("A001"), U("N1")}));
  ASSERT_EQ(outcome.picturesWritten.size(), 1);
  EXPECT_TRUE(QFileInfo(outcome.picturesWritten[0]).isFile());
  EXPECT_EQ(Scalar("SELECT 商品名 FROM 在庫データ WHERE 品番='A001'"), "追加");
  EXPECT_EQ(Scalar("SELECT 在庫数 FROM 在庫データ WHERE 品番='A001'"), "16");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 入庫履歴 WHERE 品番='A001' AND 入庫数=4 AND 日付='2024/06/07'"), "1");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 在庫データ WHERE 品番=''"), "0");
  // The list holds no copy of the new items: the window reads it again
  // from the database once the import is done.
  EXPECT_EQ(GlobalStockList.FindItem(U("N1")), nullptr);
  EXPECT_EQ(Scalar("SELECT 商品名 FROM 在庫データ WHERE 品番='N1'"), "新品");
  EXPECT_EQ(Scalar("SELECT 在庫数 FROM 在庫データ WHERE 品番='N1'"), "2");
  const QStringList faults = CheckConsistency({{"A001", "N1"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// Each row reads its item as stored when it comes: a later row of an item
// number the file gave before (in another case, too) adds to what the
// earlier row wrote, and a stored spelling in another case is updated, not
// doubled.
TEST_F(ImportersTest, ALaterRowOfTheSameItemAddsToWhatAnEarlierRowWrote) {
  ASSERT_TRUE(kv::TheDatabase().Execute(
      QStringLiteral("UPDATE 在庫データ SET 品番='a001' WHERE 品番='A001'")));
  ASSERT_TRUE(kv::TheDatabase().Execute(QStringLiteral("UPDATE 入庫履歴 SET 品番='a001' WHERE 品番='A001'")));
  ASSERT_TRUE(kv::TheDatabase().ExecuteAccepted(QStringLiteral("UPDATE 販売データ SET 品番='a001' WHERE 品番='A001'")));
  const std::string before = Scalar("SELECT 仕入個数 FROM 在庫データ WHERE 品番='a001'");
  const kv::ImportRows rows = Rows({{"N1", "一", "1"}, {"n1", "二", "2"}, {"A001", "三", "4"}, {"ａ001", "四", ""}});
  const kv::ImportLinks links = Links({{"品番", 0}, {"商品名", 1}, {"仕入個数", 2}});
  kv::ImportCheck check;
  kv::CheckStockImport(rows, links, {}, check);
  ASSERT_TRUE(check.Empty());
  const kv::ImportOutcome outcome = kv::ImportStockRows(GlobalStockList, rows, links, check, {}, Follow());
  ASSERT_EQ(outcome.result, kv::ImportResult::Done);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 在庫データ WHERE 品番='N1'"), "1");
  EXPECT_EQ(Scalar("SELECT 商品名 FROM 在庫データ WHERE 品番='N1'"), "二");
  EXPECT_EQ(Scalar("SELECT 仕入個数 FROM 在庫データ WHERE 品番='N1'"), "3");
  EXPECT_EQ(Scalar("SELECT 在庫数 FROM 在庫データ WHERE 品番='N1'"), "3");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 入庫履歴 WHERE 品番='N1'"), "2");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 在庫データ WHERE 品番 IN ('A001','a001')"), "1");
  EXPECT_EQ(Scalar("SELECT 品番 || 商品名 FROM 在庫データ WHERE 品番='A001'"), "a001四");
  EXPECT_EQ(Scalar("SELECT 仕入個数 FROM 在庫データ WHERE 品番='a001'"), std::to_string((before.empty() ? 0 : std::stoi(before)) + 4));
  const QStringList faults = CheckConsistency({{"a001", "N1"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(ImportersTest, AStockImportThatDoesNotGoThroughLeavesDatabaseListAndPicturesAsTheyWere) {
  WriteFile(QStringLiteral("p.png"), "picture bytes");
  const kv::ImportRows rows = Rows({{"N1", "一", "1", "p.png"}, {"N2", "二", "2", ""}, {"N3", "三", "3", ""}});
  const kv::ImportLinks links = Links({{"品番", 0}, {"商品名", 1}, {"仕入個数", 2}, {"写真１", 3}});
  kv::StockImportOptions options;
  options.pictureFolder = tmp.path();
  const struct {
    const char* name;
    int cancelAt;           // the row whose report cancels, or -1
    const char* trigger;    // refuses a write, or null
    kv::ImportResult result;
    int failedLine;
  } cases[] = {
      {"cancelled at the second row", 1, nullptr, kv::ImportResult::Cancelled, 0},
      {"the second row's history refused",
       -1,
       "CREATE TRIGGER refuse BEFORE INSERT ON 入庫履歴 WHEN NEW.品番='N2' BEGIN SELECT RAISE(ABORT,'no'); END",
       kv::ImportResult::RowFailed, 3},
  };
  const QString before = DumpTouchedTables();
  const QStringList filesBefore = ImageFiles();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reached.clear();
    cancelled = false;
    SecondConnection other(DbPath());
    if (c.trigger) {
      ASSERT_EQ(other.Exec(c.trigger), 0);
    }
    const kv::ImportOutcome outcome =
        kv::ImportStockRows(GlobalStockList, rows, links, kv::ImportCheck(), options, Follow(c.cancelAt));
    if (c.trigger) {
      ASSERT_EQ(other.Exec("DROP TRIGGER refuse"), 0);
    }
    EXPECT_EQ(outcome.result, c.result);
    if (c.result == kv::ImportResult::RowFailed) {
      EXPECT_EQ(outcome.failedLine, c.failedLine);
      EXPECT_EQ(outcome.failedKey, U("N2"));
    }
    EXPECT_EQ(DumpTouchedTables(), before);
    EXPECT_EQ(ImageFiles(), filesBefore) << "the picture the first row copied is deleted again";
    EXPECT_EQ(GlobalStockList.FindItem(U("N1")), nullptr) << "the list holds what the database holds";
  }
}

TEST_F(ImportersTest, ShipmentRowsBecomeSalesRowsOfStoredItems) {
  const kv::ImportRows rows = Rows({{"a001", "2", "2024/05/05"}, {"NONE", "1", "2024/05/05"}, {"B001", "1x", ""}});
  const kv::ImportLinks links = Links({{"品番", 0}, {"出庫数", 1}, {"販売日", 2}});
  kv::ImportCheck check;
  kv::CheckShipmentImport(rows, links, check);
  EXPECT_EQ(check.RefusedRows(), 1) << "an item number that names no item";
  EXPECT_TRUE(check.IsRefused(1));
  EXPECT_EQ(check.ConvertedCells(), 1) << "a quantity with text after its number";

  const std::size_t salesBefore = GlobalSalesDataList.Records().size();
  SecondConnection other(DbPath());
  ASSERT_EQ(other.Exec("CREATE TRIGGER refuse BEFORE INSERT ON 販売データ WHEN NEW.品番='B001' "
                       "BEGIN SELECT RAISE(ABORT,'no'); END"),
            0);
  kv::ImportOutcome outcome = kv::ImportShipmentRows(GlobalStockList, rows, links, check, Follow());
  EXPECT_EQ(outcome.result, kv::ImportResult::RowFailed);
  EXPECT_EQ(outcome.failedLine, 4);
  EXPECT_EQ(GlobalSalesDataList.Records().size(), salesBefore) << "the sales list as it was";
  ASSERT_EQ(other.Exec("DROP TRIGGER refuse"), 0);

  outcome = kv::ImportShipmentRows(GlobalStockList, rows, links, check, Follow());
  ASSERT_EQ(outcome.result, kv::ImportResult::Done);
  EXPECT_EQ(outcome.touchedItems, (QStringList{U("A001"), U("B001")}));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 販売データ WHERE 品番='A001' AND 出庫数=2 AND 種別=2"), "1");
  EXPECT_EQ(GlobalStockList.FindItem(U("A001"))->在庫数, 10) << "the listed item shows its new totals";
  const QStringList faults = CheckConsistency({{"A001", "B001"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The rows of a CSV file as the import windows read them: UTF-8 bytes, the
// first line the header.
kv::ImportRows FileRows(const QString& path) {
  kv::ImportRows rows;
  EXPECT_TRUE(kv::ReadImportFileRows(path, rows.table).Ok());
  rows.first = 1;
  rows.count = rows.table.RowCount() - 1;
  rows.columnCount = rows.table.FieldCount(0);
  return rows;
}

// A file with one fault of each kind: the question lists the rows left out
// under their count and the converted cells, with what each becomes, under
// theirs; a line whose quotes do not close is named as such; Yes writes
// every row but those left out, and the counts of the end say so.
TEST_F(ImportersTest, TheQuestionSaysWhichRowsAreLeftOutAndWhatCellsBecome) {
  const QString longName(5000, u'名');
  const kv::ImportRows rows =
      FileRows(WriteFile(QStringLiteral("stock.csv"), (QStringLiteral("品番,商品名,仕入\r\n"
                                                                      "\"BAD-1,壊れ\"た,100\r\n"
                                                                      "P-001\r\n"
                                                                      "P-002,値段なし,abc\r\n"
                                                                      "P-003,") +
                                                       longName + QStringLiteral(",100\r\nP-004,大きい,1e309\r\n"))
                                                          .toUtf8()));
  kv::ImportLinks links;
  links.columns = {{U("品番"), 0}, {U("商品名"), 1}, {U("仕入"), 2}};
  kv::ImportCheck check;
  kv::CheckStockImport(rows, links, {}, check);
  EXPECT_EQ(check.RefusedRows(), 2);
  EXPECT_EQ(check.ConvertedCells(), 3);
  EXPECT_EQ(check.Question(),
            U("取り込みデータを確認しました。\n"
              "取り込めない行：2行（次の行は取り込みません）\n"
              "　5行目 商品名 [名名名名名名名名名名名名名名名名名名名名…] 長すぎます（255文字まで）\n"
              "　6行目 仕入 [1e309] 数値の範囲外です\n"
              "変換して取り込む値：3件\n"
              "　2行目 品番 [BAD-1,壊れた,100] 引用符が閉じていないため、区切り文字を含めて一つの項目になっています"
              " → 一つの項目のまま取り込みます\n"
              "　3行目 項目数が1個です（先頭行は3個） → 足りない項目は空欄で取り込みます\n"
              "　4行目 仕入 [abc] 数値ではありません → 0として取り込みます\n"
              "取り込めない行を除いて取り込みますか？"));

  const kv::ImportOutcome outcome = kv::ImportStockRows(GlobalStockList, rows, links, check, {}, Follow());
  ASSERT_EQ(outcome.result, kv::ImportResult::Done);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 在庫データ WHERE 品番 IN ('P-003','P-004')"), "0");
  EXPECT_EQ(Scalar("SELECT 商品名 FROM 在庫データ WHERE 品番='BAD-1,壊れた,100'"), "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 在庫データ WHERE 品番='P-001'"), "1");
  EXPECT_EQ(Scalar("SELECT 仕入 FROM 在庫データ WHERE 品番='P-002'"), "0");
  EXPECT_EQ(kv::ImportDoneCounts(rows, check, outcome),
            U("取り込んだ行：3行\n取り込まなかった行：2行\n変換して取り込んだ値：3件"));
}

// The stock import reads its quantities and prices by the same rule as the
// shipment import: a hexadecimal form is no number, a fifth decimal is
// rounded away as the column keeps it, and the question names both before
// anything is written; what is stored is what it named.
TEST_F(ImportersTest, StockNumbersAreNamedAsTheyWillBeStored) {
  const kv::ImportRows rows = FileRows(WriteFile(
      QStringLiteral("stock.csv"), U("品番,仕入個数,仕入\r\nQ-1,1.23456,0x10\r\nQ-2,0.00001,12.5\r\n").toUtf8()));
  kv::ImportLinks links;
  links.columns = {{U("品番"), 0}, {U("仕入個数"), 1}, {U("仕入"), 2}};
  kv::ImportCheck check;
  kv::CheckStockImport(rows, links, {}, check);
  EXPECT_EQ(check.Question(),
            U("取り込みデータを確認しました。\n"
              "変換して取り込む値：3件\n"
              "　2行目 仕入 [0x10] 数値ではありません → 0として取り込みます\n"
              "　2行目 仕入個数 [1.23456] 小数点以下は4桁までです → 1.2346として取り込みます\n"
              "　3行目 仕入個数 [0.00001] 小数点以下は4桁までです → 0として取り込みます\n"
              "取り込みますか？"));
  const kv::ImportOutcome outcome = kv::ImportStockRows(GlobalStockList, rows, links, check, {}, Follow());
  ASSERT_EQ(outcome.result, kv::ImportResult::Done);
  EXPECT_EQ(Scalar("SELECT 仕入個数 FROM 在庫データ WHERE 品番='Q-1'"), "1.2346");
  EXPECT_EQ(Scalar("SELECT 在庫数 FROM 在庫データ WHERE 品番='Q-1'"), "1.2346");
  EXPECT_EQ(Scalar("SELECT 仕入 FROM 在庫データ WHERE 品番='Q-1'"), "0");
  EXPECT_EQ(Scalar("SELECT 仕入個数 FROM 在庫データ WHERE 品番='Q-2'"), "0");
  EXPECT_EQ(Scalar("SELECT 仕入 FROM 在庫データ WHERE 品番='Q-2'"), "12.5");
}

// A shipment row without a quantity ships nothing: it is left out, whether
// its line holds only the item number or an empty 出庫数.
TEST_F(ImportersTest, AShipmentRowWithoutAQuantityIsLeftOut) {
  const kv::ImportRows rows = FileRows(WriteFile(
      QStringLiteral("ship.csv"),
      QStringLiteral("品番,出庫数,販売日\r\nA001,2,2024/05/05\r\nP002\r\nB001,,2024/05/05\r\nP001,1\r\n").toUtf8()));
  kv::ImportLinks links;
  links.columns = {{U("品番"), 0}, {U("出庫数"), 1}, {U("販売日"), 2}};
  kv::ImportCheck check;
  kv::CheckShipmentImport(rows, links, check);
  EXPECT_EQ(check.Question(),
            U("取り込みデータを確認しました。\n"
              "取り込めない行：2行（次の行は取り込みません）\n"
              "　3行目 出庫数 [] 空です\n"
              "　4行目 出庫数 [] 空です\n"
              "変換して取り込む値：1件\n"
              "　5行目 項目数が2個です（先頭行は3個） → 足りない項目は空欄で取り込みます\n"
              "取り込めない行を除いて取り込みますか？"));
  const auto count = [](const char* sql) { return std::stoi(Scalar(sql)); };
  const int before = count("SELECT COUNT(*) FROM 販売データ");
  const int withoutQuantity = count("SELECT COUNT(*) FROM 販売データ WHERE 出庫数 IS NULL");
  const kv::ImportOutcome outcome = kv::ImportShipmentRows(GlobalStockList, rows, links, check, Follow());
  ASSERT_EQ(outcome.result, kv::ImportResult::Done);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 販売データ"), before + 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 販売データ WHERE 出庫数 IS NULL"), withoutQuantity);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 販売データ WHERE 品番='P002' OR (品番='B001' AND 販売日='2024/05/05')"), "0");
  const QStringList faults = CheckConsistency({{"A001", "B001", "P001", "P002"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// A shipment row's 出庫数 decides whether it is a shipment: none, one that
// is no number (a hexadecimal form included) or 0, also once rounded to the
// four decimals the column keeps, ships nothing and the row is left out,
// named in the question and counted at the end; one of more decimals is
// stored rounded and named so; a negative one brings pieces back, as the
// shipping window allows, and is stored as it stands after the question has
// named it.
TEST_F(ImportersTest, AShipmentQuantityThatShipsNothingIsLeftOutAndANegativeOneIsNamed) {
  struct Case {
    const char* quantity;
    const char* question;
    const char* end;
    double stored;  // 0: no row written
  };
  const Case cases[] = {
      {"abc",
       "取り込みデータを確認しました。\n"
       "取り込めない行：1行（次の行は取り込みません）\n"
       "　2行目 出庫数 [abc] 数値ではありません\n"
       "取り込めない行を除いて取り込みますか？",
       "取り込んだ行：0行\n取り込まなかった行：1行", 0},
      {"0x10",
       "取り込みデータを確認しました。\n"
       "取り込めない行：1行（次の行は取り込みません）\n"
       "　2行目 出庫数 [0x10] 数値ではありません\n"
       "取り込めない行を除いて取り込みますか？",
       "取り込んだ行：0行\n取り込まなかった行：1行", 0},
      {"0",
       "取り込みデータを確認しました。\n"
       "取り込めない行：1行（次の行は取り込みません）\n"
       "　2行目 出庫数 [0] 0では出庫できません\n"
       "取り込めない行を除いて取り込みますか？",
       "取り込んだ行：0行\n取り込まなかった行：1行", 0},
      {"0.00001",
       "取り込みデータを確認しました。\n"
       "取り込めない行：1行（次の行は取り込みません）\n"
       "　2行目 出庫数 [0.00001] 小数点以下4桁に丸めると0です（0では出庫できません）\n"
       "取り込めない行を除いて取り込みますか？",
       "取り込んだ行：0行\n取り込まなかった行：1行", 0},
      {"-0.00004",
       "取り込みデータを確認しました。\n"
       "取り込めない行：1行（次の行は取り込みません）\n"
       "　2行目 出庫数 [-0.00004] 小数点以下4桁に丸めると0です（0では出庫できません）\n"
       "取り込めない行を除いて取り込みますか？",
       "取り込んだ行：0行\n取り込まなかった行：1行", 0},
      {"1.23456",
       "取り込みデータを確認しました。\n"
       "変換して取り込む値：1件\n"
       "　2行目 出庫数 [1.23456] 小数点以下は4桁までです → 1.2346として取り込みます\n"
       "取り込みますか？",
       "取り込んだ行：1行\n変換して取り込んだ値：1件", 1.2346},
      {"-2",
       "取り込みデータを確認しました。\n"
       "確認が必要な値：1件（そのまま取り込みます）\n"
       "　2行目 出庫数 [-2] マイナスの出庫数です → 在庫数に2を加えて取り込みます\n"
       "取り込みますか？",
       "取り込んだ行：1行", -2},
      {"",
       "取り込みデータを確認しました。\n"
       "取り込めない行：1行（次の行は取り込みません）\n"
       "　2行目 出庫数 [] 空です\n"
       "取り込めない行を除いて取り込みますか？",
       "取り込んだ行：0行\n取り込まなかった行：1行", 0},
  };
  kv::ImportLinks links;
  links.columns = {{U("品番"), 0}, {U("出庫数"), 1}, {U("販売日"), 2}};
  const auto count = [](const std::string& sql) { return std::stoi(Scalar(sql)); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quantity);
    const kv::ImportRows rows = FileRows(WriteFile(
        QStringLiteral("ship.csv"),
        (U("品番,出庫数,販売日\r\nA001,") + U(c.quantity) + U(",2024/05/05\r\n")).toUtf8()));
    kv::ImportCheck check;
    kv::CheckShipmentImport(rows, links, check);
    ASSERT_TRUE(check.AsksFirst());
    EXPECT_EQ(check.Question(), U(c.question));
    const int sales = count("SELECT COUNT(*) FROM 販売データ WHERE 品番='A001'");
    const std::string stock = Scalar("SELECT 在庫数 FROM 在庫データ WHERE 品番='A001'");
    const kv::ImportOutcome outcome = kv::ImportShipmentRows(GlobalStockList, rows, links, check, Follow());
    ASSERT_EQ(outcome.result, kv::ImportResult::Done);
    EXPECT_EQ(kv::ImportDoneCounts(rows, check, outcome), U(c.end));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 販売データ WHERE 品番='A001'"), sales + (c.stored != 0 ? 1 : 0));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 販売データ WHERE 品番='A001' AND (出庫数 IS NULL OR 出庫数=0)"), 0);
    if (c.stored == 0) {
      EXPECT_EQ(Scalar("SELECT 在庫数 FROM 在庫データ WHERE 品番='A001'"), stock);
    } else {
      EXPECT_EQ(std::stod(Scalar("SELECT 出庫数 FROM 販売データ WHERE 品番='A001' AND 販売日='2024/05/05' "
                                 "ORDER BY 通し番号 DESC LIMIT 1")),
                c.stored);
      EXPECT_EQ(std::stod(Scalar("SELECT 在庫数 FROM 在庫データ WHERE 品番='A001'")),
                kv::MoneyRounded(std::stod(stock) - c.stored));
    }
    const QStringList faults = CheckConsistency({{"A001"}});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  }
}

// An imported shipment gets its 粗利 as the shipping window works it out
// from the row's figures and the item's 原価: 振込金額 − 出庫数 × 原価 −
// 出庫経費 − 手数料 × 出庫数, each part left out where there is none, cut to
// two decimals. A row stored before keeps what it has.
TEST_F(ImportersTest, AnImportedShipmentGetsTheProfitTheShippingWindowGivesIt) {
  ASSERT_TRUE(AddItem(U("G1"), U("原価のある品"), 100));
  ASSERT_TRUE(AddItem(U("GN"), U("原価のない品"), kv::kUnsetDouble));
  ASSERT_TRUE(AddShipmentRow(U("G1"), 1, U("2024/05/01")));  // stored without a profit
  struct Case {
    const char* what;
    QStringList row;  // 品番, 出庫数, 販売日, 振込金額, 出庫経費, 手数料
    const char* profit;
  };
  const Case cases[] = {
      {"the transfer less the goods' cost", {"G1", "2", "2024/06/01", "2000", "", ""}, "1800"},
      {"nothing brought: the goods' cost lost", {"G1", "2", "2024/06/02", "", "", ""}, "-200"},
      {"expense and fee per piece too", {"G1", "2", "2024/06/03", "2000", "50", "30"}, "1690"},
      {"a fraction of a piece", {"G1", "2.5", "2024/06/04", "2000", "", "10"}, "1725"},
      {"cut to two decimals", {"G1", "1", "2024/06/05", "1000.127", "", ""}, "900.12"},
      {"an item without 原価", {"GN", "2", "2024/06/06", "2000", "", ""}, "2000"},
      {"nothing to work it out from", {"GN", "2", "2024/06/07", "", "", ""}, ""},
  };
  kv::ImportRows rows;
  int line = 2;
  for (const Case& c : cases) rows.table.AppendRow(c.row, line++);
  rows.count = rows.table.RowCount();
  rows.columnCount = rows.table.FieldCount(0);
  const kv::ImportLinks links =
      Links({{"品番", 0}, {"出庫数", 1}, {"販売日", 2}, {"振込金額", 3}, {"出庫経費", 4}, {"手数料", 5}});
  kv::ImportCheck check;
  kv::CheckShipmentImport(rows, links, check);
  ASSERT_EQ(check.RefusedRows(), 0);
  ASSERT_EQ(kv::ImportShipmentRows(GlobalStockList, rows, links, check, Follow()).result, kv::ImportResult::Done);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT 粗利 FROM 販売データ WHERE 販売日='%1'").arg(c.row[2]).toStdString()),
              c.profit);
  }
  EXPECT_EQ(Scalar("SELECT 粗利 FROM 販売データ WHERE 販売日='2024/05/01'"), "");
  const QStringList faults = CheckConsistency({{"G1", "GN"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// An item number stored in several spellings that fold alike: a row's key
// ships on its own spelling when that is stored, else on the first of them
// in code-unit order, whatever order the rows of 在庫データ stand in.
TEST_F(ImportersTest, AShipmentKeyNamesItsOwnSpellingElseTheFirstStoredOne) {
  for (const char* spelling : {"xb7", "XB7", "Xb7"}) ASSERT_TRUE(AddItem(U(spelling), U("綴りの品"), 10));
  struct Case {
    const char* key;
    const char* shipsOn;
  };
  const Case cases[] = {{"xb7", "xb7"}, {"Xb7", "Xb7"}, {"XB7", "XB7"}, {"xB7", "XB7"}, {"ｘb7", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const kv::ImportRows rows = Rows({{U(c.key), "1", "2024/05/05"}});
    const kv::ImportLinks links = Links({{"品番", 0}, {"出庫数", 1}, {"販売日", 2}});
    kv::ImportCheck check;
    kv::CheckShipmentImport(rows, links, check);
    EXPECT_EQ(check.RefusedRows(), c.shipsOn ? 0 : 1);
    const kv::ImportOutcome outcome = kv::ImportShipmentRows(GlobalStockList, rows, links, check, Follow());
    ASSERT_EQ(outcome.result, kv::ImportResult::Done);
    EXPECT_EQ(outcome.touchedItems, c.shipsOn ? QStringList{U(c.shipsOn)} : QStringList());
  }
  const std::vector<std::vector<std::string>> written =
      Query("SELECT 品番 FROM 販売データ WHERE 販売日='2024/05/05' ORDER BY 通し番号");
  EXPECT_EQ(written, (std::vector<std::vector<std::string>>{{"品番"}, {"xb7"}, {"Xb7"}, {"XB7"}, {"XB7"}}));
}

// While an import writes, the database keeps more of its pages in memory;
// whatever the import's end, the setting it found comes back.
TEST_F(ImportersTest, AnImportKeepsMorePagesOnlyWhileItWrites) {
  const auto setting = [] { return Scalar("PRAGMA cache_size"); };
  const std::string before = setting();
  ASSERT_FALSE(before.empty());
  const kv::ImportLinks links = Links({{"品番", 0}, {"出庫数", 1}});
  const kv::ImportRows rows = Rows({{"A001", "1"}, {"B001", "2"}});
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "rolled back" : "done");
    SecondConnection other(DbPath());
    if (refused) {
      ASSERT_EQ(other.Exec("CREATE TRIGGER refuse BEFORE INSERT ON 販売データ WHEN NEW.品番='B001' "
                           "BEGIN SELECT RAISE(ABORT,'no'); END"),
                0);
    }
    std::string during;
    kv::ImportProgress progress;
    progress.rowReached = [&](int) { during = setting(); };
    kv::ImportCheck check;
    kv::CheckShipmentImport(rows, links, check);
    const kv::ImportOutcome outcome = kv::ImportShipmentRows(GlobalStockList, rows, links, check, progress);
    EXPECT_EQ(outcome.result, refused ? kv::ImportResult::RowFailed : kv::ImportResult::Done);
    EXPECT_EQ(during, "-32768");
    EXPECT_EQ(setting(), before);
    if (refused) {
      ASSERT_EQ(other.Exec("DROP TRIGGER refuse"), 0);
    }
  }
}

// The sums the stock list shows for an item (the global sum lists) and,
// with the list, the totals of its listed copy.
std::vector<double> ShownSums(const QString& goodsTurn, bool withList) {
  const ShipSummaryEntry* s = GlobalShipSummaryList.Find(goodsTurn);
  const WareSummaryRecord* w = GlobalWareSummaryList.Find(goodsTurn);
  std::vector<double> shown = {s ? s->出庫数 : -1, s ? s->粗利 : -1, s ? s->振込金額 : -1, w ? w->入庫数 : -1};
  if (withList) {
    const StockRecord* r = GlobalStockList.FindItem(goodsTurn);
    if (!r) return {};
    shown.insert(shown.end(), {r->在庫数, static_cast<double>(r->出庫数), r->粗利, r->振込金額, r->receivedTotal});
  }
  return shown;
}

TEST_F(ImportersTest, AfterAnImportTheSumsShownAreThoseOfTheStoredRows) {
  // B001 was counted after its receipt: its stock is not the plain sum of
  // its rows. The sums shown for every touched item must equal those of
  // the item read again on its own.
  struct Case {
    const char* name;
    bool shipments;
    QStringList touched;
    bool listShowsTotals;  // the shipment import refreshes the listed copies
  };
  const Case cases[] = {
      {"stock rows", false, {U("A001"), U("B001"), U("N7")}, false},
      {"shipment rows", true, {U("A001"), U("B001")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::ImportOutcome outcome;
    if (c.shipments) {
      const kv::ImportRows rows = Rows({{"A001", "2", "2024/05/05"}, {"b001", "1", "2024/05/06"}});
      const kv::ImportLinks links = Links({{"品番", 0}, {"出庫数", 1}, {"販売日", 2}});
      kv::ImportCheck check;
      kv::CheckShipmentImport(rows, links, check);
      outcome = kv::ImportShipmentRows(GlobalStockList, rows, links, check, Follow());
    } else {
      const kv::ImportRows rows = Rows({{"A001", "3"}, {"B001", "2"}, {"N7", "5"}, {"A001", "1"}});
      const kv::ImportLinks links = Links({{"品番", 0}, {"仕入個数", 1}});
      kv::ImportCheck check;
      kv::CheckStockImport(rows, links, kv::StockImportOptions(), check);
      outcome = kv::ImportStockRows(GlobalStockList, rows, links, check, kv::StockImportOptions(), Follow());
    }
    ASSERT_EQ(outcome.result, kv::ImportResult::Done);
    for (const QString& goodsTurn : c.touched) {
      SCOPED_TRACE(goodsTurn.toStdString());
      const std::vector<double> shown = ShownSums(goodsTurn, c.listShowsTotals);
      ASSERT_TRUE(ReloadStockItem(GlobalStockList, goodsTurn, true));
      EXPECT_EQ(shown, ShownSums(goodsTurn, c.listShowsTotals));
    }
    const QStringList faults = CheckConsistency({c.touched});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  }
}

// Copies picture files byte for byte; refuses the ones named "bad".
class FakeCodec : public kv::ImportPictureCodec {
 public:
  bool CanRead(const QString& path, const QByteArray&) override { return !path.contains(u"bad"); }
  bool Copy(const QString& source, const QString& destination, const QByteArray& format) override {
    formats << format;
    return CanRead(source, format) && QFile::copy(source, destination);
  }
  QList<QByteArray> formats;
};

TEST_F(ImportersTest, GoodsMasterRowsCopyTheirPicturesThroughTheWindowsCodec) {
  WriteFile(QStringLiteral("a.jpg"), "a");
  WriteFile(QStringLiteral("bad.png"), "b");
  const kv::ImportRows rows = Rows({{"G1", "一", "a.jpg"}, {"G2", "二", "bad.png"}, {"G3", "三", ""}});
  kv::ImportLinks links;
  links.columns = {{U("商品ID"), 0}, {U("商品名"), 1}, {U("写真１"), 2}};
  FakeCodec codec;
  const kv::GoodsMasterImportOptions options{tmp.path()};
  kv::ImportCheck check;
  kv::CheckGoodsMasterImport(rows, links, options, codec, check);
  EXPECT_TRUE(check.IsRefused(1)) << "an unreadable picture refuses its row";
  // Without the check, the row whose picture cannot be copied is left out.
  const kv::ImportOutcome outcome =
      kv::ImportGoodsMasterRows(rows, links, kv::ImportCheck(), options, codec, Follow());
  ASSERT_EQ(outcome.result, kv::ImportResult::Done);
  EXPECT_EQ(outcome.leftOut, 1);
  EXPECT_EQ(reached, (std::vector<int>{0, 2})) << "reported after each written row";
  EXPECT_EQ(codec.formats, (QList<QByteArray>{"JPEG", "PNG"}));
  ASSERT_EQ(outcome.picturesWritten.size(), 1);
  EXPECT_EQ(ImageFiles(), outcome.picturesWritten);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 商品マスタ WHERE 商品ID IN ('G1','G3')"), "2");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 商品マスタ WHERE 商品ID='G2'"), "0");
  EXPECT_NE(Scalar("SELECT 写真１ FROM 商品マスタ WHERE 商品ID='G1'"), "a.jpg") << "stored under a new name";
}

}  // namespace
