// The project database: the template the build writes, the keyed open with
// its step upgrade, the lookup indexes, compaction, and the files other
// running copies leave behind.
#include "ProjectDatabaseOpen.h"
#include "ProjectDbTestSupport.h"

#include <sqlcipher/sqlite3.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "RegistrySettings.h"
#include "SchemaTestSupport.h"
#include "SqlStatement.h"

using kvtest::MessageBoxWatcher;
using kvtest::ProjectDbTest;
using kvtest::Query;
using kvtest::Scalar;

namespace {

// Tables with their columns in definition order and the type codes of the
// field listing (10 text, 12 memo, 4 integer, 5 currency).
using Schema = std::map<std::string, std::vector<std::pair<std::string, int>>>;

// A listed schema (tests/data) with the type codes of the field listing.
Schema Listed(const QString& file) {
  // Columns are appended in listed order, so comparing two schemas also compares column order and
  // type codes. A table enters the map only through its columns.
  Schema s;
  for (const auto& [table, columns] : kvtest::TablesOfSchemaText(kvtest::ReadSchemaFile(file)))
    for (const auto& [name, type] : columns) s[table].emplace_back(name, kvtest::TypeCodeOfDeclaredType(type));
  return s;
}

// The template: VERSION, the six base tables and the goods master of
// version 1.
Schema Version1() { return Listed(kvtest::TemplateSchemaFile()); }
Schema Version45() { return Listed(kvtest::ProjectSchemaFile()); }

// Reads the tables from sqlite_master and asks the database for each one's fields, giving the same
// shape as Listed so the two can be compared with ==. Row 0 of a Query result is the header with
// the column names, so the loop starts at 1.
Schema ReadSchema(yxDAODataBase& db = kv::TheDatabase()) {
  Schema s;
  const auto tables = Query("SELECT name FROM sqlite_master WHERE type='table'", db);
  for (std::size_t r = 1; r < tables.size(); ++r) {
    std::vector<TableFieldInfo> fields;
    EXPECT_TRUE(db.GetTableFields(tables[r][0], fields)) << tables[r][0];
    // Taking the reference creates the table's entry even when no fields came back, so a table
    // whose fields cannot be read still shows up as a difference in the comparison.
    auto& cols = s[tables[r][0]];
    for (const auto& f : fields) cols.emplace_back(f.name, f.type);
  }
  return s;
}

// The lookup indexes as stored (index names belong to their table) and
// the table of each.
std::map<std::string, std::string> LookupIndexes() {
  return kvtest::IndexesOfSchemaText(kvtest::ReadSchemaFile(kvtest::ProjectSchemaFile()));
}

// index name -> table
std::map<std::string, std::string> Indexes(yxDAODataBase& db = kv::TheDatabase()) {
  // Indexes that SQLite creates itself for a UNIQUE or PRIMARY KEY constraint are listed in
  // sqlite_master too, so they would appear here next to the named lookup indexes.
  std::map<std::string, std::string> out;
  const auto rows = Query("SELECT name, tbl_name FROM sqlite_master WHERE type='index'", db);
  for (std::size_t r = 1; r < rows.size(); ++r) out[rows[r][0]] = rows[r][1];
  return out;
}

// An unreadable file gives an empty array, which never equals a real SHA-256 digest.
QByteArray FileHash(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Hidden and system entries are included so that leftovers such as journals or lock files cannot
// go unnoticed. Only the folder's own level is listed, and the set makes the comparison
// independent of the listing order.
std::set<QString> EntriesOf(const QString& folder) {
  std::set<QString> out;
  for (const QString& e : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot))
    out.insert(e);
  return out;
}

// Creates the target before looking at the entries, so an empty folder such as IMAGE is copied as
// well. QFile::copy does not overwrite, so the target must be new. The first failure ends the copy
// and leaves what was copied so far.
bool CopyFolder(const QString& from, const QString& to) {
  if (!QDir().mkpath(to)) return false;
  for (const QString& e : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    const QString src = QDir(from).filePath(e), dst = QDir(to).filePath(e);
    if (QFileInfo(src).isDir() ? !CopyFolder(src, dst) : !QFile::copy(src, dst)) return false;
  }
  return true;
}

QString OrgFolder() { return QStringLiteral(MORVANE_BIN_DIR "/ORG"); }

// A connection of its own on a project file, as another running copy holds
// one. `keyed`: with the database password.
struct OtherCopy {
  // The constructor reports no result. SQLCipher notices a missing or wrong key only when the
  // first page is read, so the tests see it as an error from the first Exec. The key has to be set
  // before any statement runs.
  OtherCopy(const QString& path, bool keyed) {
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (keyed) {
      const std::string key = kv::DatabasePassword().toStdString();
      sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    }
    // With no waiting time, a statement that meets a lock returns SQLITE_BUSY at once instead of
    // stalling the test.
    sqlite3_busy_timeout(db, 0);
  }
  ~OtherCopy() { sqlite3_close(db); }
  int Exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
  // The first cell of a query; empty when there is none.
  std::string Scalar(const std::string& sql) {
    // The text pointer is tested before it is used because SQLite returns null for a NULL cell,
    // and a std::string must not be built from a null pointer. A NULL cell therefore reads as
    // empty, just like a missing row.
    std::string out;
    kv::SqlStatement st;
    if (st.Prepare(db, sql.c_str()) == SQLITE_OK && sqlite3_step(st.get()) == SQLITE_ROW &&
        sqlite3_column_text(st.get(), 0))
      out = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    return out;
  }
  // Owned by this object and closed in the destructor; closing a null handle does nothing.
  sqlite3* db = nullptr;
};

// A settings file of its own and a temporary folder, nothing open.
class ProjectFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    kv::SetSettingsFilePath(tmp_.filePath(QStringLiteral("Ferrowyn/Morvane.ini")));
    ASSERT_TRUE(InitDatabaseEngine());
  }
  // Runs before tmp_ is destroyed, so the shared database is closed before its folder is deleted.
  // The hooks must go as well: tests install lambdas that capture the fixture or local variables,
  // which would dangle in the next test.
  void TearDown() override {
    CloseProjectDatabase();
    kv::SetFolderSetReloadHook(nullptr);
    kv::SetProjectFolderLookup(nullptr);
    kv::SetSettingsFilePath(QString());
  }
  QString Folder(const char* name) const { return tmp_.filePath(QString::fromUtf8(name)); }
  QString DbIn(const char* name) const { return Folder(name) + QStringLiteral("/kvpro.mdb"); }

  QTemporaryDir tmp_;
};

}  // namespace

// ------------------------------------------------------------------ template

TEST(ProjectTemplate, BuildPutsAVersionOneTemplateBesideTheProgram) {
  ASSERT_TRUE(QFileInfo(QStringLiteral(MORVANE_BIN_DIR "/Stavrok")).isFile());
  ASSERT_TRUE(QFileInfo(OrgFolder() + "/IMAGE").isDir());
  EXPECT_TRUE(EntriesOf(OrgFolder() + "/IMAGE").empty());
  EXPECT_EQ(EntriesOf(OrgFolder()), (std::set<QString>{"IMAGE", "kvpro.mdb"}));

  // Written without a key, so that the first open of every project keys it.
  yxDAODataBase db;
  ASSERT_TRUE(db.CreateEngine());
  ASSERT_TRUE(db.Open(OrgFolder() + "/kvpro.mdb", false, true, std::nullopt));
  EXPECT_EQ(ReadSchema(db), Version1());
  // A new project finds its movements and records by their keys from the
  // start: the lookup indexes of the template's tables are in it.
  EXPECT_EQ(Indexes(db), kvtest::IndexesOfSchemaText(kvtest::ReadSchemaFile(kvtest::TemplateSchemaFile())));
  EXPECT_FALSE(Indexes(db).empty());
  EXPECT_EQ(Query("SELECT * FROM VERSION", db),
            (std::vector<std::vector<std::string>>{{"VERSION"}, {"1"}}));
  // VERSION is left out because its single row was checked just above; the other template tables
  // must be empty.
  for (const auto& [table, cols] : Version1()) {
    if (table != "VERSION") {
      EXPECT_EQ(Scalar("SELECT count(*) FROM " + table, db), "0") << table;
    }
  }
}

// ------------------------------------------------------------------ open

TEST_F(ProjectFiles, ProjectFromTemplateOpensCurrentWithSchemaRowsAndKey) {
  // Works on a copy, because opening a project keys and upgrades the file in place and the built
  // template must stay at version 1 without a key.
  ASSERT_TRUE(CopyFolder(OrgFolder(), Folder("p")));
  MessageBoxWatcher boxes;
  ASSERT_TRUE(OpenProjectDatabase(DbIn("p")));
  EXPECT_TRUE(boxes.Boxes().empty());

  EXPECT_EQ(ReadSchema(), Version45());
  EXPECT_EQ(Scalar("SELECT VERSION FROM VERSION"), "45");
  // The rows the schema itself writes, and nothing else.
  const std::map<std::string, std::vector<std::vector<std::string>>> rows = {
      {"VERSION", {{"VERSION", "集計規則"}, {"45", ""}}},
      {"フォルダセット", {{"FSID", "RANK", "NAME", "FOLDERID"}, {"STANDARD", "0", "標準", "0"}}},
      {"ユーザ", {{"USER", "PASS", "TYPE", "KEYSTR"}, {"ADMIN", "", "", ""}}},
      {"通し番号テーブル", {{"ID", "番号"}, {"ID", "1"}}}};
  // Walks every table of the current schema. One with an entry in rows must match it exactly,
  // header included; any other must return one row, the header alone.
  for (const auto& [table, cols] : Version45()) {
    const auto found = Query("SELECT * FROM " + table);
    const auto it = rows.find(table);
    if (it != rows.end()) {
      EXPECT_EQ(found, it->second) << table;
    } else {
      EXPECT_EQ(found.size(), 1u) << table << " holds rows";
    }
  }
  // The per-item lookups of the movement, stock and set tables.
  EXPECT_EQ(Indexes(), LookupIndexes());
  ASSERT_TRUE(CloseProjectDatabase());

  // Two bare connections show the state on disk: without the key the first read must fail, with
  // the key it must succeed. Either check alone could pass for the wrong reason, such as a damaged
  // file or one that was never keyed.
  OtherCopy plain(DbIn("p"), false);
  EXPECT_NE(plain.Exec("SELECT count(*) FROM sqlite_master"), SQLITE_OK);
  OtherCopy keyed(DbIn("p"), true);
  EXPECT_EQ(keyed.Exec("SELECT count(*) FROM sqlite_master"), SQLITE_OK);
  EXPECT_EQ(EntriesOf(Folder("p")), (std::set<QString>{"IMAGE", "kvpro.mdb"}));
}

TEST_F(ProjectFiles, FilesThatCannotBeOpenedGiveFalseWithoutAMessage) {
  // A file keyed with another password stays as it is.
  ASSERT_TRUE(kv::WriteProjectTemplate(Folder("foreign")));
  {
    // The template has no key, so it is opened without one and then given a foreign password. The
    // connection goes out of scope before the hash is taken.
    yxDAODataBase db;
    ASSERT_TRUE(db.CreateEngine());
    ASSERT_TRUE(db.Open(DbIn("foreign"), true, false, std::nullopt));
    ASSERT_TRUE(db.SetPassword(std::string("another-key")));
  }
  const QByteArray foreignBefore = FileHash(DbIn("foreign"));
  // A missing file: a lock file beside it is not touched either.
  ASSERT_TRUE(QDir().mkpath(Folder("missing")));
  {
    QFile lock(Folder("missing") + "/kvpro.ldb");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  }

  MessageBoxWatcher boxes;
  // All openings are tried on files they must refuse, and none may show a message box or leave the
  // shared database open.
  EXPECT_FALSE(OpenProjectDatabase(DbIn("foreign")));
  EXPECT_FALSE(OpenProjectDatabaseKeyed(DbIn("foreign")));
  // (The windows' opening tells of a missing file with the restore window.)
  EXPECT_FALSE(OpenProjectDatabaseKeyed(DbIn("missing")));
  EXPECT_FALSE(OpenNewProjectDatabase(DbIn("missing")));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(kv::TheDatabase().IsOpen());

  EXPECT_EQ(FileHash(DbIn("foreign")), foreignBefore);
  // The listing proves two things at once: the lock file is still there, and no empty database was
  // created in place of the missing one.
  EXPECT_EQ(EntriesOf(Folder("missing")), std::set<QString>{"kvpro.ldb"});
  yxDAODataBase db;
  ASSERT_TRUE(db.CreateEngine());
  // Opening with the foreign password shows that the file was intact and that the refusals came
  // from the key.
  EXPECT_TRUE(db.Open(DbIn("foreign"), false, true, std::optional<QString>("another-key")));
}

TEST_F(ProjectFiles, KeyedOpenKeysAnUnprotectedFileWithoutUpgradingIt) {
  ASSERT_TRUE(kv::WriteProjectTemplate(Folder("p")));
  ASSERT_TRUE(OpenProjectDatabaseKeyed(DbIn("p")));
  // Unlike OpenProjectDatabase, the keyed open runs no steps, so version and tables stay those of
  // the template although the file is now encrypted.
  EXPECT_EQ(Scalar("SELECT VERSION FROM VERSION"), "1");
  EXPECT_EQ(ReadSchema(), Version1());
  ASSERT_TRUE(CloseProjectDatabase());
  OtherCopy plain(DbIn("p"), false);
  EXPECT_NE(plain.Exec("SELECT count(*) FROM sqlite_master"), SQLITE_OK);
  // Keyed once is keyed for good: the second open takes the key at once.
  ASSERT_TRUE(OpenProjectDatabaseKeyed(DbIn("p")));
  EXPECT_EQ(EntriesOf(Folder("p")), (std::set<QString>{"IMAGE", "kvpro.mdb"}));
}

// ------------------------------------------------------------------ version and steps

TEST(ProjectUpgradeSteps, StepsAboveAVersionFollowTheGapsInTheNumbering) {
  // The numbers 8, 15, 16, 21 to 23, 25, 27, 31 and 40 are not used by any step. A version inside
  // a gap must continue with the next existing step.
  const std::vector<int> all = {1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14, 17, 18, 19, 20, 24,
                                26, 28, 29, 30, 32, 33, 34, 35, 36, 37, 38, 39, 41, 42, 43, 44, 45};
  EXPECT_EQ(kv::ProjectUpgradeStepsAbove(0), all);
  struct Case {
    int version;
    int first;  // 0: nothing to run
  };
  // Covers every gap and its edges. Versions 7 and 8, for example, both continue with step 9, and
  // 14, 15 and 16 all continue with 17. At 45 and above nothing is left to run.
  const Case cases[] = {{1, 2},   {7, 9},   {8, 9},   {14, 17}, {15, 17}, {16, 17}, {20, 24},
                        {21, 24}, {22, 24}, {23, 24}, {24, 26}, {25, 26}, {26, 28}, {27, 28},
                        {30, 32}, {31, 32}, {39, 41}, {40, 41}, {44, 45}, {45, 0},  {46, 0}};
  for (const auto& c : cases) {
    // The expected list is the tail of all starting at first. For version 44 that is just 45; with
    // first at 0 it stays empty.
    std::vector<int> expected;
    if (c.first)
      for (int s : all)
        if (s >= c.first) expected.push_back(s);
    EXPECT_EQ(kv::ProjectUpgradeStepsAbove(c.version), expected) << "version " << c.version;
  }
}

TEST_F(ProjectFiles, VersionIsReadFromTheFirstRowWhenItIsAWholeNumber) {
  struct Case {
    const char* what;
    std::vector<const char*> sql;
    int version;
  };
  // Whatever is not a usable whole number reads as 0, the version for which every step runs. With
  // rows 12 and 40 the answer is 12, so the first row counts and not the highest, and 46 is passed
  // on without being capped at the current version.
  const Case cases[] = {
      {"missing", {}, 0},
      {"empty", {"CREATE TABLE VERSION (VERSION INTEGER)"}, 0},
      {"zero", {"CREATE TABLE VERSION (VERSION INTEGER)", "INSERT INTO VERSION VALUES (0)"}, 0},
      {"null", {"CREATE TABLE VERSION (VERSION INTEGER)", "INSERT INTO VERSION VALUES (NULL)"}, 0},
      {"blank text", {"CREATE TABLE VERSION (VERSION VarChar(8))", "INSERT INTO VERSION VALUES ('')"}, 0},
      {"other text", {"CREATE TABLE VERSION (VERSION VarChar(8))", "INSERT INTO VERSION VALUES ('v7')"}, 0},
      {"number text", {"CREATE TABLE VERSION (VERSION VarChar(8))", "INSERT INTO VERSION VALUES ('30')"}, 30},
      {"first row", {"CREATE TABLE VERSION (VERSION INTEGER)", "INSERT INTO VERSION VALUES (12)",
                     "INSERT INTO VERSION VALUES (40)"}, 12},
      {"newer", {"CREATE TABLE VERSION (VERSION INTEGER)", "INSERT INTO VERSION VALUES (46)"}, 46},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString folder = Folder("v") + QString::number(n++);
    ASSERT_TRUE(QDir().mkpath(folder));
    // A file of zero bytes is a valid empty SQLite database, so each case starts with no tables at
    // all and builds only the VERSION table it needs.
    QFile f(folder + "/kvpro.mdb");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    yxDAODataBase db;
    ASSERT_TRUE(db.CreateEngine());
    ASSERT_TRUE(db.Open(f.fileName(), false, false, std::nullopt));
    for (const char* sql : c.sql) (void)db.Execute(sql);
    EXPECT_EQ(kv::ReadProjectSchemaVersion(db), c.version) << c.what;
  }
}

// A current file whose VERSION is lost goes through every step again; each
// repeated definition meets its table or column and passes over it.
TEST_F(ProjectFiles, FileWithoutAUsableVersionRunsEveryStepAndKeepsItsTables) {
  // Each of these makes the version read as 0, by a missing table, no row, a zero or a NULL, while
  // all other tables stay at the current schema.
  const char* const damages[] = {"DROP TABLE VERSION", "DELETE FROM VERSION",
                                 "UPDATE VERSION SET VERSION=0", "UPDATE VERSION SET VERSION=NULL"};
  for (const char* damage : damages) {
    const QString folder = Folder("d") + QString::number(&damage - damages);
    ASSERT_TRUE(kvtest::MakeCurrentProjectFolder(folder));
    const QString path = folder + "/kvpro.mdb";
    ASSERT_TRUE(OpenProjectDatabase(path));
    (void)kv::TheDatabase().Execute(std::string(damage));
    ASSERT_TRUE(CloseProjectDatabase());

    MessageBoxWatcher boxes;
    ASSERT_TRUE(OpenProjectDatabase(path)) << damage;
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(ReadSchema(), Version45()) << damage;
    EXPECT_EQ(kv::ReadProjectSchemaVersion(kv::TheDatabase()), 45) << damage;
    // The step that writes the standard folder set runs again here; a count of 1 shows that it did
    // not add the set a second time.
    EXPECT_EQ(Scalar("SELECT count(*) FROM フォルダセット"), "1") << damage;
    ASSERT_TRUE(CloseProjectDatabase());
  }
}

// ------------------------------------------------------------------ upgrade of data

TEST_F(ProjectFiles, VersionOneStockReachesCurrentWithOneReceivingRowPerItem) {
  ASSERT_TRUE(kv::WriteProjectTemplate(Folder("p")));
  {
    // The rows go in through a separate connection while the file is still at version 1 and
    // unkeyed, so the later open has to carry them through every step from 2 to 45.
    yxDAODataBase db;
    ASSERT_TRUE(db.CreateEngine());
    ASSERT_TRUE(db.Open(DbIn("p"), false, false, std::nullopt));
    // The values are picked to strain the steps: the doubled quote stores the item code O'Neil-01,
    // the amounts use four decimals, B-002 leaves several fields NULL, and folder 2 is inserted
    // before folder 1 so that reading order differs from id order.
    for (const char* sql : {
             "INSERT INTO 在庫データ (品番,商品名,仕入,仕入税,原価,仕入個数,仕入日,在庫数,出庫数,"
             "販売価格,フォルダＩＤ) VALUES ('O''Neil-01','外套',1234.5678,98.7654,1333.3332,5,"
             "'2024/01/05',4,1,2500.25,2)",
             "INSERT INTO 在庫データ (品番,商品名,仕入,仕入日,在庫数,フォルダＩＤ) VALUES "
             "('B-002','帽子',10,'2024/02/01',NULL,1)",
             "INSERT INTO 商品マスタ (商品ID,商品名,仕入,仕入税) VALUES ('G1','外套',1500,120)",
             "INSERT INTO 在庫フォルダ (フォルダＩＤ,名称) VALUES (2,'衣類')",
             "INSERT INTO 在庫フォルダ (フォルダＩＤ,名称) VALUES (1,'小物')"})
      ASSERT_TRUE(db.Execute(sql)) << sql;
  }
  // The folder-set list is reloaded once the standard set exists.
  std::vector<std::vector<std::vector<std::string>>> setsSeen;
  // The hook queries the database at the moment it is called, so setsSeen records both how often
  // it ran and whether the standard set was already there.
  kv::SetFolderSetReloadHook([&] { setsSeen.push_back(Query("SELECT FSID, NAME FROM フォルダセット")); });

  MessageBoxWatcher boxes;
  ASSERT_TRUE(OpenProjectDatabase(DbIn("p")));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(ReadSchema(), Version45());
  // The outer list has one element, so the hook must run exactly once during the upgrade, and that
  // call must already find STANDARD.
  EXPECT_EQ(setsSeen, (std::vector<std::vector<std::vector<std::string>>>{
                          {{"FSID", "NAME"}, {"STANDARD", "標準"}}}));

  const auto receipts =
      Query("SELECT ID, 品番, 入庫先, 入庫数, 日付, 時刻 FROM 入庫履歴 ORDER BY 品番");
  // Three rows are the header and one receipt per stock item. The assertion must hold before the
  // rows are indexed below; sorted by 品番, B-002 is at 1 and O'Neil-01 at 2.
  ASSERT_EQ(receipts.size(), 3u);
  // Receipt ids are GUIDs in braces with upper-case hex digits. Their values differ from run to
  // run, so only the form and their being distinct can be checked.
  const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"));
  EXPECT_TRUE(guid.match(QString::fromStdString(receipts[1][0])).hasMatch()) << receipts[1][0];
  EXPECT_TRUE(guid.match(QString::fromStdString(receipts[2][0])).hasMatch()) << receipts[2][0];
  EXPECT_NE(receipts[1][0], receipts[2][0]);
  // Skips the id in the first column. The quantity comes from 仕入個数 and not from the stock on hand:
  // O'Neil-01 gets 5 although 4 are in stock, and B-002, which has none recorded, gets 0. The date
  // is the item's 仕入日, while 入庫先 and 時刻 stay empty.
  EXPECT_EQ(std::vector<std::string>(receipts[1].begin() + 1, receipts[1].end()),
            (std::vector<std::string>{"B-002", "", "0", "2024/02/01", ""}));
  EXPECT_EQ(std::vector<std::string>(receipts[2].begin() + 1, receipts[2].end()),
            (std::vector<std::string>{"O'Neil-01", "", "5", "2024/01/05", ""}));

  // Money and quantities went through every column change unchanged.
  EXPECT_EQ(Query("SELECT 品番, 仕入, 仕入税, 原価, 仕入個数, 在庫数, 出庫数, 販売価格 FROM 在庫データ "
                  "ORDER BY 品番"),
            (std::vector<std::vector<std::string>>{
                {"品番", "仕入", "仕入税", "原価", "仕入個数", "在庫数", "出庫数", "販売価格"},
                {"B-002", "10", "", "", "", "", "", ""},
                {"O'Neil-01", "1234.5678", "98.7654", "1333.3332", "5", "4", "1", "2500.25"}}));
  // Amounts without decimals must come back without an added fraction.
  EXPECT_EQ(Query("SELECT 仕入, 仕入税 FROM 商品マスタ"),
            (std::vector<std::vector<std::string>>{{"仕入", "仕入税"}, {"1500", "120"}}));
  // Folders: top level, numbered in the order read, all in the standard set.
  EXPECT_EQ(Query("SELECT フォルダＩＤ, PARENT, RANK, FSID FROM 在庫フォルダ ORDER BY RANK"),
            (std::vector<std::vector<std::string>>{{"フォルダＩＤ", "PARENT", "RANK", "FSID"},
                                                   {"2", "0", "1", "STANDARD"},
                                                   {"1", "0", "2", "STANDARD"}}));
}

TEST_F(ProjectFiles, FileWithFolderSetsAlreadyKeepsItsSetsAndFolders) {
  ASSERT_TRUE(kvtest::MakeCurrentProjectFolder(Folder("p")));
  ASSERT_TRUE(OpenProjectDatabase(DbIn("p")));
  yxDAODataBase& db = kv::TheDatabase();
  ASSERT_TRUE(db.Execute("INSERT INTO フォルダセット (FSID,RANK,NAME,FOLDERID) VALUES ('{S2}',1,'倉庫',0)"));
  ASSERT_TRUE(db.Execute("INSERT INTO 在庫フォルダ (フォルダＩＤ,名称,PARENT,RANK,FSID) VALUES (5,'棚',0,1,'{S2}')"));
  ASSERT_TRUE(db.Execute("INSERT INTO 在庫フォルダ (フォルダＩＤ,名称,PARENT,RANK) VALUES (6,'未分類',0,2)"));
  // Setting the version back to 28 makes the steps from 29 on run over a file that already holds
  // their tables, a second folder set and a folder without a set.
  ASSERT_TRUE(db.Execute("UPDATE VERSION SET VERSION=28"));
  ASSERT_TRUE(CloseProjectDatabase());

  ASSERT_TRUE(OpenProjectDatabase(DbIn("p")));
  EXPECT_EQ(ReadSchema(), Version45());
  EXPECT_EQ(Query("SELECT FSID, NAME FROM フォルダセット ORDER BY RANK"),
            (std::vector<std::vector<std::string>>{{"FSID", "NAME"}, {"STANDARD", "標準"}, {"{S2}", "倉庫"}}));
  // Folder 6 must keep its empty FSID. Once folder sets exist, the upgrade must not assign folders
  // to the standard set, or it would change what the user has arranged.
  EXPECT_EQ(Query("SELECT フォルダＩＤ, FSID FROM 在庫フォルダ ORDER BY フォルダＩＤ"),
            (std::vector<std::vector<std::string>>{{"フォルダＩＤ", "FSID"}, {"5", "{S2}"}, {"6", ""}}));
}

// ------------------------------------------------------------------ failures in a step

TEST_F(ProjectFiles, RefusedRecordingRollsTheStepBackAndTheNextOpenResumes) {
  ASSERT_TRUE(kv::WriteProjectTemplate(Folder("p")));
  {
    // The trigger aborts only the update that records version 45, so the earlier steps go through
    // and step 45 fails at its very end, with its schema changes already made. The template is
    // still unkeyed, hence the connection without a key.
    OtherCopy other(DbIn("p"), false);
    ASSERT_EQ(other.Exec("CREATE TRIGGER refuse45 BEFORE UPDATE ON VERSION WHEN NEW.VERSION = 45 "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK);
  }
  {
    MessageBoxWatcher boxes;
    EXPECT_FALSE(OpenProjectDatabase(DbIn("p")));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const auto& box = boxes.Boxes()[0];
    EXPECT_EQ(box.text, QString::fromUtf8(kv::kUpgradeFailedMessage));
    EXPECT_EQ(box.title, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }
  // The file stays open for the caller; step 45 left nothing behind.
  ASSERT_TRUE(kv::TheDatabase().IsOpen());
  // Each step up to 44 recorded itself and stays in place; only the last one was undone.
  EXPECT_EQ(Scalar("SELECT VERSION FROM VERSION"), "44");
  // The expected schema is the current one with the late additions cut off. Added columns stand at
  // the end of their table, so shortening the list removes just those.
  auto expected = Version45();
  expected["商品マスタ"].resize(expected["商品マスタ"].size() - 2);  // without 経費１, 経費２
  // Nothing beside the steps either: VERSION's 集計規則, the patterns' ENCODING.
  expected["VERSION"].resize(1);
  expected["取込パターンマスタ"].resize(expected["取込パターンマスタ"].size() - 1);
  EXPECT_EQ(ReadSchema(), expected);
  ASSERT_TRUE(CloseProjectDatabase());

  {
    // The failed open had already keyed the file, so this connection needs the password, and the
    // trigger is still stored in it.
    OtherCopy other(DbIn("p"), true);
    ASSERT_EQ(other.Exec("DROP TRIGGER refuse45"), SQLITE_OK);
  }
  MessageBoxWatcher boxes;
  ASSERT_TRUE(OpenProjectDatabase(DbIn("p")));
  EXPECT_TRUE(boxes.Boxes().empty());
  // Starting from the recorded 44, only step 45 was left to run.
  EXPECT_EQ(Scalar("SELECT VERSION FROM VERSION"), "45");
  EXPECT_EQ(ReadSchema(), Version45());
}

TEST_F(ProjectFiles, LockOfAnotherCopyDuringAStepFailsTheOpenWithoutRecording) {
  struct Case {
    const char* what;
    const char* lock;
  };
  // BEGIN IMMEDIATE reserves the right to write, so no other connection can start writing. The
  // reader's open transaction keeps a shared lock after its SELECT, which stops another connection
  // from committing its changes to the file.
  const Case cases[] = {
      {"writer", "BEGIN IMMEDIATE"},
      {"reader", "BEGIN; SELECT count(*) FROM VERSION"},
  };
  // Shortens the wait so that each expected failure comes quickly. The setting belongs to the
  // shared database object, so the end of the test raises it again.
  kv::TheDatabase().SetBusyTimeout(100);
  for (const auto& c : cases) {
    const QString folder = Folder(c.what);
    const QString path = folder + "/kvpro.mdb";
    ASSERT_TRUE(kvtest::MakeCurrentProjectFolder(folder));
    ASSERT_TRUE(OpenProjectDatabase(path));
    // At 44 exactly one step is due on the next open, and the lock is certain to meet that step.
    ASSERT_TRUE(kv::TheDatabase().Execute("UPDATE VERSION SET VERSION=44"));
    ASSERT_TRUE(CloseProjectDatabase());
    {
      OtherCopy other(path, true);
      ASSERT_EQ(other.Exec(c.lock), SQLITE_OK) << c.what;
      MessageBoxWatcher boxes;
      EXPECT_FALSE(OpenProjectDatabase(path)) << c.what;
      EXPECT_EQ(boxes.Boxes().size(), 1u) << c.what;
      // A failed upgrade leaves the file open, so it is closed here before the other connection
      // ends its transaction and reads the version that is really on disk.
      ASSERT_TRUE(CloseProjectDatabase());
      ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
      EXPECT_EQ(other.Scalar("SELECT VERSION FROM VERSION"), "44") << c.what;
    }
    // With the lock gone the same file must upgrade normally, so the failure left nothing that
    // blocks a later open.
    ASSERT_TRUE(OpenProjectDatabase(path)) << c.what;
    EXPECT_EQ(Scalar("SELECT VERSION FROM VERSION"), "45") << c.what;
    ASSERT_TRUE(CloseProjectDatabase());
  }
  kv::TheDatabase().SetBusyTimeout(5000);
}

// ------------------------------------------------------------------ files left behind

TEST_F(ProjectFiles, FileAtCurrentOrNewerVersionIsOpenedWithoutAnyWrite) {
  // Version 45 has nothing left to upgrade, and 46 stands for a file from a newer program.
  for (int version : {45, 46}) {
    const QString folder = Folder("v") + QString::number(version);
    const QString path = folder + "/kvpro.mdb";
    ASSERT_TRUE(kvtest::MakeCurrentProjectFolder(folder));
    if (version > 45) {
      // A newer program's file is not ours to complete.
      ASSERT_TRUE(OpenProjectDatabase(path));
      ASSERT_TRUE(kv::TheDatabase().Execute("UPDATE VERSION SET VERSION=46"));
      ASSERT_TRUE(CloseProjectDatabase());
      OtherCopy newer(path, true);
      // The missing index is bait: if the open completed the indexes of a newer file, the file
      // would change and the hashes below would differ.
      ASSERT_EQ(newer.Exec("DROP INDEX \"在庫データ__KV_STOCK_ITEM\""), SQLITE_OK);
    }
    const QByteArray before = FileHash(path);
    ASSERT_TRUE(OpenProjectDatabase(path)) << version;
    ASSERT_TRUE(CloseProjectDatabase());
    // Any committed write changes SQLite's change counter, so the hash reveals even one that
    // leaves all rows as they were.
    EXPECT_EQ(FileHash(path), before) << version;
    EXPECT_EQ(EntriesOf(folder), (std::set<QString>{"IMAGE", "kvpro.mdb"})) << version;
  }
}

TEST_F(ProjectFiles, OlderCurrentFileGainsTheMissingLookupIndexes) {
  ASSERT_TRUE(kvtest::MakeCurrentProjectFolder(Folder("p")));
  {
    // Only the indexes are dropped and the version stays 45, so no step is due and the open has to
    // restore them on its own.
    OtherCopy older(DbIn("p"), true);
    for (const auto& [index, table] : LookupIndexes())
      ASSERT_EQ(older.Exec("DROP INDEX \"" + index + "\""), SQLITE_OK) << index;
  }
  ASSERT_TRUE(OpenProjectDatabase(DbIn("p")));
  EXPECT_EQ(Indexes(), LookupIndexes());
  EXPECT_EQ(ReadSchema(), Version45());
}

TEST_F(ProjectFiles, StaleLockFileIsRemovedBeforeTheOpen) {
  ASSERT_TRUE(kvtest::MakeCurrentProjectFolder(Folder("p")));
  {
    QFile lock(Folder("p") + "/kvpro.ldb");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("stale");
  }
  ASSERT_TRUE(OpenProjectDatabase(DbIn("p")));
  // Here the lock file must be gone, whereas beside a missing database it is left in place.
  EXPECT_EQ(EntriesOf(Folder("p")), (std::set<QString>{"IMAGE", "kvpro.mdb"}));
}

// A writer killed in mid-transaction leaves a hot journal; the open must
// let the engine roll it back, never delete it.
TEST_F(ProjectFiles, HotJournalOfAKilledWriterIsKeptAndOnlyCommittedRowsRemain) {
  ASSERT_TRUE(kvtest::MakeCurrentProjectFolder(Folder("p")));
  ASSERT_TRUE(OpenProjectDatabase(DbIn("p")));
  yxDAODataBase& db = kv::TheDatabase();
  // One transaction for all 600 rows gives a single committed state, whose hash is kept below to
  // detect later changes in the file.
  ASSERT_TRUE(db.BeginTrans());
  for (int i = 0; i < 600; ++i)
    ASSERT_TRUE(db.Execute("INSERT INTO データ入力 (KEY,VALUE,RANK) VALUES ('k" + std::to_string(i) +
                           "','committed','20240101000000')"));
  ASSERT_TRUE(db.CommitTrans());
  ASSERT_TRUE(CloseProjectDatabase());
  const QByteArray committed = FileHash(DbIn("p"));

  // Path and key are turned into plain strings before the fork, so the child needs nothing from Qt
  // or the shared database.
  const std::string path = DbIn("p").toStdString();
  const std::string key = kv::DatabasePassword().toStdString();
  // The pipe carries one byte from the child once its update has run, so the parent kills it
  // neither too early nor after a guessed delay.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other copy: rewrites every row and is killed before its commit.
    close(ready[0]);
    sqlite3* other = nullptr;
    // The child leaves through _exit so that it never returns into the test runner or runs exit
    // handlers and destructors inherited from the parent.
    if (sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) _exit(1);
    sqlite3_key(other, key.data(), static_cast<int>(key.size()));
    // A small cache makes the engine write changed pages into the file
    // before the commit.
    // (KEY: VALUE is indexed in the program's own text order, which this
    // bare connection does not have.)
    const std::string update = "UPDATE データ入力 SET KEY = '" + std::string(200, 'x') + "'";
    if (sqlite3_exec(other, "PRAGMA cache_size = 8", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(other, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(other, update.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      _exit(1);
    if (write(ready[1], "r", 1) != 1) _exit(1);
    // Keeps the transaction open, without a commit or rollback, until the kill arrives.
    for (;;) pause();
  }
  // The parent must close its copy of the write end. Otherwise, if the child exits early, read
  // would wait forever instead of returning 0.
  close(ready[1]);
  char signal = 0;
  const bool childReady = read(ready[0], &signal, 1) == 1;
  close(ready[0]);
  // The child is killed and reaped before the assertion, so a failed test does not leave it
  // running with the file locked.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(childReady);

  // These two checks make sure the crash is a real one: there is a journal to roll back, and the
  // database file differs from its committed state. Without them the test could pass with nothing
  // to recover.
  ASSERT_GT(QFileInfo(DbIn("p") + "-journal").size(), 0);
  ASSERT_NE(FileHash(DbIn("p")), committed);  // uncommitted pages reached the file

  ASSERT_TRUE(OpenProjectDatabase(DbIn("p")));
  EXPECT_EQ(Query("SELECT DISTINCT VALUE FROM データ入力"),
            (std::vector<std::vector<std::string>>{{"VALUE"}, {"committed"}}));
  // The child overwrote every KEY, so finding k599 again shows that its changes were rolled back,
  // and the count of 600 that no row was lost.
  EXPECT_EQ(Scalar("SELECT count(*) FROM データ入力 WHERE KEY='k599'"), "1");
  EXPECT_EQ(Scalar("SELECT count(*) FROM データ入力"), "600");
}

// ------------------------------------------------------------------ compaction

TEST_F(ProjectFiles, CompactionShrinksTheFileInPlaceAndLeavesNothingBehind) {
  ASSERT_TRUE(kvtest::MakeCurrentProjectFolder(Folder("p")));
  ASSERT_TRUE(OpenProjectDatabase(DbIn("p")));
  yxDAODataBase& db = kv::TheDatabase();
  ASSERT_TRUE(db.BeginTrans());
  const std::string filler(200, 'x');
  for (int i = 0; i < 2000; ++i)
    ASSERT_TRUE(db.Execute("INSERT INTO 在庫データ (品番,備考) VALUES ('A" + std::to_string(i) + "','" +
                           filler + "')"));
  ASSERT_TRUE(db.CommitTrans());
  // Deleted rows leave free pages inside the file, which does not shrink by itself. The size is
  // therefore taken after this delete, so the later comparison measures compaction alone.
  ASSERT_TRUE(db.Execute("DELETE FROM 在庫データ WHERE 品番 <> 'A7'"));
  ASSERT_TRUE(CloseProjectDatabase());
  const qint64 before = QFileInfo(DbIn("p")).size();

  // A project created from the template but never run compacts as well.
  ASSERT_TRUE(CopyFolder(OrgFolder(), Folder("fresh")));

  // Compaction is given a project symbol and finds the folder through this lookup. The lambda uses
  // the fixture, so TearDown has to remove it.
  kv::SetProjectFolderLookup([this](const QString& symbol) {
    if (symbol == "P1") return Folder("p");
    if (symbol == "FRESH") return Folder("fresh");
    if (symbol == "GONE") return Folder("gone");
    return QString();
  });
  EXPECT_TRUE(CompactProjectDatabase("P1"));
  EXPECT_TRUE(CompactProjectDatabase("FRESH"));
  EXPECT_FALSE(CompactProjectDatabase("GONE"));     // registered, no file
  EXPECT_FALSE(CompactProjectDatabase("UNKNOWN"));  // not registered
  EXPECT_FALSE(kv::TheDatabase().IsOpen());

  EXPECT_LT(QFileInfo(DbIn("p")).size(), before);
  EXPECT_EQ(EntriesOf(Folder("p")), (std::set<QString>{"IMAGE", "kvpro.mdb"}));
  EXPECT_EQ(EntriesOf(Folder("fresh")), (std::set<QString>{"IMAGE", "kvpro.mdb"}));
  // A failed compaction must not create the folder of a registered project.
  EXPECT_FALSE(QFileInfo::exists(Folder("gone")));

  // A smaller file alone would not prove much; the one remaining row must still be readable
  // through the normal open.
  ASSERT_TRUE(OpenProjectDatabase(DbIn("p")));
  EXPECT_EQ(Query("SELECT 品番 FROM 在庫データ"), (std::vector<std::vector<std::string>>{{"品番"}, {"A7"}}));
  ASSERT_TRUE(CloseProjectDatabase());
  // The fresh copy started without a key, so the refused read shows that compaction keyed it as
  // well.
  OtherCopy plain(DbIn("fresh"), false);
  EXPECT_NE(plain.Exec("SELECT count(*) FROM sqlite_master"), SQLITE_OK);
}

// The fixture later tests build on.
class CurrentProject : public ProjectDbTest {};

// Checks what ProjectDbTest promises before any test body runs: the shared database is open at the
// current schema version and the project folder has its IMAGE folder.
TEST_F(CurrentProject, FixtureHoldsAnOpenCurrentDatabase) {
  EXPECT_TRUE(kv::TheDatabase().IsOpen());
  EXPECT_EQ(kv::ReadProjectSchemaVersion(kv::TheDatabase()), kv::kProjectSchemaVersion);
  EXPECT_TRUE(QFileInfo(ProjectDir() + "/IMAGE").isDir());
}
