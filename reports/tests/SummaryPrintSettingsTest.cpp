/*
 * Puts four load and save pairs for print settings through the same checks against a settings file
 * in a temporary folder. The pairs stand in one table, which the first two tests walk; the other
 * tests call single pairs directly. Loading and saving depend on two pieces of program-wide state,
 * the settings file path and CurrentProject, whose Symbol keeps the projects apart. The fixture
 * sets both before a test and resets both after it, so that one test leaves nothing behind for the
 * next.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "Abcprintdef.h"
#include "Daysummarydef.h"
#include "Monthsummarydef.h"
#include "ProjectRecord.h"
#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "SummaryPrintSettings.h"
#include "Warehousingshipmentprintdef.h"

namespace {

using LoadFn = std::function<bool(QStringList&, ListPrintSettings&)>;
using SaveFn = std::function<bool(const std::vector<PrintItem>&, const ListPrintSettings&)>;

// One print settings set: the text its key names start with, the title expected when nothing is
// stored, and the two functions under test. A row added to kMembers is covered by both looping
// tests without further code.
struct Member {
  const char* prefix;
  const char* title;
  // Where this is false, load has to leave IsSummaryRow as the caller set it.
  bool storesSummaryRow;
  LoadFn load;
  SaveFn save;
};

const Member kMembers[] = {
    {"ABC_", "ABC分析表", false, LoadABCPrintSettings, SaveABCPrintSettings},
    {"MONTHSUMMARY_", "月別集計表", true, LoadMonthSummaryPrintSettings, SaveMonthSummaryPrintSettings},
    {"DAYSUMMARY_", "日別集計表", true, LoadDaySummaryPrintSettings, SaveDaySummaryPrintSettings},
    {"WAREHOUSING_SHIPMENT_", "入出庫表", true, LoadWarehousingShipmentPrintSettings,
     SaveWarehousingShipmentPrintSettings},
};

// Name and Caption get the same text, so a test built on this helper cannot tell which of the two
// is stored.
PrintItem Item(const QString& name, bool printed, int width) {
  PrintItem item;
  item.Name = name;
  item.Caption = name;
  item.Printed = printed;
  item.Width = width;
  return item;
}

class SummaryPrintSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT leaves SetUp at once, so no settings path is built from a temporary folder that could
    // not be made.
    ASSERT_TRUE(tmp_.isValid());
    kv::SetSettingsFilePath(tmp_.filePath(QStringLiteral("config/Ferrowyn/Morvane.ini")));
    ProjectRecordInit(CurrentProject);
    // Load and save need a project in use. ProjectRecordInit alone leaves none, and both would
    // then return false, as the last test shows.
    CurrentProject.Symbol = QStringLiteral("SPTEST");
  }
  // Project and path are global and outlive the fixture object, while the folder is deleted with
  // it, so the path must not go on pointing there.
  void TearDown() override {
    ProjectRecordInit(CurrentProject);
    kv::SetSettingsFilePath(QString());
  }

  // The marker default tells a missing value from one stored as empty text.
  static QString Value(const QString& name) {
    return KVRegItems().ReadString(kv::CurrentProjectKeyName(), name, QStringLiteral("<none>"));
  }
  // The names come back in stored order, so the caller can check the column order as well. For
  // ABC_ the section read is ABC_PRINTITEMS.
  static QStringList ItemNames(const char* prefix) {
    QStringList names;
    KVRegAnken(kv::CurrentProjectKeyName()).ReadSection(QLatin1String(prefix) + QStringLiteral("PRINTITEMS"), names);
    return names;
  }

  QTemporaryDir tmp_;
};

TEST_F(SummaryPrintSettingsTest, AProjectWithoutStoredSettingsLoadsTheTableDefaults) {
  for (const Member& m : kMembers) {
    // Load has to empty the caller's list even when it finds no stored column; this line would
    // survive otherwise.
    QStringList lines{QStringLiteral("stale=1,1")};
    ListPrintSettings s;
    // Each field starts on a value other than the one expected below, so a match proves that load
    // wrote it.
    s.Title = QStringLiteral("前の題");
    s.PaperSize = 4;
    s.PrintDir = 0;
    s.GridWidthMode = 2;
    s.Centering = false;
    s.RowHeight = s.TitleRowHeight = 77;
    s.FontName = QStringLiteral("他の書体");
    s.FontSize = 20;
    s.IsSummaryRow = true;
    ASSERT_TRUE(m.load(lines, s)) << m.prefix;
    EXPECT_TRUE(lines.isEmpty()) << m.prefix;
    EXPECT_EQ(s.Title, QString::fromUtf8(m.title));
    EXPECT_EQ(s.PaperSize, 1) << m.prefix;
    EXPECT_EQ(s.PrintDir, 1) << m.prefix;
    EXPECT_EQ(s.GridWidthMode, 1) << m.prefix;
    EXPECT_TRUE(s.Centering) << m.prefix;
    EXPECT_EQ(s.RowHeight, 20) << m.prefix;
    EXPECT_EQ(s.TitleRowHeight, 20) << m.prefix;
    EXPECT_EQ(s.FontName, QStringLiteral("ＭＳ ゴシック")) << m.prefix;
    EXPECT_EQ(s.FontSize, 9) << m.prefix;
    // The ABC set has no totals-row value: the record keeps what it held.
    EXPECT_EQ(s.IsSummaryRow, !m.storesSummaryRow) << m.prefix;
  }
}

TEST_F(SummaryPrintSettingsTest, SaveRewritesTheColumnsWholeAndTheValuesUnderThePrefix) {
  for (const Member& m : kMembers) {
    const QString prefix = QString::fromLatin1(m.prefix);
    // This first save leaves two columns behind. The second save must drop 古い列 altogether and turn
    // 品番 from printed, width 90, into not printed, width 85.
    ASSERT_TRUE(m.save({Item(QStringLiteral("古い列"), true, 40), Item(QStringLiteral("品番"), true, 90)},
                       ListPrintSettings()));
    // Written past the save function, so that the later save with IsSummaryRow false shows who
    // touches it: 0 where the set stores the value, still 1 for ABC_.
    KVRegItems().WriteBool(kv::CurrentProjectKeyName(), prefix + QStringLiteral("ISSUMMARYROW"), true);

    ListPrintSettings s;
    s.Title = QStringLiteral("七月の表");
    s.PaperSize = 4;
    s.PrintDir = 0;
    s.GridWidthMode = 2;
    s.Centering = false;
    s.RowHeight = 31;
    s.TitleRowHeight = 42;
    s.FontName = QStringLiteral("ＭＳ 明朝");
    s.FontSize = 12;
    s.IsSummaryRow = false;
    const std::vector<PrintItem> items = {Item(QStringLiteral("品番"), false, 85), Item(QStringLiteral("商品名"), true, 200),
                                          Item(QStringLiteral("入庫数"), false, 70), Item(QStringLiteral("出庫数"), true, 70),
                                          Item(QStringLiteral("粗利"), false, 5)};
    ASSERT_TRUE(m.save(items, s)) << m.prefix;

    // Exactly the five columns of the last print, in order; nothing older.
    EXPECT_EQ(ItemNames(m.prefix), (QStringList{"品番", "商品名", "入庫数", "出庫数", "粗利"})) << m.prefix;
    QStringList lines;
    ListPrintSettings back;
    // The opposite of what was saved, so an untouched field can be told from a loaded one.
    back.IsSummaryRow = true;
    ASSERT_TRUE(m.load(lines, back));
    // A line reads name=printed,width: 品番 with false and 85 becomes 品番=0,85.
    EXPECT_EQ(lines, (QStringList{"品番=0,85", "商品名=1,200", "入庫数=0,70", "出庫数=1,70", "粗利=0,5"})) << m.prefix;
    EXPECT_EQ(back.Title, s.Title);
    EXPECT_EQ(back.PaperSize, 4);
    EXPECT_EQ(back.PrintDir, 0);
    EXPECT_EQ(back.GridWidthMode, 2);
    EXPECT_FALSE(back.Centering);
    EXPECT_EQ(back.RowHeight, 31);
    EXPECT_EQ(back.TitleRowHeight, 42);
    EXPECT_EQ(back.FontName, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(back.FontSize, 12);
    EXPECT_EQ(Value(prefix + QStringLiteral("TITLE")), QStringLiteral("七月の表"));
    EXPECT_EQ(Value(prefix + QStringLiteral("FONTSIZE")), QStringLiteral("12"));
    // The ABC set neither reads nor writes the totals-row value.
    EXPECT_EQ(back.IsSummaryRow, !m.storesSummaryRow) << m.prefix;
    EXPECT_EQ(Value(prefix + QStringLiteral("ISSUMMARYROW")), m.storesSummaryRow ? QStringLiteral("0") : QStringLiteral("1"))
        << m.prefix;
  }
}

TEST_F(SummaryPrintSettingsTest, TwoProjectsKeepTheirOwnSets) {
  ListPrintSettings a;
  a.Title = QStringLiteral("甲の表");
  a.PaperSize = 0;
  ASSERT_TRUE(SaveMonthSummaryPrintSettings({Item(QStringLiteral("年"), true, 50)}, a));
  // Only the symbol changes, so the second save goes to the same file under another project key
  // and must leave the first set whole.
  CurrentProject.Symbol = QStringLiteral("SPTEST2");
  ListPrintSettings b;
  b.Title = QStringLiteral("乙の表");
  b.PaperSize = 3;
  ASSERT_TRUE(SaveMonthSummaryPrintSettings({Item(QStringLiteral("月"), false, 35)}, b));

  QStringList lines;
  ListPrintSettings s;
  ASSERT_TRUE(LoadMonthSummaryPrintSettings(lines, s));
  EXPECT_EQ(lines, QStringList{"月=0,35"});
  EXPECT_EQ(s.Title, QStringLiteral("乙の表"));
  EXPECT_EQ(s.PaperSize, 3);
  CurrentProject.Symbol = QStringLiteral("SPTEST");
  // The list and the record still hold the other project's set here, so this load must replace the
  // old line, not add to it.
  ASSERT_TRUE(LoadMonthSummaryPrintSettings(lines, s));
  EXPECT_EQ(lines, QStringList{"年=1,50"});
  EXPECT_EQ(s.Title, QStringLiteral("甲の表"));
  EXPECT_EQ(s.PaperSize, 0);
}

TEST_F(SummaryPrintSettingsTest, ACaptionHoldingAnEqualsSignComesBackWhole) {
  // A stored line is name, equals sign, value. The value has no equals sign of its own, so the
  // last one in the line divides it: =先頭=1,7 gives =先頭 and 1,7.
  ASSERT_TRUE(SaveWarehousingShipmentPrintSettings(
      {Item(QStringLiteral("単価=税込"), false, 120), Item(QStringLiteral("=先頭"), true, 7)}, ListPrintSettings()));
  QStringList lines;
  ListPrintSettings s;
  ASSERT_TRUE(LoadWarehousingShipmentPrintSettings(lines, s));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(kv::SplitSummaryItemLine(lines[0]), std::make_pair(QStringLiteral("単価=税込"), QStringLiteral("0,120")));
  EXPECT_EQ(kv::SplitSummaryItemLine(lines[1]), std::make_pair(QStringLiteral("=先頭"), QStringLiteral("1,7")));
  EXPECT_EQ(kv::SplitSummaryItemLine(QStringLiteral("等号なし")), std::make_pair(QStringLiteral("等号なし"), QString()));
}

TEST_F(SummaryPrintSettingsTest, AnUnwritableFileSavesNothingAndReportsIt) {
  ListPrintSettings s;
  s.Title = QStringLiteral("元の題");
  ASSERT_TRUE(SaveDaySummaryPrintSettings({Item(QStringLiteral("日"), true, 35)}, s));
  const QString file = kv::SettingsFilePath();
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  // The whole file is kept as bytes, so the later comparison would notice even a partly written
  // save.
  const QByteArray before = in.readAll();
  in.close();

  // The folder of the file is replaced by a plain file: nothing can be
  // written there.
  const QString blocker = tmp_.filePath(QStringLiteral("blocker"));
  QFile b(blocker);
  ASSERT_TRUE(b.open(QIODevice::WriteOnly));
  b.close();
  // A path below a plain file cannot be opened and its folder cannot be created, which makes the
  // save fail whatever rights the user has.
  kv::SetSettingsFilePath(blocker + QStringLiteral("/Morvane.ini"));
  s.Title = QStringLiteral("新しい題");
  EXPECT_FALSE(SaveDaySummaryPrintSettings({Item(QStringLiteral("月"), true, 35)}, s));

  kv::SetSettingsFilePath(file);
  QFile after(file);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), before);

  // No project in use: neither load nor save.
  ProjectRecordInit(CurrentProject);
  // Without a project the list is still emptied, while the settings record stays as the caller
  // filled it.
  QStringList lines{QStringLiteral("x=1")};
  ListPrintSettings kept;
  kept.Title = QStringLiteral("そのまま");
  EXPECT_FALSE(LoadDaySummaryPrintSettings(lines, kept));
  EXPECT_TRUE(lines.isEmpty());
  EXPECT_EQ(kept.Title, QStringLiteral("そのまま"));
  EXPECT_FALSE(SaveDaySummaryPrintSettings({}, kept));
}

}  // namespace
