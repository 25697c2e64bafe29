// The project file's upgrade statements replayed through the database
// object: every recording statement must succeed, every definition report
// false, and the resulting tables must carry the columns in creation order
// with the type codes their declarations imply.
#include "DatabaseTestSupport.h"

#include <map>

using testdb::DbFixture;

namespace {

// Decides how Replay judges the result of Execute. Record must return true, Define must return
// false whether or not it took effect, and the result of Other is not looked at.
enum class Role { Record, Define, Other };

// One step of the replay. The position in the list matters, because a guarded statement depends on
// the outcome of the one directly before it.
struct Stmt {
  Role role;
  std::string sql;
  // Runs only when the statement before it created something.
  bool guarded = false;
};

// Names and type go into the statement unquoted, so columns such as OPEN or VIRTUAL reach the
// database object as bare words.
std::string AlterAdd(const std::string& t, const std::string& c, const std::string& type) {
  return "ALTER TABLE " + t + " ADD COLUMN " + c + " " + type;
}

// There is no WHERE clause, so each row of VERSION takes the new number. After a second replay has
// inserted another row, both rows still end on 45.
std::string Record(int v) { return "UPDATE VERSION SET VERSION=" + std::to_string(v); }

// Serves twice: step 24 builds its CREATE TABLE from this list and Version45 its expected columns,
// so a change of order reaches both. It already holds 検索ID, 通し番号下限, 通し番号上限, 追加３ and 追加４, so the
// later ADD COLUMN statements for these are refused.
const char* const kSearchColumns[] = {
    "検索ID", "棚卸", "品番", "通し番号下限", "通し番号上限", "商品ID", "商品名", "商品説明",
    "下限_仕入", "上限_仕入", "下限_原価", "上限_原価", "下限_予定価格", "上限_予定価格",
    "下限_仕入日", "上限_仕入日", "下限_初回仕入日", "上限_初回仕入日", "URL", "備考", "追加１",
    "追加２", "追加３", "追加４", "保管場所", "担当者", "仕入数下限", "仕入数上限", "仕入れ税下限",
    "仕入れ税上限", "経費１下限", "経費１上限", "経費２下限", "経費２上限", "在庫数下限",
    "在庫数上限", "出庫数下限", "出庫数上限", "在庫金額下限", "在庫金額上限", "販売価格下限",
    "販売価格上限", "手数料下限", "手数料上限", "振込金額下限", "振込金額上限", "粗利下限",
    "粗利上限", "出庫経費下限", "出庫経費上限", "出庫先", "販売日下限", "販売日上限",
    "発注点チェック", "発注点下限", "発注点上限", "発注量下限", "発注量上限", "仕入先"};

// Steps 1 to 45 in order, with the per-row statements of steps 2 and 13
// written out for the one stock row and the one folder of the fixture.
std::vector<Stmt> UpgradeSteps() {
  std::vector<Stmt> s;
  // These helpers append to s in call order and fix the role, and with it the check Replay makes.
  // guarded uses Other, so such a statement may be skipped and its result is not checked.
  auto def = [&](const std::string& sql) { s.push_back({Role::Define, sql}); };
  auto other = [&](const std::string& sql) { s.push_back({Role::Other, sql}); };
  auto rec = [&](int v) { s.push_back({Role::Record, Record(v)}); };
  auto guarded = [&](const std::string& sql) { s.push_back({Role::Other, sql, true}); };
  const std::string Z = "在庫データ", H = "販売データ", N = "入庫履歴", M = "商品マスタ",
                    F = "在庫フォルダ";

  // 1
  def("CREATE TABLE VERSION (VERSION INTEGER)");
  // Puts in the row that the later recording updates work on. It is not guarded, so a second
  // replay adds another row although the CREATE before it is refused.
  s.push_back({Role::Record, "INSERT INTO VERSION (VERSION) VALUES (1)"});
  def(AlterAdd(Z, "商品ID", "VarChar (64)"));
  def("CREATE TABLE 商品マスタ (商品ID VarChar(64),商品名 VarChar(255),商品説明 Memo,URL "
      "VarChar(255),備考 VarChar(255),仕入 INTEGER,仕入税 INTEGER,写真１ VarChar(255),写真２ "
      "VarChar(255),写真３ VarChar(255))");
  // 2
  rec(2);
  def(AlterAdd(F, "PARENT", "INTEGER"));
  def(AlterAdd(F, "RANK", "INTEGER"));
  other("UPDATE 在庫フォルダ SET PARENT=0");
  // Folder 7 is the one row that CreateBaseTables puts into 在庫フォルダ.
  other("UPDATE 在庫フォルダ SET RANK=1 WHERE フォルダＩＤ=7");
  def("CREATE TABLE 入庫履歴 (ID VarChar(50),品番 VarChar(50),入庫先 VarChar(64),入庫数 "
      "INTEGER,日付 VarChar(50),時刻 VarChar(50))");
  // Mirrors the stock row of the fixture: A-001, quantity 3, dated 2024/01/05. Step 13 deletes
  // this row and writes it anew.
  other("INSERT INTO 入庫履歴 (ID,品番,入庫先,入庫数,日付,時刻) VALUES "
        "('{00000000-0000-0000-0000-000000000001}','A-001','',3,'2024/01/05','')");
  // 3
  rec(3);
  // The base table declares these columns as INTEGER. The change to MONEY is why Version45 expects
  // code 5 for them instead of 4.
  for (const char* c : {"仕入", "仕入税", "経費１", "経費２", "原価", "在庫金額", "販売価格", "手数料",
                        "振込金額", "粗利", "出庫経費"})
    def("ALTER TABLE 在庫データ ALTER COLUMN " + std::string(c) + " MONEY");
  for (const char* c : {"販売価格", "手数料", "出庫経費", "振込金額", "粗利"})
    def("ALTER TABLE 販売データ ALTER COLUMN " + std::string(c) + " MONEY");
  for (const char* c : {"仕入", "仕入税"}) def("ALTER TABLE 商品マスタ ALTER COLUMN " + std::string(c) + " MONEY");
  // 4
  rec(4);
  // The fixture leaves 在庫数 empty, so its row gets 3 - 1 = 2 here. The next statement then passes
  // it over, because 出庫数 is already 1. In a second replay neither column is NULL in that row, so
  // both values stay.
  other("UPDATE 在庫データ SET 在庫数 = 仕入個数 - 出庫数 WHERE 在庫数 IS NULL");
  other("UPDATE 在庫データ SET 出庫数 = 仕入個数 - 在庫数 WHERE 出庫数 IS NULL");
  // 5
  rec(5);
  def(AlterAdd(Z, "追加１", "VARCHAR(255)"));
  def(AlterAdd(Z, "追加２", "VARCHAR(255)"));
  // 6
  rec(6);
  def(AlterAdd(Z, "保管場所", "VARCHAR(64)"));
  def("CREATE TABLE 保管場所マスタ (順位 Integer,保管場所 VarChar(64))");
  def("ALTER TABLE 入庫履歴 ALTER COLUMN 入庫先 VarChar(128)");
  // Shortens 品番 from the 50 characters of the base table to 32. The schema comparison sees only
  // name and type code, and the code stays 10 for VarChar of whatever length.
  def("ALTER TABLE 在庫データ ALTER COLUMN 品番 VARCHAR(32)");
  // 7
  rec(7);
  def(AlterAdd(H, "郵便番号", "VARCHAR(255)"));
  def(AlterAdd(H, "住所", "VARCHAR(255)"));
  def(AlterAdd(H, "電話番号", "VARCHAR(64)"));
  def(AlterAdd(H, "FAX番号", "VARCHAR(64)"));
  def(AlterAdd(H, "メール", "VARCHAR(255)"));
  def(AlterAdd(H, "備考", "VARCHAR(255)"));
  // 9
  rec(9);
  def(AlterAdd(H, "住所２", "VARCHAR(255)"));
  // 10
  rec(10);
  def(AlterAdd(Z, "予定価格", "MONEY"));
  def(AlterAdd(M, "予定価格", "MONEY"));
  // 11
  rec(11);
  // Repeats two definitions of step 6. Both are refused, which still counts as a correct false
  // result, and 保管場所 keeps its earlier place in the column order.
  def(AlterAdd(Z, "保管場所", "VARCHAR(64)"));
  def("CREATE TABLE 保管場所マスタ (順位 Integer,保管場所 VarChar(64))");
  // 12
  rec(12);
  def("CREATE TABLE 担当者マスタ (順位 Integer,担当者 VarChar(255))");
  def(AlterAdd(Z, "担当者", "VARCHAR(255)"));
  def(AlterAdd(H, "担当者", "VARCHAR(255)"));
  // 13
  rec(13);
  def(AlterAdd(N, "担当者", "VARCHAR(255)"));
  // Empties the history before refilling it with 担当者 included. This also clears the row that step
  // 2 inserts again in a second replay, so one row remains each time.
  other("DELETE FROM 入庫履歴");
  other("INSERT INTO 入庫履歴 (ID,品番,入庫先,入庫数,日付,担当者,時刻) VALUES "
        "('{00000000-0000-0000-0000-000000000002}','A-001','',3,'2024/01/05','山田','')");
  // 14
  rec(14);
  def("CREATE TABLE 仕入先マスタ (順位 Integer,仕入先 VarChar(255))");
  def("CREATE TABLE 商品マスタ表示設定 (項目 VarChar(50),表示名称 VarChar(50),表示 Integer,表示順位 "
      "Integer,表示幅 Integer)");
  // 17
  rec(17);
  def(AlterAdd(Z, "追加１", "VARCHAR(255)"));
  // 18
  rec(18);
  def(AlterAdd(M, "追加１", "VARCHAR(255)"));
  def(AlterAdd(M, "追加２", "VARCHAR(255)"));
  def(AlterAdd(M, "担当者", "VARCHAR(255)"));
  def(AlterAdd(M, "保管場所", "VARCHAR(64)"));
  def(AlterAdd(Z, "初回仕入日", "VARCHAR(50)"));
  // 19
  rec(19);
  // This table and 受注オーダ商品 are dropped in step 36 and therefore missing from Version45. A second
  // replay can create them afresh and drops them again, leaving the final schema the same.
  def("CREATE TABLE 受注オーダ ([GUID] VarChar(50),オーダ番号 VarChar(50),出荷 Integer,名前 "
      "VarChar(128),受注日 VarChar(50),郵便番号 VarChar(50),住所１ VarChar(255),住所２ "
      "VarChar(255),電話番号 VarChar(50),金額 MONEY,備考 VarChar(255))");
  def("CREATE unique INDEX [GUID] ON 受注オーダ ([GUID])");
  def("CREATE TABLE 受注オーダ商品 ([GUID] VarChar(50),ORDER_GUID VarChar(50),オーダ番号 "
      "VarChar(50),品番 VarChar(50),商品名 VarChar(255),数量 Integer,単価 MONEY,合計 "
      "MONEY,ピック数 Integer,ピック完了 Integer,順位 Integer)");
  def("CREATE unique INDEX [GUID] ON 受注オーダ商品 ([GUID])");
  // 20
  rec(20);
  def(AlterAdd(Z, "発注点", "INTEGER"));
  def(AlterAdd(Z, "発注量", "INTEGER"));
  // 24
  rec(24);
  def(AlterAdd(F, "OPEN", "INTEGER"));
  def(AlterAdd(F, "VIRTUAL", "VarChar(50)"));
  {
    std::string cols;
    // The comma goes before each column but the first, giving "検索ID VarChar(255),棚卸 VarChar(255)"
    // and so on, with no comma at the end.
    for (const char* c : kSearchColumns) cols += (cols.empty() ? "" : ",") + std::string(c) + " VarChar(255)";
    def("CREATE TABLE 検索条件マスタ (" + cols + ")");
  }
  // 26
  rec(26);
  def("CREATE TABLE ユーザ (USER VarChar(64),PASS VarChar(64))");
  other("INSERT INTO ユーザ (USER,PASS) VALUES ('ADMIN','')");
  // 28
  rec(28);
  def("ALTER TABLE 在庫データ ALTER COLUMN 品番 VarChar(32)");
  // 29
  rec(29);
  def("CREATE TABLE フォルダセット (FSID VarChar(64),RANK INTEGER,NAME VarChar(255),FOLDERID INTEGER)");
  // Runs only if フォルダセット was created just now. That keeps a second replay from adding a second
  // STANDARD row.
  guarded("INSERT INTO フォルダセット (FSID,RANK,NAME,FOLDERID) VALUES ('STANDARD',0,'標準',0)");
  def(AlterAdd(F, "FSID", "VarChar(64)"));
  // Depends on the ADD COLUMN directly above, not on the CREATE TABLE before it, so no statement
  // may be put between the two.
  guarded("UPDATE 在庫フォルダ SET FSID='STANDARD' WHERE FSID IS NULL");
  def("CREATE TABLE 取込パターンマスタ (ID VARCHAR(64),FORM_NAME VARCHAR(64),RANK INTEGER,NAME "
      "VARCHAR(64),TYPE INTEGER)");
  def("CREATE TABLE 取込パターンデータ (ID VARCHAR(64),P_FROM VARCHAR(64),P_TO VARCHAR(64))");
  def("CREATE TABLE 入力対象 (FORM_NAME VARCHAR(64),CTRL_NAME VARCHAR(64),INPUT_NG INTEGER)");
  // 30
  def(AlterAdd("検索条件マスタ", "検索ID", "VarChar(64)"));
  // From this step on the number is recorded after the definitions; steps 2 to 29 record it first.
  // Replay judges each statement on its own, so both orders pass.
  rec(30);
  // 32
  def("CREATE TABLE 出庫先マスタ (順位 Integer,出庫先 VarChar(255))");
  rec(32);
  // 33
  def("ALTER TABLE 在庫データ ADD COLUMN  単位 VarChar(16)");
  // Written out instead of using AlterAdd, which puts a single space after COLUMN, so the double
  // space reaches the database object.
  def("ALTER TABLE 商品マスタ ADD COLUMN  単位 VarChar(16)");
  def("CREATE TABLE 単位マスタ (順位 Integer,単位 VarChar(16))");
  rec(33);
  // 34
  def("ALTER TABLE 在庫データ ALTER COLUMN 商品名 VarChar(255)");
  rec(34);
  // 35
  def(AlterAdd("検索条件マスタ", "検索名称１５２１", "VarChar(255)"));
  rec(35);
  // 36
  def("DROP TABLE 受注オーダ");
  def("DROP TABLE 受注オーダ商品");
  rec(36);
  // 37
  for (const char* c : {"仕入個数", "在庫数", "出庫数", "発注点", "発注量"})
    def("ALTER TABLE 在庫データ ALTER COLUMN " + std::string(c) + " MONEY");
  // The quantities move from INTEGER to MONEY in this step, which turns their expected code from 4
  // to 5. The stock row must still read 3, 2 and 1 afterwards.
  def("ALTER TABLE 入庫履歴 ALTER COLUMN 入庫数 MONEY");
  def("ALTER TABLE 販売データ ALTER COLUMN 出庫数 MONEY");
  rec(37);
  // 38
  for (const char* c : {"仕入", "仕入税", "経費１", "経費２", "原価"}) def(AlterAdd(N, c, "MONEY"));
  rec(38);
  // 39
  def(AlterAdd(H, "種別", "INTEGER"));
  def("CREATE TABLE 通し番号テーブル (ID VarChar(50),番号 INTEGER)");
  other("INSERT INTO 通し番号テーブル (ID,番号) VALUES ('ID',1)");
  def(AlterAdd(N, "種別", "INTEGER"));
  def(AlterAdd(N, "通し番号", "INTEGER"));
  // The first five columns exist since step 38 and are refused; only 粗利 is new. It therefore comes
  // after 種別 and 通し番号 in the expected order, not next to 原価.
  for (const char* c : {"仕入", "仕入税", "経費１", "経費２", "原価", "粗利"}) def(AlterAdd(N, c, "MONEY"));
  def(AlterAdd(H, "通し番号", "INTEGER"));
  def(AlterAdd(Z, "通し番号", "INTEGER"));
  def(AlterAdd("ユーザ", "TYPE", "INTEGER"));
  def(AlterAdd("ユーザ", "KEYSTR", "VARCHAR(50)"));
  def(AlterAdd("担当者マスタ", "KEYSTR", "VARCHAR(50)"));
  def(AlterAdd("検索条件マスタ", "通し番号下限", "VARCHAR(255)"));
  def(AlterAdd("検索条件マスタ", "通し番号上限", "VARCHAR(255)"));
  rec(39);
  // 41
  def(AlterAdd(Z, "群体", "INTEGER"));
  def("CREATE TABLE 群体マスタ (親品番 VarChar(50),子品番 VarChar(50),個数 MONEY,順位 INTEGER)");
  def(AlterAdd(H, "時刻", "VarChar(50)"));
  rec(41);
  // 42, 43, 44
  auto step42 = [&] {
    // The two columns of 検索条件マスタ are already there from step 24, so this adds new columns only to
    // the other three tables.
    for (const auto& [t, c] : std::vector<std::pair<std::string, std::string>>{
             {Z, "追加３"}, {Z, "追加４"}, {M, "追加３"}, {M, "追加４"}, {"検索条件マスタ", "追加３"},
             {"検索条件マスタ", "追加４"}, {H, "追加１"}, {H, "追加２"}})
      def(AlterAdd(t, c, "VarChar(50)"));
  };
  auto step43 = [&] {
    def(AlterAdd(Z, "仕入先", "VarChar(50)"));
    def(AlterAdd(M, "仕入先", "VarChar(50)"));
  };
  step42();
  rec(42);
  step43();
  rec(43);
  // Step 44 runs both earlier groups again, so these additions are refused. The first pass has
  // fixed the order: 追加３ and 追加４ before 仕入先.
  step42();
  step43();
  def(AlterAdd(H, "追加１", "VarChar(50)"));
  def(AlterAdd(H, "追加２", "VarChar(50)"));
  rec(44);
  // 45
  def(AlterAdd(M, "経費１", "MONEY"));
  def(AlterAdd(M, "経費２", "MONEY"));
  rec(45);
  return s;
}

// The tables of version 45: columns in creation order with type codes.
using Schema = std::map<std::string, std::vector<std::pair<std::string, int>>>;

// Written by hand rather than derived from the statements, apart from the search columns. Code 4
// goes with INTEGER, 5 with MONEY, 10 with VarChar and 12 with Memo. As whole maps are compared, a
// table too many fails the test just like a missing one.
Schema Version45() {
  Schema s;
  s["VERSION"] = {{"VERSION", 4}};
  // The base columns come first, then additions in step order. The code is that of the last type
  // given: 発注点 is added as INTEGER in step 20 but expected as 5, since step 37 makes it MONEY.
  s["在庫データ"] = {
      {"品番", 10},     {"商品名", 10},   {"仕入", 5},      {"仕入税", 5},     {"経費１", 5},
      {"経費２", 5},    {"原価", 5},      {"仕入個数", 5},  {"仕入日", 10},    {"写真１", 10},
      {"写真２", 10},   {"写真３", 10},   {"備考", 10},     {"商品説明", 12},  {"棚卸", 4},
      {"フォルダＩＤ", 4}, {"URL", 10},   {"在庫数", 5},    {"出庫数", 5},     {"在庫金額", 5},
      {"販売価格", 5},  {"手数料", 5},    {"振込金額", 5},  {"出庫経費", 5},   {"粗利", 5},
      {"商品ID", 10},   {"追加１", 10},   {"追加２", 10},   {"保管場所", 10},  {"予定価格", 5},
      {"担当者", 10},   {"初回仕入日", 10}, {"発注点", 5},  {"発注量", 5},     {"単位", 10},
      {"通し番号", 4},  {"群体", 4},      {"追加３", 10},   {"追加４", 10},    {"仕入先", 10}};
  s["販売データ"] = {
      {"品番", 10},   {"ID", 10},       {"出庫数", 5},   {"出庫経費", 5},  {"販売価格", 5},
      {"手数料", 5},  {"振込金額", 5},  {"販売日", 10},  {"粗利", 5},      {"出庫先", 10},
      {"出庫情報", 12}, {"郵便番号", 10}, {"住所", 10},  {"電話番号", 10}, {"FAX番号", 10},
      {"メール", 10}, {"備考", 10},     {"住所２", 10},  {"担当者", 10},   {"種別", 4},
      {"通し番号", 4}, {"時刻", 10},    {"追加１", 10},  {"追加２", 10}};
  s["入庫履歴"] = {{"ID", 10},   {"品番", 10},   {"入庫先", 10}, {"入庫数", 5},   {"日付", 10},
                   {"時刻", 10}, {"担当者", 10}, {"仕入", 5},    {"仕入税", 5},   {"経費１", 5},
                   {"経費２", 5}, {"原価", 5},   {"種別", 4},    {"通し番号", 4}, {"粗利", 5}};
  s["商品マスタ"] = {{"商品ID", 10}, {"商品名", 10}, {"商品説明", 12}, {"URL", 10},     {"備考", 10},
                     {"仕入", 5},    {"仕入税", 5},  {"写真１", 10},   {"写真２", 10},  {"写真３", 10},
                     {"予定価格", 5}, {"追加１", 10}, {"追加２", 10},  {"担当者", 10},  {"保管場所", 10},
                     {"単位", 10},   {"追加３", 10}, {"追加４", 10},   {"仕入先", 10},  {"経費１", 5},
                     {"経費２", 5}};
  s["在庫フォルダ"] = {{"フォルダＩＤ", 4}, {"名称", 10}, {"PARENT", 4}, {"RANK", 4},
                       {"OPEN", 4},        {"VIRTUAL", 10}, {"FSID", 10}};
  s["フォルダセット"] = {{"FSID", 10}, {"RANK", 4}, {"NAME", 10}, {"FOLDERID", 4}};
  {
    auto& cols = s["検索条件マスタ"];
    for (const char* c : kSearchColumns) cols.emplace_back(c, 10);
    // The one column that the steps after 24 really add to this table.
    cols.emplace_back("検索名称１５２１", 10);
  }
  s["保管場所マスタ"] = {{"順位", 4}, {"保管場所", 10}};
  s["担当者マスタ"] = {{"順位", 4}, {"担当者", 10}, {"KEYSTR", 10}};
  s["仕入先マスタ"] = {{"順位", 4}, {"仕入先", 10}};
  s["出庫先マスタ"] = {{"順位", 4}, {"出庫先", 10}};
  s["単位マスタ"] = {{"順位", 4}, {"単位", 10}};
  const std::vector<std::pair<std::string, int>> listCols = {
      {"項目", 10}, {"表示名称", 10}, {"表示", 4}, {"表示順位", 4}, {"表示幅", 4}};
  s["表示設定"] = listCols;
  s["出庫表示設定"] = listCols;
  s["商品マスタ表示設定"] = listCols;
  s["ユーザ"] = {{"USER", 10}, {"PASS", 10}, {"TYPE", 4}, {"KEYSTR", 10}};
  s["通し番号テーブル"] = {{"ID", 10}, {"番号", 4}};
  s["群体マスタ"] = {{"親品番", 10}, {"子品番", 10}, {"個数", 5}, {"順位", 4}};
  s["取込パターンマスタ"] = {{"ID", 10}, {"FORM_NAME", 10}, {"RANK", 4}, {"NAME", 10}, {"TYPE", 4}};
  s["取込パターンデータ"] = {{"ID", 10}, {"P_FROM", 10}, {"P_TO", 10}};
  s["入力対象"] = {{"FORM_NAME", 10}, {"CTRL_NAME", 10}, {"INPUT_NG", 4}};
  // Comes from the base tables and no step touches it. RANK is text here, unlike the integer RANK
  // of other tables.
  s["データ入力"] = {{"KEY", 10}, {"VALUE", 10}, {"RANK", 10}};
  return s;
}

// Uses EXPECT checks because GoogleTest's ASSERT macros need a function returning void. If a
// table's fields can't be read, the table still gets an entry, and the reading goes on.
Schema ReadSchema(yxDAODataBase& db) {
  Schema s;
  const auto tables =
      testdb::Query(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
  // Row 0 of a query result holds the headings, so the table names start at row 1.
  for (std::size_t r = 1; r < tables.size(); ++r) {
    std::vector<TableFieldInfo> fields;
    EXPECT_TRUE(db.GetTableFields(tables[r][0], fields)) << tables[r][0];
    auto& cols = s[tables[r][0]];
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Field indexes must run from 0 without gaps, in the order in which the fields are returned.
      EXPECT_EQ(fields[i].index, static_cast<int>(i));
      cols.emplace_back(fields[i].name, fields[i].type);
    }
  }
  return s;
}

// Runs the replay; returns how the statements reported in a readable list of
// faults (empty when every statement behaved).
std::vector<std::string> Replay(yxDAODataBase& db) {
  std::vector<std::string> faults;
  bool lastCreated = false;
  for (const auto& st : UpgradeSteps()) {
    // Skipping leaves lastCreated false, so a further guarded statement directly after this one
    // would be skipped too.
    if (st.guarded && !lastCreated) continue;
    const bool result = db.Execute(st.sql);
    if (st.role == Role::Record && !result) faults.push_back("recording failed: " + st.sql);
    if (st.role == Role::Define && result) faults.push_back("definition reported true: " + st.sql);
    // A definition returns false in either case, so only LastExecuteRefused tells whether it took
    // effect. It has to be read before the next Execute. Statements of another role reset the
    // flag.
    lastCreated = st.role == Role::Define && !db.LastExecuteRefused();
  }
  return faults;
}

}  // namespace

class SchemaReplay : public DbFixture {
 protected:
  // Builds the tables as they stand before step 1, with one stock row and one folder. Must run
  // before Replay, whose first ALTER already needs 在庫データ.
  void CreateBaseTables() {
    for (const char* sql : {
             "CREATE TABLE 在庫データ (品番 VarChar(50),商品名 VarChar(128),仕入 INTEGER,仕入税 "
             "INTEGER,経費１ INTEGER,経費２ INTEGER,原価 INTEGER,仕入個数 INTEGER,仕入日 "
             "VarChar(255),写真１ VarChar(255),写真２ VarChar(255),写真３ VarChar(255),備考 "
             "VarChar(255),商品説明 Memo,棚卸 INTEGER,フォルダＩＤ INTEGER,URL VarChar(255),在庫数 "
             "INTEGER,出庫数 INTEGER,在庫金額 INTEGER,販売価格 INTEGER,手数料 INTEGER,振込金額 "
             "INTEGER,出庫経費 INTEGER,粗利 INTEGER)",
             "CREATE TABLE 販売データ (品番 VarChar(255),ID VarChar(255),出庫数 INTEGER,出庫経費 "
             "INTEGER,販売価格 INTEGER,手数料 INTEGER,振込金額 INTEGER,販売日 VarChar(255),粗利 "
             "INTEGER,出庫先 VarChar(255),出庫情報 Memo)",
             "CREATE TABLE 在庫フォルダ (フォルダＩＤ INTEGER,名称 VarChar(255))",
             "CREATE TABLE 表示設定 (項目 VarChar(50),表示名称 VarChar(50),表示 Integer,表示順位 "
             "Integer,表示幅 Integer)",
             "CREATE TABLE 出庫表示設定 (項目 VarChar(50),表示名称 VarChar(50),表示 Integer,表示順位 "
             "Integer,表示幅 Integer)",
             "CREATE TABLE データ入力 (KEY VarChar(255),VALUE VarChar(255),RANK VarChar(255))"}) {
      // False is also the answer to a successful CREATE, so the second check is the one that
      // proves the table was made.
      ASSERT_FALSE(db.Execute(sql));
      ASSERT_FALSE(db.LastExecuteRefused()) << sql;
    }
    // The amounts are passed as quoted text into INTEGER columns. 在庫数 is left out so that step 4
    // has something to compute. The doubled backslashes store the characters \r\n literally, not a
    // line break.
    ASSERT_TRUE(db.Execute(
        "INSERT INTO 在庫データ (品番,商品名,仕入,原価,仕入個数,仕入日,商品説明,フォルダＩＤ,出庫数) "
        "VALUES ('A-001','赤いりんご','1200','1250','3','2024/01/05','0123\\r\\n説明',7,1)"));
    // Works without a column list only because the table still has just two columns; step 2 adds
    // more.
    ASSERT_TRUE(db.Execute("INSERT INTO 在庫フォルダ VALUES (7,'果物')"));
  }
};

// Replays the steps twice on the same database and compares the full schema after each run, so
// repeated definitions must neither add, reorder nor retype a column.
TEST_F(SchemaReplay, UpgradeStepsBuildVersion45AndASecondRunChangesNoTable) {
  CreateBaseTables();
  EXPECT_EQ(Replay(db), std::vector<std::string>{});
  const Schema expected = Version45();
  EXPECT_EQ(ReadSchema(db), expected);

  // The stock row went through every column change intact.
  const auto rows = testdb::Query(
      db, "SELECT 品番,商品名,仕入,原価,仕入個数,在庫数,出庫数,商品説明,フォルダＩＤ FROM 在庫データ");
  // The heading row plus the single stock row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"A-001", "赤いりんご", "1200", "1250", "3", "2", "1",
                                               "0123\\r\\n説明", "7"}));
  EXPECT_EQ(testdb::Scalar(db, "SELECT VERSION FROM VERSION"), "45");
  EXPECT_EQ(testdb::Scalar(db, "SELECT FSID FROM 在庫フォルダ"), "STANDARD");
  EXPECT_EQ(testdb::Scalar(db, "SELECT NAME FROM フォルダセット WHERE FSID='STANDARD'"), "標準");

  // Replayed on version 45: every definition fails and is ignored.
  EXPECT_EQ(Replay(db), std::vector<std::string>{});
  EXPECT_EQ(ReadSchema(db), expected);
  // The guard held back the second insert, because フォルダセット already existed.
  EXPECT_EQ(testdb::Scalar(db, "SELECT count(*) FROM フォルダセット"), "1");
  EXPECT_EQ(testdb::Scalar(db, "SELECT count(*) FROM ユーザ"), "2");  // unguarded in step 26
}

TEST_F(SchemaReplay, NamesThatAreKeywordsElsewhereWork) {
  CreateBaseTables();
  // Stops here on a fault, since the cases below write to tables and columns that the replay
  // creates.
  ASSERT_EQ(Replay(db), std::vector<std::string>{});
  struct Case {
    const char* write;
    const char* read;
    const char* expected;
  };
  // The & operator joins values as text, numbers included: 'ADMIN', 'p' and 1 give ADMINp1. That
  // case also looks up 'admin' and expects the row stored as ADMIN, so the comparison must ignore
  // case. The last case writes 45 over 45 and must still report true.
  const Case cases[] = {
      {"INSERT INTO データ入力 (KEY,VALUE,RANK) VALUES ('k','v','20240101120000')",
       "SELECT KEY & VALUE & RANK FROM データ入力", "kv20240101120000"},
      {"UPDATE ユーザ SET PASS='p', TYPE=1 WHERE USER='ADMIN'",
       "SELECT USER & PASS & TYPE FROM ユーザ WHERE USER='admin'", "ADMINp1"},
      {"UPDATE 在庫フォルダ SET OPEN=1, VIRTUAL='S1'",
       "SELECT OPEN & VIRTUAL FROM 在庫フォルダ", "1S1"},
      {"UPDATE 通し番号テーブル SET 番号=5 WHERE ID='ID'", "SELECT 番号 FROM 通し番号テーブル", "5"},
      {"UPDATE VERSION SET VERSION=45", "SELECT VERSION FROM VERSION", "45"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(db.Execute(c.write)) << c.write;
    EXPECT_EQ(testdb::Scalar(db, c.read), c.expected) << c.read;
  }
  // Reads the row inserted by step 29. Its RANK of 0 must appear as the digit 0 and not vanish
  // from the joined text.
  EXPECT_EQ(testdb::Scalar(db, "SELECT FSID & RANK & NAME FROM フォルダセット"), "STANDARD0標準");
}
