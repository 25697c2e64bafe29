// The stock-list statement: its exact text for the folder, condition and
// sort keys, and what it selects on a project database.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ProjectDataTestSupport.h"
#include "ProjectSettings.h"
#include "SortSettings.h"
#include "Srchconddef.h"
#include "StockListQuery.h"
#include "Stockfolderdef.h"
#include "TSLtabCL.h"

namespace {

// Makes a folder record from its id; the defaults put it at top level. FillFolders passes
// kUnsetInt as the parent for the root and the trash, which lie below no other folder.
StockFolderRecord Folder(std::int32_t id, std::int32_t parent = 0, const char* virtualId = "") {
  StockFolderRecord f;
  StockFolderRecordInitWithId(f, id);
  f.parent = parent;
  f.virtualId = QString::fromUtf8(virtualId);
  return f;
}

// A sort key as the statement builder reads it. In the cases below 1 sorts ascending, -1 and 5
// both give DESC, and 0 makes the key be skipped.
SortKey Key(int direction, const char* column) {
  SortKey key;
  key.direction = direction;
  key.columnName = QString::fromUtf8(column);
  return key;
}

// Root; 1 and 2 at top level; 3 below 1; the virtual 4; the trash.
void FillFolders() {
  // The order of these entries shows in the expected texts: folder 3 comes after 2 here, yet the
  // root's list has it right behind its parent 1, so the ids run 0, 1, 3, 2.
  auto& items = StockFolders.Items();
  items = {Folder(0, kv::kUnsetInt),
           Folder(1),
           Folder(2),
           Folder(3, 1),
           Folder(4, 0, "{V}"),
           Folder(TRASH_FOLDER_ID, kv::kUnsetInt)};
}

// BuildStockListQuery takes just the folder as an argument and reads its other inputs from these
// globals. Whatever global it comes to read must be reset here too, or one case's setting shows up
// in the statement of the next.
void ResetInputs() {
  SrchCondInit(SrchCond);
  StockFolders.Items().clear();
  ColorSettings.STOCKGRID_WIDTHCHILDFOLDER = false;
  ProjectSettings.LV_SORT_VECT = 0;
  SortKeyInit(StockGridSortColumn);
  SortSettingInit(StockSortKeys);
}

// The expected text of the joined columns a free word is looked up in. The blank between two
// columns keeps a word without blanks from matching across the end of one and the start of the
// next. Order and spacing count, since the statement is compared as a whole.
const QString kFreeWordColumns = QStringLiteral(
    "(品番 & ' ' & 商品ID & ' ' & 保管場所 & ' ' & 仕入先 & ' ' & 担当者 & ' ' & 商品名 & ' ' & "
    "商品説明 & ' ' & URL & ' ' & 備考 & ' ' & 仕入個数 & ' ' & 発注点 & ' ' & 発注量 & ' ' & "
    "在庫数 & ' ' & 単位 & ' ' & 出庫数 & ' ' & 仕入 & ' ' & 仕入税 & ' ' & 経費１ & ' ' & "
    "経費２ & ' ' & 原価 & ' ' & 在庫金額 & ' ' & 予定価格 & ' ' & 仕入日 & ' ' & 初回仕入日 & "
    "' ' & 販売価格 & ' ' & 手数料 & ' ' & 振込金額 & ' ' & 出庫経費 & ' ' & 粗利 & ' ' & "
    "追加１ & ' ' & 追加２ & ' ' & 追加３ & ' ' & 追加４)");

// Resets the globals before and after, so these tests neither depend on what ran earlier in the
// same process nor leave conditions behind for later ones.
class StockListQueryTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetInputs(); }
  void TearDown() override { ResetInputs(); }
};

TEST_F(StockListQueryTextTest, StatementsAreBuiltExactly) {
  // One row of the table: setUp writes the search and sort globals and also returns the folder to
  // ask for, so it has to run before the statement is built.
  struct Case {
    const char* name;
    std::function<StockFolderRecord()> setUp;
    QString expected;
  };
  const QString base = QStringLiteral("SELECT * FROM 在庫データ WHERE ");
  // The plain root folder. With child folders switched off it adds just its own id to the
  // condition, which leaves the rest of the expected text to the condition under test. Lambdas
  // that use it capture by value.
  const auto root = [] { return Folder(0, kv::kUnsetInt); };
  const std::vector<Case> cases = {
      {"worked example with sort keys",
       [] {
         // The goods number is searched anywhere in the text, so A1 becomes '*A1*', and a lower
         // bound alone becomes >= 10. The grid header's key sorts first and the stored keys follow
         // it.
         SrchCond.goodsTurn = QStringLiteral("A1");
         SrchCond.stockFrom = 10;
         StockGridSortColumn = Key(1, "商品名");
         StockSortKeys.keys[0] = Key(-1, "品番");
         return Folder(5);
       },
       base + QStringLiteral("フォルダＩＤ=5 AND 品番 LIKE '*A1*' AND 在庫数 >= 10 ORDER BY 商品名 "
                             ", 品番 DESC ")},
      {"virtual folder with a destination only",
       [] {
         // A virtual folder is not matched by its own id: it covers all folders but the trash. The
         // two blanks before AND are part of the text, as the folder part ends with one and the
         // history part starts with one.
         SrchCond.destination = QStringLiteral("X");
         return Folder(4, 0, "{V}");
       },
       base + QStringLiteral("フォルダＩＤ<>999999  AND 品番 IN (SELECT 品番 FROM 販売データ WHERE "
                             "( 出庫先 LIKE '*X*')) ")},
      {"virtual folder without condition",
       [] {
         // Without a condition a virtual folder must not list the whole stock, so the statement
         // asks for one fixed item number instead. The two sort settings are there to show that no
         // ORDER BY is added in this case.
         StockGridSortColumn = Key(1, "商品名");
         ProjectSettings.LV_SORT_VECT = 1;
         return Folder(4, 0, "{V}");
       },
       QStringLiteral("SELECT * FROM 在庫データ WHERE 品番 = '@@@@5553@@@@'")},
      {"virtual folder with a free word",
       [] {
         SrchCond.freeWord = QStringLiteral("abc");
         return Folder(4, 0, "{V}");
       },
       base + QStringLiteral("フォルダＩＤ<>999999 AND ") + kFreeWordColumns +
           QStringLiteral(" LIKE '*abc*' ")},
      {"children: root",
       [] {
         // The root takes in its descendants at any depth, here 3 through 1. The virtual folder 4
         // has parent 0 as well but is left out, and so is the trash.
         ColorSettings.STOCKGRID_WIDTHCHILDFOLDER = true;
         return Folder(0, kv::kUnsetInt);
       },
       base + QStringLiteral(
                  "(フォルダＩＤ=0 OR フォルダＩＤ=1 OR フォルダＩＤ=3 OR フォルダＩＤ=2) ")},
      {"children: folder with a sub-folder",
       [] {
         // A folder with descendants gets a bracketed OR list. The brackets are needed because
         // further conditions are joined with AND, which binds tighter than OR.
         ColorSettings.STOCKGRID_WIDTHCHILDFOLDER = true;
         return Folder(1);
       },
       base + QStringLiteral("(フォルダＩＤ=1 OR フォルダＩＤ=3) ")},
      {"children: folder without sub-folders",
       [] {
         // With nothing below the folder the text falls back to the plain comparison, without
         // brackets, even though child folders are switched on.
         ColorSettings.STOCKGRID_WIDTHCHILDFOLDER = true;
         return Folder(2);
       },
       base + QStringLiteral("フォルダＩＤ=2 ")},
      {"children: the trash",
       [] {
         ColorSettings.STOCKGRID_WIDTHCHILDFOLDER = true;
         return Folder(TRASH_FOLDER_ID, kv::kUnsetInt);
       },
       base + QStringLiteral("フォルダＩＤ=999999 ")},
      {"no children", [] { return Folder(1); }, base + QStringLiteral("フォルダＩＤ=1 ")},
      {"folder without id", [] { return Folder(kv::kUnsetInt); },
       base + QStringLiteral("フォルダＩＤ=-2147483647 ")},
      {"stock-taking 0",
       [=] {
         // Items never marked have NULL in this column, and NULL = 0 is not true in SQL, so the
         // condition names NULL on its own.
         SrchCond.stockTaking = 0;
         return root();
       },
       base + QStringLiteral("フォルダＩＤ=0 AND (棚卸 = 0 or 棚卸 is null) ")},
      {"stock-taking 1",
       [=] {
         SrchCond.stockTaking = 1;
         return root();
       },
       base + QStringLiteral("フォルダＩＤ=0 AND 棚卸 = 1 ")},
      {"reorder check 1",
       [=] {
         // Stock equal to the reorder point counts as due: 1 asks for <= and 0 for >, so that an
         // item with both numbers set falls under exactly one of them.
         SrchCond.reorderCheck = 1;
         return root();
       },
       base + QStringLiteral("フォルダＩＤ=0 AND 在庫数 <= 発注点 ")},
      {"reorder check 0",
       [=] {
         SrchCond.reorderCheck = 0;
         return root();
       },
       base + QStringLiteral("フォルダＩＤ=0 AND 在庫数 > 発注点 ")},
      {"text conditions in their order",
       [=] {
         // The fields are filled in the reverse of the expected order, which shows that the order
         // comes from the builder. Three kinds of match appear: most texts are searched anywhere,
         // the goods id from its start ('G*'), and the unit as a whole ('個').
         SrchCondRecord& s = SrchCond;
         s.unit = QStringLiteral("個");
         s.chargePerson = QStringLiteral("h");
         s.storagePlace = QStringLiteral("g");
         s.extra4 = QStringLiteral("f4");
         s.extra3 = QStringLiteral("f3");
         s.extra2 = QStringLiteral("f2");
         s.extra1 = QStringLiteral("f1");
         s.remarks = QStringLiteral("e");
         s.url = QStringLiteral("d");
         s.description = QStringLiteral("c");
         s.goodsName = QStringLiteral("b");
         s.goodsId = QStringLiteral("G");
         s.serialFrom = 1;
         s.serialTo = 5;
         s.goodsTurn = QStringLiteral("a");
         return root();
       },
       base + QStringLiteral("フォルダＩＤ=0 AND 品番 LIKE '*a*' AND 通し番号 BETWEEN 1 AND 5 AND "
                             "商品ID LIKE 'G*' "
                             "AND 商品名 LIKE '*b*' AND 商品説明 LIKE '*c*' AND URL LIKE '*d*' AND "
                             "備考 LIKE '*e*' "
                             "AND 追加１ LIKE '*f1*' AND 追加２ LIKE '*f2*' AND 追加３ LIKE '*f3*' "
                             "AND 追加４ LIKE '*f4*' AND 保管場所 LIKE '*g*' AND 担当者 LIKE '*h*' "
                             "AND 単位 LIKE '個' ")},
      {"ranges in their order, fee and transfer crossed",
       [=] {
         // Upper bounds of the money columns are raised by 0.0099, so 5 becomes 5.0099 and 2000
         // becomes 2000.0099, while the quantities 2 and 13 stay as given. Lower bounds are not
         // changed. Two bounds give BETWEEN, one gives >= or <=.
         SrchCondRecord& s = SrchCond;
         s.shippingExpenseTo = 19;
         s.grossProfitFrom = 18;
         s.transferFrom = 17;  // column 手数料
         s.feeTo = 16;         // column 振込金額
         s.sellingPriceFrom = 15;
         s.stockValueFrom = 14.5;
         s.shippedTo = 13;
         s.stockFrom = 12;
         s.firstPurchaseDateFrom = QStringLiteral("2024/01/01");
         s.costFrom = 10;
         s.plannedPriceFrom = 9;
         s.purchaseFrom = 1000.5;
         s.purchaseTo = 2000;
         s.expense2From = 7;
         s.expense1From = 6;
         s.purchaseTaxTo = 5;
         s.orderQuantityFrom = 4;
         s.reorderCheck = 1;
         s.reorderPointTo = 2;
         s.purchaseCountFrom = 1;
         return root();
       },
       base +
           QStringLiteral(
               "フォルダＩＤ=0 AND 仕入個数 >= 1 AND 発注点 <= 2 AND 在庫数 <= 発注点 AND 発注量 "
               ">= 4 "
               "AND 仕入税 <= 5.0099 AND 経費１ >= 6 AND 経費２ >= 7 AND 仕入 BETWEEN 1000.5 AND 2000.0099 "
               "AND 予定価格 >= 9 AND 原価 >= 10 AND 初回仕入日 >= '2024/01/01' AND 在庫数 >= 12 "
               "AND 出庫数 <= 13 AND 在庫金額 >= 14.5 AND 販売価格 >= 15 AND 振込金額 <= 16.0099 "
               "AND 手数料 >= 17 AND 粗利 >= 18 AND 出庫経費 <= 19.0099 ")},
      {"quotes in search texts are doubled",
       [=] {
         SrchCond.goodsTurn = QStringLiteral("O'Brien");
         return root();
       },
       base + QStringLiteral("フォルダＩＤ=0 AND 品番 LIKE '*O''Brien*' ")},
      {"sales date alone",
       [=] {
         // A sales condition picks item numbers through a subquery on the sales table, so an item
         // with several matching sales is still listed once.
         SrchCond.salesDateFrom = QStringLiteral("2024/01/01");
         return root();
       },
       base + QStringLiteral("フォルダＩＤ=0  AND 品番 IN (SELECT 品番 FROM 販売データ WHERE ( "
                             "販売日 >= '2024/01/01')) ")},
      {"purchase date alone",
       [=] {
         // The purchase date is looked up in the receiving history, not in the stock table's own
         // purchase date columns.
         SrchCond.purchaseDateTo = QStringLiteral("2024/03/31");
         return root();
       },
       base + QStringLiteral("フォルダＩＤ=0  AND 品番 IN (SELECT 品番 FROM 入庫履歴 WHERE ( 日付 "
                             "<= '2024/03/31')) ")},
      {"sales and receiving together",
       [=] {
         // Conditions on the same history table are joined with AND and must hold for one row of
         // it. The two tables are joined with OR, so an item with either a matching sale or a
         // matching receipt is selected.
         SrchCond.salesDateFrom = QStringLiteral("2024/01/01");
         SrchCond.salesDateTo = QStringLiteral("2024/12/31");
         SrchCond.destination = QStringLiteral("D");
         SrchCond.supplier = QStringLiteral("S");
         SrchCond.purchaseDateTo = QStringLiteral("2024/03/31");
         return root();
       },
       base + QStringLiteral(
                  "フォルダＩＤ=0  AND (( 品番 IN (SELECT 品番 FROM 販売データ WHERE "
                  "( 販売日 BETWEEN '2024/01/01' AND '2024/12/31') AND ( 出庫先 LIKE '*D*'))) "
                  "OR ( 品番 IN (SELECT 品番 FROM 入庫履歴 WHERE ( 入庫先 LIKE '*S*') "
                  "AND ( 日付 <= '2024/03/31')))) ")},
      {"stock minus reorder point, descending",
       [=] {
         ProjectSettings.LV_SORT_VECT = -1;
         return root();
       },
       base + QStringLiteral("フォルダＩＤ=0 ORDER BY 在庫データ.在庫数-在庫データ.発注点 DESC ")},
      {"header key not repeated, unset keys skipped",
       [=] {
         // The header key comes first, then the stock minus reorder point difference, then the
         // stored keys. The first stored key is dropped because its column is already sorted by
         // the header, although the directions differ; the second is skipped for its direction 0.
         ProjectSettings.LV_SORT_VECT = 1;
         StockGridSortColumn = Key(-1, "仕入");
         StockSortKeys.keys[0] = Key(1, "仕入");
         StockSortKeys.keys[1] = Key(0, "商品名");
         StockSortKeys.keys[2] = Key(5, "在庫数");
         return root();
       },
       base + QStringLiteral("フォルダＩＤ=0 ORDER BY 仕入 DESC , "
                             "在庫データ.在庫数-在庫データ.発注点 , 在庫数 DESC ")},
      {"sort names that are no stored stock column are left out",
       [=] {
         // Column names go into ORDER BY as they are, so a name that is not a stored column must
         // not get there, from the header or from the stored keys. The remaining key then follows
         // ORDER BY directly, without a leading comma.
         StockGridSortColumn = Key(1, "x; DROP TABLE 在庫データ");
         StockSortKeys.keys[0] = Key(1, "x; DROP TABLE 在庫データ");
         StockSortKeys.keys[1] = Key(1, "利益率(%)");
         StockSortKeys.keys[2] = Key(-1, "品番");
         return root();
       },
       base + QStringLiteral("フォルダＩＤ=0 ORDER BY 品番 DESC ")},
  };
  // The reset also empties the folder list, so the folders are filled after it, and setUp comes
  // last because its values must survive both. A mismatch is reported with the case's name and the
  // loop goes on.
  for (const Case& c : cases) {
    ResetInputs();
    FillFolders();
    const StockFolderRecord folder = c.setUp();
    EXPECT_EQ(BuildStockListQuery(folder), c.expected) << c.name;
  }
}

// ---------------------------------------------------------------- on a database

class StockListQueryDbTest : public kvtest::ProjectDbTest {
 protected:
  // The base opens the project first and the reset follows, so a test starts from the reset values
  // whatever the opening left in these globals. TearDown runs the other way round.
  void SetUp() override {
    kvtest::ProjectDbTest::SetUp();
    ResetInputs();
  }
  void TearDown() override {
    ResetInputs();
    kvtest::ProjectDbTest::TearDown();
  }

  // A failed assertion here returns from Run alone; the calling test is marked as failed but
  // carries on.
  static void Run(const std::string& sql) { ASSERT_TRUE(kv::TheDatabase().Execute(sql)) << sql; }

  // The item numbers the statement for the folder selects, in its order.
  static std::vector<std::string> Selected(const StockFolderRecord& folder) {
    // Uses EXPECT because gtest's ASSERT macros need a function that returns void. Rows of the
    // table count from 1.
    const QString sql = BuildStockListQuery(folder);
    TSLtabCL table;
    EXPECT_TRUE(table.LoadQueryW(kv::TheDatabase(), sql, true)) << sql.toStdString();
    std::vector<std::string> out;
    for (int r = 1; r <= table.GetRowCount(); ++r)
      out.push_back(table.GetCellByNameW(r, QStringLiteral("品番")));
    return out;
  }
  // For statements without ORDER BY, where the database promises no row order. Tests of the
  // sorting compare the unsorted result instead.
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(StockListQueryDbTest, FreeWordFindsAnItemWhoseOtherColumnsAreNull) {
  // This row has just a number and a folder. If one NULL column made the whole joined text NULL,
  // the free word could not find it. The second row holds the same word in its name, in the middle
  // of the text.
  Run("INSERT INTO 在庫データ (品番,フォルダＩＤ) VALUES ('ZX-1',0)");
  Run("INSERT INTO 在庫データ (品番,商品名,在庫数,フォルダＩＤ) VALUES ('Q',' 青 ZX-',5,0)");
  SrchCond.freeWord = QStringLiteral("ZX-");
  EXPECT_EQ(Sorted(Selected(Folder(0))), (std::vector<std::string>{"Q", "ZX-1"}));
  // A blank inside the free word is matched as a character; the word is not split in two.
  SrchCond.freeWord = QStringLiteral("青 ZX");
  EXPECT_EQ(Selected(Folder(0)), (std::vector<std::string>{"Q"}));
}

TEST_F(StockListQueryDbTest, SearchTextsMatchAsLikePatterns) {
  // The quote is doubled for the INSERT; the stored number is O'Brien.
  for (const char* item : {"AB01", "A_01", "A1", "AB1", "O''Brien", "A%1"})
    Run(std::string("INSERT INTO 在庫データ (品番,フォルダＩＤ) VALUES ('") + item + "',0)");
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"A_0", {"A_01"}},        // '_' is no wildcard
      {"%", {"A%1"}},           // nor is '%'
      {"a1", {"A1"}},           // letters fold
      {"A?1", {"A%1", "AB1"}},  // '?' is one character
      {"A#1", {}},              // '#' is one digit
      {"A[_B]0", {"AB01", "A_01"}},
      {"O'Brien", {"O'Brien"}},
  };
  // No reset is needed between the texts, since each one overwrites the only condition set. A?1
  // finds AB1 but not AB01, where two characters stand between A and 1.
  for (const auto& [text, expected] : cases) {
    SrchCond.goodsTurn = QString::fromUtf8(text);
    EXPECT_EQ(Sorted(Selected(Folder(0))), expected) << text;
  }
}

TEST_F(StockListQueryDbTest, NumberRangesCompareStoredAmounts) {
  for (const char* row :
       {"('S1',9.5,0)", "('S2',10,0)", "('S3',10.25,0)", "('S4',100,0)", "('S5',2,0)"})
    Run(std::string("INSERT INTO 在庫データ (品番,在庫数,フォルダＩＤ) VALUES ") + row);
  // 9.5 and 2 must stay out. Compared as text both would come after 10, so this shows that the
  // comparison is made on numbers.
  SrchCond.stockFrom = 10;
  EXPECT_EQ(Sorted(Selected(Folder(0))), (std::vector<std::string>{"S2", "S3", "S4"}));
  // The lower bound is still 10, so the range is 10 to 10 and 10.25 falls out.
  SrchCond.stockTo = 10;
  EXPECT_EQ(Selected(Folder(0)), (std::vector<std::string>{"S2"}));
  SrchCondInit(SrchCond);
  ProjectSettings.LV_SORT_VECT = -1;  // by stock descending (no reorder points: NULL)
  // With 0 as the reorder point the difference equals the stock, giving 100, 10.25, 10, 9.5, 2. A
  // NULL reorder point would make each difference NULL and leave nothing to sort by.
  Run("UPDATE 在庫データ SET 発注点=0");
  EXPECT_EQ(Selected(Folder(0)), (std::vector<std::string>{"S4", "S3", "S2", "S1", "S5"}));
}

TEST_F(StockListQueryDbTest, FolderStockTakingAndHistoryConditionsSelect) {
  // Each row has its own part: F1 is counted and below its reorder point, F3 lies in the
  // sub-folder, uncounted and well stocked, R is in the root with no stock numbers, and T is in
  // the trash.
  Run("INSERT INTO 在庫データ (品番,フォルダＩＤ,棚卸,在庫数,発注点) VALUES ('F1',1,1,5,10)");
  Run("INSERT INTO 在庫データ (品番,フォルダＩＤ,在庫数,発注点) VALUES ('F3',3,20,10)");
  Run("INSERT INTO 在庫データ (品番,フォルダＩＤ,棚卸) VALUES ('R',0,0)");
  Run("INSERT INTO 在庫データ (品番,フォルダＩＤ) VALUES ('T',999999)");
  Run("INSERT INTO 販売データ (品番,ID,販売日,出庫先) VALUES ('F1','s1','2024/05/01','東京')");
  Run("INSERT INTO 入庫履歴 (品番,ID,日付,入庫先) VALUES ('R','r1','2024/02/01','大阪')");
  Run("INSERT INTO 入庫履歴 (品番,ID,日付,入庫先) VALUES ('T','r2','2024/02/01','大阪')");
  // The builder finds sub-folders in this in-memory list, not through the rows inserted above, so
  // it must be filled before child folders are asked for.
  FillFolders();

  ColorSettings.STOCKGRID_WIDTHCHILDFOLDER = true;
  EXPECT_EQ(Sorted(Selected(Folder(1))), (std::vector<std::string>{"F1", "F3"}));
  EXPECT_EQ(Sorted(Selected(Folder(0, kv::kUnsetInt))),
            (std::vector<std::string>{"F1", "F3", "R"}));
  ColorSettings.STOCKGRID_WIDTHCHILDFOLDER = false;
  EXPECT_EQ(Selected(Folder(1)), (std::vector<std::string>{"F1"}));

  const StockFolderRecord virtualFolder = Folder(4, 0, "{V}");
  EXPECT_EQ(Selected(virtualFolder), std::vector<std::string>{});
  SrchCond.stockTaking = 0;  // NULL counts as not counted
  EXPECT_EQ(Sorted(Selected(virtualFolder)), (std::vector<std::string>{"F3", "R"}));
  SrchCondInit(SrchCond);
  // 5 <= 10 selects F1 and 20 <= 10 rules out F3. R has NULL on both sides, and a comparison with
  // NULL selects nothing.
  SrchCond.reorderCheck = 1;
  EXPECT_EQ(Selected(virtualFolder), (std::vector<std::string>{"F1"}));
  SrchCondInit(SrchCond);
  // F1 meets the sales side alone and R the receiving side alone, so both appear only if the sides
  // are joined with OR. T has the same receipt as R and differs by its folder.
  SrchCond.destination = QStringLiteral("東");
  SrchCond.supplier = QStringLiteral("大");
  SrchCond.purchaseDateFrom = QStringLiteral("2024/01/01");
  EXPECT_EQ(Sorted(Selected(virtualFolder)), (std::vector<std::string>{"F1", "R"}))
      << "the trash is left out";
}

TEST_F(StockListQueryDbTest, GoodsTurnExistsInAnyFolder) {
  Run("INSERT INTO 在庫データ (品番,フォルダＩＤ) VALUES ('IN-TRASH',999999)");
  Run("INSERT INTO 在庫データ (品番,フォルダＩＤ) VALUES ('O''Brien',2)");
  EXPECT_TRUE(GoodsTurnExists(QStringLiteral("IN-TRASH")));
  EXPECT_TRUE(GoodsTurnExists(QStringLiteral("O'Brien")));
  EXPECT_FALSE(GoodsTurnExists(QStringLiteral("NEW")));
  (void)kv::TheDatabase().Execute("DROP TABLE 在庫データ");
  // With the table gone the lookup itself fails, and the answer is false as well: a caller cannot
  // tell a failed lookup from a free number.
  EXPECT_FALSE(GoodsTurnExists(QStringLiteral("IN-TRASH")));
}

}  // namespace
