/*
 * Checks that the two export lists of a project are saved, replaced and read back without
 * disturbing each other or another project. The project in force is the global
 * CurrentProject.Symbol, so the tests switch it with Use() before they save or load. Reopen()
 * stands between a save and a load where the values have to survive a new start of the settings.
 * The last test looks at the key name alone, without any stored settings.
 */
#include "ExportItems.h"
#include "ProjectRecord.h"
#include "ProjectSection.h"
#include "ProjectSettings.h"
#include "RegistrySettings.h"
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class ExportItemsTest : public TempSettingsTest {
 protected:
  void SetUp() override {
    TempSettingsTest::SetUp();
    Use(QStringLiteral("A"));
  }
  // Both globals outlive a test. Without the reset, a RATE01 set by one test would still be there
  // in the next.
  void TearDown() override {
    ProjectRecordInit(CurrentProject);
    ProjectSettings = ProjectSettingsRecord();
    TempSettingsTest::TearDown();
  }
  static void Use(const QString& symbol) { CurrentProject.Symbol = symbol; }
  // Loading starts from a list that already holds "stale", so a load that appends, or leaves the
  // list alone when nothing is stored, fails the comparison. EXPECT is used because ASSERT cannot
  // stand in a function that returns a value.
  static QStringList Load() {
    QStringList names{QStringLiteral("stale")};
    EXPECT_TRUE(LoadExportItems(names));
    return names;
  }
  static QStringList LoadDeliv() {
    QStringList names{QStringLiteral("stale")};
    EXPECT_TRUE(LoadDelivExportItems(names));
    return names;
  }
};

TEST_F(ExportItemsTest, ListsComeBackInTheirOrderAndASaveReplacesTheWholeList) {
  const QStringList chosen = {QStringLiteral("商品名"), QStringLiteral("品番"), QStringLiteral("URL")};
  EXPECT_TRUE(SaveExportItems(chosen));
  EXPECT_EQ(Load(), chosen);
  Reopen();
  EXPECT_EQ(Load(), chosen);

  EXPECT_TRUE(SaveExportItems({QStringLiteral("URL"), QStringLiteral("備考")}));
  EXPECT_EQ(Load(), QStringList({QStringLiteral("URL"), QStringLiteral("備考")}));

  EXPECT_TRUE(SaveExportItems({}));
  EXPECT_EQ(Load(), QStringList());
  // Saving no names removes the section itself; it does not stay behind empty.
  EXPECT_FALSE(KVRegAnken(QStringLiteral("A")).SectionExists(QStringLiteral("SOUTITEMS")));
}

TEST_F(ExportItemsTest, UnusualDisplayNamesRoundTripAndEqualNamesGiveOneEntry) {
  const QStringList names = {
      QString(),          QStringLiteral("a=b"),  QStringLiteral("x;y"), QStringLiteral(";lead"),
      QStringLiteral("[z]"), QStringLiteral("back\\slash"), QStringLiteral("line\nbreak"),
      QStringLiteral(" 空白 "), QStringLiteral("50%"),
  };
  // Eleven names go in and nine come back: the second "a=b" and "A=B" are dropped, so names are
  // compared without regard to case and the first spelling stays. The empty name counts as an
  // entry like the others.
  EXPECT_TRUE(SaveDelivExportItems(names + QStringList{QStringLiteral("a=b"), QStringLiteral("A=B")}));
  Reopen();
  EXPECT_EQ(LoadDeliv(), names);
  EXPECT_EQ(Load(), QStringList());  // the other list is untouched
}

TEST_F(ExportItemsTest, ProjectsKeepTheirOwnLists) {
  Use(QStringLiteral("B"));
  ASSERT_TRUE(SaveExportItems({QStringLiteral("品番")}));
  Use(QStringLiteral("A"));
  ASSERT_TRUE(SaveExportItems({QStringLiteral("商品名"), QStringLiteral("仕入")}));
  // A's list shrinks from two names to one after B was saved, so the removal of old entries has to
  // stop at A's own.
  ASSERT_TRUE(SaveExportItems({QStringLiteral("仕入")}));
  Use(QStringLiteral("B"));
  EXPECT_EQ(Load(), QStringList({QStringLiteral("品番")}));
}

// Project symbols are typed by the user. None of these may reach the keys of
// project A or break the file for the projects after it.
TEST_F(ExportItemsTest, AHostileSymbolCannotAddressAnotherProject) {
  ProjectSettings.RATE01 = QStringLiteral("7");
  ASSERT_TRUE(SaveProjectSettings());
  ASSERT_TRUE(SaveExportItems({QStringLiteral("品番")}));
  ASSERT_TRUE(SaveDelivExportItems({QStringLiteral("出庫日")}));

  // The symbols contain path separators, line breaks with section brackets, an escape typed by
  // hand and a leading blank. "a%5CSOUTITEMS" looks like the escaped form of the first symbol, but
  // its % is escaped again, to %25.
  const QString hostile[] = {
      QStringLiteral("A\\SOUTITEMS"), QStringLiteral("A\\"),     QStringLiteral("\\A"),
      QStringLiteral("A]\n[A"),        QStringLiteral("A]\r\n[Items\\A\\SOUTITEMS"),
      QStringLiteral("A\\DELIVOUT_ITEMS"), QStringLiteral("a%5CSOUTITEMS"), QStringLiteral(" A"),
  };
  for (const QString& symbol : hostile) {
    SCOPED_TRACE(symbol.toStdString());
    Use(symbol);
    // LoadProjectSettings() below puts A's "7" back into the global, so "99" has to be set again
    // in each round.
    ProjectSettings.RATE01 = QStringLiteral("99");
    ASSERT_TRUE(SaveProjectSettings());
    ASSERT_TRUE(SaveExportItems({QStringLiteral("悪意"), QStringLiteral("x")}));
    // An empty save deletes entries. If this symbol reached A's list, the loss would show in
    // LoadDeliv() below.
    ASSERT_TRUE(SaveDelivExportItems({}));
    EXPECT_EQ(Load(), QStringList({QStringLiteral("悪意"), QStringLiteral("x")}));

    Reopen();
    Use(QStringLiteral("A"));
    EXPECT_EQ(Load(), QStringList({QStringLiteral("品番")}));
    EXPECT_EQ(LoadDeliv(), QStringList({QStringLiteral("出庫日")}));
    LoadProjectSettings();
    EXPECT_EQ(ProjectSettings.RATE01, QStringLiteral("7"));
    QStringList values;
    // Looks into A's section directly, not through the loaders, which only return the lists.
    KVRegItems().ReadSection(QStringLiteral("A"), values);
    EXPECT_FALSE(values.contains(QStringLiteral("悪意")));
  }
  // Every hostile project still finds its own values after a fresh read.
  for (const QString& symbol : hostile) {
    Use(symbol);
    LoadProjectSettings();
    EXPECT_EQ(ProjectSettings.RATE01, QStringLiteral("99")) << symbol.toStdString();
  }
}

TEST_F(ExportItemsTest, WithoutAProjectNothingIsStored) {
  Use(QString());
  // Without a symbol both calls return false, yet the load still empties the list, so a caller
  // that ignores the result sees no old names.
  EXPECT_FALSE(SaveExportItems({QStringLiteral("品番")}));
  QStringList names{QStringLiteral("stale")};
  EXPECT_FALSE(LoadExportItems(names));
  EXPECT_TRUE(names.isEmpty());
  EXPECT_FALSE(QFile::exists(path_));
}

TEST(ProjectKeyNameTest, SeparatorsAndEscapesStayInsideOneKeyName) {
  EXPECT_EQ(kv::ProjectKeyName(QStringLiteral("ABC")), QStringLiteral("ABC"));
  EXPECT_EQ(kv::ProjectKeyName(QStringLiteral("在庫 1")), QStringLiteral("在庫 1"));
  // The backslash becomes %5C and the percent sign %25, so the symbols A\B and A%5CB get the
  // different keys A%5CB and A%255CB. If % were left alone, both would share one key.
  EXPECT_EQ(kv::ProjectKeyName(QStringLiteral("A\\B")), QStringLiteral("A%5CB"));
  EXPECT_EQ(kv::ProjectKeyName(QStringLiteral("A%5CB")), QStringLiteral("A%255CB"));
  EXPECT_EQ(kv::ProjectKeyName(QString()), QString());
}

}  // namespace
