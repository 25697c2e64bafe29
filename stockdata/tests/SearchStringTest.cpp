// The quick-search history of the project in use.
#include "../../foundation/core/tests/SettingsTestSupport.h"
#include "ProjectRecord.h"
#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "SearchString.h"

namespace {

// Exercises three search histories and the saved search type against a temporary settings store.
// Tests seed or inspect raw values with Read and Write, and go through history_ for the behaviour
// under test. Each history keeps ten numbered positions under its own prefix, newest first, below
// a key that depends on the global CurrentProject. Changing CurrentProject.Symbol therefore
// switches which histories the same history_ object works on.
class SearchStringTest : public TempSettingsTest {
 protected:
  void SetUp() override {
    TempSettingsTest::SetUp();
    // The record is initialised before the symbol is set, so each test starts from the same
    // project.
    ProjectRecordInit(CurrentProject);
    CurrentProject.Symbol = QStringLiteral("PRJ");
  }
  void TearDown() override {
    // CurrentProject is global and outlives the fixture, so it is reset to keep PRJ from reaching
    // later tests.
    ProjectRecordInit(CurrentProject);
    TempSettingsTest::TearDown();
  }

  static QString Read(const QString& name) {
    // The default text tells a value that was never written from one stored as empty.
    return KVRegItems().ReadString(kv::CurrentProjectKeyName(), name, QStringLiteral("<missing>"));
  }
  static void Write(const QString& name, const QString& value) {
    KVRegItems().WriteString(kv::CurrentProjectKeyName(), name, value);
  }
  // The ten stored positions of a history.
  static QStringList Stored(const char* prefix) {
    QStringList values;
    // Positions run from 00 to 09; with prefix MACH the first name is MACH_00.
    for (int i = 0; i < 10; ++i) values << Read(QString::asprintf("%s_%02d", prefix, i));
    return values;
  }
  static QStringList Padded(QStringList values) {
    while (values.size() < 10) values << QString();
    return values;
  }

  SearchString history_;
};

TEST_F(SearchStringTest, NothingStoredGivesTypeZeroAndEmptyHistories) {
  // The list starts filled so that an empty result proves the load clears it.
  QStringList box{QStringLiteral("old")};
  EXPECT_EQ(history_.ReadSearchType(), 0);
  ASSERT_TRUE(history_.GetMatchHistory(box));
  EXPECT_TRUE(box.isEmpty());
  ASSERT_TRUE(history_.GetGoodsTurnHistory(box));
  EXPECT_TRUE(box.isEmpty());
  ASSERT_TRUE(history_.GetGoodsNameHistory(box));
  EXPECT_TRUE(box.isEmpty());
}

TEST_F(SearchStringTest, LoadSkipsMissingAndBlankPositionsAndTrims) {
  Write(QStringLiteral("GDTR_00"), QStringLiteral("A-1"));
  Write(QStringLiteral("GDTR_01"), QStringLiteral("  A-2 "));
  Write(QStringLiteral("GDTR_02"), QStringLiteral("A-3"));
  Write(QStringLiteral("GDTR_04"), QStringLiteral("   "));
  Write(QStringLiteral("GDTR_05"), QStringLiteral("A-6"));
  // Position 10 would be the eleventh entry, so the load must stop before it.
  Write(QStringLiteral("GDTR_10"), QStringLiteral("beyond the tenth"));
  Write(QStringLiteral("MACH_00"), QStringLiteral("keyword"));
  QStringList box;
  ASSERT_TRUE(history_.GetGoodsTurnHistory(box));
  // Position 03 is missing and 04 is blank, so A-6 from position 05 comes fourth, with no gap.
  EXPECT_EQ(box, (QStringList{"A-1", "A-2", "A-3", "A-6"}));
  ASSERT_TRUE(history_.GetGoodsNameHistory(box));
  EXPECT_TRUE(box.isEmpty());
}

TEST_F(SearchStringTest, AddMovesAnEqualEntryToTheTopOnce) {
  struct Case {
    const char* what;
    QString added;
    QStringList expected;
  } cases[] = {
      {"the same text with blanks", QStringLiteral(" abc "), {"abc", "q1", "q2", "q3", "q4", "q5"}},
      {"another letter case", QStringLiteral("ABC"), {"ABC", "q1", "q2", "q3", "q4", "q5"}},
      {"a new text", QStringLiteral("new"), {"new", "q1", "q2", "q3", "q4", "abc", "q5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QStringList before{"q1", "q2", "q3", "q4", "abc", "q5"};
    // Only the first six positions are reset for each case. The new text grows the list to seven
    // and leaves q5 in position 06, so that case has to run last.
    for (int i = 0; i < before.size(); ++i) Write(QString::asprintf("MACH_%02d", i), before[i]);
    QStringList box;
    ASSERT_TRUE(history_.GetMatchHistory(box));
    ASSERT_TRUE(history_.AddMatchHistory(c.added));
    // Padding with empty texts means the unused positions must have been written as empty; an
    // untouched one would read as <missing>.
    EXPECT_EQ(Stored("MACH"), Padded(c.expected));
    Reopen();
    ASSERT_TRUE(history_.GetMatchHistory(box));
    EXPECT_EQ(box, c.expected);
  }
}

TEST_F(SearchStringTest, AnEleventhTextPushesTheOldestOut) {
  QStringList box;
  ASSERT_TRUE(history_.GetGoodsNameHistory(box));
  for (int i = 1; i <= 11; ++i)
    ASSERT_TRUE(history_.AddGoodsNameHistory(QString::asprintf("name%d", i)));
  ASSERT_TRUE(history_.GetGoodsNameHistory(box));
  ASSERT_EQ(box.size(), 10);
  // Eleven additions to ten positions drop only name1, leaving name11 first and name2 last.
  EXPECT_EQ(box.front(), QStringLiteral("name11"));
  EXPECT_EQ(box.back(), QStringLiteral("name2"));
  EXPECT_EQ(Read(QStringLiteral("SRCH_TYPE")), QStringLiteral("2"));
}

TEST_F(SearchStringTest, AddSavesTheTypeOfItsHistory) {
  ASSERT_TRUE(history_.AddGoodsTurnHistory(QStringLiteral("T-100")));
  EXPECT_EQ(history_.ReadSearchType(), 1);
  EXPECT_EQ(Read(QStringLiteral("GDTR_00")), QStringLiteral("T-100"));
  EXPECT_EQ(Read(QStringLiteral("MACH_00")), QStringLiteral("<missing>"));
  ASSERT_TRUE(history_.AddMatchHistory(QStringLiteral("kw")));
  // The type was 1 just before, so this 0 was really saved and is not the default for a missing
  // value.
  EXPECT_EQ(history_.ReadSearchType(), 0);
  ASSERT_TRUE(history_.WriteSearchType(2));
  EXPECT_EQ(history_.ReadSearchType(), 2);
}

TEST_F(SearchStringTest, AnEmptyTextIsSavedEmptyAndSkippedOnLoad) {
  ASSERT_TRUE(history_.AddMatchHistory(QStringLiteral("kw")));
  ASSERT_TRUE(history_.AddMatchHistory(QStringLiteral("  ")));
  // The blanks are trimmed to an empty text that still takes the top position and pushes kw down
  // to 01.
  EXPECT_EQ(Read(QStringLiteral("MACH_00")), QString());
  EXPECT_EQ(Read(QStringLiteral("MACH_01")), QStringLiteral("kw"));
  QStringList box;
  ASSERT_TRUE(history_.GetMatchHistory(box));
  EXPECT_EQ(box, QStringList{"kw"});
}

TEST_F(SearchStringTest, EveryProjectKeepsItsOwnHistory) {
  ASSERT_TRUE(history_.AddMatchHistory(QStringLiteral("first")));
  CurrentProject.Symbol = QStringLiteral("OTHER");
  QStringList box;
  ASSERT_TRUE(history_.GetMatchHistory(box));
  EXPECT_TRUE(box.isEmpty());
  ASSERT_TRUE(history_.AddMatchHistory(QStringLiteral("second")));
  CurrentProject.Symbol = QStringLiteral("PRJ");
  // Going back to the first symbol must give its own entry alone, without the one added under
  // OTHER.
  ASSERT_TRUE(history_.GetMatchHistory(box));
  EXPECT_EQ(box, QStringList{"first"});

  // No project in use: nothing read, nothing written.
  CurrentProject.Symbol.clear();
  // The list still holds first from the load above, so a failed load must also empty it.
  EXPECT_FALSE(history_.GetMatchHistory(box));
  EXPECT_TRUE(box.isEmpty());
  EXPECT_FALSE(history_.AddMatchHistory(QStringLiteral("lost")));
  EXPECT_FALSE(KVRegItems().ValueExists(QString(), QStringLiteral("MACH_00")));
}

}  // namespace
