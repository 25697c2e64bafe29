// The search condition, its rows in 検索条件マスタ and the range comparisons.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ProjectDataTestSupport.h"
#include "Srchconddef.h"

namespace {

using kvtest::Query;
using kvtest::Scalar;

// A condition with every field set to a value of its own; reals with at most
// two decimals, as they are stored.
SrchCondRecord FullCondition() {
  SrchCondRecord c;
  // One counter feeds all three helpers, so no two generated values are equal and a field read
  // from another field's column shows up. The first calls give 10, 20 and 値3; purchaseFrom is the
  // seventeenth and gets 170.25. A quarter is exact in binary and fits two decimals, so it comes
  // back unchanged.
  int n = 0;
  const auto text = [&n] { return QStringLiteral("値%1").arg(++n); };
  const auto number = [&n] { return ++n * 10; };
  const auto real = [&n] { return ++n * 10 + 0.25; };
  // searchId and freeWord are left at their defaults here; the tests that need them set them
  // separately.
  c.stockTaking = 1;
  c.serialFrom = number(), c.serialTo = number();
  c.goodsId = text(), c.goodsTurn = text(), c.goodsName = text(), c.description = text();
  c.url = text(), c.remarks = text();
  c.extra1 = text(), c.extra2 = text(), c.extra3 = text(), c.extra4 = text();
  c.storagePlace = text(), c.chargePerson = text();
  c.purchaseCountFrom = number(), c.purchaseCountTo = number();
  c.purchaseFrom = real(), c.purchaseTo = real();
  c.purchaseTaxFrom = real(), c.purchaseTaxTo = real();
  c.expense1From = real(), c.expense1To = real();
  c.expense2From = real(), c.expense2To = real();
  c.costFrom = real(), c.costTo = real();
  c.plannedPriceFrom = real(), c.plannedPriceTo = real();
  c.purchaseDateFrom = QStringLiteral("2024/01/01"),
  c.purchaseDateTo = QStringLiteral("2024/01/31");
  c.firstPurchaseDateFrom = QStringLiteral("2024/02/01");
  c.firstPurchaseDateTo = QStringLiteral("2024/02/29");
  // The minus sign makes one integer bound negative (-290), as grossProfitFrom does for the reals
  // (-410.25), so the sign has to survive storage too.
  c.stockFrom = -number(), c.stockTo = number();
  c.shippedFrom = number(), c.shippedTo = number();
  c.stockValueFrom = real(), c.stockValueTo = real();
  c.transferFrom = real(), c.transferTo = real();
  c.sellingPriceFrom = real(), c.sellingPriceTo = real();
  c.feeFrom = real(), c.feeTo = real();
  c.grossProfitFrom = -real(), c.grossProfitTo = real();
  c.shippingExpenseFrom = real(), c.shippingExpenseTo = real();
  c.destination = text();
  c.salesDateFrom = QStringLiteral("2024/03/01"), c.salesDateTo = QStringLiteral("2024/03/31");
  c.supplier = text(), c.unit = text();
  // A zero, unlike the unset value, has to come back as zero.
  c.reorderCheck = 0;
  c.reorderPointFrom = number(), c.reorderPointTo = number();
  c.orderQuantityFrom = number(), c.orderQuantityTo = number();
  return c;
}

// Cases talk to the store through the global SrchCond, which outlives a case. It is therefore
// reset on both sides of each one, so that no bound set by one case reaches the next.
class SrchCondStoreTest : public kvtest::ProjectDbTest {
 protected:
  void SetUp() override {
    kvtest::ProjectDbTest::SetUp();
    SrchCondInit(SrchCond);
  }
  void TearDown() override {
    SrchCondInit(SrchCond);
    kvtest::ProjectDbTest::TearDown();
  }

  static yxDAODataBase& db() { return kv::TheDatabase(); }
  // The id is spliced into the SQL as it stands, so a caller must double any quote in it: the id
  // it's is passed as it''s.
  static int Rows(const std::string& id) {
    return std::stoi(Scalar("SELECT count(*) FROM 検索条件マスタ WHERE 検索ID='" + id + "'"));
  }
  // The column text goes into the SELECT unquoted, which lets callers pass an expression such as
  // typeof(品番) to tell NULL from an empty text.
  static std::string Cell(const std::string& column, const std::string& id) {
    return Scalar("SELECT " + column + " FROM 検索条件マスタ WHERE 検索ID='" + id + "'");
  }
};

TEST_F(SrchCondStoreTest, EveryFieldSurvivesWriteAndRead) {
  const SrchCondRecord full = FullCondition();
  SrchCond = full;
  ASSERT_TRUE(WriteSearchCondition(QStringLiteral("COMMON")));

  // Clearing the global first means a field that the read skips stays unset and fails the
  // comparison, instead of passing on the value left from before the write.
  SrchCondInit(SrchCond);
  SrchCond.searchId = QStringLiteral("前のID");
  SrchCond.freeWord = QStringLiteral("語");
  ASSERT_TRUE(ReadSearchCondition(QStringLiteral("COMMON")));
  // The search ID and the free word must keep what they held before the read; every other field
  // must equal what was written.
  SrchCondRecord expected = full;
  expected.searchId = QStringLiteral("前のID");
  expected.freeWord = QStringLiteral("語");
  EXPECT_EQ(SrchCond, expected);

  // The fee and the transfer amount keep their own columns.
  EXPECT_EQ(Cell("振込金額下限", "COMMON"), QString::number(full.transferFrom).toStdString());
  // The two amounts differ (350.25 for the transfer, 390.25 for the fee), so swapped columns would
  // fail here even if write and read swapped them alike.
  EXPECT_EQ(Cell("手数料下限", "COMMON"), QString::number(full.feeFrom).toStdString());
  EXPECT_EQ(Cell("単位", "COMMON"), full.unit.toStdString());
}

TEST_F(SrchCondStoreTest, NumbersAreStoredAsTextsAndUnsetOnesAsNull) {
  SrchCond.purchaseFrom = 1234.5;
  SrchCond.purchaseTo = 1234;
  // Rounding would give 100; cutting gives 99.99.
  SrchCond.costFrom = 99.999;  // two decimals, cut
  SrchCond.stockFrom = -5;
  ASSERT_TRUE(WriteSearchCondition(QStringLiteral("S1")));
  // The query has no WHERE, so it relies on S1 being the only row. Index 1 is that row, as index 0
  // is not data.
  EXPECT_EQ(Query("SELECT 下限_仕入, 上限_仕入, 下限_原価, 在庫数下限, typeof(在庫数上限), "
                  "typeof(下限_予定価格), typeof(品番) FROM 検索条件マスタ")[1],
            (std::vector<std::string>{"1234.5", "1234", "99.99", "-5", "null", "null", "null"}));
}

// The same text goes into an integer and a real column because the two read differently: 12a is
// unset as an integer but 12 as a real, while a lone minus is 0 in both.
TEST_F(SrchCondStoreTest, StoredCellsReadByTheStoredRules) {
  struct Case {
    const char* stored;  // nullptr: NULL
    std::int32_t asInt;
    double asReal;
  };
  const std::string longText = "1" "00000000000000000000000000000000";  // 33 digits
  const std::string longReal(65, '1');
  const std::string int32Digits = "0000000000000000000000000000000" "7";  // 32 digits
  // The cases keep bare pointers into the strings above, so those strings must live until the loop
  // ends.
  const std::vector<Case> cases = {
      {"1,234", 1234, 1234},
      {"-5", -5, -5},
      {"12a", kv::kUnsetInt, 12},
      {"5-", kv::kUnsetInt, 5},
      {"-", 0, 0},
      {"abc", kv::kUnsetInt, 0},
      {"1,234.5", kv::kUnsetInt, 1234.5},
      {longText.c_str(), kv::kUnsetInt, 1e32},
      {int32Digits.c_str(), 7, 7},
      {longReal.c_str(), kv::kUnsetInt, kv::kUnsetDouble},
      {"", kv::kUnsetInt, kv::kUnsetDouble},
      {nullptr, kv::kUnsetInt, kv::kUnsetDouble},
  };
  for (const Case& c : cases) {
    std::ostringstream insert;
    insert << "INSERT INTO 検索条件マスタ (検索ID,発注点下限,経費１上限) VALUES ('R',";
    // Two passes write the same cell twice, the first ending in a comma and the second in the
    // closing bracket, as in VALUES ('R','12a','12a').
    for (const char* separator : {",", ")"}) {
      if (c.stored)
        insert << '\'' << c.stored << '\'';
      else
        insert << "NULL";
      insert << separator;
    }
    (void)db().Execute("DELETE FROM 検索条件マスタ");
    // The row is inserted directly because WriteSearchCondition takes typed numbers and could not
    // be given a text such as 12a.
    ASSERT_TRUE(db().Execute(insert.str()));
    // 42 is expected by no case, so a read that leaves the field alone cannot pass as one that set
    // it to unset.
    SrchCond.reorderPointFrom = 42;
    SrchCond.expense1To = 42;
    ReadSearchCondition(QStringLiteral("R"));
    // A null char pointer must not be streamed into the failure message, so NULL is spelled out.
    const std::string shown = c.stored ? c.stored : "NULL";
    EXPECT_EQ(SrchCond.reorderPointFrom, c.asInt) << shown;
    EXPECT_DOUBLE_EQ(SrchCond.expense1To, c.asReal) << shown;
  }
}

// Two rows for DUP and none for NULL_SRCH are treated alike: the read reports true, yet takes
// values from no row and leaves the condition cleared.
TEST_F(SrchCondStoreTest, ReadingWithoutExactlyOneRowClearsTheCondition) {
  ASSERT_TRUE(db().Execute("INSERT INTO 検索条件マスタ (検索ID,品番) VALUES ('DUP','A')"));
  ASSERT_TRUE(db().Execute("INSERT INTO 検索条件マスタ (検索ID,品番) VALUES ('DUP','B')"));
  for (const char* id : {"DUP", "NULL_SRCH"}) {
    SrchCond = FullCondition();
    SrchCond.searchId = QStringLiteral("ID");
    SrchCond.freeWord = QStringLiteral("語");
    EXPECT_TRUE(ReadSearchCondition(QString::fromUtf8(id)));
    // A default-constructed record stands for the cleared condition, with only the two fields that
    // reading leaves alone filled in.
    SrchCondRecord expected;
    expected.searchId = QStringLiteral("ID");
    expected.freeWord = QStringLiteral("語");
    EXPECT_EQ(SrchCond, expected) << id;
    EXPECT_FALSE(IsSrchCondEmpty()) << "the free word counts";
    // With the free word gone, only the search ID is left, and the condition counts as empty.
    SrchCond.freeWord.clear();
    EXPECT_TRUE(IsSrchCondEmpty()) << "the search ID does not count";
  }
}

// A write to an existing ID must update its row in place. Deleting and inserting again would lose
// the name, which is not part of the condition.
TEST_F(SrchCondStoreTest, NameSetBetweenTwoWritesIsKept) {
  SrchCond.goodsName = QStringLiteral("りんご");
  ASSERT_TRUE(WriteSearchCondition(QStringLiteral("COMMON")));
  EXPECT_EQ(Cell("typeof(検索名称１５２１)", "COMMON"), "null");
  // The blanks around the name are trimmed before it is stored, as the later comparison shows.
  ASSERT_TRUE(RenameSearchCondition(QStringLiteral("COMMON"), QStringLiteral("  果物  ")));
  SrchCond.goodsName = QStringLiteral("みかん");
  ASSERT_TRUE(WriteSearchCondition(QStringLiteral("COMMON")));

  EXPECT_EQ(Rows("COMMON"), 1);
  EXPECT_EQ(GetSearchConditionName(QStringLiteral("COMMON")), QStringLiteral("果物"));
  EXPECT_EQ(Cell("商品名", "COMMON"), "みかん");
}

// The row created by the rename holds a name and no condition, so reading it must clear the filled
// condition set up here.
TEST_F(SrchCondStoreTest, RenamingAnUnknownIdCreatesARowWithoutCondition) {
  ASSERT_TRUE(RenameSearchCondition(QStringLiteral("BTN1"), QStringLiteral("ボタン")));
  EXPECT_EQ(Rows("BTN1"), 1);
  EXPECT_EQ(GetSearchConditionName(QStringLiteral("BTN1")), QStringLiteral("ボタン"));
  SrchCond = FullCondition();
  ReadSearchCondition(QStringLiteral("BTN1"));
  EXPECT_TRUE(IsSrchCondEmpty());
  // An ID without a row gives an empty name.
  EXPECT_EQ(GetSearchConditionName(QStringLiteral("NONE")), QString());
}

TEST_F(SrchCondStoreTest, RenamingDuplicatesLeavesOneRow) {
  ASSERT_TRUE(db().Execute("INSERT INTO 検索条件マスタ (検索ID,品番) VALUES ('DUP','A')"));
  ASSERT_TRUE(db().Execute("INSERT INTO 検索条件マスタ (検索ID,品番) VALUES ('DUP','B')"));
  // With two rows under the ID, the name comes back empty.
  EXPECT_EQ(GetSearchConditionName(QStringLiteral("DUP")), QString());
  ASSERT_TRUE(RenameSearchCondition(QStringLiteral("DUP"), QStringLiteral("重複")));
  EXPECT_EQ(Rows("DUP"), 1);
  EXPECT_EQ(GetSearchConditionName(QStringLiteral("DUP")), QStringLiteral("重複"));
}

TEST_F(SrchCondStoreTest, QuotesInIdsAndValuesAreStored) {
  SrchCond.goodsName = QStringLiteral("O'Brien");
  const QString id = QStringLiteral("it's");
  ASSERT_TRUE(WriteSearchCondition(id));
  // The first write inserts and the second updates, so the quoted ID passes through both
  // statements; the count of one shows that the update found its row.
  ASSERT_TRUE(WriteSearchCondition(id));
  ASSERT_TRUE(RenameSearchCondition(id, QStringLiteral("Bob's")));
  EXPECT_EQ(Rows("it''s"), 1);
  SrchCondInit(SrchCond);
  ReadSearchCondition(id);
  EXPECT_EQ(SrchCond.goodsName, QStringLiteral("O'Brien"));
  EXPECT_EQ(GetSearchConditionName(id), QStringLiteral("Bob's"));
  ASSERT_TRUE(DeleteSearchCondition(id));
  EXPECT_EQ(Rows("it''s"), 0);
}

TEST_F(SrchCondStoreTest, FailedWritesReportFalseAndKeepTheRows) {
  // The columns hold at most 255 characters: longer texts are refused.
  const QString tooLong(256, QLatin1Char('x'));
  // Insert.
  SrchCond.goodsName = tooLong;
  // No row has this ID yet, so the write has to insert; the rename below takes the insert path as
  // well, with the long text as the name.
  EXPECT_FALSE(WriteSearchCondition(QStringLiteral("NEW")));
  EXPECT_EQ(Rows("NEW"), 0);
  EXPECT_FALSE(RenameSearchCondition(QStringLiteral("NEW"), tooLong));
  EXPECT_EQ(Rows("NEW"), 0);
  // Update.
  SrchCond.goodsName = QStringLiteral("元");
  ASSERT_TRUE(WriteSearchCondition(QStringLiteral("OLD")));
  SrchCond.goodsName = tooLong;
  // Here the row exists, so the same text is refused by an update, and the goods name stored
  // before must remain.
  EXPECT_FALSE(WriteSearchCondition(QStringLiteral("OLD")));
  EXPECT_FALSE(RenameSearchCondition(QStringLiteral("OLD"), tooLong));
  EXPECT_EQ(Cell("商品名", "OLD"), "元");
  // Several rows replaced by one: a failed insert keeps them all.
  ASSERT_TRUE(db().Execute("INSERT INTO 検索条件マスタ (検索ID,品番) VALUES ('DUP','A')"));
  ASSERT_TRUE(db().Execute("INSERT INTO 検索条件マスタ (検索ID,品番) VALUES ('DUP','B')"));
  // Replacing the duplicates removes both rows before or after an insert that fails here, so both
  // must still be there afterwards.
  EXPECT_FALSE(RenameSearchCondition(QStringLiteral("DUP"), tooLong));
  EXPECT_EQ(Rows("DUP"), 2);
}

TEST_F(SrchCondStoreTest, CreateStatementBuildsTheTableInColumnOrder) {
  const QString sql = CreateSearchConditionTable();
  EXPECT_TRUE(sql.startsWith(
      QStringLiteral("CREATE TABLE 検索条件マスタ (検索ID VarChar(255),棚卸 VarChar(255),")));
  EXPECT_TRUE(sql.endsWith(QStringLiteral(",単位 VarChar(255))")));
  // The column list is joined by bare commas, without a blank after them.
  EXPECT_FALSE(sql.contains(QStringLiteral(", ")));

  (void)db().Execute("DROP TABLE 検索条件マスタ");
  (void)db().Execute(sql);
  // Whether the engine took the CREATE statement is asked here rather than read from Execute's
  // result. It must hold before the fields are listed.
  ASSERT_FALSE(db().LastExecuteRefused());
  std::vector<TableFieldInfo> fields;
  ASSERT_TRUE(db().GetTableFields("検索条件マスタ", fields));
  QStringList names;
  for (const TableFieldInfo& f : fields) names.append(QString::fromStdString(f.name));
  QStringList columns;
  SearchConditionColumns(columns);
  // List equality includes the order, so the created table must have the columns in the same
  // sequence as SearchConditionColumns gives them.
  EXPECT_EQ(names, columns);
}

TEST(RangeConditionTest, BoundsGiveTheirComparison) {
  // Each case wraps its builder call in a function taking only the output text, so integer, real
  // and text ranges share one table and one loop.
  struct Case {
    const char* name;
    std::function<bool(QString&)> build;
    bool result;
    const char* text;
  };
  const auto number = [](std::int32_t lo, std::int32_t hi) {
    // The bounds are captured by value because the returned function runs later, when the outer
    // lambda's parameters no longer exist.
    return [=](QString& out) {
      return BuildNumberRangeCondition(out, QStringLiteral("在庫数"), lo, hi);
    };
  };
  const auto real = [](double lo, double hi) {
    return
        [=](QString& out) { return BuildRealRangeCondition(out, QStringLiteral("仕入"), lo, hi); };
  };
  const auto text = [](const char* lo, const char* hi) {
    return [=](QString& out) {
      return BuildTextRangeCondition(out, QStringLiteral("販売日"), QString::fromUtf8(lo),
                                     QString::fromUtf8(hi));
    };
  };
  // These values mark a missing bound, so that 0 stays a real one; for text bounds the empty
  // string means missing.
  const std::int32_t NI = kv::kUnsetInt;
  const double ND = kv::kUnsetDouble;
  // Reals widen away from zero only. An upper 2000 becomes 2000.0099, since 2000.0099 is shown as
  // 2000.00. A lower -5.019 is cut to -5.01 and widened to -5.0199, while an upper -5 stays, as
  // -5.0099 already lies below it. Zero widens on either side. Reversed bounds are not swapped:
  // BETWEEN 9 AND 1 matches nothing.
  const std::vector<Case> cases = {
      {"int both", number(-3, 10), true, "在庫数 BETWEEN -3 AND 10"},
      {"int lower", number(10, NI), true, "在庫数 >= 10"},
      {"int upper", number(NI, 0), true, "在庫数 <= 0"},
      {"int reversed", number(9, 1), true, "在庫数 BETWEEN 9 AND 1"},
      {"int none", number(NI, NI), false, ""},
      // A bound takes in the stored values shown as it (four decimals, cut
      // to two on the list).
      {"real both", real(1000.5, 2000), true, "仕入 BETWEEN 1000.5 AND 2000.0099"},
      {"real cut", real(0.129, ND), true, "仕入 >= 0.12"},
      {"real upper", real(ND, 1000), true, "仕入 <= 1000.0099"},
      {"real zero is a bound", real(0, ND), true, "仕入 >= -0.0099"},
      {"real zero as the upper bound", real(ND, 0), true, "仕入 <= 0.0099"},
      {"real negative", real(-5.019, -5), true, "仕入 BETWEEN -5.0199 AND -5"},
      {"real none", real(ND, ND), false, ""},
      {"text lower", text("2024/01/01", ""), true, "販売日 >= '2024/01/01'"},
      {"text upper", text("", "2024/12/31"), true, "販売日 <= '2024/12/31'"},
      {"text both", text("2024/01/01", "2024/12/31"), true,
       "販売日 BETWEEN '2024/01/01' AND '2024/12/31'"},
      {"text quoted", text("a'b", ""), true, "販売日 >= 'a''b'"},
      {"text none", text("", ""), false, ""},
  };
  for (const Case& c : cases) {
    // The old text shows that the builder replaces its output rather than appending to it, and
    // empties it when there is no bound and the result is false.
    QString out = QStringLiteral("old");
    EXPECT_EQ(c.build(out), c.result) << c.name;
    EXPECT_EQ(out, QString::fromUtf8(c.text)) << c.name;
  }
}

}  // namespace
