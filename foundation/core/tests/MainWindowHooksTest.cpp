// The main-window hooks forward to the registered main window and are
// harmless without one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>

#include "MainWindowHooks.h"

namespace {

using ::testing::Return;

// A main window that is registered exactly as long as it lives, so a test chooses by scope whether
// the hooks have a window to reach.
class FakeMainWindow : public kv::MainWindowHooks {
 public:
  FakeMainWindow() { kv::RegisterMainWindowHooks(this); }
  // Withdrawal names the window, which lets it be ignored when another one has been registered
  // since. It also keeps the hooks from calling a destroyed mock.
  ~FakeMainWindow() override { kv::WithdrawMainWindowHooks(this); }

  MOCK_METHOD(QWidget*, Widget, (), (override));
  MOCK_METHOD(XyxGrid*, StockGrid, (), (override));
  MOCK_METHOD(void, RunStockSearch, (bool, bool), (override));
  MOCK_METHOD(void, ShowCurrentStock, (), (override));
  MOCK_METHOD(bool, ShowStockList, (), (override));
  MOCK_METHOD(void, RestoreDockPanelSize, (QWidget*), (override));
  MOCK_METHOD(void, ResetCommandState, (), (override));
  MOCK_METHOD(void, SetGridColCount, (int), (override));
  MOCK_METHOD(void, SetGridDefaultRowHeight, (int), (override));
  MOCK_METHOD(int, GridFixedRows, (), (override));
  MOCK_METHOD(void, SetGridRowHeight, (int, int), (override));
  MOCK_METHOD(bool, RefreshItemCaptions, (), (override));
  MOCK_METHOD(void, ApplyWheelType, (), (override));
  MOCK_METHOD(QMenu*, SearchPopupMenu, (), (override));
  MOCK_METHOD(QString, CurrentSearchId, (), (override));
  MOCK_METHOD(int, SelectGoodsTurn, (const QString&), (override));
};

// Only compared, never followed.
int gridObject, menuObject, formObject;
// Three separate objects give three different addresses, so a hook that returned the wrong one
// would be noticed.
XyxGrid* const kGrid = reinterpret_cast<XyxGrid*>(&gridObject);
QMenu* const kMenu = reinterpret_cast<QMenu*>(&menuObject);
QWidget* const kForm = reinterpret_cast<QWidget*>(&formObject);

TEST(MainWindowHooksTest, ForwardArgumentsAndResultsUnchanged) {
  ::testing::StrictMock<FakeMainWindow> main;
  // On a strict mock each expectation stands for exactly one call, and a call without an
  // expectation fails. A hook that reaches the wrong method, or calls one twice, is caught either
  // way.
  EXPECT_CALL(main, Widget()).WillOnce(Return(kForm));
  EXPECT_CALL(main, StockGrid()).WillOnce(Return(kGrid));
  // The two expectations differ in their flags; a hook passing fixed values would meet one of them
  // twice and the other not at all.
  EXPECT_CALL(main, RunStockSearch(true, false));
  EXPECT_CALL(main, RunStockSearch(false, true));
  EXPECT_CALL(main, ShowCurrentStock());
  EXPECT_CALL(main, ShowStockList()).WillOnce(Return(true));
  EXPECT_CALL(main, RestoreDockPanelSize(kForm));
  EXPECT_CALL(main, ResetCommandState());
  EXPECT_CALL(main, SetGridColCount(41));
  EXPECT_CALL(main, SetGridDefaultRowHeight(23));
  EXPECT_CALL(main, GridFixedRows()).WillOnce(Return(1));
  EXPECT_CALL(main, SetGridRowHeight(0, 37));
  EXPECT_CALL(main, RefreshItemCaptions()).WillOnce(Return(true));
  EXPECT_CALL(main, ApplyWheelType());
  EXPECT_CALL(main, SearchPopupMenu()).WillOnce(Return(kMenu));
  EXPECT_CALL(main, CurrentSearchId()).WillOnce(Return(QStringLiteral("SRCH-7")));
  EXPECT_CALL(main, SelectGoodsTurn(QStringLiteral("A-001"))).WillOnce(Return(12));

  EXPECT_EQ(MainWindowWidget(), kForm);
  EXPECT_EQ(MainStockGrid(), kGrid);
  MainRefreshStockList(true, false);
  MainRefreshStockList(false, true);
  MainStockSelectionChanged();
  EXPECT_TRUE(MainLoadStockList());
  MainRestoreDockSize(kForm);
  MainUpdateButtons();
  SetMainGridColCount(41);
  SetMainGridDefaultRowHeight(23);
  EXPECT_EQ(MainGridFixedRows(), 1);
  SetMainGridRowHeight(0, 37);
  EXPECT_TRUE(MainRefreshCaptions());
  // ApplyWheelType returns nothing, so this true only says that there was a window to pass the
  // call to; without one the hook returns false.
  EXPECT_TRUE(MainApplyWheelSetting());
  EXPECT_EQ(MainSearchPopupMenu(), kMenu);
  QString id;
  // The id comes back twice, as the result and through the reference, and both must agree.
  EXPECT_EQ(MainCurrentSearchId(id), QStringLiteral("SRCH-7"));
  EXPECT_EQ(id, QStringLiteral("SRCH-7"));
  EXPECT_EQ(MainSelectGoodsTurn(QStringLiteral("A-001")), 12);
}

TEST(MainWindowHooksTest, WithoutMainWindowEveryHookGivesItsNeutralValue) {
  {
    // A main window that has come and gone leaves nothing behind.
    ::testing::StrictMock<FakeMainWindow> gone;
  }
  // With no window the hooks that return pointers give null, so callers have to check before use.
  EXPECT_EQ(MainWindowWidget(), nullptr);
  EXPECT_EQ(MainStockGrid(), nullptr);
  // The hooks without a result have nothing to compare; getting past them without a crash is the
  // check.
  MainRefreshStockList(true, true);
  MainStockSelectionChanged();
  EXPECT_FALSE(MainLoadStockList());
  MainRestoreDockSize(kForm);
  MainUpdateButtons();
  SetMainGridColCount(3);
  SetMainGridDefaultRowHeight(3);
  EXPECT_EQ(MainGridFixedRows(), 0);
  SetMainGridRowHeight(1, 3);
  EXPECT_FALSE(MainRefreshCaptions());
  EXPECT_FALSE(MainApplyWheelSetting());
  EXPECT_EQ(MainSearchPopupMenu(), nullptr);
  // The caller's old text must be overwritten with NULL_SRCH, not left standing as if it were a
  // current id.
  QString id = QStringLiteral("stale");
  EXPECT_EQ(MainCurrentSearchId(id), QStringLiteral("NULL_SRCH"));
  EXPECT_EQ(id, QStringLiteral("NULL_SRCH"));
  // Without a window the result is -1, not 0 as for the fixed rows.
  EXPECT_EQ(MainSelectGoodsTurn(QStringLiteral("A-001")), -1);
}

TEST(MainWindowHooksTest, WithdrawingAnotherWindowKeepsTheRegisteredOne) {
  ::testing::StrictMock<FakeMainWindow> main;
  {
    ::testing::StrictMock<FakeMainWindow> other;  // registers over main ...
    // Only one window is registered at a time and the latest call wins, so main has to register
    // again after other's constructor took its place.
    kv::RegisterMainWindowHooks(&main);           // ... main takes over again
  }  // other's destructor must not withdraw main
  // Had other's destructor cleared the registration, the hook would return its neutral 0 and this
  // expected call would never come.
  EXPECT_CALL(main, GridFixedRows()).WillOnce(Return(2));
  EXPECT_EQ(MainGridFixedRows(), 2);
}

}  // namespace
