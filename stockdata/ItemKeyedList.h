#pragma once

// An ordered list of per-item entries (anything with a 品番) with a lookup
// by item number. Replacing one item's entries moves them to the end, as
// the sum lists require, in constant time: the old entries are only marked
// removed and the list is compacted once enough of them have gathered.

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

namespace kv {

template <class Entry>
class ItemKeyedList {
  // The positions of an item number's live entries, in list order: almost
  // every item has one entry, held without a list of its own.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Positions {
    std::size_t first = kNone;
    std::vector<std::size_t> more;
  };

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
      Positions& p = positions_[goodsTurn];
      if (p.first != kNone) Kill(p);
      p = Positions{items_.size(), {}};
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
    const auto it = positions_.constFind(goodsTurn);
    return it == positions_.constEnd() ? nullptr : &items_[it->first];
  }

  void Clear() { ReplaceAll({}); }

  // The live entries in order.
  const std::vector<Entry>& Items() const {
    if (deadCount_ > 0) const_cast<ItemKeyedList*>(this)->Compact();
    return items_;
  }

 private:
  void Remove(const QString& goodsTurn) {
    const auto it = positions_.find(goodsTurn);
    if (it == positions_.end()) return;
    Kill(*it);
    positions_.erase(it);
  }

  // Marks the entries at these positions removed.
  void Kill(const Positions& p) {
    dead_[p.first] = 1;
    for (const std::size_t pos : p.more) dead_[pos] = 1;
    deadCount_ += 1 + p.more.size();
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
    positions_.clear();
    positions_.reserve(static_cast<qsizetype>(items_.size()));
    for (std::size_t i = 0; i < items_.size(); ++i) Place(items_[i].品番, i);
  }

  // The entry at `pos` is the last one of its item number.
  void Place(const QString& goodsTurn, std::size_t pos) {
    Positions& p = positions_[goodsTurn];
    if (p.first == kNone)
      p.first = pos;
    else
      p.more.push_back(pos);
  }

  std::vector<Entry> items_;
  std::vector<char> dead_;
  std::size_t deadCount_ = 0;
  QHash<QString, Positions> positions_;
};

}  // namespace kv
