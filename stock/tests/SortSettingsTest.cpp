// Sort keys stored per project in the settings file, and the sort setting
// in the form parameters.
#include <climits>

#include "../../foundation/core/tests/SettingsTestSupport.h"
#include "FormParams.h"
#include "ProjectRecord.h"
#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "SortSettings.h"
#include "StockRegistration.h"

namespace {

// Builds a key in one expression. spare stays 0 unless a test follows what loading or saving does
// with that field.
SortKey Key(int direction, const char* name, int spare = 0) {
  SortKey key;
  key.direction = direction;
  key.columnName = QString::fromUtf8(name);
  key.spare = spare;
  return key;
}

class SortSettingsTest : public TempSettingsTest {
 protected:
  // CurrentProject is global, so it is reset before and after each test. A symbol set by one test
  // would otherwise give a project to WithoutAProjectNothingIsReadOrWritten, which needs none.
  void SetUp() override {
    TempSettingsTest::SetUp();
    ProjectRecordInit(CurrentProject);
  }
  void TearDown() override {
    ProjectRecordInit(CurrentProject);
    TempSettingsTest::TearDown();
  }

  // The default text tells a value stored as empty from one never written: an unset sort column
  // must read back as "", not "<missing>".
  static QString Read(const QString& symbol, const char* name) {
    return KVRegItems().ReadString(kv::ProjectKeyName(symbol), QString::fromUtf8(name),
                                   QStringLiteral("<missing>"));
  }
  // Goes straight to the settings store, past the Save functions, so a test can plant texts those
  // would not produce, such as "abc" for a direction.
  static void Write(const QString& symbol, const char* name, const char* value) {
    KVRegItems().WriteString(kv::ProjectKeyName(symbol), QString::fromUtf8(name),
                             QString::fromUtf8(value));
  }

  const QString a_ = QStringLiteral("ABC");
  const QString b_ = QStringLiteral("XYZ");
};

TEST_F(SortSettingsTest, StockKeysReadTheirStoredTexts) {
  Write(a_, "SORTFLD_00", "品番");
  Write(a_, "SORTVCT_00", "1");
  Write(a_, "SORTFLD_01", "商品名");
  Write(a_, "SORTVCT_01", "-1");
  Write(a_, "SORTFLD_02", "仕入");
  Write(a_, "SORTVCT_02", "abc");
  SortSetting s;
  // Loading a whole set resets spare: the 5 must be gone when keys[0] is compared with Key(1,
  // "品番"), whose spare is 0. The single-column loaders behave differently and keep it.
  s.keys[0].spare = 5;
  ASSERT_TRUE(LoadStockSortKeys(a_, s));
  EXPECT_EQ(s.keys[0], Key(1, "品番"));
  EXPECT_EQ(s.keys[1], Key(-1, "商品名"));
  EXPECT_EQ(s.keys[2], Key(0, "仕入"));
  EXPECT_FALSE(SortKeyIsSet(s.keys[2]));

  // A project without values: three empty keys.
  ASSERT_TRUE(LoadStockSortKeys(b_, s));
  // s still held the keys of the first project, so equality with a fresh SortSetting shows that
  // absent values overwrite old ones.
  EXPECT_EQ(s, SortSetting());
}

TEST(SortDirectionTextTest, ReadsTheLeadingSignAndDigits) {
  struct Case {
    const char* text;
    int direction;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"1", 1},
      {"-1", -1},
      {"+1", 1},
      {" -1", -1},
      {"-1x", -1},
      {"12abc", 12},
      {"1 2", 1},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
  };
  // Parsing stops at the first character that cannot continue the number, so "1 2" gives 1 and
  // "12abc" gives 12. Values beyond int are clamped to its limits instead of wrapping.
  for (const Case& c : cases)
    EXPECT_EQ(kv::ParseSortDirection(QString::fromUtf8(c.text)), c.direction) << c.text;
}

TEST_F(SortSettingsTest, KeySetsSaveAsTextsAndComeBack) {
  SortSetting s;
  // keys[1] is left untouched on purpose. An unset key is still written, as an empty name and
  // direction "0", so saving replaces all three slots.
  s.keys[0] = Key(-1, "在庫数", 9);
  s.keys[2] = Key(1, "品番");
  ASSERT_TRUE(SaveStockSortKeys(a_, s));
  EXPECT_EQ(Read(a_, "SORTFLD_00"), QStringLiteral("在庫数"));
  EXPECT_EQ(Read(a_, "SORTVCT_00"), QStringLiteral("-1"));
  EXPECT_EQ(Read(a_, "SORTFLD_01"), QString());
  EXPECT_EQ(Read(a_, "SORTVCT_01"), QStringLiteral("0"));
  Reopen();
  SortSetting back;
  ASSERT_TRUE(LoadStockSortKeys(a_, back));
  s.keys[0].spare = 0;  // not stored
  EXPECT_EQ(back, s);

  // The goods master's keys live in the project in use, under their own
  // names.
  CurrentProject.Symbol = b_;
  SortSetting g;
  g.keys[1] = Key(-1, "商品名");
  // No symbol is passed: the goods master functions take the project from CurrentProject.Symbol,
  // which must be set first.
  ASSERT_TRUE(SaveGoodsMasterSortKeys(g));
  EXPECT_EQ(Read(b_, "SORT_GMASTER_01"), QStringLiteral("商品名"));
  EXPECT_EQ(Read(b_, "SORTVCT_GMASTER_01"), QStringLiteral("-1"));
  SortSetting gBack;
  ASSERT_TRUE(LoadGoodsMasterSortKeys(gBack));
  EXPECT_EQ(gBack, g);
  // gBack holds the goods master keys at this point. It comes back empty because the stock keys of
  // the same project have other value names and were never saved for XYZ.
  ASSERT_TRUE(LoadStockSortKeys(b_, gBack));
  EXPECT_EQ(gBack, SortSetting());
}

TEST_F(SortSettingsTest, ProjectsKeepIndependentKeys) {
  SortSetting first;
  first.keys[0] = Key(1, "品番");
  SortSetting second;
  second.keys[0] = Key(-1, "仕入日");
  ASSERT_TRUE(SaveStockSortKeys(a_, first));
  ASSERT_TRUE(SaveStockSortKeys(b_, second));
  ASSERT_TRUE(SaveStockGridSortColumn(a_, Key(1, "商品名")));
  // A symbol holding a key separator stays a section of its own.
  const QString nested = a_ + QStringLiteral("\\SORT");
  // Passed through unchanged, "ABC\SORT" could be taken for a key SORT below ABC. Both symbols
  // have to return their own column afterwards.
  ASSERT_TRUE(SaveStockGridSortColumn(nested, Key(-1, "単位")));

  SortSetting s;
  ASSERT_TRUE(LoadStockSortKeys(a_, s));
  EXPECT_EQ(s, first);
  ASSERT_TRUE(LoadStockSortKeys(b_, s));
  EXPECT_EQ(s, second);
  SortKey k;
  ASSERT_TRUE(LoadStockGridSortColumn(a_, k));
  EXPECT_EQ(k, Key(1, "商品名"));
  ASSERT_TRUE(LoadStockGridSortColumn(b_, k));
  // XYZ has stock sort keys but no grid column, so the three-key set does not leak into the single
  // grid key.
  EXPECT_EQ(k, Key(0, ""));
  ASSERT_TRUE(LoadStockGridSortColumn(nested, k));
  EXPECT_EQ(k, Key(-1, "単位"));
}

TEST_F(SortSettingsTest, HeaderKeysUseTheirOwnValueNames) {
  using Load = bool (*)(const QString&, SortKey&);
  using Save = bool (*)(const QString&, const SortKey&);
  // One row per window: its loader, its saver and the exact value names. The direction names end
  // in SORTVCT for the grid but in SORTVECT for the others, so they cannot be derived from one
  // pattern.
  struct Case {
    Load load;
    Save save;  // null: no window writes this key
    const char* column;
    const char* direction;
  } cases[] = {
      {LoadStockGridSortColumn, SaveStockGridSortColumn, "GRID_SORTFLD", "GRID_SORTVCT"},
      {LoadGoodsMasterSortColumn, nullptr, "GOODSMASTER_SORTFLD", "GOODSMASTER_SORTVECT"},
      {LoadWarehousingShipmentSortColumn, SaveWarehousingShipmentSortColumn,
       "WAREHOUSINGSHIPMENT_SORTFLD", "WAREHOUSINGSHIPMENT_SORTVECT"},
      {LoadSummaryWarehousingShipmentSortColumn, SaveSummaryWarehousingShipmentSortColumn,
       "SUMMARY_WAREHOUSINGSHIPMENT_SORTFLD", "SUMMARY_WAREHOUSINGSHIPMENT_SORTVECT"},
      {LoadDeliveryShipmentSortColumn, SaveDeliveryShipmentSortColumn, "DELIVERYSHIPMENT_SORTFLD",
       "DELIVERYSHIPMENT_SORTVECT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    // Missing values: empty name, direction 0; the spare value stays.
    SortKey k = Key(1, "x", 7);
    ASSERT_TRUE(c.load(a_, k));
    EXPECT_EQ(k, Key(0, "", 7));

    Write(a_, c.column, "販売日");
    Write(a_, c.direction, "-1");
    ASSERT_TRUE(c.load(a_, k));
    EXPECT_EQ(k, Key(-1, "販売日", 7));
    // An integer value that is no number reads as 0.
    Write(a_, c.direction, "abc");
    ASSERT_TRUE(c.load(a_, k));
    EXPECT_EQ(k.direction, 0);

    if (!c.save) continue;
    // The spare 3 given here is not stored. The load below leaves the 7 already in k, which is why
    // the expected key carries 7.
    ASSERT_TRUE(c.save(b_, Key(-1, "粗利", 3)));
    EXPECT_EQ(Read(b_, c.column), QStringLiteral("粗利"));
    EXPECT_EQ(Read(b_, c.direction), QStringLiteral("-1"));
    ASSERT_TRUE(c.load(b_, k));
    EXPECT_EQ(k, Key(-1, "粗利", 7));
  }
}

TEST_F(SortSettingsTest, WithoutAProjectNothingIsReadOrWritten) {
  // Plants a value under the empty section name, where a load that did not check for an empty
  // symbol would find it.
  KVRegItems().WriteString(QString(), QStringLiteral("SORTFLD_00"), QStringLiteral("品番"));
  SortSetting s;
  s.keys[0] = Key(1, "品番");
  EXPECT_FALSE(LoadStockSortKeys(QString(), s));
  // A refused load also clears the caller's keys, so s does not keep the key set above.
  EXPECT_EQ(s, SortSetting());
  EXPECT_FALSE(LoadGoodsMasterSortKeys(s));
  EXPECT_FALSE(SaveGoodsMasterSortKeys(s));
  EXPECT_FALSE(SaveStockGridSortColumn(QString(), Key(1, "品番")));
  // The refused save must not have left its value under the empty section name either.
  EXPECT_FALSE(KVRegItems().ValueExists(QString(), QStringLiteral("GRID_SORTFLD")));
}

TEST(SortKeyTest, IsSetNeedsADirectionAndAName) {
  EXPECT_TRUE(SortKeyIsSet(Key(1, "品番")));
  EXPECT_TRUE(SortKeyIsSet(Key(-1, "品番")));
  EXPECT_FALSE(SortKeyIsSet(Key(1, "")));
  EXPECT_FALSE(SortKeyIsSet(Key(0, "品番")));
}

TEST(SortSettingFormParamTest, ANameNeverStoredGivesClearedKeys) {
  kv::RegisterStockLibrary();
  SortSetting s;
  // All keys start filled, including spare, so the comparison below proves that a failed lookup
  // clears them and does not just leave them alone.
  for (SortKey& k : s.keys) k = Key(-1, "品番", 4);
  EXPECT_FALSE(FormParams::GetSortSetting(QStringLiteral("SortSettingNeverStored"), s));
  EXPECT_EQ(s, SortSetting());

  SortSetting stored;
  stored.keys[2] = Key(1, "仕入");
  ASSERT_TRUE(FormParams::SetSortSetting(QStringLiteral("Setting"), stored));
  EXPECT_TRUE(FormParams::GetSortSetting(QStringLiteral("Setting"), s));
  EXPECT_EQ(s, stored);
}

}  // namespace
