#pragma once

// The main window on the small movement project, opened the way the project
// opening prepares it (project settings, column table, folder sets, the
// common search condition), with the test's own receiving panel. Shared by
// the tests of the stock list and of the grid commands.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

#include "ClsStockDataList.h"
#include "Kvsetsdef.h"
#include "MainFrm.h"
#include "MovementTestSupport.h"
#include "ProjectSettings.h"
#include "ReceivingPanelLink.h"
#include "SystemInfo.h"
#include "Srchconddef.h"
#include "StockItemStore.h"
#include "Stockfolderdef.h"
#include "XyxGrid.h"

namespace kvtest {

class MainFormFixture : public MovementProjectTest {
 protected:
  // The receiving panel the window talks to during the test.
  virtual kv::ReceivingPanelLink& Panel() = 0;

  void SetUp() override {
    MovementProjectTest::SetUp();
    ASSERT_TRUE(FillSmallProject());
    ASSERT_TRUE(CreateSessionLogPath());
    kv::RegisterReceivingPanelLink(&Panel());
  }

  void TearDown() override {
    form_.reset();
    kv::WithdrawReceivingPanelLink(&Panel());
    DeleteSessionLog();
    StockFolderRecordInit(CurrentFolder);
    SrchCondInit(SrchCond);
    MovementProjectTest::TearDown();
  }

  // What the project opening does before it shows the window, then the
  // show; the root folder is selected.
  void Open() {
    // The builders file items in no folder; the tests keep them at the top.
    QStringList all;
    GlobalStockList.CollectGoodsTurns(all);
    ASSERT_TRUE(MoveStockToFolder(all, ROOT_FOLDER_ID));
    form_ = std::make_unique<TMainForm>();
    SrchCondInit(SrchCond);
    ASSERT_NO_FATAL_FAILURE(Prepare());
    form_->resize(1000, 700);
    form_->show();
  }

  // ファイル → ログアウト, then the project opened again in the same run: the
  // program keeps its window and the search condition in memory, over which
  // the opening reads the common condition.
  void LogoutAndReopen() {
    form_->LogoutMenuClick();
    CloseMovementProject();
    ASSERT_TRUE(ReopenMovementProject(ProjectDir()));
    // The fixture's opening stood in for the window's grid locator; the
    // program's window keeps its own.
    kv::SetProjectGridsLocator([this] { return kv::ProjectGrids{form_->StockGrid(), nullptr, nullptr}; });
    ASSERT_NO_FATAL_FAILURE(Prepare());
    form_->show();
  }

  // What the project opening does before it shows the window.
  void Prepare() {
    ASSERT_TRUE(LoadProjectSettings());
    const int columns = LoadStockListItems(false);
    ASSERT_GT(columns, 1);
    form_->SetGridColCount(columns);
    form_->RefreshItemCaptions();
    ASSERT_TRUE(LoadFolderSets());
    ASSERT_TRUE(FindFolderSet(QString::fromLatin1(kStandardFolderSetId), CurrentFolderSet));
    ASSERT_TRUE(LoadStockFolders(StockFolders, CurrentFolderSet.fsid));
    ReadSearchCondition(QStringLiteral("COMMON"));
  }

  XyxGrid& Grid() { return *form_->StockGrid(); }

  // The item numbers of the data rows, top to bottom.
  QStringList Rows() {
    QStringList rows;
    for (int r = 2; r < Grid().RowCount(); ++r) rows << Grid().Cells(0, r);
    return rows;
  }

  // The grid column of a stock column key; -1 when it is not shown.
  static int GridColumnOf(const char* key) {
    for (const ItemDef& item : StockListItems)
      if (item.key == QString::fromUtf8(key)) return item.gridColumn;
    return -1;
  }

  std::unique_ptr<TMainForm> form_;
};

}  // namespace kvtest
