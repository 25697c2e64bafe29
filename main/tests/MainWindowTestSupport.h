#pragma once

// The main window on a real project, for the tests of the main library:
// the movement project fixture (opened through the program's own opening,
// settings in a temporary file) with the small project's items filed at the
// top, plus the real TMainForm shown off-screen with its folder window and
// receiving panel docked as on a first start. Messages are answered and
// recorded by kvtest::MessageDriver (Messages()).
//
// Header only: every test file of the runner may include it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

#include "AppExceptionHook.h"
#include "ClsStockDataList.h"
#include "DialogRegistry.h"
#include "MainFrm.h"
#include "MessageRoutines.h"
#include "MovementTestSupport.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "ProjectStore.h"
#include "SearchString.h"
#include "Srchconddef.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "Stockfolderdef.h"
#include "SystemInfo.h"
#include "WarehousingFrm.h"
#include "XyxGrid.h"

namespace kvtest {

// The program's error display for what the windows catch
// (kv::HandleAppException), as the start-up registers it, while it lives.
class ScopedProgramErrorDisplay {
 public:
  ScopedProgramErrorDisplay() {
    kv::SetAppExceptionHandler([](const QString& message) { ShowErrorMessage(nullptr, "%s", message); });
  }
  ~ScopedProgramErrorDisplay() { kv::SetAppExceptionHandler({}); }
  ScopedProgramErrorDisplay(const ScopedProgramErrorDisplay&) = delete;
  ScopedProgramErrorDisplay& operator=(const ScopedProgramErrorDisplay&) = delete;
};

// Types over the box's text: letters and figures as keys, Japanese text as
// an input method commits it.
inline void TypeInto(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  for (QChar ch : text) {
    if (ch.unicode() < 0x80) {
      QTest::keyClick(box, ch.toLatin1());
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(QString(ch));
      QApplication::sendEvent(box, &commit);
    }
  }
}

class MainWindowTest : public MovementProjectTest {
 protected:
  void SetUp() override {
    MovementProjectTest::SetUp();
    ASSERT_TRUE(FillSmallProject());
    ASSERT_TRUE(CreateSessionLogPath());
    // The builders file items in no folder; the tests keep them at the top.
    QStringList all;
    GlobalStockList.CollectGoodsTurns(all);
    ASSERT_TRUE(MoveStockToFolder(all, ROOT_FOLDER_ID));
    messages_ = std::make_unique<MessageDriver>();
  }

  void TearDown() override {
    form_.reset();
    // The set-method window a set's receiving asks with is made on first
    // use and lives until the program ends; the next test of the process
    // starts without it, as a program does.
    delete FindFormByName(QStringLiteral("SetMethodForm"));
    messages_.reset();
    DeleteSessionLog();
    StockFolderRecordInit(CurrentFolder);
    SrchCondInit(SrchCond);
    MovementProjectTest::TearDown();
  }

  // What the project opening does before it shows the window, then the
  // show and the layout settled. `beforeShow` runs between the two (e.g.
  // to change settings the show reads).
  void Open(const std::function<void()>& beforeShow = {}) {
    form_ = makeForm_ ? makeForm_() : std::make_unique<TMainForm>();
    ASSERT_TRUE(LoadProjectSettings());
    const int columns = LoadStockListItems(false);
    ASSERT_GT(columns, 1);
    form_->SetGridColCount(columns);
    form_->RefreshItemCaptions();
    ASSERT_TRUE(LoadFolderSets());
    ASSERT_TRUE(FindFolderSet(CurrentProject.SelectFolderSet.isEmpty()
                                  ? QString::fromLatin1(kStandardFolderSetId)
                                  : CurrentProject.SelectFolderSet,
                              CurrentFolderSet));
    ASSERT_TRUE(LoadStockFolders(StockFolders, CurrentFolderSet.fsid));
    SrchCondInit(SrchCond);
    ReadSearchCondition(QStringLiteral("COMMON"));
    if (beforeShow) beforeShow();
    form_->show();
    Settle();
  }

  // Open(), then the receiving panel docked into the window and shown, its
  // window active, as at a first start.
  TWarehousingForm* OpenWithReceivingPanel() {
    Open();
    auto* panel = new TWarehousingForm;
    form_->SetReceivingPanelWidget(panel);
    form_->ShowBottomPanel(true);
    Settle();
    EXPECT_TRUE(panel->isVisible());
    // The program makes the panel before it shows the list: the chosen
    // item shows in it as it would have then.
    form_->ShowCurrentStock();
    panel->window()->activateWindow();
    return panel;
  }

  // Lets the window lay itself out (no waiting: pending events only).
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  TMainForm& Form() { return *form_; }
  XyxGrid& Grid() { return *form_->StockGrid(); }
  MessageDriver& Messages() { return *messages_; }

  std::unique_ptr<TMainForm> form_;
  // Makes the window Open shows (empty: a plain TMainForm).
  std::function<std::unique_ptr<TMainForm>()> makeForm_;
  std::unique_ptr<MessageDriver> messages_;
};

}  // namespace kvtest
