// Per window and control, whether the control is closed to input.
#include "InputTablesTestSupport.h"
#include "InputTarget.h"

#include <string>
#include <utility>
#include <vector>

using testdb::Query;
using testdb::Scalar;

namespace {

using InputTargetTest = InputTablesTest;
using Rows = std::vector<std::vector<std::string>>;

// The flag goes into InputNG, where true means closed to input.
InputTarget Target(const QString& form, const QString& ctrl, bool closed) { return InputTarget{form, ctrl, closed}; }

// False means either stored as open or not known at all, so the tests look at the table as well
// where the difference matters.
bool IsClosed(const QString& form, const QString& ctrl) { return FindInputTarget(form, ctrl).InputNG; }

// The row of column names comes first in the result, and the sort makes two readings comparable.
Rows Table(yxDAODataBase& db) {
  return Query(db, "SELECT FORM_NAME,CTRL_NAME,INPUT_NG FROM 入力対象 ORDER BY FORM_NAME,CTRL_NAME");
}

TEST_F(InputTargetTest, SaveAddsARowOnceAndThenUpdatesIt) {
  ASSERT_TRUE(LoadInputTargets());
  // The second pair carries quotes and a DELETE statement in its names, which would break the SQL
  // or empty the table if they were not quoted.
  const std::pair<QString, QString> pairs[] = {
      {QStringLiteral("WarehousingForm"), QStringLiteral("EditGoodsName")},
      {QStringLiteral("Form'1"), QStringLiteral("Edit'); DELETE FROM 入力対象; --")},
  };
  for (const auto& [form, ctrl] : pairs) {
    SCOPED_TRACE(ctrl.toStdString());
    const std::string rowOf = "SELECT COUNT(*) FROM 入力対象 WHERE FORM_NAME=" + kv::SqlQuote(form.toStdString()) +
                              " AND CTRL_NAME=" + kv::SqlQuote(ctrl.toStdString());
    const std::string flagOf =
        "SELECT INPUT_NG FROM 入力対象 WHERE FORM_NAME=" + kv::SqlQuote(form.toStdString()) +
        " AND CTRL_NAME=" + kv::SqlQuote(ctrl.toStdString());

    // An unknown pair comes back as a target with the names asked for and open to input, so a
    // caller can set its flag and save it.
    const InputTarget unknown = FindInputTarget(form, ctrl);
    EXPECT_EQ(unknown.FormName, form);
    EXPECT_EQ(unknown.CtrlName, ctrl);
    EXPECT_FALSE(unknown.InputNG);

    // The first Save of a pair inserts its row. The next one must find that row: the count stays 1
    // while the flag goes from 1 to 0.
    ASSERT_TRUE(Target(form, ctrl, true).Save());
    EXPECT_EQ(Scalar(db(), rowOf), "1");
    EXPECT_EQ(Scalar(db(), flagOf), "1");
    EXPECT_TRUE(IsClosed(form, ctrl));

    ASSERT_TRUE(Target(form, ctrl, false).Save());
    EXPECT_EQ(Scalar(db(), rowOf), "1");
    EXPECT_EQ(Scalar(db(), flagOf), "0");
    EXPECT_FALSE(IsClosed(form, ctrl));

    ASSERT_TRUE(Target(form, ctrl, true).Save());
    // Reading the table again shows that the closed state was stored and is not just remembered in
    // the list.
    ASSERT_TRUE(LoadInputTargets());
    EXPECT_TRUE(IsClosed(form, ctrl));
  }
  // One row for each pair, although each was saved three times.
  EXPECT_EQ(Scalar(db(), "SELECT COUNT(*) FROM 入力対象"), "2");
}

TEST_F(InputTargetTest, LoadCountsTheFlagSetUnlessZeroOrEmpty) {
  const struct {
    const char* ctrl;
    const char* stored;
    bool closed;
  } cases[] = {
      {"One", "1", true}, {"Two", "2", true}, {"Minus", "-1", true}, {"Zero", "0", false}, {"Null", "NULL", false},
  };
  // The stored value goes into the statement without quotes, so NULL becomes a real SQL null and
  // -1 a number.
  for (const auto& c : cases)
    ASSERT_TRUE(db().Execute(std::string("INSERT INTO 入力対象 (FORM_NAME,CTRL_NAME,INPUT_NG) VALUES ('F','") + c.ctrl +
                             "'," + c.stored + ")"));
  ASSERT_TRUE(LoadInputTargets());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ctrl);
    EXPECT_EQ(IsClosed(QStringLiteral("F"), QString::fromUtf8(c.ctrl)), c.closed);
    // The same control name under another form stays open, as both names make up the target.
    EXPECT_FALSE(IsClosed(QStringLiteral("G"), QString::fromUtf8(c.ctrl)));
  }
  // The lookup in the list regards case: One is closed, one is unknown.
  EXPECT_FALSE(IsClosed(QStringLiteral("F"), QStringLiteral("one")));
  EXPECT_FALSE(IsClosed(QStringLiteral("F"), QStringLiteral("Missing")));

  (void)db().Execute("DROP TABLE 入力対象");
  // A failed load empties the list, so One, closed a moment ago, now reads as open.
  EXPECT_FALSE(LoadInputTargets());
  EXPECT_FALSE(IsClosed(QStringLiteral("F"), QStringLiteral("One")));
}

TEST_F(InputTargetTest, PairsThatLineUpToTheSameTextAreDifferentTargets) {
  // Thirteen letters followed by 24 X, and twelve letters followed by M and 24 X, join to the same
  // 37 characters. A lookup key made by running the names together, or by trimming or padding
  // them, would take two targets for one.
  const QString x24(24, QLatin1Char('X'));
  const struct {
    const char* what;
    InputTarget first, second;
  } cases[] = {
      {"padding", Target(QStringLiteral(" A"), QStringLiteral("C"), true),
       Target(QStringLiteral("A"), QStringLiteral("C"), false)},
      {"long names", Target(QStringLiteral("ABCDEFGHIJKLM"), x24, true),
       Target(QStringLiteral("ABCDEFGHIJKL"), QStringLiteral("M") + x24, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    (void)db().Execute("DELETE FROM 入力対象");
    ASSERT_TRUE(LoadInputTargets());
    ASSERT_TRUE(c.first.Save());
    // Only the first is saved and closed; finding the second closed here would mean that both
    // share an entry.
    EXPECT_FALSE(IsClosed(c.second.FormName, c.second.CtrlName));
    ASSERT_TRUE(c.second.Save());
    EXPECT_TRUE(IsClosed(c.first.FormName, c.first.CtrlName));
    // The table too must hold a row for each, instead of the second Save updating the first one's
    // row.
    EXPECT_EQ(Scalar(db(), "SELECT COUNT(*) FROM 入力対象"), "2");
    ASSERT_TRUE(LoadInputTargets());
    EXPECT_TRUE(IsClosed(c.first.FormName, c.first.CtrlName));
    EXPECT_FALSE(IsClosed(c.second.FormName, c.second.CtrlName));
  }
}

TEST_F(InputTargetTest, AnUpdateReachingARowOfOtherCaseIsFollowedInTheList) {
  // The table compares letters without regard to case.
  ASSERT_TRUE(db().Execute("INSERT INTO 入力対象 (FORM_NAME,CTRL_NAME,INPUT_NG) VALUES ('F','EditCode',1)"));
  ASSERT_TRUE(LoadInputTargets());
  // The UPDATE matches the row EditCode although the name is given in capitals. The row keeps its
  // spelling and takes the flag 0.
  ASSERT_TRUE(Target(QStringLiteral("F"), QStringLiteral("EDITCODE"), false).Save());
  EXPECT_EQ(Table(db()), (Rows{{"FORM_NAME", "CTRL_NAME", "INPUT_NG"}, {"F", "EditCode", "0"}}));
  // The list regards case, so its entry under the stored spelling has to be changed as well;
  // otherwise it would say closed until the next load.
  EXPECT_FALSE(IsClosed(QStringLiteral("F"), QStringLiteral("EditCode")));
  ASSERT_TRUE(LoadInputTargets());
  EXPECT_FALSE(IsClosed(QStringLiteral("F"), QStringLiteral("EditCode")));
}

TEST_F(InputTargetTest, SaveTheTableDoesNotTakeChangesNothing) {
  const struct {
    const char* what;
    const char* sql;
    InputTarget saved;
  } cases[] = {
      {"update skipped", "CREATE TRIGGER t BEFORE UPDATE ON 入力対象 BEGIN SELECT RAISE(IGNORE); END",
       Target(QStringLiteral("F"), QStringLiteral("Closed"), false)},
      {"update refused", "CREATE TRIGGER t BEFORE UPDATE ON 入力対象 BEGIN SELECT RAISE(ABORT,'no'); END",
       Target(QStringLiteral("F"), QStringLiteral("Closed"), false)},
      {"insert skipped", "CREATE TRIGGER t BEFORE INSERT ON 入力対象 BEGIN SELECT RAISE(IGNORE); END",
       Target(QStringLiteral("F"), QStringLiteral("New"), true)},
      {"insert refused", "CREATE TRIGGER t BEFORE INSERT ON 入力対象 BEGIN SELECT RAISE(ABORT,'no'); END",
       Target(QStringLiteral("F"), QStringLiteral("New"), true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Raw("DROP TRIGGER IF EXISTS t");
    (void)db().Execute("DELETE FROM 入力対象");
    // With this row present, saving Closed is an update and saving New an insert, which is how
    // each case meets its trigger.
    ASSERT_TRUE(db().Execute("INSERT INTO 入力対象 (FORM_NAME,CTRL_NAME,INPUT_NG) VALUES ('F','Closed',1)"));
    ASSERT_TRUE(LoadInputTargets());
    const Rows before = Table(db());
    Raw(c.sql);

    // A skipped row raises no SQL error, yet Save must return false for it just as for a refused
    // one.
    EXPECT_FALSE(c.saved.Save());
    EXPECT_TRUE(IsClosed(QStringLiteral("F"), QStringLiteral("Closed")));
    // For the insert cases this shows that the list did not gain a target the table lacks.
    EXPECT_FALSE(IsClosed(QStringLiteral("F"), QStringLiteral("New")));
    EXPECT_EQ(Table(db()), before);
  }

  // A table that cannot be read.
  Raw("DROP TRIGGER IF EXISTS t");
  (void)db().Execute("DROP TABLE 入力対象");
  // Unlike a failed load, a failed Save keeps the list: Closed stays closed as last read.
  EXPECT_FALSE(Target(QStringLiteral("F"), QStringLiteral("Closed"), false).Save());
  EXPECT_TRUE(IsClosed(QStringLiteral("F"), QStringLiteral("Closed")));
}

}  // namespace
