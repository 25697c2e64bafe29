/*
 * Brings a project database to the current schema in numbered steps and builds the template that
 * new projects start from. The recorded version selects the steps above it; they run in ascending
 * order, each in a transaction of its own, and the first failure ends the run while the steps
 * before it stay committed. Within a step one helper object sends the statements and remembers a
 * failure, so that the rest is skipped and the transaction rolled back. Lookup indexes and two
 * extra columns stand outside the numbering: they are added when missing, and a refusal there is
 * ignored.
 */
#include "ProjectSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "SqlQuote.h"
#include "WriteBegin.h"
#include "yxDAODataBase.h"

namespace kv {

namespace {

// Table and column names of the schema.
const std::string kVersion = "VERSION";
const std::string kStock = "在庫データ";
const std::string kSales = "販売データ";
const std::string kReceipts = "入庫履歴";
const std::string kGoods = "商品マスタ";
const std::string kFolders = "在庫フォルダ";
const std::string kFolderSets = "フォルダセット";
const std::string kSearch = "検索条件マスタ";
const std::string kOrders = "受注オーダ";
const std::string kOrderItems = "受注オーダ商品";

// The columns of the saved search conditions, in the order the table is
// created with.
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

// The tables a project file starts from. The two list-column tables keep
// their column order: their reset inserts rows by position.
const char* const kBaseTables[] = {
    "CREATE TABLE 在庫データ (品番 VarChar(50),商品名 VarChar(255),仕入 MONEY,仕入税 MONEY,"
    "経費１ MONEY,経費２ MONEY,原価 MONEY,仕入個数 INTEGER,仕入日 VarChar(50),"
    "写真１ VarChar(255),写真２ VarChar(255),写真３ VarChar(255),備考 VarChar(255),"
    "商品説明 Memo,棚卸 INTEGER,フォルダＩＤ INTEGER,URL VarChar(255),在庫数 INTEGER,"
    "出庫数 INTEGER,在庫金額 MONEY,販売価格 MONEY,手数料 MONEY,振込金額 MONEY,出庫経費 MONEY,"
    "粗利 MONEY)",
    "CREATE TABLE 販売データ (品番 VarChar(50),ID VarChar(50),出庫数 INTEGER,出庫経費 MONEY,"
    "販売価格 MONEY,手数料 MONEY,振込金額 MONEY,販売日 VarChar(50),粗利 MONEY,"
    "出庫先 VarChar(255),出庫情報 Memo)",
    "CREATE TABLE 在庫フォルダ (フォルダＩＤ INTEGER,名称 VarChar(255))",
    "CREATE TABLE 表示設定 (項目 VarChar(50),表示名称 VarChar(50),表示 Integer,表示順位 Integer,"
    "表示幅 Integer)",
    "CREATE TABLE 出庫表示設定 (項目 VarChar(50),表示名称 VarChar(50),表示 Integer,"
    "表示順位 Integer,表示幅 Integer)",
    "CREATE TABLE データ入力 (KEY VarChar(255),VALUE VarChar(255),RANK VarChar(50))",
};

// The lookup indexes: name, table, column. Every statement that finds rows
// of a table growing with the shop's history by a key (an item number, a
// movement's ID, a set's parent or part, a goods ID, a remembered text)
// finds them through one of these instead of reading the table whole.
struct IndexDef {
  const char* name;
  const char* table;
  // The index is made once the table has this column; until then the entry is passed over.
  const char* column;
};
const IndexDef kIndexes[] = {
    {"KV_SALES_ITEM", "販売データ", "品番"},
    {"KV_RECEIPT_ITEM", "入庫履歴", "品番"},
    {"KV_SETPART_PARENT", "群体マスタ", "親品番"},
    {"KV_STOCK_ITEM", "在庫データ", "品番"},
    {"KV_GOODSMASTER_ID", "商品マスタ", "商品ID"},
    // A movement by its ID: a cancel, a change.
    {"KV_SALES_ID", "販売データ", "ID"},
    {"KV_RECEIPT_ID", "入庫履歴", "ID"},
    // The sets an item is a part of (a part renamed).
    {"KV_SETPART_PART", "群体マスタ", "子品番"},
    // A remembered text used again or forgotten.
    {"KV_INPUT_VALUE", "データ入力", "VALUE"},
};

// Ascending, because the upgrade runs them as they stand here. Numbers that are left out, such as
// 8 or 40, have no step. A new number also needs its case in RunStatements, or it would merely be
// recorded.
const int kSteps[] = {1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14, 17, 18, 19, 20,
                      24, 26, 28, 29, 30, 32, 33, 34, 35, 36, 37, 38, 39, 41, 42, 43, 44, 45};

// Setter and caller share this one function object through the reference. Being local to the
// function, it is constructed at first use, whatever the order of static initialisation.
std::function<void()>& FolderSetReloadHook() {
  static std::function<void()> hook;
  return hook;
}

// A statement from its printf-style form: each %s or %d takes the next
// argument as it stands.
std::string Form(std::string_view form, std::initializer_list<std::string_view> args) {
  // Nothing is quoted here, so values must come in through SqlQuote. With {"VERSION", "VERSION",
  // "7"} the form "UPDATE %s SET %s=%d" becomes "UPDATE VERSION SET VERSION=7".
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (form[i] == '%' && i + 1 < form.size() && (form[i + 1] == 's' || form[i + 1] == 'd') &&
        next != args.end()) {
      // Inserted text is not scanned again, so a % inside an item name takes no argument.
      out += *next++;
      ++i;
    } else {
      // A placeholder left over after the last argument is copied unchanged.
      out += form[i];
    }
  }
  return out;
}

// Folds a to z only; all other bytes must be equal. "Rank" matches "RANK", while Japanese names,
// full-width letters included, have to agree byte for byte.
bool SameAsciiName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// A value read as a whole number; nothing for an empty or other text.
std::optional<int> WholeNumber(const DbValue& value) {
  bool ok = false;
  // "12" gives 12; "12.5" and an empty text give nothing, which lets the caller choose the
  // default.
  const int n = QString::fromStdString(value.ToText()).toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

// The rows of a query with access by column name.
struct Rows {
  // In the order of the values in each row: names[i] belongs to rows[r][i].
  std::vector<std::string> names;
  std::vector<std::vector<DbValue>> rows;

  // `row` must be below rows.size(). An unknown column gives a default value, so the caller cannot
  // tell it from a column that is there but holds such a value.
  DbValue Get(std::size_t row, std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (SameAsciiName(names[i], name)) return rows[row][i];
    return DbValue();
  }
};

// One upgrade step in progress. Once a statement has failed for a reason
// other than an existing or missing object, the step is lost and the later
// statements are not run.
class Step {
 public:
  // Opens no transaction; the caller begins one before and commits or rolls back by Ok(). Code
  // that needs just the lookups can use a Step without one.
  explicit Step(yxDAODataBase& db) : db_(db) {}

  bool Ok() const { return ok_; }

  bool TableExists(const std::string& table) {
    std::vector<TableFieldInfo> fields;
    return db_.GetTableFields(table, fields);
  }

  // False for a missing table as well, which is why AlterColumn needs no table check of its own.
  bool ColumnExists(const std::string& table, std::string_view column) {
    std::vector<TableFieldInfo> fields;
    if (!db_.GetTableFields(table, fields)) return false;
    for (const auto& f : fields)
      if (SameAsciiName(f.name, column)) return true;
    return false;
  }

  // Index names belong to their table; the database object stores them as
  // "<table>__<name>".
  bool IndexExists(const std::string& table, const std::string& name) {
    Rows r;
    // A failed query reads as "no such index" and leaves the step's state alone.
    if (!Query("SELECT name FROM sqlite_master WHERE type='index'", r)) return false;
    const std::string stored = table + "__" + name;
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
      const std::string found = r.rows[i][0].ToText();
      // Either spelling counts: for KV_SALES_ITEM on 販売データ both "販売データ__KV_SALES_ITEM" and the
      // bare "KV_SALES_ITEM" are a match.
      if (SameAsciiName(found, stored) || SameAsciiName(found, name)) return true;
    }
    return false;
  }

  // "CREATE TABLE"; true when this statement created the table.
  bool CreateTable(const std::string& sql, const std::string& table) {
    // The existence check is an argument and so is evaluated before the statement runs; asked
    // afterwards it could not tell a new table from an old one.
    return Define(sql, TableExists(table));
  }
  // "ALTER TABLE .. ADD COLUMN"; true when this statement added the column.
  bool AddColumn(std::string_view form, const std::string& table, const std::string& column) {
    // A missing table counts as nothing to do, so a file without that table still gets through the
    // step.
    const bool nothingToDo = !TableExists(table) || ColumnExists(table, column);
    return Define(Form(form, {table, column}), nothingToDo);
  }
  void AlterColumn(std::string_view form, const std::string& table, const std::string& column) {
    Define(Form(form, {table, column}), !ColumnExists(table, column));
  }
  void DropTable(const std::string& table) {
    Define(Form("DROP TABLE %s", {table}), !TableExists(table));
  }
  void CreateIndex(std::string_view form, const std::string& index, const std::string& table) {
    // An index that is there already, or whose table is missing, does not lose the step when the
    // statement is refused.
    Define(Form(form, {table}), IndexExists(table, index) || !TableExists(table));
  }

  // An INSERT, UPDATE or DELETE whose result does not matter; only a
  // refusal while its table exists loses the step.
  void Data(const std::string& sql, const std::string& table) {
    if (!ok_) return;
    // Looked up before the statement, so that a refusal can be told apart: a missing table is
    // forgiven, any other refusal loses the step.
    const bool missing = !TableExists(table);
    if (!db_.ExecuteAccepted(sql) && !missing) ok_ = false;
  }

  // The statement that records the step: it must change a row.
  void Record(const std::string& sql) {
    if (!ok_) return;
    if (!db_.Execute(sql)) ok_ = false;
  }
  void RecordVersion(int step) {
    // There is no WHERE, so every row of the table gets the number. A table without a row would
    // make the step fail; step 1 inserts that row.
    Record(Form("UPDATE %s SET %s=%d", {kVersion, kVersion, std::to_string(step)}));
  }

  // Every row of a table; none when the table does not exist.
  Rows AllRows(const std::string& table) {
    // The rows are read completely into memory before the caller goes on, so the caller can write
    // to the same table while it walks through them. The result is also empty once the step is
    // lost.
    Rows r;
    if (!ok_) return r;
    const bool missing = !TableExists(table);
    if (!Query(Form("SELECT * FROM %s", {table}), r) && !missing) ok_ = false;
    return r;
  }

 private:
  // The statement is sent even when there is nothing to do; `nothingToDo` merely decides whether a
  // refusal is forgiven. True means that the database accepted this very statement, and step 29
  // relies on that to fill only what it has just created.
  bool Define(const std::string& sql, bool nothingToDo) {
    if (!ok_) return false;
    if (db_.ExecuteAccepted(sql)) return true;
    if (!nothingToDo) ok_ = false;
    return false;
  }

  // Turns a DbError into false and leaves it to the caller what that means: AllRows loses the step
  // when the table exists, IndexExists just answers no. `out` may already hold some rows by then.
  bool Query(const std::string& sql, Rows& out) {
    try {
      yxDAORecordset rs;
      if (!db_.OpenRecordset(sql, rs)) return false;
      rs.LoadFieldNames(out.names);
      std::vector<DbValue> row;
      while (rs.FetchRow(row, static_cast<int>(out.names.size()))) out.rows.push_back(row);
      return true;
    } catch (const DbError&) {
      return false;
    }
  }

  yxDAODataBase& db_;
  // Goes from true to false and not back; a new step needs a new object.
  bool ok_ = true;
};

// With braces and hyphens this is 38 characters, which fits the VarChar(50) ID column of the
// receipts.
std::string NewGuidText() {
  return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString();
}

// One receiving row per stock row, with the purchased quantity and date
// (and, when asked, the person in charge) of the stock row.
void ReceiptsFromStock(Step& s, bool withPerson) {
  // Adds rows without looking for existing ones, so a second run on the same table would double
  // the receipts. Step 2 calls it after creating the table, step 13 after emptying it.
  const Rows stock = s.AllRows(kStock);
  for (std::size_t i = 0; i < stock.rows.size() && s.Ok(); ++i) {
    const std::string item = stock.Get(i, "品番").ToText();
    // A quantity that is empty or no whole number becomes 0, so the %d in the statements below
    // always gets a number.
    const std::string qty = std::to_string(WholeNumber(stock.Get(i, "仕入個数")).value_or(0));
    const std::string date = stock.Get(i, "仕入日").ToText();
    if (withPerson) {
      const std::string person = stock.Get(i, "担当者").ToText();
      s.Data(Form("INSERT INTO %s (ID,品番,入庫先,入庫数,日付,担当者,時刻) VALUES (%s,%s,'',%d,%s,%s,'')",
                  {kReceipts, SqlQuote(NewGuidText()), SqlQuote(item), qty, SqlQuote(date),
                   SqlQuote(person)}),
             kReceipts);
    } else {
      s.Data(Form("INSERT INTO %s (ID,品番,入庫先,入庫数,日付,時刻) VALUES (%s,%s,'',%d,%s,'')",
                  {kReceipts, SqlQuote(NewGuidText()), SqlQuote(item), qty, SqlQuote(date)}),
             kReceipts);
    }
  }
}

// Each column is a statement of its own: one that exists already does not keep the following ones
// from being added.
void AddColumns(Step& s, std::string_view form, const std::string& table,
                std::initializer_list<const char*> columns) {
  for (const char* c : columns) s.AddColumn(form, table, c);
}

void AlterColumns(Step& s, std::string_view form, const std::string& table,
                  std::initializer_list<const char*> columns) {
  for (const char* c : columns) s.AlterColumn(form, table, c);
}

// Used by steps 42 and 44. On the second run the columns already there are refused and forgiven,
// so just those a file still lacks are added.
void Step42Columns(Step& s) {
  const char* form = "ALTER TABLE %s ADD COLUMN %s VarChar(50)";
  const std::pair<const std::string*, const char*> cols[] = {
      {&kStock, "追加３"},  {&kStock, "追加４"},  {&kGoods, "追加３"}, {&kGoods, "追加４"},
      {&kSearch, "追加３"}, {&kSearch, "追加４"}, {&kSales, "追加１"}, {&kSales, "追加２"}};
  for (const auto& [table, column] : cols) s.AddColumn(form, *table, column);
}

void Step43Columns(Step& s) {
  s.AddColumn("ALTER TABLE %s ADD COLUMN %s VarChar(50)", kStock, "仕入先");
  s.AddColumn("ALTER TABLE %s ADD COLUMN %s VarChar(50)", kGoods, "仕入先");
}

// The statements of one step, recording included.
void RunStatements(Step& s, int step) {
  // Steps 2 to 29 record their number first, the later ones last.
  if (step >= 2 && step <= 29) s.RecordVersion(step);

  // Where the number is recorded makes no difference to a lost step: it shares the transaction
  // with the changes and is rolled back with them. When recording first fails, none of the
  // statements below is run.
  switch (step) {
    case 1:
      s.CreateTable(Form("CREATE TABLE %s (%s INTEGER)", {kVersion, kVersion}), kVersion);
      // Step 1 records itself by inserting the row that every later step updates. If the table
      // exists but is empty, the refused CREATE is forgiven and the row is still added.
      s.Record(Form("INSERT INTO %s (%s) VALUES (1)", {kVersion, kVersion}));
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VarChar (64)", kStock, "商品ID");
      s.CreateTable(Form("CREATE TABLE %s (商品ID VarChar(64),商品名 VarChar(255),商品説明 Memo,"
                         "URL VarChar(255),備考 VarChar(255),仕入 INTEGER,仕入税 INTEGER,"
                         "写真１ VarChar(255),写真２ VarChar(255),写真３ VarChar(255))",
                         {kGoods}),
                    kGoods);
      break;
    case 2: {
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s INTEGER", kFolders, "PARENT");
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s INTEGER", kFolders, "RANK");
      // Puts every existing folder at parent 0; the ranks that follow number them in the order the
      // query returns them, so three folders get 1, 2 and 3.
      s.Data(Form("UPDATE %s SET %s=%d", {kFolders, "PARENT", "0"}), kFolders);
      const Rows folders = s.AllRows(kFolders);
      for (std::size_t i = 0; i < folders.rows.size() && s.Ok(); ++i)
        s.Data(Form("UPDATE %s SET %s=%d WHERE %s=%s",
                    {kFolders, "RANK", std::to_string(i + 1), "フォルダＩＤ",
                     SqlQuote(folders.Get(i, "フォルダＩＤ").ToText())}),
               kFolders);
      s.CreateTable(Form("CREATE TABLE %s (ID VarChar(50),品番 VarChar(50),入庫先 VarChar(64),"
                         "入庫数 INTEGER,日付 VarChar(50),時刻 VarChar(50))",
                         {kReceipts}),
                    kReceipts);
      // Without the person in charge: the table just created has no such column until step 13 adds
      // it.
      ReceiptsFromStock(s, false);
      break;
    }
    case 3:
      AlterColumns(s, "ALTER TABLE %s ALTER COLUMN %s MONEY", kStock,
                   {"仕入", "仕入税", "経費１", "経費２", "原価", "在庫金額", "販売価格", "手数料",
                    "振込金額", "粗利", "出庫経費"});
      AlterColumns(s, "ALTER TABLE %s ALTER COLUMN %s MONEY", kSales,
                   {"販売価格", "手数料", "出庫経費", "振込金額", "粗利"});
      // Step 1 creates these two as INTEGER, so a file that came through it needs the change here.
      AlterColumns(s, "ALTER TABLE %s ALTER COLUMN %s MONEY", kGoods, {"仕入", "仕入税"});
      break;
    case 4:
      // Fills whichever figure is missing from the other two: 10 purchased and 3 shipped leave 7
      // in stock. When both are NULL the subtraction gives NULL again and both stay as they are.
      s.Data("UPDATE 在庫データ SET 在庫数 = 仕入個数 - 出庫数 WHERE 在庫数 IS NULL", kStock);
      s.Data("UPDATE 在庫データ SET 出庫数 = 仕入個数 - 在庫数 WHERE 出庫数 IS NULL", kStock);
      break;
    case 5:
      AddColumns(s, "ALTER TABLE %s ADD COLUMN %s VARCHAR(255)", kStock, {"追加１", "追加２"});
      break;
    case 6:
    // Step 11 repeats the column and the table of step 6 for files that lack them; where they
    // exist the refusals are forgiven.
    case 11:
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VARCHAR(64)", kStock, "保管場所");
      s.CreateTable("CREATE TABLE 保管場所マスタ (順位 Integer,保管場所 VarChar(64))", "保管場所マスタ");
      // The type changes belong to step 6 alone; step 11 leaves them out.
      if (step == 6) {
        s.AlterColumn("ALTER TABLE %s ALTER COLUMN %s VarChar(128)", kReceipts, "入庫先");
        s.AlterColumn("ALTER TABLE %s ALTER COLUMN %s VARCHAR(32)", kStock, "品番");
      }
      break;
    case 7:
      AddColumns(s, "ALTER TABLE %s ADD COLUMN %s VARCHAR(255)", kSales, {"郵便番号", "住所"});
      AddColumns(s, "ALTER TABLE %s ADD COLUMN %s VARCHAR(64)", kSales, {"電話番号", "FAX番号"});
      AddColumns(s, "ALTER TABLE %s ADD COLUMN %s VARCHAR(255)", kSales, {"メール", "備考"});
      break;
    case 9:
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VARCHAR(255)", kSales, "住所２");
      break;
    case 10:
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s MONEY", kStock, "予定価格");
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s MONEY", kGoods, "予定価格");
      break;
    case 12:
      s.CreateTable("CREATE TABLE 担当者マスタ (順位 Integer,担当者 VarChar(255))", "担当者マスタ");
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VARCHAR(255)", kStock, "担当者");
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VARCHAR(255)", kSales, "担当者");
      break;
    case 13:
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VARCHAR(255)", kReceipts, "担当者");
      // The receipts are replaced as a whole: existing rows go, and one row per stock row comes in
      // with a new ID and the person in charge. The column has to be added first because the
      // inserts name it. A failure rolls the deletion back too.
      s.Data(Form("DELETE FROM %s", {kReceipts}), kReceipts);
      ReceiptsFromStock(s, true);
      break;
    case 14:
      s.CreateTable("CREATE TABLE 仕入先マスタ (順位 Integer,仕入先 VarChar(255))", "仕入先マスタ");
      s.CreateTable("CREATE TABLE 商品マスタ表示設定 (項目 VarChar(50),表示名称 VarChar(50),"
                    "表示 Integer,表示順位 Integer,表示幅 Integer)",
                    "商品マスタ表示設定");
      break;
    case 17:
      // Step 5 already adds this column; files that have it pass unchanged.
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VARCHAR(255)", kStock, "追加１");
      break;
    case 18:
      AddColumns(s, "ALTER TABLE %s ADD COLUMN %s VARCHAR(255)", kGoods, {"追加１", "追加２", "担当者"});
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VARCHAR(64)", kGoods, "保管場所");
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VARCHAR(50)", kStock, "初回仕入日");
      break;
    case 19:
      s.CreateTable(Form("CREATE TABLE %s ([GUID] VarChar(50),オーダ番号 VarChar(50),出荷 Integer,"
                         "名前 VarChar(128),受注日 VarChar(50),郵便番号 VarChar(50),"
                         "住所１ VarChar(255),住所２ VarChar(255),電話番号 VarChar(50),金額 MONEY,"
                         "備考 VarChar(255))",
                         {kOrders}),
                    kOrders);
      // Both order tables call their index GUID. That works because the database object puts the
      // table name in front of the stored name. Step 36 drops both tables again.
      s.CreateIndex("CREATE unique INDEX [GUID] ON %s ([GUID])", "GUID", kOrders);
      s.CreateTable(Form("CREATE TABLE %s ([GUID] VarChar(50),ORDER_GUID VarChar(50),"
                         "オーダ番号 VarChar(50),品番 VarChar(50),商品名 VarChar(255),数量 Integer,"
                         "単価 MONEY,合計 MONEY,ピック数 Integer,ピック完了 Integer,順位 Integer)",
                         {kOrderItems}),
                    kOrderItems);
      s.CreateIndex("CREATE unique INDEX [GUID] ON %s ([GUID])", "GUID", kOrderItems);
      break;
    case 20:
      AddColumns(s, "ALTER TABLE %s ADD COLUMN %s INTEGER", kStock, {"発注点", "発注量"});
      break;
    case 24: {
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s INTEGER", kFolders, "OPEN");
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VarChar(50)", kFolders, "VIRTUAL");
      std::string columns;
      // Builds "検索ID VarChar(255),棚卸 VarChar(255),..." so that every condition, numbers and dates
      // included, is kept as text.
      for (const char* c : kSearchColumns) {
        if (!columns.empty()) columns += ",";
        columns += std::string(c) + " VarChar(255)";
      }
      s.CreateTable(Form("CREATE TABLE %s (%s)", {kSearch, columns}), kSearch);
      break;
    }
    case 26:
      s.CreateTable("CREATE TABLE ユーザ (USER VarChar(64),PASS VarChar(64))", "ユーザ");
      s.Data("INSERT INTO ユーザ (USER,PASS) VALUES ('ADMIN','')", "ユーザ");
      break;
    case 28:
      s.AlterColumn("ALTER TABLE %s ALTER COLUMN %s VarChar(32)", kStock, "品番");
      break;
    case 29: {
      const bool setsCreated = s.CreateTable(
          Form("CREATE TABLE %s (FSID VarChar(64),RANK INTEGER,NAME VarChar(255),FOLDERID INTEGER)",
               {kFolderSets}),
          kFolderSets);
      // Only a table created just now gets the standard set; a file that already has folder sets
      // keeps them without a second STANDARD row.
      if (setsCreated)
        s.Data(Form("INSERT INTO %s (FSID,RANK,NAME,FOLDERID) VALUES ('STANDARD',0,'標準',0)",
                    {kFolderSets}),
               kFolderSets);
      const bool fsidAdded = s.AddColumn("ALTER TABLE %s ADD COLUMN %s VarChar(64)", kFolders, "FSID");
      // Ties the existing folders to the STANDARD set by its FSID. When the column was there
      // before, the folders keep what they have.
      if (fsidAdded)
        s.Data(Form("UPDATE %s SET %s='STANDARD' WHERE %s IS NULL", {kFolders, "FSID", "FSID"}),
               kFolders);
      s.CreateTable("CREATE TABLE 取込パターンマスタ (ID VARCHAR(64),FORM_NAME VARCHAR(64),"
                    "RANK INTEGER,NAME VARCHAR(64),TYPE INTEGER)",
                    "取込パターンマスタ");
      s.CreateTable("CREATE TABLE 取込パターンデータ (ID VARCHAR(64),P_FROM VARCHAR(64),"
                    "P_TO VARCHAR(64))",
                    "取込パターンデータ");
      s.CreateTable("CREATE TABLE 入力対象 (FORM_NAME VARCHAR(64),CTRL_NAME VARCHAR(64),"
                    "INPUT_NG INTEGER)",
                    "入力対象");
      break;
    }
    case 30:
      // The table as step 24 creates it has this column already; the statement matters for a table
      // that lacks it.
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VarChar(64)", kSearch, "検索ID");
      break;
    case 32:
      s.CreateTable("CREATE TABLE 出庫先マスタ (順位 Integer,出庫先 VarChar(255))", "出庫先マスタ");
      break;
    case 33:
      // The form spells the column out and has one placeholder. The second argument still matters:
      // AddColumn uses it to check whether the column exists, and Form leaves it unused.
      s.AddColumn("ALTER TABLE %s ADD COLUMN  単位 VarChar(16)", kStock, "単位");
      s.AddColumn("ALTER TABLE %s ADD COLUMN  単位 VarChar(16)", kGoods, "単位");
      // The saved search conditions keep a unit condition too.
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VarChar(255)", kSearch, "単位");
      s.CreateTable("CREATE TABLE 単位マスタ (順位 Integer,単位 VarChar(16))", "単位マスタ");
      break;
    case 34:
      s.AlterColumn("ALTER TABLE %s ALTER COLUMN %s VarChar(255)", kStock, "商品名");
      break;
    case 35:
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VarChar(255)", kSearch, "検索名称１５２１");
      break;
    case 36:
      s.DropTable(kOrders);
      s.DropTable(kOrderItems);
      break;
    case 37:
      // Quantities change here from the INTEGER of the base tables and of steps 2 and 20 to MONEY,
      // in stock, receipts and sales alike.
      AlterColumns(s, "ALTER TABLE %s ALTER COLUMN %s MONEY", kStock,
                   {"仕入個数", "在庫数", "出庫数", "発注点", "発注量"});
      s.AlterColumn("ALTER TABLE %s ALTER COLUMN %s MONEY", kReceipts, "入庫数");
      s.AlterColumn("ALTER TABLE %s ALTER COLUMN %s MONEY", kSales, "出庫数");
      break;
    case 38:
      AddColumns(s, "ALTER TABLE %s ADD COLUMN %s MONEY", kReceipts,
                 {"仕入", "仕入税", "経費１", "経費２", "原価"});
      break;
    case 39:
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s INTEGER", kSales, "種別");
      s.CreateTable(Form("CREATE TABLE %s (ID VarChar(50),%s INTEGER)", {"通し番号テーブル", "番号"}),
                    "通し番号テーブル");
      s.Data(Form("INSERT INTO %s (ID,%s) VALUES ('ID',1)", {"通し番号テーブル", "番号"}),
             "通し番号テーブル");
      AddColumns(s, "ALTER TABLE %s ADD COLUMN %s INTEGER", kReceipts, {"種別", "通し番号"});
      // A file that came through step 38 has all of these but 粗利, so that one is what gets added.
      AddColumns(s, "ALTER TABLE %s ADD COLUMN %s MONEY", kReceipts,
                 {"仕入", "仕入税", "経費１", "経費２", "原価", "粗利"});
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s INTEGER", kSales, "通し番号");
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s INTEGER", kStock, "通し番号");
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s INTEGER", "ユーザ", "TYPE");
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VARCHAR(50)", "ユーザ", "KEYSTR");
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VARCHAR(50)", "担当者マスタ", "KEYSTR");
      AddColumns(s, "ALTER TABLE %s ADD COLUMN %s VARCHAR(255)", kSearch, {"通し番号下限", "通し番号上限"});
      break;
    case 41:
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s INTEGER", kStock, "群体");
      s.CreateTable("CREATE TABLE 群体マスタ (親品番 VarChar(50),子品番 VarChar(50),個数 MONEY,"
                    "順位 INTEGER)",
                    "群体マスタ");
      s.AddColumn("ALTER TABLE %s ADD COLUMN %s VarChar(50)", kSales, "時刻");
      break;
    case 42:
      Step42Columns(s);
      break;
    case 43:
      Step43Columns(s);
      break;
    case 44:
      // Runs the columns of steps 42 and 43 once more, so a file that is past those numbers but
      // lacks some of the columns gets them here.
      Step42Columns(s);
      Step43Columns(s);
      AddColumns(s, "ALTER TABLE %s ADD COLUMN %s VarChar(50)", kSales, {"追加１", "追加２"});
      break;
    case 45:
      AddColumns(s, "ALTER TABLE %s ADD COLUMN %s MONEY", kGoods, {"経費１", "経費２"});
      break;
    // A number without a case changes nothing in the tables, yet from 2 upwards it is still
    // recorded as the version.
    default:
      break;
  }

  if (step >= 30) s.RecordVersion(step);
}

}  // namespace

// Gives 0 when the table is missing, has no row, holds no whole number or cannot be read. An
// upgrade from 0 then runs every step.
int ReadProjectSchemaVersion(yxDAODataBase& db) {
  try {
    yxDAORecordset rs;
    if (!db.OpenRecordset(Form("SELECT * FROM %s", {kVersion}), rs) || rs.IsEOF()) return 0;
    return WholeNumber(rs.GetValueByName(kVersion)).value_or(0);
  } catch (const DbError&) {
    return 0;
  }
}

std::vector<int> ProjectUpgradeStepsAbove(int version) {
  std::vector<int> steps;
  for (int s : kSteps)
    if (s > version && (s != 1 || version == 0)) steps.push_back(s);
  return steps;
}

// The step and its recorded number become visible together or not at all, so a failed step can be
// run again from the same version.
bool RunProjectUpgradeStep(yxDAODataBase& db, int step) {
  if (!kv::BeginWrite(db)) return false;
  Step s(db);
  RunStatements(s, step);
  if (!s.Ok()) {
    db.Rollback();
    return false;
  }
  if (!db.CommitTrans()) return false;
  // Called after the commit, so the hook finds the new folder sets already stored; without a hook
  // nothing happens.
  if (step == 29 && FolderSetReloadHook()) FolderSetReloadHook()();
  return true;
}

// `failedStep` may be null; it gets 0 on success. If step 45 fails on a file of version 43, the
// file stays at 44, and the next run begins with 45.
bool UpgradeProjectSchema(yxDAODataBase& db, int version, int* failedStep) {
  if (failedStep) *failedStep = 0;
  for (int step : ProjectUpgradeStepsAbove(version)) {
    if (!RunProjectUpgradeStep(db, step)) {
      if (failedStep) *failedStep = step;
      return false;
    }
  }
  return true;
}

// Runs in no transaction of its own, so each index stands or falls alone. Call it after the
// upgrade: tables that a step creates get their indexes only once they exist.
void EnsureProjectIndexes(yxDAODataBase& db) {
  Step s(db);
  for (const auto& ix : kIndexes) {
    if (!s.ColumnExists(ix.table, ix.column) || s.IndexExists(ix.table, ix.name)) continue;
    // An index is only for speed: a file that refuses it is opened all the
    // same, and the next opening tries again.
    (void)db.ExecuteAccepted(Form("CREATE INDEX %s ON %s (%s)", {ix.name, ix.table, ix.column}));
  }
}

namespace {

// Adds a column kept beside the schema's steps when its table lacks it.
// Nothing is lost without it: the next opening tries again.
void AddColumnWhenMissing(yxDAODataBase& db, const std::string& table, const char* column,
                          const char* type) {
  // Used for its lookups alone; the ALTER goes straight to the database, so a refusal has no step
  // to lose.
  Step s(db);
  if (!s.TableExists(table) || s.ColumnExists(table, column)) return;
  (void)db.ExecuteAccepted(Form("ALTER TABLE %s ADD COLUMN %s %s", {table, column, type}));
}

}  // namespace

void EnsureStoredTotalsRulesColumn(yxDAODataBase& db) {
  // An extra column in VERSION does not disturb the schema number, which is read and updated by
  // column name.
  AddColumnWhenMissing(db, kVersion, kStoredTotalsRulesColumn, "INTEGER");
}

void EnsureImportPatternReadingColumn(yxDAODataBase& db) {
  // Step 29 creates this table; on a file without it the call does nothing.
  AddColumnWhenMissing(db, "取込パターンマスタ", kImportPatternReadingColumn, "VARCHAR(16)");
}

// Stops at the first refusal and leaves the tables made so far. WriteProjectTemplate copes with
// that by deleting its unfinished file.
bool CreateProjectBaseTables(yxDAODataBase& db) {
  for (const char* sql : kBaseTables) {
    if (!db.ExecuteAccepted(sql)) return false;
  }
  return true;
}

std::vector<std::string> ProjectBaseTableNames() {
  std::vector<std::string> names;
  for (const std::string_view sql : kBaseTables) {
    constexpr std::string_view kCreate = "CREATE TABLE ";
    const std::string_view rest = sql.substr(kCreate.size());
    // Takes the text up to the next space: "CREATE TABLE 在庫フォルダ (..." gives 在庫フォルダ. Each entry of
    // kBaseTables must therefore begin with exactly "CREATE TABLE " and have a space before the
    // bracket.
    names.emplace_back(rest.substr(0, rest.find(' ')));
  }
  return names;
}

// Builds the database under the name kvpro.mdb.part and renames it at the end, so a failure while
// building leaves an existing template database as it was.
bool WriteProjectTemplate(const QString& folder) {
  // mkpath creates missing parents too, so `folder` itself need not exist.
  if (!QDir().mkpath(QDir(folder).filePath(QStringLiteral("IMAGE")))) return false;
  const QString target = QDir(folder).filePath(QStringLiteral("kvpro.mdb"));
  const QString part = target + QStringLiteral(".part");
  // Clears away what an interrupted run may have left.
  QFile::remove(part);
  {
    // The database object opens existing files only; an empty file is an
    // empty database.
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  }
  bool ok = false;
  {
    yxDAODataBase db;
    // The order matters: step 1 adds a column to the stock table, which the base tables bring in.
    // The file ends at version 1, so a project made from it still has the steps from 2 on to run.
    ok = db.CreateEngine() && db.Open(part, true, false) && CreateProjectBaseTables(db) &&
         RunProjectUpgradeStep(db, 1);
    // A new project starts with the indexes of the tables it has.
    if (ok) EnsureProjectIndexes(db);
    // Close comes first in the expression so that it also runs after a failure; a failing close
    // spoils the result as well.
    ok = db.Close() && ok;
  }
  // std::rename replaces an existing target on POSIX systems, where QFile::rename would refuse it.
  // The database is closed by now, its scope having ended.
  if (ok) ok = std::rename(QFile::encodeName(part).constData(),
                           QFile::encodeName(target).constData()) == 0;
  if (!ok) QFile::remove(part);
  return ok;
}

// Replaces an earlier hook; an empty function turns the call after step 29 off.
void SetFolderSetReloadHook(std::function<void()> hook) { FolderSetReloadHook() = std::move(hook); }

}  // namespace kv
