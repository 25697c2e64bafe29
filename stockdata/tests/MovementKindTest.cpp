// The kinds of movement rows as files store them: each stored number names
// one kind on one side of the in/out list, and rows written by other
// versions (numbers of the other side, of no kind, none at all) read and
// show as the lists have always shown them.

#include <gtest/gtest.h>

#include "MovementKind.h"
#include "UnsetMarkers.h"

namespace {

struct KindCase {
  std::int32_t stored;
  const char* receivingText;   // shown on a receiving-history row
  const char* shipmentText;    // shown on a shipment row
  std::int32_t receivingRead;  // the 種別 a receiving-history row reads as
  std::int32_t shipmentRead;   // the 種別 a shipment row reads as
};

TEST(MovementKindTest, EveryStoredNumberShowsAndReadsAsItsSideHasIt) {
  const KindCase cases[] = {
      {0, "入庫", "不明", 0, 2}, {1, "取戻", "不明", 1, 1},   {2, "不明", "出庫", 0, 2},
      {3, "不明", "返品", 0, 3}, {4, "棚卸", "不明", 4, 4},   {5, "合成", "不明", 5, 5},
      {6, "不明", "分解", 0, 6}, {7, "不明", "部品", 0, 7},   {8, "還元", "不明", 8, 8},
      {9, "不明", "不明", 0, 9}, {-1, "不明", "不明", 0, -1}, {kv::kUnsetInt, "不明", "不明", 0, 2},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(kv::MovementKindText(c.stored, true), QString::fromUtf8(c.receivingText));
    EXPECT_EQ(kv::MovementKindText(c.stored, false), QString::fromUtf8(c.shipmentText));
    EXPECT_EQ(kv::ReceivingKindAsRead(c.stored), c.receivingRead);
    EXPECT_EQ(kv::ShipmentKindAsRead(c.stored), c.shipmentRead);
  }
}

}  // namespace
