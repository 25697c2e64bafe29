/*
 * Checks which movement rows the in/out conditions and the trash set leave in a list, without a
 * database. A fixed sample of nine rows goes through kv::RemoveExcludedMovements, and the IDs that
 * remain are compared, in order, with those expected. A second table calls IsOutsideDateRange
 * directly for the edges of the date range. The cases share no state, because the sample is
 * rebuilt for each one.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "Shipmentdisplistdef.h"
#include "summary/SummaryInOutList.h"

namespace {

// Starts from MovementRowInit, so the fields not passed in hold their initial values rather than
// leftovers.
MovementRow Row(const char* id, int side, int kind, const char* turn, const char* name, const char* supplier,
                const char* destination, const char* date) {
  MovementRow row;
  MovementRowInit(row);
  row.ID = QString::fromUtf8(id);
  row.Side = side;
  row.種別 = kind;
  row.品番 = QString::fromUtf8(turn);
  row.商品名 = QString::fromUtf8(name);
  row.仕入先 = QString::fromUtf8(supplier);
  row.出庫先 = QString::fromUtf8(destination);
  row.日付 = QString::fromUtf8(date);
  return row;
}

// Receiving rows (side 0) of the kinds 0/1/4/5/8, shipment rows (side 1) of
// 2/3/6/7; one row without a date.
std::vector<MovementRow> Sample() {
  // The expected lists below depend on this order and on these values. Changing a row means
  // checking every case again.
  return {
      Row("r1", 0, 0, "AB1", "紙箱", "山田商店", "", "2024/01/10"),
      Row("r2", 0, 1, "AB", "木箱", "", "", "2024/02/01"),
      Row("r3", 0, 4, "XAB", "封筒", "山田商店", "", "2023/12/31"),
      Row("r4", 0, 5, "ab2", "箱セット", "Yamada", "", ""),
      Row("r5", 0, 8, "C1", "", "", "", "2024/03/05"),
      Row("s1", 1, 2, "AB1", "紙箱", "", "東京支店", "2024/01/20"),
      Row("s2", 1, 3, "XAB", "封筒", "", "大阪支店", "2024/02/29"),
      Row("s3", 1, 6, "C1", "", "", "", "2024/03/01"),
      Row("s4", 1, 7, "AB", "木箱", "", "東京", "2024/03/31"),
  };
}

// The removal edits the list in place, so each call fills a new one. The IDs come back in list
// order, so a reordering fails a case just as a missing row does.
QStringList KeptIds(const kv::InOutConditions& conditions, const QSet<QString>& trash = {}) {
  ShipmentDispList list;
  ShipmentDispListInit(list);
  list.Rows = Sample();
  kv::RemoveExcludedMovements(list, conditions, trash);
  QStringList ids;
  for (const MovementRow& row : list.Rows) ids << row.ID;
  return ids;
}

struct FilterCase {
  const char* what;
  kv::InOutConditions conditions;
  QStringList kept;
};

// Changes start from default conditions, so a case states only the fields it is about.
kv::InOutConditions With(std::function<void(kv::InOutConditions&)> set) {
  kv::InOutConditions c;
  set(c);
  return c;
}

TEST(SummaryInOutFilter, ConditionsKeepTheRowsTheyDescribeInOrder) {
  // The prefix "AB" keeps AB1 and AB, but not XAB, where it is not at the start, nor ab2, where
  // the letter case differs. A dataType of 1 keeps the rows of side 0, and 2 those of side 1.
  const FilterCase cases[] = {
      {"no condition", {}, {"r1", "r2", "r3", "r4", "r5", "s1", "s2", "s3", "s4"}},
      {"item number is a prefix, compared exactly",
       With([](auto& c) { c.goodsTurn = QStringLiteral("AB"); }),
       {"r1", "r2", "s1", "s4"}},
      {"goods name as a substring", With([](auto& c) { c.tradeName = QStringLiteral("箱"); }),
       {"r1", "r2", "r4", "s1", "s4"}},
      {"supplier: case counts, an empty field never matches",
       With([](auto& c) { c.supplierName = QStringLiteral("山田"); }),
       {"r1", "r3"}},
      {"supplier in latin letters is case sensitive",
       With([](auto& c) { c.supplierName = QStringLiteral("yamada"); }),
       {}},
      {"destination", With([](auto& c) { c.shipmentName = QStringLiteral("東京"); }), {"s1", "s4"}},
      {"receiving data only", With([](auto& c) { c.dataType = 1; }), {"r1", "r2", "r3", "r4", "r5"}},
      {"shipment data only", With([](auto& c) { c.dataType = 2; }), {"s1", "s2", "s3", "s4"}},
      {"range with only an end date drops rows without a date and after the end",
       With([](auto& c) {
         // r2 is dated on the end day itself and stays; r4 has no date and goes, as do r5, s2, s3
         // and s4, which are later.
         c.dayRange = true;
         c.endDay = QStringLiteral("2024/02/01");
       }),
       {"r1", "r2", "r3", "s1"}},
      {"range with both ends counts them inclusively",
       With([](auto& c) {
         // s1 lies on the start day and s3 on the end day, and both stay. r1 is ten days too early
         // and s4 is past the end.
         c.dayRange = true;
         c.startDay = QStringLiteral("2024/01/20");
         c.endDay = QStringLiteral("2024/03/01");
       }),
       {"r2", "s1", "s2", "s3"}},
      {"range on with both dates empty removes nothing",
       With([](auto& c) { c.dayRange = true; }),
       {"r1", "r2", "r3", "r4", "r5", "s1", "s2", "s3", "s4"}},
      {"range off ignores the dates",
       With([](auto& c) { c.startDay = QStringLiteral("2099/01/01"); }),
       {"r1", "r2", "r3", "r4", "r5", "s1", "s2", "s3", "s4"}},
      {"conditions combine",
       With([](auto& c) {
         // A row has to meet all the conditions: the prefix leaves r1, r2, s1 and s4, the data
         // type s1 and s4, and the name only s4.
         c.goodsTurn = QStringLiteral("AB");
         c.dataType = 2;
         c.tradeName = QStringLiteral("木");
       }),
       {"s4"}},
  };
  for (const FilterCase& c : cases) EXPECT_EQ(KeptIds(c.conditions), c.kept) << c.what;
}

TEST(SummaryInOutFilter, TrashItemsNeverStayWhateverTheirLetterCase) {
  // The trash set holds item numbers as the database compares them.
  const QSet<QString> trash = {QStringLiteral("ab"), QStringLiteral("c1")};
  // The match ignores case but takes the whole number: "ab" removes r2 and s4 (AB) and leaves AB1,
  // ab2 and XAB.
  EXPECT_EQ(KeptIds({}, trash), QStringList({"r1", "r3", "r4", "s1", "s2"}));
}

TEST(SummaryInOutFilter, DateRangeTable) {
  // An empty start or end leaves that side open, and a date equal to a bound is inside. A row
  // without a date is outside once an end is given, but inside when both bounds are empty.
  struct Case {
    bool on;
    const char* date;
    const char* start;
    const char* end;
    bool outside;
  } cases[] = {
      {false, "", "2024/01/01", "2024/12/31", false}, {true, "", "", "", false},
      {true, "", "", "2024/12/31", true},             {true, "2024/01/01", "2024/01/01", "", false},
      {true, "2023/12/31", "2024/01/01", "", true},   {true, "2024/12/31", "", "2024/12/31", false},
      {true, "2025/01/01", "", "2024/12/31", true},   {true, "1999/01/01", "", "2024/12/31", false},
  };
  for (const Case& c : cases) {
    MovementRow row = Row("x", 0, 0, "A", "", "", "", c.date);
    EXPECT_EQ(IsOutsideDateRange(c.on, row, QString::fromUtf8(c.start), QString::fromUtf8(c.end)), c.outside)
        << c.date << " " << c.start << "-" << c.end;
  }
}

}  // namespace
