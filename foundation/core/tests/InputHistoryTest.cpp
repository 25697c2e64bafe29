// The remembered texts of the data-entry edits, kept in the project file.
#include "InputHistory.h"
#include "InputTablesTestSupport.h"
#include "InputTarget.h"

#include <QDateTime>

#include <string>
#include <vector>

using testdb::Query;
using testdb::Scalar;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Gives the open project file of InputTablesTest a fixed clock, so that the RANK an Add writes is
// known beforehand and several adds can share one second.
class InputHistoryTest : public InputTablesTest {
 protected:
  void SetUp() override {
    InputTablesTest::SetUp();
    now = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    // The clock reads the member each time it is asked, so a test moves time on just by assigning
    // to now.
    kv::SetInputHistoryClock([this] { return now; });
  }
  void TearDown() override {
    // The clock holds a pointer to this fixture and must be gone before the fixture is; a later
    // Add would otherwise read a destroyed member.
    kv::SetInputHistoryClock({});
    InputTablesTest::TearDown();
  }

  // The list starts with a stale entry, so a GetValues that appended to it, or left it alone for
  // an unknown key, would fail the comparison.
  static QStringList Values(const char* key) {
    QStringList list{QStringLiteral("left over")};
    InputHistory::GetValues(QString::fromUtf8(key), list);
    return list;
  }
  // The first row Query returns holds the column names, so expected tables start with them. The
  // fixed sort keeps the comparison free of the order in which rows were written.
  Rows Table() { return Query(db(), "SELECT KEY,VALUE,RANK FROM データ入力 ORDER BY KEY,VALUE"); }

  QDateTime now;
};

QStringList L(std::initializer_list<const char*> texts) {
  QStringList out;
  for (const char* t : texts) out << QString::fromUtf8(t);
  return out;
}

TEST_F(InputHistoryTest, TextUsedAgainKeepsOneRowAndComesFirst) {
  ASSERT_TRUE(db().Execute("INSERT INTO データ入力 (KEY,VALUE,RANK) VALUES ('GoodsName','old','20200101000000')"));
  ASSERT_TRUE(db().Execute("INSERT INTO データ入力 (KEY,VALUE,RANK) VALUES ('GoodsName','newer','20210101000000')"));
  ASSERT_TRUE(db().Execute("INSERT INTO データ入力 (KEY,VALUE,RANK) VALUES ('Supplier','old','20220101000000')"));
  ASSERT_TRUE(InputHistory::Load());
  // RANK is the time of last use written as year to second, so the greater text is the later one:
  // 2021 comes before 2020.
  EXPECT_EQ(Values("GoodsName"), L({"newer", "old"}));
  EXPECT_EQ(Values("Supplier"), L({"old"}));
  // Keys in the list are told apart by case, and an unknown key empties the caller's list.
  EXPECT_EQ(Values("goodsname"), QStringList());

  // The row already there gets the clock's time, 20240506070809, instead of a second row being
  // added. Supplier holds the same text and must keep its rank of 2022, so the update has to go by
  // key and text together.
  ASSERT_TRUE(InputHistory::Add(QStringLiteral("GoodsName"), QStringLiteral("old")));
  EXPECT_EQ(Values("GoodsName"), L({"old", "newer"}));
  const Rows expected = {{"KEY", "VALUE", "RANK"},
                         {"GoodsName", "newer", "20210101000000"},
                         {"GoodsName", "old", "20240506070809"},
                         {"Supplier", "old", "20220101000000"}};
  EXPECT_EQ(Table(), expected);

  // An empty text is not remembered.
  EXPECT_TRUE(InputHistory::Add(QStringLiteral("GoodsName"), QString()));
  EXPECT_EQ(Table(), expected);
  EXPECT_EQ(Values("GoodsName"), L({"old", "newer"}));

  // Reading the table again must give the order the list had already taken on in memory.
  ASSERT_TRUE(InputHistory::Load());
  EXPECT_EQ(Values("GoodsName"), L({"old", "newer"}));
}

TEST_F(InputHistoryTest, TextsOfTheSameSecondKeepTheOrderTheyWereAddedIn) {
  ASSERT_TRUE(InputHistory::Load());
  for (const char* t : {"B", "C", "A"}) ASSERT_TRUE(InputHistory::Add(QStringLiteral("Edit1"), QString::fromUtf8(t)));
  // All three carry the same RANK. Among equal ranks the earlier added text stays in front, so the
  // result is not simply the last one first.
  EXPECT_EQ(Values("Edit1"), L({"B", "C", "A"}));

  // One second more gives A a higher rank than the other two. It moves to the front, while B and C
  // still tie and keep their order.
  now = now.addSecs(1);
  ASSERT_TRUE(InputHistory::Add(QStringLiteral("Edit1"), QStringLiteral("A")));
  EXPECT_EQ(Values("Edit1"), L({"A", "B", "C"}));

  ASSERT_TRUE(InputHistory::Load());
  EXPECT_EQ(Values("Edit1"), L({"A", "B", "C"}));
}

TEST_F(InputHistoryTest, TextsWithQuotesAreStoredAndForgottenExactly) {
  ASSERT_TRUE(InputHistory::Load());
  // The first three differ only in their quotes and must stay three texts. The fourth would close
  // the string literal and empty the table if it were put into the statement unquoted.
  const QStringList texts = L({"O'Neil", "O''Neil", "ONeil", "x'); DELETE FROM データ入力; --", "品名 ' テスト"});
  for (const QString& t : texts) ASSERT_TRUE(InputHistory::Add(QStringLiteral("Edit1"), t));
  ASSERT_TRUE(InputHistory::Add(QStringLiteral("Edit2"), QStringLiteral("O'Neil")));
  ASSERT_TRUE(InputHistory::Load());
  // Added within one second, the texts come back in the order of adding, so the whole list can be
  // compared with the input.
  EXPECT_EQ(Values("Edit1"), texts);

  // Only the exact text under this key may go: the spellings with two quotes or none stay, and so
  // does the same text under Edit2.
  ASSERT_TRUE(InputHistory::Delete(QStringLiteral("Edit1"), QStringLiteral("O'Neil")));
  const QStringList rest = L({"O''Neil", "ONeil", "x'); DELETE FROM データ入力; --", "品名 ' テスト"});
  EXPECT_EQ(Values("Edit1"), rest);
  EXPECT_EQ(Values("Edit2"), L({"O'Neil"}));
  const Rows table = Table();
  // The row of column names, the four texts left under Edit1 and the one under Edit2.
  EXPECT_EQ(table.size(), size_t(1 + 5));

  // Nothing to forget.
  EXPECT_TRUE(InputHistory::Delete(QStringLiteral("Edit1"), QStringLiteral("O'Neil")));
  EXPECT_TRUE(InputHistory::Delete(QStringLiteral("Edit3"), QStringLiteral("ONeil")));
  EXPECT_TRUE(InputHistory::Delete(QStringLiteral("Edit1"), QString()));
  // A text, a key or an empty string that matches no entry counts as done: Delete returns true and
  // writes nothing. False is kept for a change the table did not take.
  EXPECT_EQ(Table(), table);

  ASSERT_TRUE(InputHistory::Load());
  EXPECT_EQ(Values("Edit1"), rest);
  EXPECT_EQ(Values("Edit2"), L({"O'Neil"}));
}

TEST_F(InputHistoryTest, TextsTheTableTakesForOneFollowTogether) {
  // The table compares letters without regard to case: what one statement
  // does to both rows, the list does to both entries.
  ASSERT_TRUE(db().Execute("INSERT INTO データ入力 (KEY,VALUE,RANK) VALUES ('Edit1','abc','20200101000000')"));
  ASSERT_TRUE(db().Execute("INSERT INTO データ入力 (KEY,VALUE,RANK) VALUES ('Edit1','ABC','20210101000000')"));
  ASSERT_TRUE(db().Execute("INSERT INTO データ入力 (KEY,VALUE,RANK) VALUES ('Edit1','abd','20220101000000')"));
  ASSERT_TRUE(InputHistory::Load());
  // Loading keeps both spellings as entries of their own, ordered by their ranks of 2022, 2021 and
  // 2020.
  EXPECT_EQ(Values("Edit1"), L({"abd", "ABC", "abc"}));

  // The update reaches the rows of both spellings, so both take the clock's time and pass abd. The
  // list has to move ABC along with abc, or it would differ from what the next Load reads.
  ASSERT_TRUE(InputHistory::Add(QStringLiteral("Edit1"), QStringLiteral("abc")));
  EXPECT_EQ(Values("Edit1"), L({"abc", "ABC", "abd"}));
  EXPECT_EQ(Scalar(db(), "SELECT COUNT(*) FROM データ入力 WHERE RANK='20240506070809'"), "2");
  ASSERT_TRUE(InputHistory::Load());
  EXPECT_EQ(Values("Edit1"), L({"abc", "ABC", "abd"}));

  // Deleting by either spelling removes both rows and both entries; only abd is left.
  ASSERT_TRUE(InputHistory::Delete(QStringLiteral("Edit1"), QStringLiteral("ABC")));
  EXPECT_EQ(Values("Edit1"), L({"abd"}));
  EXPECT_EQ(Scalar(db(), "SELECT COUNT(*) FROM データ入力"), "1");
}

TEST_F(InputHistoryTest, ChangeTheTableDoesNotTakeLeavesTheListAsItWas) {
  enum class Op { AddNew, AddKnown, Forget };
  struct Case {
    const char* what;
    const char* sql;  // run on the file after loading
    bool trigger;     // SQLite's own SQL, else the program's
    Op op;
  } cases[] = {
      {"insert refused", "CREATE TRIGGER t BEFORE INSERT ON データ入力 BEGIN SELECT RAISE(ABORT,'no'); END", true, Op::AddNew},
      {"insert skipped", "CREATE TRIGGER t BEFORE INSERT ON データ入力 BEGIN SELECT RAISE(IGNORE); END", true, Op::AddNew},
      {"update refused", "CREATE TRIGGER t BEFORE UPDATE ON データ入力 BEGIN SELECT RAISE(ABORT,'no'); END", true, Op::AddKnown},
      {"update skipped", "CREATE TRIGGER t BEFORE UPDATE ON データ入力 BEGIN SELECT RAISE(IGNORE); END", true, Op::AddKnown},
      {"row gone meanwhile", "DELETE FROM データ入力 WHERE VALUE='A'", false, Op::AddKnown},
      {"delete refused", "CREATE TRIGGER t BEFORE DELETE ON データ入力 BEGIN SELECT RAISE(ABORT,'no'); END", true, Op::Forget},
      {"delete skipped", "CREATE TRIGGER t BEFORE DELETE ON データ入力 BEGIN SELECT RAISE(IGNORE); END", true, Op::Forget},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A trigger left from the case before would block the DELETE or INSERT statements that set up
    // this one.
    Raw("DROP TRIGGER IF EXISTS t");
    (void)db().Execute("DELETE FROM データ入力");
    ASSERT_TRUE(db().Execute("INSERT INTO データ入力 (KEY,VALUE,RANK) VALUES ('Edit1','A','20200101000000')"));
    ASSERT_TRUE(db().Execute("INSERT INTO データ入力 (KEY,VALUE,RANK) VALUES ('Edit1','B','20210101000000')"));
    ASSERT_TRUE(InputHistory::Load());
    // The obstacle comes after Load, so the list still holds A and B when the table stops taking
    // changes.
    if (c.trigger)
      Raw(c.sql);
    else
      ASSERT_TRUE(db().Execute(c.sql));
    // Taken after the obstacle, because the case of the missing row has already removed A from the
    // table.
    const Rows before = Table();

    // RAISE(IGNORE) skips the row without an error, and an UPDATE on a missing row succeeds as
    // well. Add and Delete must therefore return false even where the statement itself did not
    // fail.
    switch (c.op) {
      case Op::AddNew: EXPECT_FALSE(InputHistory::Add(QStringLiteral("Edit1"), QStringLiteral("C"))); break;
      case Op::AddKnown: EXPECT_FALSE(InputHistory::Add(QStringLiteral("Edit1"), QStringLiteral("A"))); break;
      case Op::Forget: EXPECT_FALSE(InputHistory::Delete(QStringLiteral("Edit1"), QStringLiteral("A"))); break;
    }
    // The order by the ranks of 2021 and 2020 is unchanged. For the missing row the list even
    // keeps A, which the table no longer has: a failed Add does not bring the two into line.
    EXPECT_EQ(Values("Edit1"), L({"B", "A"}));
    EXPECT_EQ(Table(), before);
  }
}

TEST_F(InputHistoryTest, AnotherCopyHoldingTheFileChangesNothing) {
  ASSERT_TRUE(InputHistory::Add(QStringLiteral("Edit1"), QStringLiteral("A")));
  InputTarget closed{QStringLiteral("DeliveryForm"), QStringLiteral("EditMemo"), true};
  ASSERT_TRUE(closed.Save());

  yxDAODataBase other;
  ASSERT_TRUE(other.CreateEngine());
  ASSERT_TRUE(other.Open(path, false, false, testdb::kKey));
  // The second connection's open transaction keeps the program's own connection from writing. The
  // fixture's busy timeout of 50 ms lets the refused calls below give up quickly.
  ASSERT_TRUE(other.BeginTrans());
  EXPECT_FALSE(InputHistory::Add(QStringLiteral("Edit1"), QStringLiteral("B")));
  EXPECT_FALSE(InputHistory::Delete(QStringLiteral("Edit1"), QStringLiteral("A")));
  InputTarget open = closed;
  open.InputNG = false;
  EXPECT_FALSE(open.Save());
  EXPECT_EQ(Values("Edit1"), L({"A"}));
  // The list still says closed, as the refused Save must not reach it.
  EXPECT_TRUE(FindInputTarget(QStringLiteral("DeliveryForm"), QStringLiteral("EditMemo")).InputNG);
  other.Rollback();
  other.Close();

  // With the transaction rolled back the same calls succeed, so a refusal leaves nothing behind
  // that blocks a later try; the same InputTarget object can be saved again.
  EXPECT_TRUE(InputHistory::Add(QStringLiteral("Edit1"), QStringLiteral("B")));
  EXPECT_TRUE(open.Save());
  EXPECT_EQ(Values("Edit1"), L({"A", "B"}));
  EXPECT_FALSE(FindInputTarget(QStringLiteral("DeliveryForm"), QStringLiteral("EditMemo")).InputNG);
}

TEST_F(InputHistoryTest, UnreadableTableLeavesTheListEmpty) {
  ASSERT_TRUE(InputHistory::Add(QStringLiteral("Edit1"), QStringLiteral("A")));
  ASSERT_TRUE(InputHistory::Load());
  ASSERT_EQ(Values("Edit1"), L({"A"}));
  (void)db().Execute("DROP TABLE データ入力");
  // A failed Load drops the entries read before instead of keeping A, so texts of an earlier state
  // are not offered.
  EXPECT_FALSE(InputHistory::Load());
  EXPECT_EQ(Values("Edit1"), QStringList());
  // With no table to write to, Add fails and must not put B into the emptied list either.
  EXPECT_FALSE(InputHistory::Add(QStringLiteral("Edit1"), QStringLiteral("B")));
  EXPECT_EQ(Values("Edit1"), QStringList());
}

}  // namespace
