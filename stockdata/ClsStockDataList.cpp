/*
 * Holds the stock items in two maps that change together: items_ keeps a record under its exact
 * item number, and folded_ leads from the case-folded number to the spellings stored. Lookup tries
 * the first map and falls back on the second. Changes pass through TouchItem or Touch, which raise
 * the version and gather folded keys until TakeChangedKeys hands them over. The nodes of both maps
 * lie in pool_, so emptying them and releasing the pool belong together in DropItems.
 */
#include "ClsStockDataList.h"

#include "ItemKeyFold.h"

ClsStockDataList GlobalStockList;

namespace {

// Beyond this many changed items since the view last asked, every item
// counts as changed: sorting out the changed rows would cost as much.
constexpr std::size_t kMaxTrackedChanges = 1024;

}  // namespace

ClsStockDataList::~ClsStockDataList() {
  Clear();
  // view_ is emptied before the call, so a view that asks the list back from ListDestroyed finds
  // no view set.
  if (kv::StockListView* view = view_) {
    view_ = nullptr;
    view->ListDestroyed();
  }
}

bool ClsStockDataList::Clear() {
  columnDefs_.clear();
  DropItems();
  Touch();
  if (view_) view_->ListCleared();
  return true;
}

bool ClsStockDataList::ClearItems() {
  Touch();
  DropItems();
  return true;
}

void ClsStockDataList::DropItems() {
  // Both maps must be empty before the pool releases its pieces, since their nodes lie in that
  // memory.
  items_.clear();
  folded_.clear();
  sharedTexts_.clear();
  pool_.Release();
}

void ClsStockDataList::ShareTexts(StockRecord& record) {
  for (QString* text : {&record.単位, &record.仕入日, &record.初回仕入日, &record.保管場所, &record.仕入先,
                        &record.担当者}) {
    if (text->isEmpty()) continue;
    const auto kept = sharedTexts_.constFind(*text);
    // Assigning the kept QString makes the record refer to its buffer and drop its own copy. A
    // kept text stays until DropItems, even when no record uses it any more.
    if (kept == sharedTexts_.constEnd())
      sharedTexts_.insert(*text);
    else
      *text = *kept;
  }
}

bool ClsStockDataList::SetItem(StockRecord record) {
  if (record.品番.isEmpty()) return false;
  TouchItem(record.品番);
  ShareTexts(record);
  // The key is copied out first because the record is moved into the map. "A001" and "a001" become
  // two items but share one entry of folded_, which then holds both spellings.
  const QString goodsTurn = record.品番;
  // A load hands the items over mostly in item-number order: the end is
  // then the place to insert, found without a search.
  items_.insert_or_assign(items_.end(), goodsTurn, std::move(record));
  folded_.try_emplace(folded_.end(), kv::FoldLetterCase(goodsTurn))->second.insert(goodsTurn);
  return true;
}

ClsStockDataList::ItemMap::const_iterator ClsStockDataList::Lookup(
    const QString& goodsTurn) const {
  const auto exact = items_.find(goodsTurn);
  if (exact != items_.end()) return exact;
  const auto spellings = folded_.find(kv::FoldLetterCase(goodsTurn));
  if (spellings == folded_.end() || spellings->second.empty()) return items_.end();
  return items_.find(*spellings->second.begin());
}

StockRecord* ClsStockDataList::FindItem(const QString& goodsTurn) {
  const auto it = Lookup(goodsTurn);
  // The caller may write through the pointer, so the mere lookup counts as a change; readers
  // should use the const overload.
  if (it != items_.end()) TouchItem(it->first);
  return it == items_.end() ? nullptr : &items_.find(it->first)->second;
}

const StockRecord* ClsStockDataList::FindItem(const QString& goodsTurn) const {
  const auto it = Lookup(goodsTurn);
  return it == items_.end() ? nullptr : &it->second;
}

bool ClsStockDataList::CollectByGoodsId(const QString& goodsId, QStringList& goodsTurns) const {
  goodsTurns.clear();
  const QString key = kv::FoldLetterCase(goodsId);
  for (const auto& [goodsTurn, record] : items_)
    if (record.商品ID.size() == key.size() && kv::FoldLetterCase(record.商品ID) == key)
      goodsTurns.append(goodsTurn);
  return true;
}

bool ClsStockDataList::CollectGoodsTurns(QStringList& goodsTurns) const {
  goodsTurns.clear();
  for (const auto& item : items_) goodsTurns.append(item.first);
  return true;
}

bool ClsStockDataList::CopyGoodsTurnsTo(std::set<QString>& goodsTurns) const {
  goodsTurns.clear();
  for (const auto& item : items_) goodsTurns.insert(item.first);
  return true;
}

bool ClsStockDataList::FirstGoodsTurn(QString& goodsTurn) const {
  if (items_.empty()) return false;
  goodsTurn = items_.begin()->first;
  return true;
}

bool ClsStockDataList::RemoveItem(const QString& goodsTurn) {
  const auto it = Lookup(goodsTurn);
  if (it == items_.end()) return true;
  // The stored spelling may differ from the one asked for, and the copy must outlive the erased
  // node to clear the index as well.
  const QString key = it->first;
  TouchItem(key);
  const QString foldedKey = kv::FoldLetterCase(key);
  items_.erase(key);
  auto spellings = folded_.find(foldedKey);
  if (spellings != folded_.end()) {
    spellings->second.erase(key);
    if (spellings->second.empty()) folded_.erase(spellings);
  }
  return true;
}

const ItemDef& ClsStockDataList::ColumnDefAt(int gridColumn) const {
  static const ItemDef empty;
  if (gridColumn < 0 || gridColumn >= static_cast<int>(columnDefs_.size())) return empty;
  return columnDefs_[static_cast<std::size_t>(gridColumn)];
}

void ClsStockDataList::SetView(kv::StockListView* view) {
  kv::StockListView* before = view_;
  view_ = view;
  Touch();
  if (before && before != view) before->ViewReplaced();
}

void ClsStockDataList::TouchItem(const QString& goodsTurn) {
  ++version_;
  if (changedAll_) return;
  changedKeys_.insert(kv::FoldLetterCase(goodsTurn));
  // The 1024th distinct key is still tracked; the 1025th turns tracking off until the next
  // TakeChangedKeys.
  if (changedKeys_.size() > kMaxTrackedChanges) changedAll_ = true;
}

bool ClsStockDataList::TakeChangedKeys(std::set<QString>& foldedKeys) {
  const bool known = !changedAll_;
  foldedKeys.clear();
  if (known) foldedKeys.swap(changedKeys_);
  changedAll_ = false;
  changedKeys_.clear();
  return known;
}

bool FindStockInList(const ClsStockDataList& list, const QString& goodsTurn, StockRecord& record) {
  if (const StockRecord* found = list.FindItem(goodsTurn)) {
    record = *found;
    return true;
  }
  StockRecordClearGoodsTurn(record);
  return false;
}
