// The program's start-up creates the main window once, where the project
// opening finds it, and fills the opening's hooks of this library.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogRegistry.h"
#include "MainFrm.h"
#include "MainRegistration.h"
#include "MainWindowHooks.h"
#include "MovementTestSupport.h"
#include "ProjectOpen.h"
#include "StavrokStart.h"
#include "Stockplacemasterdef.h"
#include "WarehousingFrm.h"
#include "XyxSrchItemEdit.h"

TEST(MainRegistrationTest, StartUpCreatesTheMainWindowTheOpeningShows) {
  kv::RegisterMainLibrary();
  EXPECT_EQ(FindFormByName(QStringLiteral("MainForm")), nullptr);
  {
    std::vector<std::unique_ptr<QWidget>> windows = kv::CreateLongLivedWindows();
    QWidget* found = FindFormByName(QStringLiteral("MainForm"));
    ASSERT_NE(found, nullptr);
    auto* form = dynamic_cast<TMainForm*>(found);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(kv::MainWindowAvailable());
    EXPECT_EQ(MainStockGrid(), form->StockGrid());
    EXPECT_EQ(MainGridFixedRows(), 2);
  }
  // Gone with its window: the hooks answer neutrally again.
  EXPECT_EQ(MainStockGrid(), nullptr);
  QString id;
  EXPECT_EQ(MainCurrentSearchId(id), QStringLiteral("NULL_SRCH"));
  kv::RegisterLongLivedWindow(QStringLiteral("TMainForm"), nullptr);
}

namespace {

class OpeningHooksTest : public kvtest::MovementProjectTest {
 protected:
  void TearDown() override {
    StockPlaceCache.clear();
    kvtest::MovementProjectTest::TearDown();
  }
};

}  // namespace

// The opening's storage-place step has the receiving panel read the
// project's storage places.
TEST_F(OpeningHooksTest, TheOpeningRefreshesTheReceivingPanelsStoragePlaces) {
  StockPlaceCache.clear();
  for (const char* row : {"(1,'本店　第一倉庫')", "(2,'駅前店')"})
    ASSERT_TRUE(kv::TheDatabase().Execute(std::string("INSERT INTO 保管場所マスタ (順位,保管場所) VALUES ") + row));
  kv::RegisterMainLibrary();
  std::vector<std::unique_ptr<QWidget>> windows = kv::CreateLongLivedWindows();
  QWidget* main = FindFormByName(QStringLiteral("MainForm"));
  ASSERT_NE(main, nullptr);
  auto* panel = main->findChild<TWarehousingForm*>();
  ASSERT_NE(panel, nullptr);
  panel->StockPlaceEdit->Items().Clear();
  const std::function<void()>& refresh = kv::ProjectOpenHooksFor().RefreshStockPlaces;
  ASSERT_TRUE(refresh);
  refresh();
  EXPECT_EQ(panel->StockPlaceEdit->Items().Texts(), (QStringList{"本店　第一倉庫", "駅前店"}));
  windows.clear();
  kv::RegisterLongLivedWindow(QStringLiteral("TMainForm"), nullptr);
}
