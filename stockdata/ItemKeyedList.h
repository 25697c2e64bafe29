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
    Remove(goodsTurn);
    for (const Entry& e : fresh) Remove(e.品番);
    for (Entry& e : fresh) {
      positions_[e.品番].push_back(items_.size());
      items_.push_back(std::move(e));
      dead_.push_back(0);
    }
    if (deadCount_ > 64 && deadCount_ * 2 > items_.size()) Compact();
  }

  // The first entry with exactly this item number, or null.
  const Entry* Find(const QString& goodsTurn) const {
    const auto it = positions_.constFind(goodsTurn);
    return it == positions_.constEnd() || it->empty() ? nullptr : &items_[it->front()];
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
    for (const std::size_t pos : *it) {
      dead_[pos] = 1;
      ++deadCount_;
    }
    positions_.erase(it);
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
    for (std::size_t i = 0; i < items_.size(); ++i) positions_[items_[i].品番].push_back(i);
  }

  std::vector<Entry> items_;
  std::vector<char> dead_;
  std::size_t deadCount_ = 0;
  // Item number -> positions of its live entries, in list order.
  QHash<QString, std::vector<std::size_t>> positions_;
};

}  // namespace kv
