// The program's start-up creates the main window once, where the project
// opening finds it.
#include <gtest/gtest.h>

#include "DialogRegistry.h"
#include "MainFrm.h"
#include "MainRegistration.h"
#include "MainWindowHooks.h"
#include "ProjectOpen.h"
#include "StavrokStart.h"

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
