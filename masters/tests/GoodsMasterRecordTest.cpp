// Goods-master records on a real project database: save, lookups, the copy
// from a stock item and the reflect into stock rows.

#include <gtest/gtest.h>

#include <QStringList>

#include <array>
#include <functional>

#include "MovementData.h"
#include "GoodsMasterRecord.h"
#include "GoodsMasterTestSupport.h"
#include "StockRecord.h"

namespace {

using gmtest::U;

// Adds nothing to the base; it gives these tests a suite name of their own.
class GoodsMasterRecordTest : public gmtest::GoodsMasterDbTest {};

TEST(GoodsMasterRecordText, MoneyRenderingsAndColumnIndexes) {
  struct Case {
    double value;
    const char* plain;
    const char* grid;
  };
  // Both texts cut after two decimals, so 1234.567 gives 1234.56, and neither pads with zeros: 100
  // stays 100. They differ in the thousands separators, and an unset value is empty in both.
  for (const Case& c : std::array<Case, 6>{{{1234.5678, "1234.56", "1,234.56"},
                                            {1234.567, "1234.56", "1,234.56"},
                                            {100, "100", "100"},
                                            {-5.5, "-5.5", "-5.5"},
                                            {1234567.891, "1234567.89", "1,234,567.89"},
                                            {kv::kUnsetDouble, "", ""}}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(kv::GoodsMasterMoneyText(c.value), U(c.plain));
    EXPECT_EQ(kv::GoodsMasterGridMoneyText(c.value), U(c.grid));
  }

  GoodsMasterRecord r;
  r.商品ID = U("G1");
  r.仕入 = 1234.5678;
  r.単位 = U("個");
  r.写真１ = U("001/a.jpg");
  r.写真３ = U("001/c.png");
  r.追加１ = U("追1");
  // Starts with old content to show that ColumnText replaces the text instead of adding to it.
  QString text = U("stale");
  EXPECT_TRUE(r.ColumnText(5, text));
  // Column texts use the plain money form, without the comma the grid shows.
  EXPECT_EQ(text, U("1234.56"));
  r.ColumnText(0, text);
  EXPECT_EQ(text, U("G1"));
  r.ColumnText(10, text);
  EXPECT_EQ(text, U("追1"));
  r.ColumnText(17, text);
  EXPECT_EQ(text, U("個"));
  // The pictures come last in the column index though they follow 経費２ in the record.
  r.ColumnText(18, text);
  EXPECT_EQ(text, U("001/a.jpg"));
  r.ColumnText(20, text);
  EXPECT_EQ(text, U("001/c.png"));
  // Column 6 is 仕入税, which was not set, so the old text must give way to an empty one.
  r.ColumnText(6, text);
  EXPECT_EQ(text, QString());
  text = U("stale");
  // 21 lies behind the last column, 写真３ at 20. Such an index still returns true and empties the
  // text, so the result does not tell whether the column exists.
  EXPECT_TRUE(r.ColumnText(21, text));
  EXPECT_EQ(text, QString());
}

TEST(GoodsMasterRecordText, InitAssignAndIdentity) {
  GoodsMasterRecord r;
  r.商品ID = U("A");
  r.仕入 = 3;
  r.RowNo = 7;
  GoodsMasterRecord copy;
  GoodsMasterRecordAssign(copy, r);
  EXPECT_EQ(copy, r);
  EXPECT_EQ(copy.RowNo, 7);
  EXPECT_TRUE(copy.SameID(r));
  GoodsMasterRecord lower;
  GoodsMasterRecordFromID(lower, U("a"));
  // IDs compare with case: "a" and "A" are different goods.
  EXPECT_FALSE(lower.SameID(r));
  // A record made from an ID has its amounts unset, which is not the same as 0.
  EXPECT_TRUE(kv::IsUnsetDouble(lower.仕入));
  copy.ClearID();
  EXPECT_FALSE(copy.HasID());
  // ClearID() takes away the identity and leaves the other fields, here 仕入, as they were.
  EXPECT_EQ(copy.仕入, 3);
  copy.ResetRow();
  EXPECT_EQ(copy.RowNo, 0);
  GoodsMasterRecordFree(r);
  // Freeing puts the record back to its default state, so it can be used again.
  EXPECT_EQ(r, GoodsMasterRecord{});
}

TEST_F(GoodsMasterRecordTest, SaveInsertsUpdatesAndRefuses) {
  // A blank goods ID writes nothing.
  GoodsMasterRecord blank = Master("   ");
  // True does not prove that a row was written: a blank ID is passed over without an error.
  EXPECT_TRUE(blank.Save());
  EXPECT_EQ(GoodsRowCount(), 0);

  // Surrounding blanks go; every field reaches its column; unset money is NULL.
  GoodsMasterRecord r = Master(" A1 ", "O'Brien の鞄");
  r.商品説明 = U("一行目\r\n二行目");
  r.仕入 = 1234.5;
  r.経費２ = 0.125;
  r.写真２ = U("001/x.jpg");
  r.追加４ = U("追'4");
  r.仕入先 = U("仕入'先");
  r.単位 = U("個");
  ASSERT_TRUE(r.Save());
  EXPECT_TRUE(GoodsMasterExists(U("A1")));
  // The lookup trims its argument too, so an ID typed with leading blanks finds the row stored as
  // A1.
  EXPECT_TRUE(GoodsMasterExists(U("  A1")));
  EXPECT_EQ(GoodsCell(U("A1"), "商品名"), "O'Brien の鞄");
  EXPECT_EQ(GoodsCell(U("A1"), "商品説明"), "一行目\r\n二行目");
  EXPECT_EQ(GoodsCell(U("A1"), "仕入"), "1234.5");
  // The database receives the full value; the cut to two decimals seen in the money texts does not
  // apply to Save(), or this would be 0.12.
  EXPECT_EQ(GoodsCell(U("A1"), "経費２"), "0.125");
  // NULL is tested inside the statement, because a cell read back as text could not tell it from
  // an empty string.
  EXPECT_EQ(Cell(U("SELECT COUNT(*) FROM 商品マスタ WHERE 仕入税 IS NULL AND 予定価格 IS NULL")), "1");
  EXPECT_EQ(GoodsCell(U("A1"), "写真２"), "001/x.jpg");
  EXPECT_EQ(GoodsCell(U("A1"), "追加４"), "追'4");
  EXPECT_EQ(GoodsCell(U("A1"), "仕入先"), "仕入'先");

  // An existing goods ID is updated in place, a money value set unset again.
  GoodsMasterRecord changed = Master("A1", "新しい名前");
  changed.仕入税 = 50;
  ASSERT_TRUE(changed.Save());
  EXPECT_EQ(GoodsRowCount(), 1);
  EXPECT_EQ(GoodsCell(U("A1"), "商品名"), "新しい名前");
  // Save() writes the whole record and does not merge: 仕入 was left unset in changed, so the 1234.5
  // stored before is gone. A caller must load a row first to keep its other values.
  EXPECT_EQ(GoodsCell(U("A1"), "仕入"), "");
  EXPECT_EQ(GoodsCell(U("A1"), "仕入税"), "50");

  // A quote in the goods ID round-trips and leaves other rows alone.
  AddMaster(Master("Q'1", "引用"));
  EXPECT_TRUE(GoodsMasterExists(U("Q'1")));
  EXPECT_EQ(GoodsCell(U("Q'1"), "商品名"), "引用");
  EXPECT_EQ(GoodsRowCount(), 2);

  // A unit longer than the column refuses the save; the row stays as it was.
  GoodsMasterRecord tooLong = Master("A1", "長い単位");
  // 17 characters are too many for 個, which takes three bytes in UTF-8, and below for a plain u as
  // well. The first record tries it on an existing row, the second on a new one.
  tooLong.単位 = QString(17, QChar(u'個'));
  EXPECT_FALSE(tooLong.Save());
  EXPECT_EQ(GoodsCell(U("A1"), "商品名"), "新しい名前");
  GoodsMasterRecord tooLongNew = Master("B1", "長い単位");
  tooLongNew.単位 = QString(17, QChar(u'u'));
  EXPECT_FALSE(tooLongNew.Save());
  EXPECT_FALSE(GoodsMasterExists(U("B1")));
  // The refused saves left no transaction open, which later writes would otherwise fall into.
  EXPECT_EQ(kv::TheDatabase().TransactionDepth(), 0);
}

// While another copy of the program holds the write lock, a save and a
// reflect are refused; once it lets go, the next write goes through.
TEST_F(GoodsMasterRecordTest, AWriteRefusedWhileAnotherCopyWritesLeavesLaterWritesPossible) {
  AddMaster(Master("A1", "元の名前"));
  // Each write is kept as a function so the same one can run twice, first against the lock and
  // then without it. It builds a new record on each call.
  const struct {
    const char* what;
    std::function<bool()> write;
  } cases[] = {
      {"save", [] { return Master("A1", "新しい名前").Save(); }},
      {"reflect", [] { return Master("A1", "新しい名前").ReflectToStock(); }},
  };
  yxDAODataBase& db = kv::TheDatabase();
  const int timeout = db.BusyTimeout();
  // A short wait lets the refused writes fail quickly; the previous value is put back after the
  // loop.
  db.SetBusyTimeout(50);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // Lives just for this block, so the second connection is gone before the write is tried
      // again.
      kvtest::SecondConnection other(DbPath());
      // IMMEDIATE takes SQLite's write lock at once, without waiting for a first changing
      // statement, so the program's write meets it for certain.
      ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), 0);
      EXPECT_FALSE(c.write());
      EXPECT_EQ(other.Exec("ROLLBACK"), 0);
    }
    // The mark of a refused transaction must be cleared by now; the repeated write after it has to
    // succeed on the same connection.
    EXPECT_FALSE(db.TransactionRefused());
    EXPECT_TRUE(c.write());
  }
  db.SetBusyTimeout(timeout);
  EXPECT_EQ(GoodsCell(U("A1"), "商品名"), "新しい名前");
}

TEST_F(GoodsMasterRecordTest, SearchAndExistence) {
  AddMaster(Master("AB-1", "赤い靴"));
  AddMaster(Master("XAB", "青い靴"));
  AddMaster(Master("C'3", "帽子"));
  // Starts with a record in it to show that a search without result empties the list.
  std::vector<GoodsMasterRecord> found{Master("stale")};
  // An empty pattern finds nothing; asking for all goods takes "*".
  EXPECT_FALSE(SearchGoodsMasters(QString(), found));
  EXPECT_TRUE(found.empty());

  ASSERT_TRUE(SearchGoodsMasters(U("*"), found));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].RowNo, 1);
  // The found records are numbered from 1 in the order of the result.
  EXPECT_EQ(found[2].RowNo, 3);
  EXPECT_TRUE(kv::IsUnsetDouble(found[0].仕入));

  ASSERT_TRUE(SearchGoodsMasters(U("*靴"), found));  // by name
  // No ID ends in 靴, so the two hits come from the names 赤い靴 and 青い靴.
  EXPECT_EQ(found.size(), 2u);
  ASSERT_TRUE(SearchGoodsMasters(U("C'*"), found));  // a quote stays part of the pattern
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].商品ID, U("C'3"));
  // The quotes belong to the searched text and do not end it; as a condition of its own this would
  // have matched all three rows.
  EXPECT_FALSE(SearchGoodsMasters(U("' OR '1'='1"), found));
  EXPECT_TRUE(found.empty());

  // Unlike the search filter of the list, this needs the whole ID; AB is just the start of AB-1.
  EXPECT_FALSE(GoodsMasterExists(U("AB")));
  EXPECT_FALSE(GoodsMasterExists(U("' OR 1=1 OR '")));
}

TEST_F(GoodsMasterRecordTest, StockItemSavedIntoGoodsMaster) {
  AddMaster(Master("G9", "古い"));
  StockRecord s;
  s.商品ID = U("G9");
  s.商品名 = U("在庫から");
  s.仕入 = 10;
  s.予定価格 = 99.99;
  s.写真３ = U("002/p.png");
  s.担当者 = U("山田");
  s.単位 = U("本");
  ASSERT_TRUE(StockRecordSaveToGoodsMaster(s));
  // The goods master G9 existed before, so the copy replaces its values and adds no second row.
  EXPECT_EQ(GoodsRowCount(), 1);
  EXPECT_EQ(GoodsCell(U("G9"), "商品名"), "在庫から");
  EXPECT_EQ(GoodsCell(U("G9"), "予定価格"), "99.99");
  EXPECT_EQ(GoodsCell(U("G9"), "写真３"), "002/p.png");
  EXPECT_EQ(GoodsCell(U("G9"), "担当者"), "山田");
  EXPECT_EQ(GoodsCell(U("G9"), "単位"), "本");
}

// ---- reflect into stock rows

struct ReflectCase {
  // A pointer to member lets the table name a setting that the test then switches on through
  // ProjectSettings.
  bool ProjectSettingsRecord::*flag;
  const char* column;
  const char* expected;  // the stock cell after the reflect
};

// The order must agree with kOldRow: the test looks up a column's position here and replaces the
// cell at the same position there.
constexpr const char* kColumns =
    "商品ID,商品名,商品説明,URL,備考,仕入,仕入税,予定価格,経費１,経費２,追加１,追加２,追加３,追加４,保管場所,"
    "担当者,仕入先,単位,写真１,写真２,写真３";
// Each cell is closed by a bar, as Row() writes it. Splitting the 21 cells therefore gives a 22nd
// empty part, which join() needs to restore the last bar.
const std::string kOldRow =
    "G1|旧名|旧説明|旧URL|旧備考|1|2|3|4|5|旧1|旧2|旧3|旧4|旧場所|旧担当|旧仕入先|旧|old1.jpg|old2.jpg|old3.jpg|";

class GoodsMasterReflectTest : public gmtest::GoodsMasterDbTest {
 protected:
  void SetUp() override {
    gmtest::GoodsMasterDbTest::SetUp();
    AllFlags(false);
    ResetStockRows();
    // A row of another goods ID, to show that a reflect for G1 stays away from it.
    ASSERT_TRUE(Exec(U("INSERT INTO 在庫データ (品番,商品ID,商品名) VALUES ('OTHER','G2','他')")));
    master_ = Master("G1", "新名");
    master_.商品説明 = U("新説明");
    master_.URL = U("http://example.invalid/a?b='c'");
    master_.備考 = U("新備考");
    // Four decimals, so that the cut to 1234.56 on the way into the stock row becomes visible.
    master_.仕入 = 1234.5678;
    master_.仕入税 = 98.7;
    master_.予定価格 = 2000;
    master_.経費１ = 11;
    master_.経費２ = 22;
    master_.写真１ = U("new1.jpg");
    master_.写真２ = U("new2.jpg");
    master_.写真３ = U("new3.jpg");
    master_.追加１ = U("新1");
    master_.追加２ = U("新2");
    master_.追加３ = U("新3");
    master_.追加４ = U("新4");
    master_.保管場所 = U("新場所");
    master_.担当者 = U("新担当");
    master_.仕入先 = U("新仕入先");
    master_.単位 = U("箱");
  }
  // The two stock rows of G1 with their old values.
  static void ResetStockRows() {
    // Deleting first keeps repeated calls at exactly two G1 rows. There are two because a reflect
    // must reach every stock row of the goods ID, not just one.
    Exec(U("DELETE FROM 在庫データ WHERE 商品ID='G1'"));
    for (const char* turn : {"S1", "S2"})
      ASSERT_TRUE(Exec(U("INSERT INTO 在庫データ (品番,商品ID,商品名,商品説明,URL,備考,仕入,仕入税,予定価格,"
                         "経費１,経費２,追加１,追加２,追加３,追加４,保管場所,担当者,仕入先,単位,写真１,写真２,"
                         "写真３) VALUES ('%1','G1','旧名','旧説明','旧URL','旧備考',1,2,3,4,5,'旧1','旧2',"
                         "'旧3','旧4','旧場所','旧担当','旧仕入先','旧','old1.jpg','old2.jpg','old3.jpg')")
                           .arg(U(turn))));
  }
  static void AllFlags(bool on) {
    for (bool ProjectSettingsRecord::*f : AllFlagMembers()) ProjectSettings.*f = on;
  }
  static std::vector<bool ProjectSettingsRecord::*> AllFlagMembers() {
    using P = ProjectSettingsRecord;
    // A new reflect flag has to be added here too, or AllFlags() leaves it at its current value
    // and the tests depend on that.
    return {&P::GMREFLECT_TRADENAME,  &P::GMREFLECT_PRDEXPLAN,   &P::GMREFLECT_URL,
            &P::GMREFLECT_NOTE,       &P::GMREFLECT_STOCKINGFEE, &P::GMREFLECT_STOCKINGTAX,
            &P::GMREFLECT_PLANNEDPRICE, &P::GMREFLECT_COST1,     &P::GMREFLECT_COST2,
            &P::GMREFLECT_PHOTO,      &P::GMREFLECT_PHOTO2,      &P::GMREFLECT_PHOTO3,
            &P::GMREFLECT_EXSTR1,     &P::GMREFLECT_EXSTR2,      &P::GMREFLECT_EXSTR3,
            &P::GMREFLECT_EXSTR4,     &P::GMREFLECT_STOCKPLACE,  &P::GMREFLECT_CHARGEPERSON,
            &P::GMREFLECT_SUPPLIERNAME, &P::GMREFLECT_UNIT};
  }
  // Every reflected column of a stock row, in one text.
  static std::string Row(const char* turn) {
    std::string sql = "SELECT ";
    sql.append(kColumns).append(" FROM 在庫データ WHERE 品番='").append(turn).append("'");
    const auto rows = kvtest::Query(sql);
    std::string out;
    // The bar after each cell keeps empty cells in their place. at() throws if the result has no
    // such row, so a missing stock row cannot pass for an empty one.
    for (const std::string& cell : rows.at(1)) out += cell + "|";
    return out;
  }

  GoodsMasterRecord master_;
};

TEST_F(GoodsMasterReflectTest, EachFlagChangesExactlyItsColumn) {
  using P = ProjectSettingsRecord;
  // The three picture flags are absent here because they change no column; the next test covers
  // them.
  const ReflectCase cases[] = {
      {&P::GMREFLECT_TRADENAME, "商品名", "新名"},
      {&P::GMREFLECT_PRDEXPLAN, "商品説明", "新説明"},
      {&P::GMREFLECT_URL, "URL", "http://example.invalid/a?b='c'"},
      {&P::GMREFLECT_NOTE, "備考", "新備考"},
      {&P::GMREFLECT_STOCKINGFEE, "仕入", "1234.56"},
      {&P::GMREFLECT_STOCKINGTAX, "仕入税", "98.7"},
      {&P::GMREFLECT_PLANNEDPRICE, "予定価格", "2000"},
      {&P::GMREFLECT_COST1, "経費１", "11"},
      {&P::GMREFLECT_COST2, "経費２", "22"},
      {&P::GMREFLECT_EXSTR1, "追加１", "新1"},
      {&P::GMREFLECT_EXSTR2, "追加２", "新2"},
      {&P::GMREFLECT_EXSTR3, "追加３", "新3"},
      {&P::GMREFLECT_EXSTR4, "追加４", "新4"},
      {&P::GMREFLECT_STOCKPLACE, "保管場所", "新場所"},
      {&P::GMREFLECT_CHARGEPERSON, "担当者", "新担当"},
      {&P::GMREFLECT_SUPPLIERNAME, "仕入先", "新仕入先"},
      {&P::GMREFLECT_UNIT, "単位", "箱"},
  };
  const std::string otherBefore = Row("OTHER");
  const QStringList columns = U(kColumns).split(u',');
  for (const ReflectCase& c : cases) {
    SCOPED_TRACE(c.column);
    // Without fresh rows the value from the previous round would still stand in its column and
    // spoil the comparison.
    ResetStockRows();
    AllFlags(false);
    ProjectSettings.*c.flag = true;
    ASSERT_TRUE(master_.ReflectToStock());
    QStringList expected = U(kOldRow.c_str()).split(u'|');
    // For 仕入, at position 5, the old "1" becomes "1234.56" and the other parts stay; comparing the
    // whole row also catches a column changed by mistake.
    expected[columns.indexOf(U(c.column))] = U(c.expected);
    for (const char* turn : {"S1", "S2"}) EXPECT_EQ(U(Row(turn).c_str()), expected.join(u'|'));
  }
  EXPECT_EQ(Row("OTHER"), otherBefore);
}

TEST_F(GoodsMasterReflectTest, PicturesNeverUnsetMoneySkippedNoRowsFine) {
  AllFlags(true);  // the three picture flags included
  master_.仕入税 = kv::kUnsetDouble;
  master_.経費２ = kv::kUnsetDouble;
  ASSERT_TRUE(master_.ReflectToStock());
  // 仕入税 and 経費２ keep 2 and 5 although their flags are on: an unset amount is skipped here, whereas
  // Save() clears it. The old pictures stay despite their flags.
  EXPECT_EQ(Row("S1"),
            "G1|新名|新説明|http://example.invalid/a?b='c'|新備考|1234.56|2|2000|11|5|新1|新2|新3|新4|新場所|"
            "新担当|新仕入先|箱|old1.jpg|old2.jpg|old3.jpg|");
  AllFlags(false);
  // With no flag on there is nothing to write, and that counts as success, as does a goods ID
  // without stock rows below.
  EXPECT_TRUE(master_.ReflectToStock());
  GoodsMasterRecord nobody = master_;
  nobody.商品ID = U("NONE");
  AllFlags(true);
  EXPECT_TRUE(nobody.ReflectToStock());
  EXPECT_EQ(kv::TheDatabase().TransactionDepth(), 0);
}

TEST_F(GoodsMasterReflectTest, RefusedStatementUndoesEverything) {
  AllFlags(true);
  // The trigger refuses an update that touches 単位 and lets others through, so columns written by
  // separate statements would show up as changed if the reflect were not undone as a whole.
  RawExec("CREATE TRIGGER refuse_unit BEFORE UPDATE OF 単位 ON 在庫データ "
          "BEGIN SELECT RAISE(ABORT,'refused'); END");
  EXPECT_FALSE(master_.ReflectToStock());
  EXPECT_EQ(Row("S1"), kOldRow);
  EXPECT_EQ(Row("S2"), kOldRow);
  EXPECT_EQ(kv::TheDatabase().TransactionDepth(), 0);
}

}  // namespace
