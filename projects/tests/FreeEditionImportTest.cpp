/*
 * Tests ImportFreeEditionData, which turns a folder of stock, sales and picture files into a
 * registered project with its own database. The fixture builds a real template database, a private
 * temporary folder and the source folder, and Import() runs the import with fixed symbol, name and
 * paths. One test feeds the same text as CSV and as DAT and reads the resulting tables back. The
 * others spoil the input, the template or the target folder and check the message, the
 * registration and what is left behind. A last one checks the picture name rule by itself.
 */
#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFileInfo>

#include <functional>

#include "AnsiCodec.h"
#include "ClsStockDataList.h"
#include "FreeEditionImport.h"
#include "ProjectDatabaseOpen.h"
#include "ProjectDbTestSupport.h"
#include "ProjectSchema.h"
#include "ProjectStore.h"
#include "ProjectStoreFixture.h"
#include "RegistrySettings.h"

namespace {

using kvtest::Query;
using kvtest::Scalar;

// A001 has doubled quotes and a line break written as the characters \r\n, B'02 has apostrophes
// and empty cells, and C003 has a quantity with a letter behind it and a picture path that leads
// out of the folder.
const QString kStockCsv = QStringLiteral(
    "品番,商品名,商品説明,仕入,仕入税,加工費,原価,仕入個数,仕入日,写真,備考,棚卸\r\n"
    "A001,\"箱 \"\"大\"\"\",一行目\\r\\n二行目,100,10,5,115,3,2020/01/02,a.jpg,メモ,1\r\n"
    "B'02,O'Brien's 箱,,,,,,,2020/02/03,,,\r\n"
    "C003,外,,,,,,2x,2020/02/04,..\\..\\secret.jpg,,\r\n");
// Three sales of A001 match the three pieces received in the stock file, so its stock must come
// out as 0.
const QString kSalesCsv = QStringLiteral(
    "品番,販売価格,振込金額,販売日,粗利\r\n"
    "A001,500,480,2020/03/01,200\r\n"
    "A001,500,480,2020/03/02,200\r\n"
    "A001,600,580,2020/03/03,300\r\n");

// Inverts every bit, so that 0x41 becomes 0xBE; a second pass would give the first bytes back.
QByteArray Complemented(QByteArray bytes) {
  for (char& c : bytes) c = static_cast<char>(~static_cast<unsigned char>(c));
  return bytes;
}

class FreeEditionImportTest : public kvtest::ProjectStoreTest {
 protected:
  void SetUp() override {
    kvtest::ProjectStoreTest::SetUp();
    // A real template database for the new projects.
    QDir(Path(QStringLiteral("ORG"))).removeRecursively();
    ASSERT_TRUE(kv::WriteProjectTemplate(Path(QStringLiteral("ORG"))));
    ASSERT_TRUE(InitDatabaseEngine());
    // Temporary files go to a folder of the test's own, where it can check that none are left.
    QDir().mkpath(Path(QStringLiteral("tmp")));
    oldTmp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", Path(QStringLiteral("tmp")).toUtf8());
    free_ = Path(QStringLiteral("free"));
    data_ = Path(QStringLiteral("data/NEW"));
    // Only the parent is made; data/NEW itself is left for the import to create.
    QDir().mkpath(Path(QStringLiteral("data")));
    // The list is global and outlives a test, so it is emptied before and after each one.
    GlobalStockList.ClearItems();
  }
  void TearDown() override {
    // A test may end with the new project's database still open, so it is closed before the base
    // fixture cleans up.
    CloseProjectDatabase();
    GlobalStockList.ClearItems();
    qputenv("TMPDIR", oldTmp_);
    kvtest::ProjectStoreTest::TearDown();
  }

  // The free edition's folder: both files as CSV or as DAT, and PHOTO/a.jpg.
  void WriteFreeEdition(bool dat) {
    // Both formats start from the same ANSI bytes, and DAT only adds the complement, so one set of
    // expected rows serves both.
    const auto put = [&](const QString& base, const QString& text) {
      const QByteArray bytes = QByteArray::fromStdString(WideToAnsi(text));
      if (dat)
        kvtest::WriteFile(free_ + QStringLiteral("/DATA/") + base + QStringLiteral(".DAT"), Complemented(bytes));
      else
        kvtest::WriteFile(free_ + QStringLiteral("/DATA/") + base + QStringLiteral(".CSV"), bytes);
    };
    put(QStringLiteral("STOCKD"), kStockCsv);
    put(QStringLiteral("SALESD"), kSalesCsv);
    kvtest::WriteFile(free_ + QStringLiteral("/PHOTO/a.jpg"), "jpeg bytes");
  }

  bool Import() { return ImportFreeEditionData(QStringLiteral("NEW"), QStringLiteral("旧データ"), data_, free_); }

  // The record found is dropped; only whether the symbol is registered counts.
  bool Registered() {
    ProjectRecord r;
    return FindProject(QStringLiteral("NEW"), r);
  }

  QString free_;
  QString data_;
  // TMPDIR as SetUp found it.
  QByteArray oldTmp_;
};

// The parameter is true for DAT and false for CSV.
class FreeEditionImportFormats : public FreeEditionImportTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FreeEditionImportFormats, TakesItemsReceiptsShipmentsAndPicturesOver) {
  const bool dat = GetParam();
  WriteFreeEdition(dat);
  kvtest::MessageLog log;
  ASSERT_TRUE(Import());
  // The streamed front() is evaluated only when the expectation fails, that is, when there is a
  // message to show.
  EXPECT_TRUE(log.texts.empty()) << log.texts.front().toStdString();

  EXPECT_TRUE(Registered());
  EXPECT_EQ(CurrentProject.Symbol, QStringLiteral("NEW"));
  EXPECT_TRUE(QFileInfo(data_ + QStringLiteral("/IMAGE/000/a.jpg")).isFile());
  EXPECT_TRUE(QDir(Path(QStringLiteral("tmp"))).entryList(QDir::Files).isEmpty());

  ASSERT_TRUE(OpenProjectDatabase(data_ + QStringLiteral("/kvpro.mdb")));
  using Rows = std::vector<std::vector<std::string>>;
  // The first row holds the column names. The empty quantity of B'02 becomes 0 and the "2x" of
  // C003 becomes 2. Stock is received less sold, 3 - 3 = 0 for A001, and the picture path leading
  // outside is stored as empty.
  EXPECT_EQ(Query("SELECT 品番, 商品名, 商品説明, 経費１, 仕入個数, 在庫数, 出庫数, 初回仕入日, 写真１, 棚卸 "
                  "FROM 在庫データ ORDER BY 品番"),
            (Rows{{"品番", "商品名", "商品説明", "経費１", "仕入個数", "在庫数", "出庫数", "初回仕入日", "写真１", "棚卸"},
                  {"A001", "箱 \"大\"", "一行目\\r\\n二行目", "5", "3", "0", "3", "2020/01/02", "000\\a.jpg", "1"},
                  {"B'02", "O'Brien's 箱", "", "", "0", "0", "0", "2020/02/03", "", ""},
                  {"C003", "外", "", "", "2", "2", "0", "2020/02/04", "", ""}}));
  // Each item gets one receipt, even B'02 with a quantity of 0.
  EXPECT_EQ(Query("SELECT 品番, 入庫数, 日付, 種別, 通し番号 FROM 入庫履歴 ORDER BY 品番"),
            (Rows{{"品番", "入庫数", "日付", "種別", "通し番号"},
                  {"A001", "3", "2020/01/02", "0", "0"},
                  {"B'02", "0", "2020/02/03", "0", "0"},
                  {"C003", "2", "2020/02/04", "0", "0"}}));
  // Each sales line becomes a shipment of one piece.
  EXPECT_EQ(Query("SELECT 品番, 出庫数, 販売価格, 振込金額, 販売日, 粗利, 種別 FROM 販売データ ORDER BY 販売日"),
            (Rows{{"品番", "出庫数", "販売価格", "振込金額", "販売日", "粗利", "種別"},
                  {"A001", "1", "500", "480", "2020/03/01", "200", "0"},
                  {"A001", "1", "500", "480", "2020/03/02", "200", "0"},
                  {"A001", "1", "600", "580", "2020/03/03", "300", "0"}}));
  // The sales file has no ID column, so the import has to supply one for each row.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 販売データ WHERE ID IS NULL OR ID = ''"), "0");
}

INSTANTIATE_TEST_SUITE_P(CsvAndDat, FreeEditionImportFormats, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dat" : "Csv"; });

// Each case starts from a good source folder, spoils one thing and expects the import to fail with
// its own message and no project registered.
TEST_F(FreeEditionImportTest, FailuresRemoveTheNewProjectAndKeepTheItemNumberParts) {
  struct Case {
    const char* what;
    // Runs after the good files are written, so it can remove, replace or add to them.
    std::function<void()> spoil;
    QString message;
    // True only where the data folder already held a file before the import; a folder the import
    // made itself is removed again.
    bool folderStays;
    QString symbolPart, serialPart;  // as found
    // With an empty symbol part both settings become "00" and "0", even if the serial was "5".
    // Otherwise the symbol stays and the serial is stored as a plain number: "0012" becomes "12",
    // "abc" becomes "0" and "-3" stays.
    QString symbolAfter, serialAfter;
  } cases[] = {
      {"no stock file", [&] { QFile::remove(free_ + QStringLiteral("/DATA/STOCKD.CSV")); },
       QStringLiteral("在庫情報ファイルの読み取りに失敗しました。\n格納フォルダ[") + free_ + QStringLiteral("]"), false,
       QString(), QString(), QStringLiteral("00"), QStringLiteral("0")},
      {"empty stock file", [&] { kvtest::WriteFile(free_ + QStringLiteral("/DATA/STOCKD.CSV"), ""); },
       QStringLiteral("在庫情報ファイルの読み取りに失敗しました。\n格納フォルダ[") + free_ + QStringLiteral("]"), false,
       QStringLiteral("KV"), QStringLiteral("0012"), QStringLiteral("KV"), QStringLiteral("12")},
      {"no sales file", [&] { QFile::remove(free_ + QStringLiteral("/DATA/SALESD.CSV")); },
       QStringLiteral("販売情報ファイルの読み取りに失敗しました。\n格納フォルダ[") + free_ + QStringLiteral("]"), false,
       QStringLiteral("X"), QStringLiteral("abc"), QStringLiteral("X"), QStringLiteral("0")},
      {"a stock row refused",
       [&] {
         kvtest::WriteFile(free_ + QStringLiteral("/DATA/STOCKD.CSV"),
                           QByteArray::fromStdString(WideToAnsi(kStockCsv + QStringLiteral("BAD,拒否,,,,,,1,,,,\r\n"))));
       },
       QStringLiteral("在庫情報ファイルの取り込みに失敗しました。\n品番[BAD]\n格納フォルダ[") + free_ + QStringLiteral("]"),
       false, QString(), QStringLiteral("5"), QStringLiteral("00"), QStringLiteral("0")},
      {"a sales row refused",
       [&] {
         kvtest::WriteFile(free_ + QStringLiteral("/DATA/SALESD.CSV"),
                           QByteArray::fromStdString(WideToAnsi(kSalesCsv + QStringLiteral("BAD,1,1,2020/04/01,0\r\n"))));
       },
       QStringLiteral("販売情報ファイルの取り込みに失敗しました。\n品番[BAD]\n格納フォルダ[") + free_ + QStringLiteral("]"),
       false, QStringLiteral("Q"), QStringLiteral("-3"), QStringLiteral("Q"), QStringLiteral("-3")},
      {"data folder not empty", [&] { kvtest::WriteFile(data_ + QStringLiteral("/keep.txt"), "mine"); },
       QStringLiteral("在庫案件の追加に失敗しました"), true, QString(), QString(), QStringLiteral("00"),
       QStringLiteral("0")},
  };
  // The template refuses every row of the item "BAD" (SQLite's own SQL,
  // past the program's dialect layer).
  ASSERT_TRUE(OpenProjectDatabase(Path(QStringLiteral("ORG/kvpro.mdb"))));  // keys the file
  // The program's connection is let go before the raw one below changes the same file.
  CloseProjectDatabase();
  {
    sqlite3* raw = nullptr;
    // Without the create flag a missing template is an error here and not a new empty database.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(Path(QStringLiteral("ORG/kvpro.mdb"))).constData(), &raw,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    const std::string key = kv::DatabasePassword().toStdString();
    // The key has to be set before the first statement that touches the encrypted file.
    sqlite3_key(raw, key.data(), static_cast<int>(key.size()));
    for (const char* table : {"在庫データ", "販売データ"}) {
      // The triggers are stored in the template file, so a project database copied from it carries
      // them too. ABORT makes the INSERT fail, which the import must then report with the item
      // number.
      const std::string sql = std::string("CREATE TRIGGER refuse_") + table + " BEFORE INSERT ON " + table +
                              " WHEN NEW.品番 = 'BAD' BEGIN SELECT RAISE(ABORT, 'refused'); END";
      EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    }
    sqlite3_close(raw);
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both folders are cleared first, because the case before may have left spoiled files or
    // keep.txt behind.
    QDir(free_).removeRecursively();
    QDir(data_).removeRecursively();
    WriteFreeEdition(false);
    c.spoil();
    WriteSystemSetting(QStringLiteral("品番_記号部"), c.symbolPart);
    WriteSystemSetting(QStringLiteral("品番_連番部"), c.serialPart);
    kvtest::MessageLog log;
    EXPECT_FALSE(Import());
    ASSERT_FALSE(log.texts.empty());
    // Only the last message is compared, so a case may report something else before it.
    EXPECT_EQ(log.texts.back(), c.message);
    EXPECT_FALSE(Registered());
    EXPECT_EQ(QFileInfo::exists(data_), c.folderStays);
    if (c.folderStays) {
      EXPECT_EQ(kvtest::ReadFile(data_ + QStringLiteral("/keep.txt")), "mine");
    }
    // The default "?" tells a setting that is absent from one that was stored.
    EXPECT_EQ(ReadSystemSetting(QStringLiteral("品番_記号部"), QStringLiteral("?")), c.symbolAfter);
    EXPECT_EQ(ReadSystemSetting(QStringLiteral("品番_連番部"), QStringLiteral("?")), c.serialAfter);
  }
}

// Here the template itself is no database. The import fails when opening its copy in the data
// folder, and unlike the failures above it leaves the project registered.
TEST_F(FreeEditionImportTest, ADatabaseThatDoesNotOpenLeavesTheEmptyProjectRegistered) {
  WriteFreeEdition(false);
  kvtest::WriteFile(Path(QStringLiteral("ORG/kvpro.mdb")), "not a database");
  kvtest::MessageLog log;
  EXPECT_FALSE(Import());
  ASSERT_EQ(log.texts.size(), 1u);
  EXPECT_EQ(log.texts[0], QStringLiteral("在庫案件データベースファイル[") + data_ +
                              QStringLiteral("/kvpro.mdb]のオープンに失敗しました。"));
  EXPECT_TRUE(Registered());
  EXPECT_EQ(ReadSystemSetting(QStringLiteral("品番_記号部"), QString()), QStringLiteral("00"));
}

// Missing pictures are no reason to stop: the import gives one warning and still returns true.
TEST_F(FreeEditionImportTest, MissingPicturesWarnAndTheImportGoesOn) {
  WriteFreeEdition(false);
  QDir(free_ + QStringLiteral("/PHOTO")).removeRecursively();
  kvtest::MessageLog log;
  EXPECT_TRUE(Import());
  ASSERT_EQ(log.texts.size(), 1u);
  EXPECT_EQ(log.texts[0], QStringLiteral("画像ファイルのコピーに失敗しましたが、データの取込処理は続行します。"));
  EXPECT_TRUE(Registered());
}

// A ".." counts only as a whole path part, between slashes of either kind, so a..b.jpg is kept.
// Rooted paths and drive letters give an empty name; an accepted name gets the 000 folder in
// front.
TEST(FreeEditionPictureName, OnlyNamesInsideThePictureFolderAreKept) {
  const struct {
    QString photo;
    QString stored;
  } cases[] = {
      {QStringLiteral("a.jpg"), QStringLiteral("000\\a.jpg")},
      {QStringLiteral("sub\\b.jpg"), QStringLiteral("000\\sub\\b.jpg")},
      {QStringLiteral("a..b.jpg"), QStringLiteral("000\\a..b.jpg")},
      {QString(), QString()},
      {QStringLiteral("..\\..\\x.jpg"), QString()},
      {QStringLiteral("sub/../../x.jpg"), QString()},
      {QStringLiteral("/etc/passwd"), QString()},
      {QStringLiteral("\\x.jpg"), QString()},
      {QStringLiteral("C:\\x.jpg"), QString()},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::FreeEditionPictureName(c.photo), c.stored) << c.photo.toStdString();
}

}  // namespace
