// A stock movement as one transaction: the scope against another running
// copy, what a failure leaves behind, and reading the item again.
#include <sqlcipher/sqlite3.h>


#include <stdexcept>

#include "ClsStockDataList.h"
#include "InputHistory.h"
#include "MovementData.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockMovementScope.h"
#include "yxDAODataBase.h"

using kvtest::MoveResult;
using kvtest::SecondConnection;

namespace {

yxDAODataBase& Db() { return kv::TheDatabase(); }

// Each test starts from the same small project. The busy timeout is cut to 100 so that a test in
// which another connection holds the lock does not wait long; the old value is put back because
// the database object is shared.
class StockMovement : public kvtest::MovementDataTest {
 protected:
  void SetUp() override {
    MovementDataTest::SetUp();
    ASSERT_TRUE(kvtest::FillSmallProject());
    savedTimeout_ = Db().BusyTimeout();
    Db().SetBusyTimeout(100);
  }
  void TearDown() override {
    Db().SetBusyTimeout(savedTimeout_);
    MovementDataTest::TearDown();
  }

  // The in-memory item equals the item as read from the file.
  static void ExpectListMatchesDatabase(const QString& goodsTurn) {
    // Reads the item into a list of its own, so the check compares the global list as the movement
    // left it and does not refresh it on the way.
    StockRecord held;
    ASSERT_TRUE(FindStockInList(GlobalStockList, goodsTurn, held));
    ClsStockDataList fresh;
    ASSERT_TRUE(ReloadStockItem(fresh, goodsTurn, false));
    StockRecord read;
    ASSERT_TRUE(FindStockInList(fresh, goodsTurn, read));
    EXPECT_EQ(held.在庫数, read.在庫数) << goodsTurn.toStdString();
    EXPECT_EQ(held.出庫数, read.出庫数) << goodsTurn.toStdString();
  }

  // Shipping stores the destination in the input history. The tests use this as a second trace of
  // a movement, one that must come and go together with the stock rows.
  static QStringList Destinations() {
    QStringList values;
    InputHistory::GetValues(QStringLiteral("ShipmentNameEdit"), values);
    return values;
  }

  int savedTimeout_ = 0;
};

TEST_F(StockMovement, AShipmentWritesEveryRowTogetherAndQuotesTheItemNumber) {
  // The second number holds a quote, which would end the SQL text early if a statement of the
  // movement used it undoubled.
  for (const QString& goodsTurn : {QStringLiteral("A001"), QStringLiteral("A'1")}) {
    SCOPED_TRACE(goodsTurn.toStdString());
    ASSERT_EQ(kvtest::ShipItem(goodsTurn, 2, QStringLiteral("東京店")), MoveResult::Done);
    EXPECT_EQ(Db().TransactionDepth(), 0);
    ExpectListMatchesDatabase(goodsTurn);
    EXPECT_TRUE(Destinations().contains(QStringLiteral("東京店")));
  }
  StockRecord a;
  ASSERT_TRUE(FindStockInList(GlobalStockList, QStringLiteral("A001"), a));
  EXPECT_EQ(a.在庫数, 10);  // 15 received, 3 + 2 shipped
  StockRecord q;
  ASSERT_TRUE(FindStockInList(GlobalStockList, QStringLiteral("A'1"), q));
  EXPECT_EQ(q.在庫数, 5);
  const QStringList faults = kvtest::CheckConsistency({{"A001", "A'1"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(StockMovement, AnOpenScopeHoldsOtherWritersButNotTheirReads) {
  // Locks are held per connection, so a second one in the same process stands in for another
  // running copy.
  SecondConnection other(DbPath());
  kv::StockMovementScope scope;
  ASSERT_TRUE(scope.Begun());
  EXPECT_FALSE(scope.Nested());
  EXPECT_EQ(other.Scalar("SELECT count(*) FROM 在庫データ"), "6");
  // The low byte of an SQLite result is the primary code; the mask makes the comparison hold for
  // extended busy codes too.
  EXPECT_EQ(other.Exec("UPDATE 在庫データ SET 商品名='x'") & 0xFF, SQLITE_BUSY);
  EXPECT_TRUE(scope.Commit());
  EXPECT_EQ(other.Exec("UPDATE 在庫データ SET 商品名='x' WHERE 品番='P001'"), SQLITE_OK);
}

TEST_F(StockMovement, AScopeThatCannotTakeTheLockWritesNothing) {
  const QString before = kvtest::DumpTouchedTables();
  {
    SecondConnection other(DbPath());
    // BEGIN IMMEDIATE takes the write lock at once, without a change to any row, so the shipment
    // meets a held lock and the tables can still be compared with the dump.
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    EXPECT_EQ(kvtest::ShipItem(QStringLiteral("A001"), 1, QStringLiteral("大阪店")),
              MoveResult::Busy);
    EXPECT_EQ(Db().TransactionDepth(), 0);  // the refused level was ended
    other.Exec("ROLLBACK");
  }
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  EXPECT_FALSE(Destinations().contains(QStringLiteral("大阪店")));
  EXPECT_TRUE(kv::StockBusyMessage().startsWith(QStringLiteral("他のMorvaneが在庫情報を更新中")));
  // The lock is free again: the next movement goes through.
  EXPECT_EQ(kvtest::ShipItem(QStringLiteral("A001"), 1, QStringLiteral("大阪店")), MoveResult::Done);
}

TEST_F(StockMovement, AFailedWriterAnExceptionOrAnEarlyReturnUndoesTheWholeMovement) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  // A case without a function is the trigger case, which the loop below runs itself because it
  // needs a second connection before and after the shipment.
  const Case cases[] = {
      {"the totals update is refused", nullptr},  // a trigger of another copy refuses it
      {"an exception after the rows",
       [] {
         // The scope is destroyed while the exception leaves the try block, and without a Commit
         // that undoes both writes. The reload comes after the catch, so it reads the rows as
         // restored; inside the scope it would have taken the stock of 0 into the list.
         try {
           kv::StockMovementScope scope;
           ASSERT_TRUE(scope.Begun());
           ASSERT_TRUE(InputHistory::Add(QStringLiteral("ShipmentNameEdit"), QStringLiteral("失敗先")));
           ASSERT_TRUE(Db().Execute("UPDATE 在庫データ SET 在庫数=0 WHERE 品番='A''1'"));
           throw std::runtime_error("stop");
         } catch (const std::runtime_error&) {
         }
         kv::ReloadAfterRollback(GlobalStockList, {QStringLiteral("A'1")});
       }},
      {"an early return",
       [] {
         {
           // The inner block ends the scope without Commit, as a return in the middle of a
           // movement would. It has to close before the reload for the same reason as above.
           kv::StockMovementScope scope;
           ASSERT_TRUE(scope.Begun());
           ASSERT_TRUE(InputHistory::Add(QStringLiteral("ShipmentNameEdit"), QStringLiteral("失敗先")));
           ASSERT_TRUE(Db().Execute("DELETE FROM 販売データ"));
         }
         kv::ReloadAfterRollback(GlobalStockList, {QStringLiteral("A'1")});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString before = kvtest::DumpTouchedTables();
    if (!c.run) {
      SecondConnection other(DbPath());
      // A trigger belongs to the database file, so it also fires for the program's connection.
      // RAISE(ABORT) undoes just the refused statement and leaves the transaction open, so the
      // earlier rows vanish only if the movement rolls back itself.
      ASSERT_EQ(other.Exec("CREATE TRIGGER refuse_totals BEFORE UPDATE OF 在庫数 ON 在庫データ "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                SQLITE_OK);
      EXPECT_EQ(kvtest::ShipItem(QStringLiteral("A'1"), 1, QStringLiteral("失敗先")),
                MoveResult::Failed);
      // The trigger must go before the next case, whose own update of the stock column has to
      // succeed.
      ASSERT_EQ(other.Exec("DROP TRIGGER refuse_totals"), SQLITE_OK);
    } else {
      c.run();
    }
    EXPECT_EQ(Db().TransactionDepth(), 0);
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
    EXPECT_FALSE(Destinations().contains(QStringLiteral("失敗先")));
    ExpectListMatchesDatabase(QStringLiteral("A'1"));
  }
}

TEST_F(StockMovement, InsideACallersTransactionTheScopeIsASavePoint) {
  const QString before = kvtest::DumpTouchedTables();
  ASSERT_TRUE(Db().BeginTrans());
  {
    // Leaving this scope without Commit ends the inner level alone; the caller's transaction must
    // still be open for the shipment that follows.
    kv::StockMovementScope scope;
    EXPECT_TRUE(scope.Begun());
    EXPECT_TRUE(scope.Nested());
  }
  EXPECT_EQ(Db().TransactionDepth(), 1);  // the savepoint ended, the caller's level stays
  // Done inside a caller's transaction is not final: the shipment's rows are undone by the
  // caller's Rollback below, and the dump matches again.
  EXPECT_EQ(kvtest::ShipItem(QStringLiteral("A001"), 1, QStringLiteral("名古屋店")),
            MoveResult::Done);
  EXPECT_EQ(Db().TransactionDepth(), 1);
  EXPECT_TRUE(Db().Rollback());
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
}

TEST_F(StockMovement, ReadingAnItemAgainTellsFoundGoneAndFailedApart) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("ab1"), QStringLiteral("小文字の品")));
  struct Case {
    const char* name;
    QString lookup;
    std::function<void()> prepare;
    kv::StockReread outcome;
    QString stored;
  };
  // The cases share one database and run in this order. The renamed table comes last, because no
  // item can be read after it.
  const Case cases[] = {
      {"in the list", QStringLiteral("A001"), [] {}, kv::StockReread::Found, QStringLiteral("A001")},
      {"not in the list", QStringLiteral("A'1"),
       [] { GlobalStockList.RemoveItem(QStringLiteral("A'1")); }, kv::StockReread::Found,
       QStringLiteral("A'1")},
      {"other letter case", QStringLiteral("AB1"), [] {}, kv::StockReread::Found,
       QStringLiteral("ab1")},
      {"deleted by another copy", QStringLiteral("B001"),
       [this] {
         SecondConnection other(DbPath());
         ASSERT_EQ(other.Exec("DELETE FROM 在庫データ WHERE 品番='B001'"), SQLITE_OK);
       },
       kv::StockReread::Gone, QString()},
      {"refused query", QStringLiteral("P001"),
       [this] {
         SecondConnection other(DbPath());
         ASSERT_EQ(other.Exec("ALTER TABLE 在庫データ RENAME TO 在庫データ退避"), SQLITE_OK);
       },
       kv::StockReread::Failed, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    StockRecord record;
    // Set beforehand so that the check below proves the reread clears it, also when the item is
    // gone or the query fails.
    record.setPartsKnown = true;
    EXPECT_EQ(kv::RereadStockItem(c.lookup, record), c.outcome);
    EXPECT_EQ(record.品番, c.stored);
    EXPECT_FALSE(record.setPartsKnown);
    // A found item is also put into the global list, under its stored spelling. This holds for
    // A'1, which the case took out of the list just before, and for ab1, which is looked up as
    // AB1.
    if (c.outcome == kv::StockReread::Found) {
      StockRecord held;
      EXPECT_TRUE(FindStockInList(GlobalStockList, c.stored, held));
      EXPECT_EQ(held.品番, c.stored);
    }
  }
}

// A reread set comes back with setPartsKnown false, so its parts are not known to the record.
// Saving it under a new name must then leave its two part rows alone instead of writing an empty
// composition.
TEST_F(StockMovement, ARereadSetIsRewrittenWithoutTouchingItsComposition) {
  StockRecord set;
  ASSERT_EQ(kv::RereadStockItem(QStringLiteral("S001"), set), kv::StockReread::Found);
  set.商品名 = QStringLiteral("改名セット");
  ASSERT_TRUE(UpdateStockRecord(GlobalStockList, set, {.ownTransaction = true, .recomputeTotals = true}));
  SecondConnection other(DbPath());
  EXPECT_EQ(other.Scalar("SELECT count(*) FROM 群体マスタ WHERE 親品番='S001'"), "2");
}

}  // namespace

namespace {

TEST_F(StockMovement, TheCheckerReportsEachPlantedFault) {
  const kvtest::WrittenByTest written{{QStringLiteral("A001"), QStringLiteral("A'1")}};
  ASSERT_EQ(kvtest::ShipItem(QStringLiteral("A001"), 1, QStringLiteral("東京店")), MoveResult::Done);
  // The checker must report nothing before a fault is planted; otherwise a report below could come
  // from the data and not from the planted change.
  ASSERT_TRUE(kvtest::CheckConsistency(written).isEmpty());
  struct Case {
    const char* name;
    const char* plant;  // undone by rolling back
    const char* reported;
  };
  // The stored stock of 99 differs from what the rows give: 15 received less 3 and 1 shipped is
  // 11. The duplicate serial is taken from a receipt of the other item and given to a shipment, as
  // serials must be unique across both tables.
  const Case cases[] = {
      {"stale stored stock", "UPDATE 在庫データ SET 在庫数=99 WHERE 品番='A001'",
       "totals: A001 在庫数 stored 99"},
      {"duplicate serial",
       "UPDATE 販売データ SET 通し番号=(SELECT min(通し番号) FROM 入庫履歴 WHERE 品番='A''1') "
       "WHERE 品番='A001' AND 出庫先='東京店'",
       "serial used twice"},
      {"counter not above the serials", "UPDATE 通し番号テーブル SET 番号=1",
       "counter 1 not above serial"},
      {"orphan shipment row", "DELETE FROM 在庫データ WHERE 品番='A001'",
       "row without its item in 販売データ: A001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The checker runs on the connection that planted the fault, so it sees the uncommitted
    // change, and the Rollback gives the next case consistent data again.
    ASSERT_TRUE(Db().BeginTrans());
    ASSERT_TRUE(Db().Execute(c.plant));
    const QStringList faults = kvtest::CheckConsistency(written);
    // Looks for the expected report among all of them, since one planted change may break several
    // rules at once. EXPECT lets the loop reach the Rollback even when the report is absent.
    EXPECT_TRUE(faults.join('\n').contains(QString::fromUtf8(c.reported)))
        << faults.join('\n').toStdString();
    ASSERT_TRUE(Db().Rollback());
  }
}


}  // namespace
