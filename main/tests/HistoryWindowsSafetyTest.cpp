// Every write of the stock-taking, take-back and receiving-reference
// windows against what can go wrong around it: set compositions, quotes in
// item numbers, another running copy changing or deleting the rows or
// holding the write lock, a crash in the middle, texts too long for their
// columns, and how the windows are found.
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTimer>

#include <string>

#include "BitBtn2.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "HistoryWindowTestSupport.h"
#include "InventoryFrm.h"
#include "MainRegistration.h"
#include "ReturnFrm.h"
#include "StavrokStart.h"
#include "StockItemStore.h"
#include "StockMovementScope.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "UserPassword.h"
#include "WarehousingHistoryList.h"
#include "WarehousingRefFrm.h"
#include "XyxSrchItemEdit.h"

namespace {

using kvtest::SecondConnection;

// The writes under test, numbered from 0 so that loops and the crash suite can walk them up to
// kPathCount, which must stay last. The same numbers index the table in PathName and choose the
// cases in GoneText and RunPath, so a new path needs an entry in all three.
enum Path {
  kCount,
  kCountCancel,
  kTakeBack,
  kTakeBackCancel,
  kChange,
  kDelete,
  kReductionDelete,
  kSynthesisCancel,
  kPathCount
};

// Looks the path up by position, so the table must keep the enum's order; path must be below
// kPathCount, as the index is not checked.
const char* PathName(int path) {
  static const char* names[] = {"stock-taking", "stock-taking cancel", "take-back",
                                "take-back cancel", "receiving change", "receiving delete",
                                "reduction delete", "synthesis cancel"};
  return names[path];
}

// What each window says when the item is gone.
QString GoneText(int path, const QString& goodsTurn) {
  // These texts are compared whole with the first message shown. The default branch stands for
  // kSynthesisCancel, so a path added without its own case would be given that text.
  switch (path) {
    case kCount:
    case kCountCancel:
      return QStringLiteral("対象品番[%1]の在庫情報取得に失敗しました。").arg(goodsTurn);
    case kTakeBack:
    case kTakeBackCancel:
      return QStringLiteral("取戻処理を行うことは出来ません。");
    case kChange:
      return QStringLiteral("入庫変更に伴う品番[%1]の在庫情報の取得に失敗しました。").arg(goodsTurn);
    case kDelete:
      return QStringLiteral("入庫履歴削除に伴う品番[%1]の在庫情報の取得に失敗しました。").arg(goodsTurn);
    case kReductionDelete:
      return QStringLiteral("還元履歴削除に伴う品番[%1]の在庫情報の取得に失敗しました。").arg(goodsTurn);
    default:
      return QStringLiteral("合成履歴削除削除に伴う品番[%1]の在庫情報の取得に失敗しました。")
          .arg(goodsTurn);
  }
}

class HistoryWindowsSafety : public kvtest::HistoryWindowTest {
 protected:
  // Destroys the windows while the base fixture's message presenter and open project are still
  // there; the base TearDown takes both away, and the members' own destructors would run only
  // after it.
  void TearDown() override {
    inventory_.reset();
    takeBack_.reset();
    reference_.reset();
    HistoryWindowTest::TearDown();
  }

  // A row of every kind that some path works on. The shipment holds 2
  // pieces: the take-back of kind 1 below, tied to no shipment, leaves 1
  // of them to take back, which the take-back path takes.
  static bool PrepareRows(const QString& goodsTurn) {
    if (!kvtest::AddReceipt(goodsTurn, 3, QStringLiteral("2024/04/01")) ||
        !kvtest::AddShipmentRow(goodsTurn, 2, QStringLiteral("2024/04/02")) ||
        !kvtest::AddStockTaking(goodsTurn, 6, QStringLiteral("2024/04/03")))
      return false;
    WarehousingHistoryList list;
    // Kinds 1, 5 and 8 are what the take-back cancel, synthesis cancel and reduction delete click
    // on. The dates come from the kind: 1 gives 2024/04/04, 5 gives 04/05 and 8 gives 04/08, all
    // after the stock-taking of 04/03.
    for (int kind : {1, 5, 8}) {
      WarehousingHistoryRecord row;
      WarehousingHistoryRecordInit(row);
      row.品番 = goodsTurn;
      row.入庫数 = 1;
      row.日付 = QStringLiteral("2024/04/0%1").arg(kind == 1 ? 4 : kind);
      row.時刻 = QStringLiteral("120000");
      row.種別 = kind;
      row.通し番号 = NextSerialNumber();
      if (!list.AddWarehousingHistory(row, true)) return false;
    }
    // The rows above went straight into the history, so the item's stored totals are computed
    // again before a window reads them.
    StockRecord item;
    StockRecordInitGoodsTurn(item, goodsTurn);
    return UpdateStockTotals(item, true);
  }

  // Opens the path's window on the item and drives it up to and through
  // its question (answered by answer_ and onQuestion_).
  void RunPath(int path, const QString& goodsTurn) {
    // The entry paths use their button twice: Click() opens the entry fields, and the direct call
    // of the handler after filling them submits the entry and raises the question. The cancel and
    // delete paths ask at the first click.
    switch (path) {
      case kCount:
      case kCountCancel:
        // A window of the same type left from an earlier path is destroyed only once the new one
        // has been constructed.
        inventory_ = std::make_unique<TInventoryForm>();
        inventory_->PrepareShow(goodsTurn);
        inventory_->show();
        if (path == kCount) {
          inventory_->InventoryBtn()->Click();
          inventory_->NumberRemainEdit()->setText(QStringLiteral("4"));
          inventory_->StockingDayEdit()->setText(QStringLiteral("2024/05/01"));
          inventory_->InventoryBtnClick();
        } else {
          // Kind 4 is a stock-taking. When kCount has already run on the item there are two such
          // rows, and ClickRow takes the first one listed.
          ClickRow(*inventory_, 0, 4);
          inventory_->InventoryCancelBtn()->Click();
        }
        break;
      case kTakeBack:
      case kTakeBackCancel:
        takeBack_ = std::make_unique<TReturnForm>();
        takeBack_->PrepareShow(goodsTurn);
        takeBack_->show();
        if (path == kTakeBack) {
          ClickRow(*takeBack_, 1, 2);
          takeBack_->ReturnBtn()->Click();
          // One piece is the most that can be taken back: 2 shipped less the 1 of the untied
          // take-back from PrepareRows.
          takeBack_->SalesNumberEdit()->setText(QStringLiteral("1"));
          takeBack_->SalesDayEdit()->setText(QStringLiteral("2024/05/01"));
          takeBack_->ReturnBtnClick();
        } else {
          ClickRow(*takeBack_, 0, 1);
          takeBack_->ReturnCancelBtn()->Click();
        }
        break;
      default:
        // This window's PrepareShow takes no argument: the item number reaches it through the form
        // parameters, so it must be set first.
        FormParams::SetString(kv::FormParamName::GoodsTurn, goodsTurn);
        reference_ = std::make_unique<TWarehousingRefForm>();
        reference_->PrepareShow();
        reference_->show();
        if (path == kChange) {
          ClickRow(*reference_, 0, 0);
          reference_->ShipmentChangeBtn()->Click();
          // The receipt prepared with 3 pieces becomes 4, so a successful change differs from what
          // was stored.
          reference_->SalesNumberEdit()->setText(QStringLiteral("4"));
          reference_->ShipmentChangeBtnClick();
        } else if (path == kDelete) {
          ClickRow(*reference_, 0, 0);
          reference_->ShipmentCancelBtn()->Click();
        } else if (path == kReductionDelete) {
          ClickRow(*reference_, 0, 8);
          reference_->CancelReductionBtn()->Click();
        } else {
          ClickRow(*reference_, 0, 5);
          reference_->CancelSynthesisBtn()->Click();
        }
        break;
    }
  }

  double SetRows() const {
    return Number("SELECT count(*) AS v FROM 群体マスタ WHERE 親品番='S001'");
  }

  // Kept in the fixture rather than in RunPath, so that a test can still inspect the window after
  // the write was refused.
  std::unique_ptr<TInventoryForm> inventory_;
  std::unique_ptr<TReturnForm> takeBack_;
  std::unique_ptr<TWarehousingRefForm> reference_;
};

TEST_F(HistoryWindowsSafety, EveryPathKeepsASetsCompositionAndQuotesTheItemNumber) {
  for (const QString& goodsTurn : {QStringLiteral("S001"), QStringLiteral("A'1")}) {
    ASSERT_TRUE(PrepareRows(goodsTurn));
    // S001 is the parent of two composition rows. They are counted for the other item too, since a
    // write on that one must not touch them either.
    ASSERT_EQ(SetRows(), 2);
    // The paths run one after another on the same rows without a reset, so each starts from what
    // the previous one stored.
    for (int path = 0; path < kPathCount; ++path) {
      SCOPED_TRACE(goodsTurn.toStdString() + " " + PathName(path));
      shown_.clear();
      asked_.clear();
      const QString before = kvtest::DumpTouchedTables();
      RunPath(path, goodsTurn);
      EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
      EXPECT_EQ(asked_.size(), 1);
      // Without this check a path that asked its question and then wrote nothing would pass the
      // others.
      EXPECT_NE(kvtest::DumpTouchedTables(), before);
      EXPECT_EQ(SetRows(), 2);
      const QStringList faults = kvtest::CheckConsistency({{goodsTurn}});
      EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
  }
}

TEST_F(HistoryWindowsSafety, AnotherCopysEditsOfTheItemSurviveEveryWrite) {
  ASSERT_TRUE(PrepareRows(QStringLiteral("A001")));
  SecondConnection other(DbPath());
  for (int path = 0; path < kPathCount; ++path) {
    SCOPED_TRACE(PathName(path));
    shown_.clear();
    const std::string note = std::string("ほかの備考 ") + PathName(path);
    // Runs while the question is open, after the window has loaded the item and before it writes.
    // A write that stored the window's loaded record whole would put the old name, 原価 and 備考 back.
    onQuestion_ = [&] {
      ASSERT_EQ(other.Exec("UPDATE 在庫データ SET 商品名='ほかの名前', 原価=777, 備考='" + note +
                           "' WHERE 品番='A001'"),
                0);
    };
    RunPath(path, QStringLiteral("A001"));
    EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
    EXPECT_EQ(other.Scalar("SELECT 商品名 FROM 在庫データ WHERE 品番='A001'"), "ほかの名前");
    EXPECT_EQ(other.Scalar("SELECT 原価 FROM 在庫データ WHERE 品番='A001'"), "777");
    // The note carries the path's name, so a value left from an earlier round cannot satisfy this.
    EXPECT_EQ(other.Scalar("SELECT 備考 FROM 在庫データ WHERE 品番='A001'"), note);
    const QStringList faults = kvtest::CheckConsistency({{"A001"}});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    ASSERT_EQ(other.Exec("UPDATE 在庫データ SET 商品名='青いカップ', 原価=120, 備考=NULL "
                         "WHERE 品番='A001'"),
              0);
    // The stock value depends on 原価, which has just gone from 777 back to 120, so the totals must
    // be computed again before the next path starts from them.
    StockRecord item;
    StockRecordInitGoodsTurn(item, QStringLiteral("A001"));
    ASSERT_TRUE(UpdateStockTotals(item, true));
  }
}

TEST_F(HistoryWindowsSafety, AnItemDeletedByAnotherCopyIsReportedAndNothingIsWritten) {
  SecondConnection other(DbPath());
  for (int path = 0; path < kPathCount; ++path) {
    SCOPED_TRACE(PathName(path));
    // Each path gets an item of its own, G0 to G7, because the item is deleted during the path.
    const QString goodsTurn = QStringLiteral("G%1").arg(path);
    ASSERT_TRUE(kvtest::AddItem(goodsTurn, QStringLiteral("消える品")));
    ASSERT_TRUE(PrepareRows(goodsTurn));
    shown_.clear();
    QString afterDelete;
    onQuestion_ = [&] {
      ASSERT_EQ(other.Exec("DELETE FROM 在庫データ WHERE 品番='" + goodsTurn.toStdString() + "'"),
                0);
      // The snapshot is taken after the other copy's delete, so the comparison below shows only
      // what the window itself wrote.
      afterDelete = kvtest::DumpTouchedTables();
    };
    RunPath(path, goodsTurn);
    // value(0) gives an empty string when no message was shown, so that case fails the comparison
    // instead of reading past the list. Later messages are not compared.
    EXPECT_EQ(shown_.value(0), GoneText(path, goodsTurn));
    EXPECT_EQ(kvtest::DumpTouchedTables(), afterDelete);
  }
}

TEST_F(HistoryWindowsSafety, AReceivingDeletedByAnotherCopyIsNotChanged) {
  ASSERT_TRUE(PrepareRows(QStringLiteral("A001")));
  SecondConnection other(DbPath());
  QString afterDelete;
  onQuestion_ = [&] {
    // Only the receipt goes and the item stays, so the failure comes from the history row and not
    // from the stock lookup.
    ASSERT_EQ(other.Exec("DELETE FROM 入庫履歴 WHERE 品番='A001' AND 種別=0"), 0);
    afterDelete = kvtest::DumpTouchedTables();
  };
  RunPath(kChange, QStringLiteral("A001"));
  EXPECT_EQ(shown_, QStringList{QStringLiteral("入庫履歴の更新に失敗しました。")});
  EXPECT_EQ(kvtest::DumpTouchedTables(), afterDelete);
  // After the refusal the window is still in its change mode and holds the typed quantity, so the
  // entry is not lost.
  EXPECT_TRUE(reference_->Changing());
  EXPECT_EQ(reference_->SalesNumberEdit()->text(), QStringLiteral("4"));
}

TEST_F(HistoryWindowsSafety, AHeldWriteLockWritesNothingAndSaysSo) {
  ASSERT_TRUE(PrepareRows(QStringLiteral("A001")));
  SecondConnection other(DbPath());
  for (int path = 0; path < kPathCount; ++path) {
    SCOPED_TRACE(PathName(path));
    shown_.clear();
    QString before;
    onQuestion_ = [&] {
      before = kvtest::DumpTouchedTables();
      // BEGIN IMMEDIATE takes SQLite's write lock at once without changing a row. The short busy
      // timeout set in the fixture's SetUp keeps each path from waiting long for it.
      ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), 0);
    };
    RunPath(path, QStringLiteral("A001"));
    // The lock has to go before the next path, whose question takes it again.
    other.Exec("ROLLBACK");
    EXPECT_EQ(shown_, QStringList{kv::StockBusyMessage()});
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
    // A transaction left open by the failed write would carry over into the next path.
    EXPECT_EQ(kv::TheDatabase().TransactionDepth(), 0);
  }
}

// The write runs in a child process that dies after its k-th changed row
// (before its commit) or right after the commit; the parent, reopening the
// file, finds either nothing or everything written, and a sound project.
// One case per path: each reopens the project some twenty times.
class HistoryWindowsCrash : public HistoryWindowsSafety, public testing::WithParamInterface<int> {};

TEST_P(HistoryWindowsCrash, ACrashInTheMiddleLeavesAllOrNothing) {
  ASSERT_TRUE(PrepareRows(QStringLiteral("S001")));
  // The file is copied only after the project is closed, so the copy is a complete starting state
  // for each round.
  kvtest::CloseMovementProject();
  const QString pristine = tmp_.filePath(QStringLiteral("pristine.mdb"));
  ASSERT_TRUE(QFile::copy(DbPath(), pristine));
  {
    const int path = GetParam();
    bool committed = false;
    // A write that changes three rows dies at k = 1, 2 and 3 with status 0; at k = 4 it reaches
    // its commit, exits with 1 and ends the loop.
    for (int k = 1; k < 40 && !committed; ++k) {
      SCOPED_TRACE(testing::Message() << PathName(path) << " crash after row " << k);
      // QFile::copy does not overwrite an existing file, so the old one is removed first.
      QFile::remove(DbPath());
      ASSERT_TRUE(QFile::copy(pristine, DbPath()));
      ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
      const QString before = kvtest::DumpTouchedTables();
      bool inChild = false;
      int status = -1;
      // The parent answers No once the child has ended, so whatever the file then holds was
      // written by the child alone.
      answer_ = kv::kAnswerNo;
      onQuestion_ = [&] {
        // Forking inside the question gives the child the window with its row chosen and fields
        // filled, so it goes straight on to the write. What it sets from here on, inChild and
        // answer_ included, changes only its own memory.
        const pid_t pid = fork();
        if (pid == 0) {
          inChild = true;
          answer_ = kv::kAnswerYes;
          // Shared with the observer, which goes on counting after this handler has returned.
          auto changed = std::make_shared<int>(0);
          kv::TheDatabase().SetStatementObserver(
              [changed, k](yxDAODataBase::StatementEvent event, auto) {
                // _exit runs no destructors and no exit handlers, so nothing rolls back or closes
                // the database, just as in a crash.
                if (event == yxDAODataBase::StatementEvent::Committed) _exit(1);
                if (++*changed == k) _exit(0);
              });
          return;
        }
        waitpid(pid, &status, 0);
      };
      RunPath(path, QStringLiteral("S001"));
      // Must come directly after RunPath, or the child would go on into the parent's checks.
      // Status 2 makes the parent's assertion below fail.
      if (inChild) _exit(2);  // the write ended without a commit
      inventory_.reset();
      takeBack_.reset();
      reference_.reset();
      // Also fails when no question was asked: status is then still -1, which does not count as a
      // normal exit.
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_NE(WEXITSTATUS(status), 2);
      committed = WEXITSTATUS(status) == 1;
      kvtest::CloseMovementProject();
      // Opening the file again lets SQLite undo what an unfinished transaction left behind, before
      // the tables are compared.
      ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
      if (committed)
        EXPECT_NE(kvtest::DumpTouchedTables(), before);
      else
        EXPECT_EQ(kvtest::DumpTouchedTables(), before);
      const QStringList faults = kvtest::CheckConsistency({{"S001"}});
      EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
      EXPECT_EQ(SetRows(), 2);
      kvtest::CloseMovementProject();
    }
    // Fails if no round reached the commit within 39 rows; otherwise only the nothing-written half
    // would have been tested.
    EXPECT_TRUE(committed) << PathName(path);
  }
  // The base TearDown then finds the project open, as it does after the other tests.
  ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
}

// Range leaves out its end, so the cases are 0 to 7. The cast gives both bounds the same type, as
// Range requires.
INSTANTIATE_TEST_SUITE_P(EachPath, HistoryWindowsCrash, testing::Range(0, int(kPathCount)),
                         [](const testing::TestParamInfo<int>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // number is used and not PathName's text with its blanks and hyphens;
                           // Path0 is the stock-taking.
                           return "Path" + std::to_string(info.param);
                         });

TEST_F(HistoryWindowsSafety, TextsLongerThanTheirColumnsAreRefusedBeforeWriting) {
  struct Case {
    int path;
    bool supplier;  // else the person
  };
  const QString before = kvtest::DumpTouchedTables();
  inventory_ = std::make_unique<TInventoryForm>();
  inventory_->PrepareShow(QStringLiteral("T001"));
  inventory_->InventoryBtn()->Click();
  // One character over the limit of 128. The refusal comes before the question, and the window
  // stays in its entry mode.
  inventory_->ShipmentNameEdit()->setText(QString(129, QChar(u'倉')));
  inventory_->InventoryBtnClick();
  EXPECT_EQ(shown_, QStringList{QStringLiteral("仕入先の文字列が長すぎます。(128文字以内)")});
  EXPECT_TRUE(asked_.isEmpty());
  EXPECT_EQ(inventory_->Mode(), 2);
  // Exactly 128 passes, so the check moves on to the person, here one character over 255.
  inventory_->ShipmentNameEdit()->setText(QString(128, QChar(u'倉')));
  inventory_->ChargePersonEdit()->setText(QString(256, QChar(u'人')));
  shown_.clear();
  inventory_->InventoryBtnClick();
  EXPECT_EQ(shown_, QStringList{QStringLiteral("担当者の文字列が長すぎます。(255文字以内)")});
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  inventory_->ChargePersonEdit()->setText(QString(255, QChar(u'人')));
  shown_.clear();
  inventory_->InventoryBtnClick();
  EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
  // T001 has no stock-taking before this test, so the row found is the one just written; it shows
  // that the name was stored without being cut.
  EXPECT_EQ(Text("SELECT 入庫先 AS v FROM 入庫履歴 WHERE 品番='T001' AND 種別=4"),
            QString(128, QChar(u'倉')));
}

TEST_F(HistoryWindowsSafety, TheOpenersReachTheWindows) {
  kv::RegisterMainLibrary();
  EXPECT_TRUE(kv::HasDialogFactory(QStringLiteral("TInventoryForm")));
  EXPECT_TRUE(kv::HasDialogFactory(QStringLiteral("TReturnForm")));

  QString shownItem;
  // The opener returns only when its dialog closes, so the closing click is queued beforehand and
  // runs in the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    if (auto* form = qobject_cast<TInventoryForm*>(kv::OpenDialogInstance("TInventoryForm"))) {
      shownItem = form->GoodsTurn();
      form->CancelBtn()->Click();
    }
  });
  EXPECT_EQ(ShowInventoryDialog(QStringLiteral("T001")), 1);
  EXPECT_EQ(shownItem, QStringLiteral("T001"));

  // Cleared so that the item seen in the previous window cannot pass for this one's.
  shownItem.clear();
  QTimer::singleShot(0, [&] {
    if (auto* form = qobject_cast<TReturnForm*>(kv::OpenDialogInstance("TReturnForm"))) {
      shownItem = form->GoodsTurn();
      form->CancelBtn()->Click();
    }
  });
  ShowReturnDialog(QStringLiteral("A001"));
  EXPECT_EQ(shownItem, QStringLiteral("A001"));

  // The list owns the windows and must live to the end of the test, as reference points into it.
  std::vector<std::unique_ptr<QWidget>> windows = kv::CreateLongLivedWindows();
  auto* reference = qobject_cast<TWarehousingRefForm*>(FindFormByName("WarehousingRefForm"));
  ASSERT_NE(reference, nullptr);
  shownItem.clear();
  QTimer::singleShot(0, [&] {
    shownItem = reference->GoodsTurn();
    reference->CancelBtn()->Click();
  });
  ShowWarehousingRefDialog(QStringLiteral("B001"));
  EXPECT_EQ(shownItem, QStringLiteral("B001"));
  // This window outlives its dialog run: Cancel only hides it, and it can still be asked here.
  EXPECT_FALSE(reference->isVisible());
}

}  // namespace
