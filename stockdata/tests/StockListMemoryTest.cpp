// The stock list's own memory: its items live in pieces of the list's pool
// (each small enough for the allocator's heap), reused as items come and go
// and all given back when the list is emptied; texts that many items hold
// alike are kept once and shared, and a change of one item's text leaves
// the others as they were.
#include <gtest/gtest.h>

#include <QString>

#include "ClsStockDataList.h"
#include "ItemPool.h"
#include "StockRecord.h"

namespace {

// Item i; items 0 and 42 hold the same unit, dates, place, supplier and
// person, items 0 and 1 different ones but the unit.
StockRecord Item(int i) {
  StockRecord r;
  r.品番 = QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
  r.商品名 = QStringLiteral("品物 %1").arg(i);
  r.単位 = QStringLiteral("個");
  r.仕入日 = QStringLiteral("2024/05/%1").arg(1 + i % 3, 2, 10, QLatin1Char('0'));
  r.初回仕入日 = QStringLiteral("2024/01/%1").arg(1 + i % 2, 2, 10, QLatin1Char('0'));
  r.保管場所 = QStringLiteral("棚%1").arg(i % 7);
  r.仕入先 = QStringLiteral("仕入先%1").arg(i % 2);
  r.担当者 = QStringLiteral("担当%1").arg(i % 6);
  return r;
}

TEST(StockListMemory, ItemsLiveInPiecesOfTheListThatEmptyingGivesBack) {
  constexpr int kItems = 3000;
  for (const bool clearAll : {false, true}) {
    SCOPED_TRACE(clearAll ? "Clear" : "ClearItems");
    ClsStockDataList list;
    const kv::ItemPool& memory = list.Memory();
    for (int i = 0; i < kItems; ++i) ASSERT_TRUE(list.SetItem(Item(i)));
    // Every record with its index entries sits in the pool, in pieces that
    // each hold many of them.
    const std::size_t filled = memory.HeldBytes();
    EXPECT_GE(filled, kItems * sizeof(StockRecord));
    EXPECT_LE(filled, kItems * (sizeof(StockRecord) + 512));
    EXPECT_LE(memory.LargestPiece(), kv::ItemPool::kLargestPiece);
    EXPECT_LE(memory.HeldPieces(), static_cast<std::size_t>(kItems / 8));

    // Items replaced, removed and stored again reuse what the list holds.
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < kItems; i += 2) ASSERT_TRUE(list.RemoveItem(Item(i).品番));
      for (int i = 0; i < kItems; ++i) ASSERT_TRUE(list.SetItem(Item(i)));
    }
    EXPECT_EQ(list.Count(), kItems);
    EXPECT_LE(memory.HeldBytes(), filled);

    if (clearAll)
      list.Clear();
    else
      list.ClearItems();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(memory.HeldBytes(), 0u);
    EXPECT_EQ(memory.HeldPieces(), 0u);

    // The emptied list takes items again.
    ASSERT_TRUE(list.SetItem(Item(7)));
    ASSERT_TRUE(list.FindItem(QStringLiteral("p00007")));
    EXPECT_EQ(list.FindItem(QStringLiteral("P00007"))->商品名, QStringLiteral("品物 7"));
    EXPECT_GT(memory.HeldBytes(), 0u);
  }
}

TEST(StockListMemory, TextsManyItemsHoldAlikeAreKeptOnceAndChangedApart) {
  const struct {
    const char* field;
    QString StockRecord::*text;
  } cases[] = {
      {"単位", &StockRecord::単位},         {"仕入日", &StockRecord::仕入日},
      {"初回仕入日", &StockRecord::初回仕入日}, {"保管場所", &StockRecord::保管場所},
      {"仕入先", &StockRecord::仕入先},     {"担当者", &StockRecord::担当者},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    ClsStockDataList list;
    for (const int i : {0, 1, 42}) ASSERT_TRUE(list.SetItem(Item(i)));
    StockRecord* first = list.FindItem(QStringLiteral("P00000"));
    const StockRecord* alike = list.FindItem(QStringLiteral("P00042"));
    const StockRecord* other = list.FindItem(QStringLiteral("P00001"));
    ASSERT_TRUE(first && alike && other);
    // Equal texts built apart are one text in the list.
    ASSERT_EQ(first->*c.text, alike->*c.text);
    EXPECT_EQ((first->*c.text).constData(), (alike->*c.text).constData());
    if (first->*c.text != other->*c.text) {
      EXPECT_NE((first->*c.text).constData(), (other->*c.text).constData());
    }

    // One item's text changed: the other keeps its own.
    const QString kept = alike->*c.text;
    (first->*c.text).append(QStringLiteral("（変更）"));
    EXPECT_EQ(alike->*c.text, kept);
    EXPECT_EQ(first->*c.text, kept + QStringLiteral("（変更）"));
  }
}

}  // namespace
