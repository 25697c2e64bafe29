// The store of named values: defaults for missing names, overwriting,
// independence of maps and names, and copies of records.
#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <vector>

#include "FormParamNames.h"
#include "FormParams.h"

namespace {

// Small records standing in for the records of the higher libraries, with
// the missing-name rules their owners register.
struct StandInStock {
  QString goodsTurn;
  QString goodsName;
  std::vector<QString> components;
  bool operator==(const StandInStock&) const = default;
};
struct StandInMovement {
  QString id;
  QString goodsTurn;
  double quantity = 0;
  bool operator==(const StandInMovement&) const = default;
};
struct StandInSort {
  std::int32_t enabled[3] = {0, 0, 0};
  QString column[3];
  std::int32_t direction[3] = {0, 0, 0};
  bool operator==(const StandInSort&) const = default;
};
// No missing-name rule is registered for this type or for StandInGoodsMaster, so a failed get
// leaves the caller's target as it was.
struct StandInProject {
  QString symbol, name, dir;
  double lastBackup = 0;
  bool operator==(const StandInProject&) const = default;
};
struct StandInGoodsMaster {
  QString goodsId;
  double price = 0;
  bool operator==(const StandInGoodsMaster&) const = default;
};

// A missing-name rule receives the caller's target after a failed get and decides what remains in
// it. This one empties a single field and keeps goodsName and components.
void ClearGoodsTurn(StandInStock& s) { s.goodsTurn.clear(); }
void ClearKeys(StandInMovement& m) {
  m.id.clear();
  m.goodsTurn.clear();
}
// Resets the whole record, where the two rules above clear only some fields.
void InitSort(StandInSort& s) { s = StandInSort{}; }

// One map: how to reach it, two values, a value found in a target before a
// failed get, and what that target holds afterwards.
template <class V>
struct MapBase {
  using Value = V;
  // Records share the templates FormParams::Get and Set, and the value type selects the map. The
  // structs derived from MapBase therefore add only their sample values.
  static bool Get(const QString& n, V& t) { return FormParams::Get(n, t); }
  static bool Set(const QString& n, const V& v) { return FormParams::Set(n, v); }
};

// The simple types have functions with names of their own. This struct and the five after it bring
// them under the common names Get and Set, so that the typed tests can call every map in the same
// way.
struct TextMap {
  using Value = QString;
  static bool Get(const QString& n, Value& t) { return FormParams::GetString(n, t); }
  static bool Set(const QString& n, const Value& v) { return FormParams::SetString(n, v); }
  static Value A() { return QStringLiteral("在庫-A"); }
  static Value B() { return QStringLiteral("b"); }
  static Value Before() { return QStringLiteral("前の値"); }
  // A failed get empties the target and does not keep the text it held before.
  static Value AfterMissing() { return QString(); }
};
struct FlagMap {
  using Value = bool;
  static bool Get(const QString& n, Value& t) { return FormParams::GetBool(n, t); }
  static bool Set(const QString& n, const Value& v) { return FormParams::SetBool(n, v); }
  static Value A() { return true; }
  static Value B() { return false; }
  // Has to be true, since a missing name gives false and the change would otherwise not show. With
  // only two values to choose from, it equals A().
  static Value Before() { return true; }
  static Value AfterMissing() { return false; }
};
struct IntMap {
  using Value = std::int32_t;
  static bool Get(const QString& n, Value& t) { return FormParams::GetInt(n, t); }
  static bool Set(const QString& n, const Value& v) { return FormParams::SetInt(n, v); }
  // The smallest 32-bit value. It is written as a subtraction because 2147483648 alone does not
  // fit an int.
  static Value A() { return -2147483647 - 1; }
  static Value B() { return 7; }
  static Value Before() { return 42; }
  static Value AfterMissing() { return 0; }
};
struct DoubleMap {
  using Value = double;
  static bool Get(const QString& n, Value& t) { return FormParams::GetDouble(n, t); }
  static bool Set(const QString& n, const Value& v) { return FormParams::SetDouble(n, v); }
  // The doubles in this map are exact in binary, so EXPECT_EQ can compare them without a
  // tolerance.
  static Value A() { return 2.5; }
  static Value B() { return -0.125; }
  static Value Before() { return 9.75; }
  static Value AfterMissing() { return 0.0; }
};
// Only the addresses matter. The variables live outside the tests because the store keeps pointers
// to them for the whole run.
int pointee1 = 1, pointee2 = 2, pointee3 = 3;
struct PointerMap {
  using Value = void*;
  static bool Get(const QString& n, Value& t) { return FormParams::GetPointer(n, t); }
  static bool Set(const QString& n, const Value& v) { return FormParams::SetPointer(n, v); }
  static Value A() { return &pointee1; }
  static Value B() { return &pointee2; }
  static Value Before() { return &pointee3; }
  static Value AfterMissing() { return nullptr; }
};
struct ColorMap {
  using Value = kv::ColorValue;
  static bool Get(const QString& n, Value& t) { return FormParams::GetColor(n, t); }
  static bool Set(const QString& n, const Value& v) { return FormParams::SetColor(n, v); }
  static Value A() { return 0xFF0000; }
  static Value B() { return 0x00FF00; }
  static Value Before() { return 0x123456; }
  // Unlike the number maps, a missing colour does not become 0 but this value, which none of the
  // sample colours equals.
  static Value AfterMissing() { return 0x1FFFFFFF; }
};
struct StockMap : MapBase<StandInStock> {
  static Value A() { return {"A-1", "ねじ", {"B-1", "B-2"}}; }
  static Value B() { return {"A-2", "ボルト", {}}; }
  static Value Before() { return {"Z-9", "古い商品", {"C-1"}}; }
  static Value AfterMissing() { return {"", "古い商品", {"C-1"}}; }  // only 品番 emptied
};
struct MovementMap : MapBase<StandInMovement> {
  static Value A() { return {"{GUID-1}", "A-1", 3}; }
  static Value B() { return {"{GUID-2}", "A-2", 4}; }
  static Value Before() { return {"{OLD}", "Z-9", 8}; }
  // Both texts are emptied, while the quantity 8 from Before() stays.
  static Value AfterMissing() { return {"", "", 8}; }
};
struct SortMap : MapBase<StandInSort> {
  static Value A() { return {{1, 0, 1}, {"品番", "", "日付"}, {0, 0, 1}}; }
  static Value B() { return {{0, 1, 0}, {"", "商品名", ""}, {0, 1, 0}}; }
  static Value Before() { return {{1, 1, 1}, {"a", "b", "c"}, {1, 1, 1}}; }
  // Nothing of Before() remains, as the rule puts a new record in its place.
  static Value AfterMissing() { return StandInSort{}; }
};
struct ProjectMap : MapBase<StandInProject> {
  static Value A() { return {"P1", "本社倉庫", "/data/p1", 45000.5}; }
  static Value B() { return {"P2", "支店", "/data/p2", 0}; }
  static Value Before() { return {"OLD", "前の案件", "/old", 1}; }
  static Value AfterMissing() { return Before(); }  // untouched
};
struct GoodsMasterMap : MapBase<StandInGoodsMaster> {
  static Value A() { return {"G-1", 120}; }
  static Value B() { return {"G-2", 80}; }
  static Value Before() { return {"G-OLD", 1}; }
  static Value AfterMissing() { return Before(); }  // untouched
};

template <class Map>
class FormParamsMapTest : public ::testing::Test {
 protected:
  // Runs once for each map type, so the same three rules are registered repeatedly, whichever map
  // is being tested. They have to be in place before the first failed get, or AfterMissing() would
  // not hold for the stock, movement and sort records.
  static void SetUpTestSuite() {
    FormParams::SetMissingNameRule<StandInStock>(&ClearGoodsTurn);
    FormParams::SetMissingNameRule<StandInMovement>(&ClearKeys);
    FormParams::SetMissingNameRule<StandInSort>(&InitSort);
  }
  // Every test writes under names of its own: the store keeps entries for
  // the whole run.
  static QString Unique(const char* name) {
    // Joins the test, the map type and the given name, as in "SecondSetWins/<type>/key". The type
    // part is needed because the same test runs for every map. Passing all parts to one arg() call
    // fills the places in a single pass, so a "%" inside a part is not taken for a place.
    return QStringLiteral("%1/%2/%3")
        .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()),
             QString::fromLatin1(typeid(Map).name()), QString::fromLatin1(name));
  }
};

using Maps = ::testing::Types<TextMap, FlagMap, IntMap, DoubleMap, PointerMap, ColorMap, StockMap,
                              MovementMap, SortMap, ProjectMap, GoodsMasterMap>;
// Each TYPED_TEST below runs for all eleven types. A new map needs its struct with Get, Set and
// the four sample values, and an entry in this list.
TYPED_TEST_SUITE(FormParamsMapTest, Maps);

TYPED_TEST(FormParamsMapTest, MissingNameGivesFalseAndTheMapsValue) {
  // Starting from Before() shows both mistakes: a target left alone when it should be cleared, and
  // one cleared more than its rule says.
  auto target = TypeParam::Before();
  EXPECT_FALSE(TypeParam::Get(this->Unique("never-set"), target));
  EXPECT_EQ(target, TypeParam::AfterMissing());
}

TYPED_TEST(FormParamsMapTest, SecondSetWins) {
  const QString name = this->Unique("key");
  EXPECT_TRUE(TypeParam::Set(name, TypeParam::A()));
  EXPECT_TRUE(TypeParam::Set(name, TypeParam::B()));
  auto target = TypeParam::Before();
  EXPECT_TRUE(TypeParam::Get(name, target));
  EXPECT_EQ(target, TypeParam::B());
}

TYPED_TEST(FormParamsMapTest, NamesDifferingInCaseAreDifferentEntries) {
  // The names differ only in the case of one letter.
  const QString upper = this->Unique("Mode");
  const QString lower = this->Unique("mode");
  TypeParam::Set(upper, TypeParam::A());
  auto target = TypeParam::Before();
  // The lower-case name is asked for before it is set, so a store that ignores case would find the
  // other entry here.
  EXPECT_FALSE(TypeParam::Get(lower, target));
  // This set must not overwrite the upper-case entry, so A() is still expected below.
  TypeParam::Set(lower, TypeParam::B());
  EXPECT_TRUE(TypeParam::Get(upper, target));
  EXPECT_EQ(target, TypeParam::A());
}

TYPED_TEST(FormParamsMapTest, StoredValueIsACopy) {
  const QString name = this->Unique("copy");
  // The value is changed on both sides, once after the set and once after the get, and the store
  // must still give A(). For the stock record this includes the vector inside it. For a pointer
  // only the address is copied, not what it points to.
  auto written = TypeParam::A();
  TypeParam::Set(name, written);
  written = TypeParam::B();  // the caller's value changes after the set
  auto read = TypeParam::Before();
  ASSERT_TRUE(TypeParam::Get(name, read));
  EXPECT_EQ(read, TypeParam::A());
  read = TypeParam::B();  // and the reader's copy after the get
  auto again = TypeParam::Before();
  ASSERT_TRUE(TypeParam::Get(name, again));
  EXPECT_EQ(again, TypeParam::A());
}

TEST(FormParamsTest, OneNameInEveryMapGivesIndependentEntries) {
  // The name is the same for all types on purpose, so Unique() is not used. No pointer and no
  // goods master are stored under it, and those two gets have to fail although the name exists in
  // other maps.
  const QString name = QStringLiteral("Shared/Mode");
  FormParams::SetString(name, QStringLiteral("text"));
  FormParams::SetBool(name, true);
  FormParams::SetInt(name, 5);
  FormParams::SetDouble(name, 1.5);
  FormParams::SetColor(name, 0x0000FF);
  FormParams::Set(name, StandInProject{"P9", "案件", "/p9", 0});

  QString text;
  bool flag = false;
  std::int32_t integer = 0;
  double real = 0;
  // Starts as a real address, so that the null after the failed get is a visible change.
  void* pointer = &pointee1;
  kv::ColorValue color = 0;
  StandInProject project;
  // Has no missing-name rule, so "kept" must still be there after the failed get.
  StandInGoodsMaster master{"kept", 3};
  EXPECT_TRUE(FormParams::GetString(name, text));
  EXPECT_TRUE(FormParams::GetBool(name, flag));
  EXPECT_TRUE(FormParams::GetInt(name, integer));
  EXPECT_TRUE(FormParams::GetDouble(name, real));
  EXPECT_FALSE(FormParams::GetPointer(name, pointer));
  EXPECT_TRUE(FormParams::GetColor(name, color));
  EXPECT_TRUE(FormParams::Get(name, project));
  // The project record stored under this name must not be found here, since each record type has a
  // map of its own.
  EXPECT_FALSE(FormParams::Get(name, master));
  EXPECT_EQ(text, QStringLiteral("text"));
  EXPECT_TRUE(flag);
  EXPECT_EQ(integer, 5);
  EXPECT_EQ(real, 1.5);
  EXPECT_EQ(pointer, nullptr);
  EXPECT_EQ(color, 0x0000FF);
  EXPECT_EQ(project.symbol, QStringLiteral("P9"));
  EXPECT_EQ(master.goodsId, QStringLiteral("kept"));
}

TEST(FormParamsTest, NameConstantsReachTheSameEntryAsTheSpelledName) {
  // Written through the constant and read by its spelled text. If the text of the constant
  // changed, code that spells the name out would no longer find the entry.
  FormParams::SetString(kv::FormParamName::GoodsTurn, QStringLiteral("A-100"));
  QString read;
  EXPECT_TRUE(FormParams::GetString(QStringLiteral("GoodsTurn"), read));
  EXPECT_EQ(read, QStringLiteral("A-100"));
}

}  // namespace
