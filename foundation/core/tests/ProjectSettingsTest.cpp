/*
 * Settings of one project travel between the global records ProjectSettings and ColorSettings and
 * a store section named by CurrentProject.Symbol, and these tests pin both directions. Most of
 * them plant raw texts with Store, load and look at the records, or set the records, save and look
 * at the raw texts with Stored, so a load and a save cannot cover up for each other. One table of
 * keys drives the default and round-trip tests. Later groups cover the tax ratio under two
 * locales, the colours a load hands to the grids, and loads and saves that must fail without
 * changing anything.
 */
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <clocale>
#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>

namespace {

// The records, the project in use and the grid locator as a fresh program
// has them.
class ProjectSettingsTest : public TempSettingsTest {
 protected:
  // The symbol "P1" is also the default section of Stored and Store, so both look where the load
  // and the save work. With an empty locator no stock grid is found and LoadProjectSettings
  // returns false although the values are loaded. That is why tests without grids call it and
  // leave its result unchecked.
  void SetUp() override {
    TempSettingsTest::SetUp();
    ProjectSettings = ProjectSettingsRecord();
    ColorSettings = ColorSettingsRecord();
    CurrentProject.Symbol = QStringLiteral("P1");
    kv::SetProjectGridsLocator({});
  }
  // The locators set by the tests capture grids that are local to the test body and gone by now,
  // so the locator is cleared first.
  void TearDown() override {
    kv::SetProjectGridsLocator({});
    ProjectRecordInit(CurrentProject);
    ProjectSettings = ProjectSettingsRecord();
    ColorSettings = ColorSettingsRecord();
    TempSettingsTest::TearDown();
  }

  // The fallback text sets a key that is absent apart from one stored with an empty text; both
  // occur in these tests.
  static QString Stored(const QString& key, const QString& section = QStringLiteral("P1")) {
    return KVRegItems().ReadString(section, key, QStringLiteral("<missing>"));
  }
  // Writes past the records, so a test can plant texts that a save would not produce, such as
  // "yes" for a flag.
  static void Store(const QString& key, const QString& value, const QString& section = QStringLiteral("P1")) {
    KVRegItems().WriteString(section, key, value);
  }
};

QString Flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// One settings key: how the test reads and sets its field as text, its
// default, and another value to store.
struct KeyCase {
  // The name in the store. It equals the field name except for DISCRIMDOCSTOCKINGNUM, whose key
  // ends in a blank.
  QString key;
  std::function<QString()> get;
  std::function<void(const QString&)> set;
  // Written in the form `get` returns, since the two are compared as texts; a colour is therefore
  // a decimal number here.
  QString def;
  // Has to differ from `def`, or a key that is never saved would still pass the round trip. It
  // also has to be spelled as the store holds it: the colour 0xE0E0E0 is expected as "14737632".
  QString other;
};

// The key is the field name turned into text, so a row cannot read one field and name another. The
// lambdas capture nothing because the records are globals, which keeps them valid after a record
// is assigned anew.
#define TEXT_KEY(F, def, other) \
  {QStringLiteral(#F), [] { return ProjectSettings.F; }, [](const QString& v) { ProjectSettings.F = v; }, def, other}
// The default and the other value are compared as they are spelled in the row, so they have to be
// plain decimals: -1 becomes "-1", but 0x10 would become "0x10" and never match.
#define INT_KEY(R, F, def, other)                                                                   \
  {QStringLiteral(#F), [] { return QString::number(R.F); }, [](const QString& v) { R.F = v.toInt(); }, \
   QStringLiteral(#def), QStringLiteral(#other)}
// Unlike INT_KEY this takes the number's value and not its spelling, so rows may use hex. Reading
// has to be unsigned: 0xFF000005 is 4278190085, beyond a signed 32-bit int.
#define COLOR_KEY(F, def, other)                                                                     \
  {QStringLiteral(#F), [] { return QString::number(ColorSettings.F); },                              \
   [](const QString& v) { ColorSettings.F = v.toUInt(); }, QString::number(def), QString::number(other)}
// The other value is the opposite of the default, so the round trip changes every flag whichever
// way it starts.
#define FLAG_KEY(R, F, def)                                                                            \
  {QStringLiteral(#F), [] { return Flag(R.F); }, [](const QString& v) { R.F = v == QLatin1String("1"); }, \
   Flag(def), Flag(!(def))}

// Holds 79 rows. A save writes one key more, DEFAULTPAYMENTMONEY, which has rules of its own and a
// separate test; a new setting needs a row here and a higher count in the two tests that expect 80
// names. Some texts carry a line break, brackets, a semicolon, an equals sign or a percent sign on
// purpose, as these could be mistaken for the file's own syntax. The order of the rows is not the
// save order.
std::vector<KeyCase> AllKeys() {
  // This default depends on the machine and the user, so it is asked for at run time.
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return {
      TEXT_KEY(RATE01, "10", "8.5"),
      INT_KEY(ProjectSettings, RATETYP01, 0, 2),
      INT_KEY(ProjectSettings, RATEACCURACY01, 2, 1),
      TEXT_KEY(RATE02, "10", "3"),
      INT_KEY(ProjectSettings, RATETYP02, 0, 1),
      INT_KEY(ProjectSettings, RATEACCURACY02, 2, 0),
      INT_KEY(ProjectSettings, ACCURACY, 2, 0),
      FLAG_KEY(ProjectSettings, ISPAYMENTMONEYCALC, false),
      FLAG_KEY(ProjectSettings, EXPENSE1, true),
      FLAG_KEY(ProjectSettings, EXPENSE2, true),
      FLAG_KEY(ProjectSettings, PAYMENTMONEY, false),
      FLAG_KEY(ProjectSettings, GMREFLECT_TRADENAME, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_PRDEXPLAN, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_URL, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_NOTE, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_STOCKINGFEE, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_STOCKINGTAX, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_PLANNEDPRICE, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_COST1, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_COST2, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_PHOTO, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_PHOTO2, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_PHOTO3, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_EXSTR1, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_EXSTR2, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_EXSTR3, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_EXSTR4, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_STOCKPLACE, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_CHARGEPERSON, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_SUPPLIERNAME, true),
      FLAG_KEY(ProjectSettings, GMREFLECT_UNIT, true),
      FLAG_KEY(ProjectSettings, ISUPDATEGOODSMASTER, true),
      FLAG_KEY(ProjectSettings, ISSTOCKPLACESETTING, false),
      FLAG_KEY(ProjectSettings, ISSUPPLIERMASTERSETTING, false),
      FLAG_KEY(ProjectSettings, MOUSEWHEEL, false),
      COLOR_KEY(COLOR_GRIDCOLOR, 0xFFFFFF, 0xE0E0E0),
      COLOR_KEY(COLOR_GRIDSELROWCOLOR, 12910532, 0x123456),
      COLOR_KEY(COLOR_SHIPMENTNONECOLOR, 0xFF0000, 0x010203),
      COLOR_KEY(COLOR_SHIPMENTCOLOR, 0x00FFFF, 0x040506),
      COLOR_KEY(COLOR_SHIPMENTALLCOLOR, 255, 0x070809),
      COLOR_KEY(COLOR_MINUSREMAINCOLOR, 255, 0x0A0B0C),
      COLOR_KEY(COLOR_NECESSARYCOLOR, 255, 0x0D0E0F),
      COLOR_KEY(COLOR_UNNECESSARYCOLOR, 0xFF0000, 0xFF000005u),  // a system colour
      FLAG_KEY(ColorSettings, COLOR_USEOPCOLOR, true),
      INT_KEY(ColorSettings, STOCKGRID_ROW_HEIGHT, 17, 21),
      INT_KEY(ColorSettings, STOCKGRID_PHOTO_ROW_HEIGHT, 60, 80),
      INT_KEY(ColorSettings, STOCKGRID_TITLE_ROW_HEIGHT, 17, 19),
      FLAG_KEY(ColorSettings, STOCKGRID_WIDTHCHILDFOLDER, false),
      FLAG_KEY(ColorSettings, SHIPMENTLIST_CURRENTTOPAST, false),
      TEXT_KEY(WEBPAGE_RECENTFILE, "", "ひな形1.html"),
      TEXT_KEY(WEBPAGE_SAVEFOLDER, docs, "/home/u/ページ"),
      FLAG_KEY(ProjectSettings, STOCKINGFEESTOCKINGNUM, false),
      FLAG_KEY(ProjectSettings, STOCKINGTAXSTOCKINGNUM, false),
      FLAG_KEY(ProjectSettings, PROCESSCOSTSTOCKINGNUM, false),
      {QStringLiteral("DISCRIMDOCSTOCKINGNUM "), [] { return Flag(ProjectSettings.DISCRIMDOCSTOCKINGNUM); },
       [](const QString& v) { ProjectSettings.DISCRIMDOCSTOCKINGNUM = v == QLatin1String("1"); }, Flag(false),
       Flag(true)},
      FLAG_KEY(ProjectSettings, COSTSTOCKINGNUM, false),
      TEXT_KEY(COMPANY_COMPANYNAME, "", "株式会社 見本"),
      TEXT_KEY(COMPANY_REPRESENT, "", "代表 太郎"),
      TEXT_KEY(COMPANY_ZIPNUMBER, "", "100-0001"),
      TEXT_KEY(COMPANY_ADDRESS1, "", "東京都千代田区1-1"),
      TEXT_KEY(COMPANY_ADDRESS2, "", "[2F]; a=b"),
      TEXT_KEY(COMPANY_TELEPHONE, "", "03-0000-0000"),
      TEXT_KEY(COMPANY_FAXNUMBER, "", "03-0000-0001"),
      TEXT_KEY(COMPANY_TRANSFER1, "", "見本銀行\n普通 1234567"),
      TEXT_KEY(COMPANY_TRANSFER2, "", "100%"),
      {QStringLiteral("COMPANY_TAXRATIO"), [] { return QString::number(ProjectSettings.COMPANY_TAXRATIO); },
       [](const QString& v) { ProjectSettings.COMPANY_TAXRATIO = v.toDouble(); }, QStringLiteral("10"),
       QStringLiteral("8.5")},
      INT_KEY(ProjectSettings, LV_SORT_VECT, 0, -1),
      FLAG_KEY(ProjectSettings, MODE_ISFOLDERDISP, true),
      FLAG_KEY(ProjectSettings, MODE_ISSRCHDISP, false),
      FLAG_KEY(ProjectSettings, MODE_CONTINUOUSCAPTURE, false),
      FLAG_KEY(ProjectSettings, MODE_ISBARCODEUSE, false),
      INT_KEY(ProjectSettings, MODE_BARMODE, 0, 4),
      INT_KEY(ProjectSettings, MODE_BARSRCHKEY, 0, 1),
      TEXT_KEY(STOCKCSVPATTERN, "", "在庫パターン"),
      TEXT_KEY(DELIVCSVPATTERN, "", "出庫パターン"),
      TEXT_KEY(GMASTCSVPATTERN, "", "マスタ パターン"),
      FLAG_KEY(ProjectSettings, STOCKREMAINFIXED, false),
      TEXT_KEY(SRCHBUTTON, "SrchClearBtn", "SrchBtn3"),
      FLAG_KEY(ProjectSettings, IS_USE_GPU, false),
  };
}

// A record that was never loaded differs from one loaded from an empty section: EXPENSE1 is false
// here, but its default on loading is true.
TEST_F(ProjectSettingsTest, BeforeTheFirstLoadTextsAreEmptyAndTheSelectionIsLightGreen) {
  EXPECT_TRUE(ProjectSettings.RATE01.isEmpty());
  EXPECT_TRUE(ProjectSettings.SRCHBUTTON.isEmpty());
  EXPECT_FALSE(ProjectSettings.EXPENSE1);
  // The smallest positive normal double, so the rate before a load is neither 0 nor the default of
  // 10.
  EXPECT_EQ(ProjectSettings.COMPANY_TAXRATIO, 2.2250738585072014e-308);
  // The same number as the table's default 12910532, so a load from an empty section leaves the
  // selection colour as it was.
  EXPECT_EQ(ColorSettings.COLOR_GRIDSELROWCOLOR, 0xC4FFC4u);
  EXPECT_EQ(ColorSettings.COLOR_GRIDCOLOR, 0u);
  EXPECT_EQ(ColorSettings.STOCKGRID_ROW_HEIGHT, 0);
}

TEST_F(ProjectSettingsTest, AnEmptySectionLoadsEveryDefaultOverwritingWhatTheRecordsHeld) {
  // What a previous project left in the records must not survive.
  for (const KeyCase& k : AllKeys()) k.set(k.other);
  // These two fields have no row in the table and are set by hand, so that the load has something
  // to clear.
  ProjectSettings.LAST_BKTIME = QStringLiteral("45000");
  ProjectSettings.DEFAULTPAYMENTMONEY = true;
  LoadProjectSettings();
  for (const KeyCase& k : AllKeys()) EXPECT_EQ(k.get(), k.def) << k.key.toStdString();
  EXPECT_EQ(ProjectSettings.LAST_BKTIME, QString());
  EXPECT_FALSE(ProjectSettings.DEFAULTPAYMENTMONEY);
}

// The raw texts are checked before anything is loaded. A save and a load that shared the same
// wrong key name would agree with each other, but not with the names in the table.
TEST_F(ProjectSettingsTest, SaveAndLoadRoundTripEveryKeyUnderItsOwnName) {
  const std::vector<KeyCase> keys = AllKeys();
  for (const KeyCase& k : keys) k.set(k.other);
  ASSERT_TRUE(SaveProjectSettings());
  for (const KeyCase& k : keys) {
    SCOPED_TRACE(k.key.toStdString());
    EXPECT_EQ(Stored(k.key), k.other);
  }
  // Without fresh records the values set before the save would still be there, and a load that did
  // nothing would pass.
  ProjectSettings = ProjectSettingsRecord();
  ColorSettings = ColorSettingsRecord();
  Reopen();
  LoadProjectSettings();
  for (const KeyCase& k : keys) EXPECT_EQ(k.get(), k.other) << k.key.toStdString();

  // Only the keys of the table are written (no LAST_BKTIME), and the one with
  // a trailing blank keeps it, escaped in the file.
  QStringList names;
  KVRegItems().ReadSection(QStringLiteral("P1"), names);
  // The 79 rows of the table and DEFAULTPAYMENTMONEY.
  EXPECT_EQ(names.size(), 80);
  EXPECT_FALSE(names.contains(QStringLiteral("LAST_BKTIME")));
  EXPECT_TRUE(names.contains(QStringLiteral("DEFAULTPAYMENTMONEY")));
  EXPECT_FALSE(names.contains(QStringLiteral("DISCRIMDOCSTOCKINGNUM")));
  // The line breaks on both sides pin the whole line, so neither a longer key name nor a longer
  // value can match.
  EXPECT_TRUE(FileBytes().contains("\nDISCRIMDOCSTOCKINGNUM%20=1\n"));
}

// The section starts empty, so the names come back in the order the save wrote them.
TEST_F(ProjectSettingsTest, AFreshSectionIsWrittenInTheSaveOrder) {
  ASSERT_TRUE(SaveProjectSettings());
  QStringList names;
  KVRegItems().ReadSection(QStringLiteral("P1"), names);
  ASSERT_EQ(names.size(), 80);
  EXPECT_EQ(names.mid(0, 3), QStringList({"RATE01", "RATETYP01", "RATEACCURACY01"}));
  // In the table this key follows GMREFLECT_UNIT, so the two orders really differ. A missing name
  // cannot slip through: indexOf gives -1 for it, and the index 0 that this would ask for belongs
  // to RATE01.
  EXPECT_EQ(names.indexOf("ISUPDATEGOODSMASTER"), names.indexOf("GMREFLECT_PHOTO3") + 1);
  EXPECT_EQ(names.indexOf("GMREFLECT_EXSTR1"), names.indexOf("ISSUPPLIERMASTERSETTING") + 1);
  EXPECT_EQ(names.indexOf("MOUSEWHEEL"), names.indexOf("GMREFLECT_UNIT") + 1);
  EXPECT_EQ(names.last(), QStringLiteral("IS_USE_GPU"));
}

// The stored value counts in neither direction: a load gives false although "1" is stored, and a
// save writes "0" although the field is true. Only the field itself keeps true, until the next
// load.
TEST_F(ProjectSettingsTest, DefaultPaymentMoneyLivesOnlyInMemory) {
  Store(QStringLiteral("DEFAULTPAYMENTMONEY"), QStringLiteral("1"));
  LoadProjectSettings();
  EXPECT_FALSE(ProjectSettings.DEFAULTPAYMENTMONEY);
  ProjectSettings.DEFAULTPAYMENTMONEY = true;
  ASSERT_TRUE(SaveProjectSettings());
  EXPECT_EQ(Stored(QStringLiteral("DEFAULTPAYMENTMONEY")), QStringLiteral("0"));
  EXPECT_TRUE(ProjectSettings.DEFAULTPAYMENTMONEY);  // for the rest of the run
  LoadProjectSettings();
  EXPECT_FALSE(ProjectSettings.DEFAULTPAYMENTMONEY);
}

// The key without the blank still holds "1" during the second load, so the flag turning true is
// owed to the other key alone.
TEST_F(ProjectSettingsTest, OnlyTheKeyWithTheTrailingBlankCounts) {
  Store(QStringLiteral("DISCRIMDOCSTOCKINGNUM"), QStringLiteral("1"));
  LoadProjectSettings();
  EXPECT_FALSE(ProjectSettings.DISCRIMDOCSTOCKINGNUM);
  Store(QStringLiteral("DISCRIMDOCSTOCKINGNUM "), QStringLiteral("1"));
  LoadProjectSettings();
  EXPECT_TRUE(ProjectSettings.DISCRIMDOCSTOCKINGNUM);
}

TEST_F(ProjectSettingsTest, ASaveLeavesTheBackupTimeToTheProjectRecord) {
  Store(QStringLiteral("LAST_BKTIME"), QStringLiteral("45000.25"));
  LoadProjectSettings();
  EXPECT_EQ(ProjectSettings.LAST_BKTIME, QStringLiteral("45000.25"));
  // A backup recorded after the load must survive the next settings save.
  Store(QStringLiteral("LAST_BKTIME"), QStringLiteral("45001.5"));
  ASSERT_TRUE(SaveProjectSettings());
  EXPECT_EQ(Stored(QStringLiteral("LAST_BKTIME")), QStringLiteral("45001.5"));
}

// The same text is read once as a flag and once as a number. Text that is no number, the empty one
// included, gives the default: true for the flag and 17 for the height. As the flag's default is
// true, only "0" shows that its text was read at all; the height tells the rest apart, with " 7 "
// giving 7 and "yes" giving 17.
TEST_F(ProjectSettingsTest, FlagsAndNumbersReadFromTextAsTheyWereStored) {
  const struct {
    const char* text;
    bool expense;
    int rows;
  } cases[] = {
      {"1", true, 1}, {"0", false, 0}, {"2", true, 2}, {" 7 ", true, 7}, {"yes", true, 17}, {"", true, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Store(QStringLiteral("EXPENSE1"), QString::fromUtf8(c.text));
    Store(QStringLiteral("STOCKGRID_ROW_HEIGHT"), QString::fromUtf8(c.text));
    LoadProjectSettings();
    EXPECT_EQ(ProjectSettings.EXPENSE1, c.expense);
    EXPECT_EQ(ColorSettings.STOCKGRID_ROW_HEIGHT, c.rows);
  }
}

// ---------------------------------------------------------------- tax ratio

class TaxRatioTest : public ProjectSettingsTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ProjectSettingsTest::SetUp();
    // Copied into a string because a later setlocale call may overwrite the text it points to. It
    // is taken before the assertion, as TearDown also runs when SetUp fails and needs it then.
    saved_ = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << GetParam() << " missing (scripts/setup.sh)";
  }
  // The locale belongs to the whole process and would otherwise carry over into the tests that
  // follow.
  void TearDown() override {
    std::setlocale(LC_ALL, saved_.c_str());
    ProjectSettingsTest::TearDown();
  }
  std::string saved_;
};

TEST_P(TaxRatioTest, StoredTextsLoadAsRates) {
  const double unset = kv::kUnsetDouble;
  // Commas are dropped wherever they stand, so "8,5" is 85 under both locales and never 8.5.
  // Reading stops at the first character that does not belong to a number, and text without a
  // leading number gives 0, full-width digits included. The last two rows sit on the length limit:
  // a 7 followed by 63 blanks is 64 characters and is read, while 65 characters give the unset
  // marker.
  const struct {
    QString text;
    double value;
  } cases[] = {
      {QStringLiteral("10"), 10.0},
      {QStringLiteral("8.5"), 8.5},
      {QStringLiteral("1,000.5"), 1000.5},
      {QStringLiteral("abc"), 0.0},
      {QStringLiteral(" 8.5x"), 8.5},
      {QStringLiteral("8,5"), 85.0},
      {QStringLiteral("+3.25"), 3.25},
      {QStringLiteral("-2"), -2.0},
      {QStringLiteral("１０"), 0.0},
      {QStringLiteral(""), unset},
      {QString(64, QLatin1Char('7')).replace(1, 63, QString(63, QLatin1Char(' '))), 7.0},
      {QString(65, QLatin1Char('7')), unset},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    Store(QStringLiteral("COMPANY_TAXRATIO"), c.text);
    LoadProjectSettings();
    EXPECT_EQ(ProjectSettings.COMPANY_TAXRATIO, c.value);
  }
  // A missing key and an empty text are different things: the first gives the default 10, the
  // second the unset marker.
  KVRegItems().DeleteKey(QStringLiteral("P1"), QStringLiteral("COMPANY_TAXRATIO"));
  LoadProjectSettings();
  EXPECT_EQ(ProjectSettings.COMPANY_TAXRATIO, 10.0);
}

TEST_P(TaxRatioTest, RatesAreStoredWithTwoDecimalsCut) {
  // Decimals are cut and not rounded, so 8.559 becomes "8.55". Trailing zeros go, no thousands
  // separator is written, and the decimal sign stays a point under the German locale.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {10.0, "10"}, {8.5, "8.5"}, {8.559, "8.55"}, {1000.5, "1000.5"}, {0.0, "0"}, {kv::kUnsetDouble, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ProjectSettings.COMPANY_TAXRATIO = c.value;
    ASSERT_TRUE(SaveProjectSettings());
    EXPECT_EQ(Stored(QStringLiteral("COMPANY_TAXRATIO")), QString::fromLatin1(c.text));
  }
  // An empty stored rate stays empty through a load and a save.
  Store(QStringLiteral("COMPANY_TAXRATIO"), QString());
  // The empty text loads as the unset marker, which is saved as an empty text again; neither 0 nor
  // the default 10 may take its place.
  LoadProjectSettings();
  ASSERT_TRUE(SaveProjectSettings());
  EXPECT_EQ(Stored(QStringLiteral("COMPANY_TAXRATIO")), QString());
}

INSTANTIATE_TEST_SUITE_P(Locales, TaxRatioTest, ::testing::Values("C", "de_DE.UTF-8"));

TEST(RoundingChoiceTest, StoredChoicesGiveTheFormattingTypes) {
  EXPECT_EQ(kv::RoundingTypeOfChoice(0), 1);  // 切捨て
  EXPECT_EQ(kv::RoundingTypeOfChoice(1), 0);  // 切り上げ
  EXPECT_EQ(kv::RoundingTypeOfChoice(2), 2);  // 四捨五入
  EXPECT_EQ(kv::RoundingTypeOfChoice(7), 2);
  EXPECT_EQ(kv::RoundingTypeOfChoice(-1), 2);
}

// ------------------------------------------------------------- grid colours

struct FakeGrid : kv::GridColorTarget {
  void SetDefaultCellBackColor(std::uint32_t c) override { back = c; }
  void SetActiveCellColor(std::uint32_t c) override { active = c; }
  void SetSelectCellColor(std::uint32_t c) override { select = c; }
  // The colours start at 1, a value no test stores, so a grid that was never called can be told
  // from one that was given a colour.
  std::uint32_t back = 1, active = 1, select = 1;
};

TEST_F(ProjectSettingsTest, TheGridsTakeTheBackgroundAndTheSelectionColour) {
  Store(QStringLiteral("COLOR_GRIDCOLOR"), QString::number(0xE0F0FF));
  Store(QStringLiteral("COLOR_GRIDSELROWCOLOR"), QString::number(0x123456));
  FakeGrid stock, receiving, shipping;
  // The grids are captured by reference and looked up during the load, so they have to be declared
  // before it and outlive it.
  kv::SetProjectGridsLocator([&] { return kv::ProjectGrids{&stock, &receiving, &shipping}; });
  EXPECT_TRUE(LoadProjectSettings());
  for (const FakeGrid* g : {&stock, &receiving, &shipping}) EXPECT_EQ(g->back, 0xE0F0FFu);
  for (const FakeGrid* g : {&stock, &shipping}) {
    EXPECT_EQ(g->active, 0x123456u);
    EXPECT_EQ(g->select, 0x123456u);
  }
  // The receiving grid gets the background but not the selection colour, so both of its selection
  // fields still hold the starting 1.
  EXPECT_EQ(receiving.active, 1u);
  EXPECT_EQ(receiving.select, 1u);

  // The history windows may be missing; the stock grid still gets its colours.
  FakeGrid alone;
  kv::SetProjectGridsLocator([&] { return kv::ProjectGrids{&alone, nullptr, nullptr}; });
  EXPECT_TRUE(LoadProjectSettings());
  EXPECT_EQ(alone.select, 0x123456u);
}

// The stock grid decides for all of them: without it the shipping grid stays uncoloured even
// though the locator supplies it. The result false speaks of the colours only, as the records are
// filled in both cases.
TEST_F(ProjectSettingsTest, WithoutTheMainStockGridValuesLoadButNoColourIsApplied) {
  Store(QStringLiteral("RATE01"), QStringLiteral("8"));
  EXPECT_FALSE(LoadProjectSettings());  // no main window at all
  EXPECT_EQ(ProjectSettings.RATE01, QStringLiteral("8"));

  FakeGrid shipping;
  kv::SetProjectGridsLocator([&] { return kv::ProjectGrids{nullptr, nullptr, &shipping}; });
  EXPECT_FALSE(LoadProjectSettings());
  EXPECT_EQ(shipping.back, 1u);
  EXPECT_EQ(ColorSettings.COLOR_GRIDCOLOR, 0xFFFFFFu);
}

// ------------------------------------------------------------------ failures

class FileSizeLimit {
 public:
  // Going over the limit raises SIGXFSZ, which ends the process by default; once it is ignored,
  // the write simply fails and the save can report it. Only the soft limit is lowered, so the old
  // one can be put back without special rights.
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  // The limit holds for every file the process writes, so an instance should live no longer than
  // the one save it is meant for.
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

TEST_F(ProjectSettingsTest, AFailedSaveLeavesTheStoredSettingsAsTheyWere) {
  ProjectSettings.RATE01 = QStringLiteral("5");
  ASSERT_TRUE(SaveProjectSettings());
  const QByteArray before = FileBytes();
  ProjectSettings.RATE01 = QStringLiteral("6");
  ProjectSettings.COMPANY_COMPANYNAME = QStringLiteral("新しい名前");
  {
    // A full section of 80 keys needs far more than 200 bytes, so the save cannot finish. The
    // block ends the limit before the file is looked at again.
    FileSizeLimit limit(200);
    EXPECT_FALSE(SaveProjectSettings());
  }
  // Comparing the bytes also rules out a file that was shortened or half written, which reading
  // back a single key could miss.
  EXPECT_EQ(FileBytes(), before);
  Reopen();
  EXPECT_EQ(Stored(QStringLiteral("RATE01")), QStringLiteral("5"));
}

// The bytes FF FE can never occur in UTF-8 text. The load has to give up before it touches
// anything: the record keeps its value instead of taking defaults, and the grid is not coloured
// even though it is there.
TEST_F(ProjectSettingsTest, AnUnreadableFileFailsTheLoadWithoutColours) {
  {
    // No save has run yet, so the folder has to be made first. Leaving the block closes the file,
    // which puts the bytes on disk before the store is opened again.
    QFile f(path_);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path_).absolutePath()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Items\\P1]\nRATE01=\xff\xfe\n");
  }
  Reopen();
  FakeGrid stock;
  kv::SetProjectGridsLocator([&] { return kv::ProjectGrids{&stock, nullptr, nullptr}; });
  ProjectSettings.RATE01 = QStringLiteral("kept");
  EXPECT_FALSE(LoadProjectSettings());
  EXPECT_EQ(ProjectSettings.RATE01, QStringLiteral("kept"));
  EXPECT_EQ(stock.back, 1u);
}

// With an empty symbol there is no section to work on. The load keeps the records as they are,
// where an empty section would have filled in defaults, and the save does not even create the
// file.
TEST_F(ProjectSettingsTest, WithoutAProjectNothingIsReadOrWritten) {
  CurrentProject.Symbol.clear();
  ProjectSettings.RATE01 = QStringLiteral("kept");
  EXPECT_FALSE(LoadProjectSettings());
  EXPECT_EQ(ProjectSettings.RATE01, QStringLiteral("kept"));
  EXPECT_FALSE(SaveProjectSettings());
  EXPECT_FALSE(QFile::exists(path_));
}

}  // namespace
