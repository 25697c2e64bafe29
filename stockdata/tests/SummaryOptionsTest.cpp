/*
 * Checks how the summary options travel between the global SummaryOptions record and a settings
 * file that holds one set of values per project. CurrentProject.Symbol picks the set, so a test
 * switches projects by changing the symbol and loading again. The fixture points the settings at a
 * file in a temporary folder and fixes the date, then resets the shared globals, as they outlive
 * each test.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "MovementScope.h"
#include "ProjectRecord.h"
#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "Summaryoptiondef.h"

namespace {

class SummaryOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    kv::SetSettingsFilePath(tmp_.filePath(QStringLiteral("Morvane.ini")));
    // The default summary years and the day summary's month come from this clock, so the tests can
    // expect 2031 and 7 on whatever day they run.
    kv::SetSummaryOptionsClock([] { return QDate(2031, 7, 14); });
    CurrentProject.Symbol = QStringLiteral("ALPHA");
  }
  void TearDown() override {
    kv::SetSummaryOptionsClock(nullptr);
    kv::SetSettingsFilePath(QString());
    CurrentProject.Symbol.clear();
    SummaryOptions = SummaryOptionRecord();
    kv::SetInOutScopeWholeProject(false);
  }
  QTemporaryDir tmp_;
};

TEST_F(SummaryOptionsTest, BeforeTheFirstLoadAndDefaults) {
  const SummaryOptionRecord fresh;
  EXPECT_TRUE(kv::IsUnsetInt(fresh.aGroupRatio));
  EXPECT_TRUE(kv::IsUnsetInt(fresh.bGroupRatio));
  EXPECT_EQ(fresh.summaryKind, 0);
  EXPECT_FALSE(fresh.WshWholeProject());  // the queries' scope starts at the selected folder
  EXPECT_FALSE(kv::InOutScopeWholeProject());

  ASSERT_TRUE(LoadSummaryOptions());
  const SummaryOptionRecord& o = SummaryOptions;
  EXPECT_EQ(o.summaryKind, skInOutList);
  EXPECT_EQ(o.abcItem, 0);
  EXPECT_FALSE(o.abcWholeProject);
  EXPECT_EQ(o.aGroupRatio, 80);
  EXPECT_EQ(o.bGroupRatio, 90);
  EXPECT_TRUE(o.WshWholeProject());
  EXPECT_TRUE(kv::InOutScopeWholeProject());
  EXPECT_EQ(o.monthSummaryYear, 2031);
  EXPECT_EQ(o.monthSummaryMonth, 0);
  EXPECT_EQ(o.cutoffDate, 0);
  EXPECT_EQ(o.daySummaryYear, 2031);
  EXPECT_EQ(o.daySummaryMonth, 7);
  EXPECT_TRUE(o.abcStartDay.isEmpty());
  EXPECT_TRUE(o.wshShipmentName.isEmpty());
}

TEST_F(SummaryOptionsTest, KeptPerProject) {
  ASSERT_TRUE(LoadSummaryOptions());
  SummaryOptions.summaryKind = skMonthSummary;
  SummaryOptions.monthSummaryYear = 2023;
  SummaryOptions.cutoffDate = 19;
  SummaryOptions.abcEndDay = QStringLiteral("2024/03/31");
  // Brackets, the equals sign and the semicolon have a meaning of their own in INI text, and the
  // kana lie outside ASCII, so this value shows that such names come back unchanged.
  SummaryOptions.wshTradeName = QStringLiteral("ねじ[M3]=;");
  SummaryOptions.SetWshWholeProject(false);
  SummaryOptions.aGroupRatio = kv::kUnsetInt;
  ASSERT_TRUE(SaveSummaryOptions());

  CurrentProject.Symbol = QStringLiteral("BETA\\X");
  // A fresh record drops ALPHA's values from memory, so what the checks below find can only come
  // from the load.
  SummaryOptions = SummaryOptionRecord();
  ASSERT_TRUE(LoadSummaryOptions());
  EXPECT_EQ(SummaryOptions.summaryKind, skInOutList);
  EXPECT_EQ(SummaryOptions.monthSummaryYear, 2031);
  EXPECT_TRUE(SummaryOptions.WshWholeProject());
  SummaryOptions.daySummaryMonth = 2;
  ASSERT_TRUE(SaveSummaryOptions());

  CurrentProject.Symbol = QStringLiteral("ALPHA");
  ASSERT_TRUE(LoadSummaryOptions());
  EXPECT_EQ(SummaryOptions.summaryKind, skMonthSummary);
  EXPECT_EQ(SummaryOptions.monthSummaryYear, 2023);
  EXPECT_EQ(SummaryOptions.cutoffDate, 19);
  // BETA\X saved 2 here, while ALPHA keeps the 7 it was saved with.
  EXPECT_EQ(SummaryOptions.daySummaryMonth, 7);
  EXPECT_EQ(SummaryOptions.abcEndDay, QStringLiteral("2024/03/31"));
  EXPECT_EQ(SummaryOptions.wshTradeName, QStringLiteral("ねじ[M3]=;"));
  EXPECT_EQ(SummaryOptions.aGroupRatio, 0);  // an unset limit is stored as 0
  EXPECT_EQ(SummaryOptions.bGroupRatio, 90);
  EXPECT_FALSE(SummaryOptions.WshWholeProject());
  EXPECT_FALSE(kv::InOutScopeWholeProject());  // the queries see what was loaded

  KVRegItems reg;
  // Reads past the record to show that the value lies under the key ProjectKeyName makes from a
  // symbol with a backslash.
  EXPECT_EQ(reg.ReadInteger(kv::ProjectKeyName(QStringLiteral("BETA\\X")),
                            QStringLiteral("SUMMARYOPT_DAYSUMMARYMONTH"), 0),
            2);
}

TEST_F(SummaryOptionsTest, SaveWithoutAProjectWritesNothing) {
  CurrentProject.Symbol.clear();
  EXPECT_FALSE(SaveSummaryOptions());
}

}  // namespace
