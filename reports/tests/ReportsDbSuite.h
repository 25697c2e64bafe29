#pragma once

// The summary test project with the libraries of the report windows
// registered and the column tables read as a project open reads them; each
// case keeps its settings in a section of its own.

#include <gtest/gtest.h>

#include "../../stockdata/tests/SummaryDbFixture.h"
#include "FoundationRegistration.h"
#include "Kvsetsdef.h"
#include "ProjectRecord.h"
#include "ReportsRegistration.h"
#include "StockRegistration.h"

namespace kvtest {

class ReportsDbSuite : public SummaryDbSuite {
 protected:
  void SetUp() override {
    SummaryDbSuite::SetUp();
    kv::RegisterFoundationLibrary();
    kv::RegisterStockLibrary();
    kv::RegisterReportsLibrary();
    ASSERT_GT(LoadStockListItems(false), 0);
    ASSERT_GT(LoadShipmentListItems(false), 0);
    CurrentProject.Symbol = QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    ProjectRecordInit(CurrentProject);
    SummaryDbSuite::TearDown();
  }
};

}  // namespace kvtest
