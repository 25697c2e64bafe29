#pragma once

// An ordered list of per-item entries (anything with a 品番) with a lookup
// by item number. Replacing one item's entries moves them to the end, as
// the sum lists require, in constant time: the old entries are only marked
// removed and the list is compacted once enough of them have gathered.

#include <QHash>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kv {

template <class Entry>
class ItemKeyedList {
  // The index is one table of positions with no text of its own: slot k
  // holds 1 + the position of the first live entry of an item number (0:
  // free), found by that entry's item number from the number's hash on
  // (linear probing, at most half the slots used). The positions of an
  // item's further entries, which hardly any item has, are listed aside.
  // So the index takes one block of memory, whatever the number of items.
  using Slot = std::uint32_t;

 public:
  // Replaces every entry.
  void ReplaceAll(std::vector<Entry> fresh) {
    items_ = std::move(fresh);
    dead_.assign(items_.size(), 0);
    deadCount_ = 0;
    Reindex();
  }

  // Removes the entries of `goodsTurn` and of every item number in `fresh`,
  // then appends `fresh` at the end.
  void ReplaceItem(const QString& goodsTurn, std::vector<Entry> fresh) {
    if (fresh.size() == 1 && fresh.front().品番 == goodsTurn) {
      // The usual case, an item's entry in place of its entries before:
      // one look-up.
      if (table_.empty()) Grow(16);
      const std::size_t slot = SlotOf(goodsTurn);
      if (table_[slot] != 0) {
        Kill(table_[slot] - 1);
        table_[slot] = ToSlot(items_.size());
      } else {
        Fill(goodsTurn, slot, items_.size());
      }
      items_.push_back(std::move(fresh.front()));
      dead_.push_back(0);
    } else {
      Remove(goodsTurn);
      for (const Entry& e : fresh) Remove(e.品番);
      for (Entry& e : fresh) {
        Place(e.品番, items_.size());
        items_.push_back(std::move(e));
        dead_.push_back(0);
      }
    }
    if (deadCount_ > 64 && deadCount_ * 2 > items_.size()) Compact();
  }

  // The first entry with exactly this item number, or null.
  const Entry* Find(const QString& goodsTurn) const {
    if (table_.empty()) return nullptr;
    const Slot at = table_[SlotOf(goodsTurn)];
    return at == 0 ? nullptr : &items_[at - 1];
  }

  void Clear() { ReplaceAll({}); }

  // The live entries in order.
  const std::vector<Entry>& Items() const {
    if (deadCount_ > 0) const_cast<ItemKeyedList*>(this)->Compact();
    return items_;
  }

 private:
  static Slot ToSlot(std::size_t pos) { return static_cast<Slot>(pos + 1); }
  std::size_t Mask() const { return table_.size() - 1; }
  std::size_t Home(const QString& goodsTurn) const { return qHash(goodsTurn) & Mask(); }

  // The slot of this item number, or the free slot where it would go. The
  // table must not be empty.
  std::size_t SlotOf(const QString& goodsTurn) const {
    std::size_t slot = Home(goodsTurn);
    while (table_[slot] != 0 && items_[table_[slot] - 1].品番 != goodsTurn) slot = (slot + 1) & Mask();
    return slot;
  }

  // An item number not in the table takes the free slot `slot` its probe
  // found, its first entry at `pos`.
  void Fill(const QString& goodsTurn, std::size_t slot, std::size_t pos) {
    if (2 * (used_ + 1) > table_.size()) {
      Grow(2 * (used_ + 1));
      slot = SlotOf(goodsTurn);
    }
    table_[slot] = ToSlot(pos);
    ++used_;
  }

  void Remove(const QString& goodsTurn) {
    if (table_.empty()) return;
    std::size_t slot = SlotOf(goodsTurn);
    if (table_[slot] == 0) return;
    Kill(table_[slot] - 1);
    // The slot is freed; the entries after it that could stand in it move
    // back, so that every item number stays where its probe finds it.
    table_[slot] = 0;
    --used_;
    for (std::size_t next = (slot + 1) & Mask(); table_[next] != 0; next = (next + 1) & Mask()) {
      const std::size_t home = Home(items_[table_[next] - 1].品番);
      // The entry at `next` may move to `slot` when its home is not in the
      // cyclic range (slot, next].
      const bool stays = slot <= next ? (home > slot && home <= next) : (home > slot || home <= next);
      if (stays) continue;
      table_[slot] = table_[next];
      table_[next] = 0;
      slot = next;
    }
  }

  // Marks the entries of the item whose first entry is at `first` removed.
  void Kill(std::size_t first) {
    dead_[first] = 1;
    ++deadCount_;
    const auto more = more_.find(first);
    if (more == more_.end()) return;
    for (const std::size_t pos : more->second) dead_[pos] = 1;
    deadCount_ += more->second.size();
    more_.erase(more);
  }

  void Compact() {
    std::vector<Entry> live;
    live.reserve(items_.size() - deadCount_);
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (!dead_[i]) live.push_back(std::move(items_[i]));
    items_ = std::move(live);
    dead_.assign(items_.size(), 0);
    deadCount_ = 0;
    Reindex();
  }

  void Reindex() {
    table_.clear();
    more_.clear();
    used_ = 0;
    Grow(2 * items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) Place(items_[i].品番, i);
  }

  // A table of at least `least` slots (a power of two, at least 16) with
  // the item numbers it held.
  void Grow(std::size_t least) {
    std::size_t wanted = 16;
    while (wanted < least) wanted *= 2;
    if (wanted <= table_.size()) return;
    std::vector<Slot> old(wanted, 0);
    old.swap(table_);
    for (const Slot at : old) {
      if (at == 0) continue;
      std::size_t slot = Home(items_[at - 1].品番);
      while (table_[slot] != 0) slot = (slot + 1) & Mask();
      table_[slot] = at;
    }
  }

  // The entry at `pos` is the last one of its item number.
  void Place(const QString& goodsTurn, std::size_t pos) {
    if (table_.empty()) Grow(16);
    const std::size_t slot = SlotOf(goodsTurn);
    if (table_[slot] == 0)
      Fill(goodsTurn, slot, pos);
    else
      more_[table_[slot] - 1].push_back(pos);
  }

  std::vector<Entry> items_;
  std::vector<char> dead_;
  std::size_t deadCount_ = 0;
  std::vector<Slot> table_;
  std::size_t used_ = 0;  // slots in use
  // First position -> the positions of the item's further entries.
  std::unordered_map<std::size_t, std::vector<std::size_t>> more_;
};

}  // namespace kv
