// The per-item list of the sum lists against a plain list doing the same
// replacements the slow way: every look-up and the order of the entries
// after long runs of replacements (entries moved to the end, items dropped,
// several entries of one item, item numbers in two spellings) and the
// compactions they cause.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <random>
#include <vector>

#include "ItemKeyedList.h"

namespace {

struct Entry {
  QString 品番;
  int value = 0;
  bool operator==(const Entry&) const = default;
};

// What ItemKeyedList must do, written out.
class PlainList {
 public:
  void ReplaceAll(std::vector<Entry> fresh) { items_ = std::move(fresh); }
  void ReplaceItem(const QString& goodsTurn, const std::vector<Entry>& fresh) {
    std::erase_if(items_, [&](const Entry& e) {
      return e.品番 == goodsTurn ||
             std::any_of(fresh.begin(), fresh.end(), [&](const Entry& f) { return f.品番 == e.品番; });
    });
    items_.insert(items_.end(), fresh.begin(), fresh.end());
  }
  const Entry* Find(const QString& goodsTurn) const {
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const Entry& e) { return e.品番 == goodsTurn; });
    return it == items_.end() ? nullptr : &*it;
  }
  const std::vector<Entry>& Items() const { return items_; }

 private:
  std::vector<Entry> items_;
};

// Every key finds in the list what it finds in the plain list.
void ExpectSameFinds(const kv::ItemKeyedList<Entry>& list, const PlainList& plain, const std::vector<QString>& keys) {
  for (const QString& key : keys) {
    const Entry* expected = plain.Find(key);
    const Entry* found = list.Find(key);
    ASSERT_EQ(found == nullptr, expected == nullptr) << key.toStdString();
    if (found) {
      ASSERT_EQ(*found, *expected) << key.toStdString();
    }
  }
}

TEST(ItemKeyedList, FindsWhatAPlainListFindsThroughReplacementsAndCompactions) {
  const std::vector<QString> keys = {QStringLiteral("A1"), QStringLiteral("a1"), QStringLiteral("B2"),
                                     QStringLiteral("C3"), QStringLiteral("D4"), QStringLiteral("E5"),
                                     QStringLiteral("F6"), QStringLiteral("Ｇ7")};
  std::mt19937 random(20261214);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  kv::ItemKeyedList<Entry> list;
  PlainList plain;
  int value = 0;
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    const QString goodsTurn = keys[static_cast<std::size_t>(pick(static_cast<int>(keys.size())))];
    std::vector<Entry> fresh;
    switch (pick(8)) {
      case 0:  // the item dropped
        break;
      case 1:  // entries of other items come along, one of them twice
        for (int k = 0; k < 3; ++k) fresh.push_back({keys[static_cast<std::size_t>(pick(4))], ++value});
        break;
      case 2:  // two entries of the item itself
        fresh = {{goodsTurn, ++value}, {goodsTurn, ++value}};
        break;
      case 3:  // every entry replaced
        for (int k = 0; k < 12; ++k)
          fresh.push_back({keys[static_cast<std::size_t>(pick(static_cast<int>(keys.size())))], ++value});
        plain.ReplaceAll(fresh);
        list.ReplaceAll(fresh);
        continue;
      default:  // the usual: the item's one new entry
        fresh = {{goodsTurn, ++value}};
        break;
    }
    plain.ReplaceItem(goodsTurn, fresh);
    list.ReplaceItem(goodsTurn, fresh);
    ASSERT_NO_FATAL_FAILURE(ExpectSameFinds(list, plain, keys));
    if (step % 97 == 0) {
      ASSERT_EQ(list.Items(), plain.Items());
    }
  }
  EXPECT_EQ(list.Items(), plain.Items());
}

// Thousands of item numbers: the index grows, items leave from among
// others (the ones stored after them in the index still found), some come
// back with two entries, and every look-up finds what the plain list finds.
TEST(ItemKeyedList, ManyItemsComeAndGoAndStayFound) {
  std::vector<QString> keys;
  for (int i = 0; i < 2000; ++i) keys.push_back(QStringLiteral("K%1").arg(i));
  kv::ItemKeyedList<Entry> list;
  PlainList plain;
  int value = 0;
  const auto replace = [&](const QString& goodsTurn, const std::vector<Entry>& fresh) {
    list.ReplaceItem(goodsTurn, fresh);
    plain.ReplaceItem(goodsTurn, fresh);
  };
  for (const QString& key : keys) replace(key, {{key, ++value}});
  for (std::size_t i = 0; i < keys.size(); i += 3) replace(keys[i], {});
  for (std::size_t i = 0; i < keys.size(); i += 5) replace(keys[i], {{keys[i], ++value}, {keys[i], ++value}});
  for (std::size_t i = 1; i < keys.size(); i += 7) replace(keys[i], {{keys[i], ++value}});
  ExpectSameFinds(list, plain, keys);
  EXPECT_EQ(list.Items(), plain.Items());
}

}  // namespace
