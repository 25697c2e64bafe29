/*
 * Shows a vector of column definitions as rows of a list and writes what the user does there
 * straight back into that vector. Each row carries the index of its entry, and that index, not the
 * row's position, ties the two together: the vector is never reordered, only the order and shown
 * fields change. Fill builds the rows and Sort arranges them by caption. Swaps, moves and toggles
 * change caption or check mark and entry together. InstallEvents feeds mouse presses, double
 * clicks and drops from the viewport into these methods and the dialog's callbacks.
 */
#include "ColumnSettingList.h"

#include <QDropEvent>
#include <QMouseEvent>
#include <QTreeWidgetItem>
#include <algorithm>

#include "Kvwindowdef.h"
#include "TListView2.h"

namespace {

// Item data role in column 0 that holds the row's index into the entries. The caption cannot serve
// for this, since it changes with every move.
constexpr int kEntryRole = Qt::UserRole;

int CaptionNumber(const QTreeWidgetItem* row) {
  bool ok = false;
  const int value = row->text(0).trimmed().toInt(&ok);
  return ok ? value : 0;
}

// Watches the viewport of the list for presses, double clicks and drops.
class ViewportEvents : public QObject {
 public:
  // The view is the parent and so owns the filter. The list is held as a plain pointer and must
  // stay alive as long as the view can still receive input.
  ViewportEvents(TListView2* view, kv::ColumnSettingList* list, std::function<void()> doubleClick,
                 std::function<void(QObject*, const QPoint&)> drop)
      : QObject(view),
        view_(view),
        viewport_(view->viewport()),
        list_(list),
        doubleClick_(std::move(doubleClick)),
        drop_(std::move(drop)) {
    viewport_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Only input events are looked at: while the list is being destroyed
    // neither it nor the dialog may be touched.
    if (watched != viewport_) return false;
    switch (e->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        // The event is passed on afterwards, so the view still selects the row and can start a
        // drag. The second press of a double click arrives as MouseButtonDblClick, so a double
        // click on the check mark toggles it once, not twice.
        if (m->button() == Qt::LeftButton) list_->ToggleAt(m->position().toPoint());
        return false;
      }
      case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && doubleClick_) {
          // The press of the double click selects the row first.
          doubleClick_();
          return true;
        }
        return false;
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events. Returning
        // true keeps the view's own drag handling from overruling the decision made here.
        auto* d = static_cast<QDragMoveEvent*>(e);
        if (d->source() == view_) {
          d->setDropAction(Qt::CopyAction);
          d->accept();
        } else {
          d->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        if (d->source() == view_ && drop_) drop_(d->source(), d->position().toPoint());
        d->setDropAction(Qt::CopyAction);
        d->accept();
        // Consumed even when the callback was not run; otherwise the view would insert a copy of
        // the dragged row by itself.
        return true;
      }
      default:
        return false;
    }
  }

 private:
  TListView2* view_;
  QWidget* viewport_;
  kv::ColumnSettingList* list_;
  std::function<void()> doubleClick_;
  std::function<void(QObject*, const QPoint&)> drop_;
};

}  // namespace

kv::ColumnSettingList::ColumnSettingList(TListView2* view, std::vector<ItemDef>& items, StandardName standardName)
    : view_(view), items_(items), standardName_(std::move(standardName)) {}

void kv::ColumnSettingList::PrepareView(TListView2* view) {
  view->setRootIsDecorated(false);
  // With no indentation the rows begin at the left edge of the viewport, where ToggleAt expects
  // the check mark.
  view->setIndentation(0);
  view->setUniformRowHeights(true);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Row order belongs to Sort alone; the built-in sorting would rearrange rows behind its back.
  view->setSortingEnabled(false);
  view->header()->setSectionsClickable(false);
  view->header()->setSectionsMovable(false);
  view->setDragEnabled(true);
  view->setAcceptDrops(true);
  view->viewport()->setAcceptDrops(true);
  view->setDragDropMode(QAbstractItemView::DragDrop);
  // A drop never removes the dragged row by itself: the dialog decides.
  view->setDefaultDropAction(Qt::CopyAction);
  view->SetOnCustomDrawItem(&DrawCheckListItem);
}

void kv::ColumnSettingList::Fill() {
  view_->clear();
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    // Passing the view to the constructor appends the row and gives the view ownership. Rows start
    // in vector order and reach display order only through the Sort below.
    auto* row = new QTreeWidgetItem(view_);
    FillListItem(row, i);
  }
  Sort();
}

// Rewrites all the texts, the check mark and the entry index of a row. The entry must be a valid
// index, as it is not checked here. Without a standard-name function the key is shown instead.
void kv::ColumnSettingList::FillListItem(QTreeWidgetItem* row, int entry) {
  const ItemDef& item = items_[static_cast<std::size_t>(entry)];
  row->setData(0, kEntryRole, entry);
  row->setCheckState(0, item.shown ? Qt::Checked : Qt::Unchecked);
  row->setText(0, QString::number(item.order));
  row->setText(1, standardName_ ? standardName_(item) : item.key);
  row->setText(2, item.displayName);
  row->setText(3, QString::number(item.width));
}

// The pointer leads into the vector and is good only until the vector changes size. A row without
// an index, or with one outside the vector, gives null.
ItemDef* kv::ColumnSettingList::EntryOf(QTreeWidgetItem* row) const {
  if (!row) return nullptr;
  bool ok = false;
  const int entry = row->data(0, kEntryRole).toInt(&ok);
  if (!ok || entry < 0 || entry >= static_cast<int>(items_.size())) return nullptr;
  return &items_[static_cast<std::size_t>(entry)];
}

// Takes the rows out without deleting them, so row pointers held by callers stay valid. Captions
// compare as numbers, which puts 10 after 9, and rows with equal captions keep their relative
// order. The current row is looked up again at the end because its index may have changed.
void kv::ColumnSettingList::Sort() {
  QTreeWidgetItem* current = view_->currentItem();
  QList<QTreeWidgetItem*> rows;
  while (view_->topLevelItemCount() > 0) rows.append(view_->takeTopLevelItem(0));
  std::stable_sort(rows.begin(), rows.end(),
                   [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return CaptionNumber(a) < CaptionNumber(b); });
  view_->addTopLevelItems(rows);
  if (current) view_->SetItemIndex(view_->indexOfTopLevelItem(current));
}

void kv::ColumnSettingList::SwapListItems(QTreeWidgetItem* a, QTreeWidgetItem* b) {
  if (!a || !b || a == b) return;
  ItemDef* ea = EntryOf(a);
  ItemDef* eb = EntryOf(b);
  if (!ea || !eb) return;
  // Only the captions and orders change hands; Sort then moves the rows. With captions 3 and 4,
  // the first row becomes 4 and sorts behind the other, while both keep their entry index.
  const QString caption = a->text(0);
  a->setText(0, b->text(0));
  b->setText(0, caption);
  std::swap(ea->order, eb->order);
  Sort();
}

void kv::ColumnSettingList::MoveListItem(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
  if (!dragged || dragged == target) return;
  bool ok = false;
  const int entry = dragged->data(0, kEntryRole).toInt(&ok);
  if (!ok) return;
  // The position is taken while the dragged row is still in the list, and the new row goes in
  // front of the target. With A B C D, dropping A on C inserts at 2, giving A B A C D, and
  // deleting the old A leaves B A C D. Dropping D on B gives A D B C.
  const int at = target ? view_->indexOfTopLevelItem(target) : view_->topLevelItemCount();
  auto* moved = new QTreeWidgetItem();
  view_->insertTopLevelItem(at, moved);
  FillListItem(moved, entry);
  // The dragged row is replaced, not moved, so a caller must not use its pointer after this call.
  delete dragged;
  for (int i = 0; i < view_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = view_->topLevelItem(i);
    if (ItemDef* item = EntryOf(row)) item->order = i + 1;
    row->setText(0, QString::number(i + 1));
  }
  view_->SetItemIndex(view_->indexOfTopLevelItem(moved));
  view_->setFocus();
}

void kv::ColumnSettingList::MoveSelected(int step) {
  QTreeWidgetItem* row = SelectedRow();
  if (!row) return;
  const int index = view_->indexOfTopLevelItem(row);
  const int other = index + step;
  if (other < 0 || other >= view_->topLevelItemCount()) return;
  SwapListItems(row, view_->topLevelItem(other));
  // The row object survives the swap, so its new index can be looked up to keep it selected.
  view_->SetItemIndex(view_->indexOfTopLevelItem(row));
}

bool kv::ColumnSettingList::ToggleAt(const QPoint& pos) {
  // The limit is inclusive: x = 16 toggles, x = 17 does not.
  if (pos.x() > 16) return false;
  return Toggle(RowAt(pos));
}

bool kv::ColumnSettingList::Toggle(QTreeWidgetItem* row) {
  ItemDef* item = EntryOf(row);
  if (!item) return false;
  // The new state comes from the check mark on the row, and the entry then follows it.
  const bool checked = row->checkState(0) != Qt::Checked;
  row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  item->shown = checked;
  return true;
}

QTreeWidgetItem* kv::ColumnSettingList::RowAt(const QPoint& pos) const { return view_->itemAt(pos); }

QTreeWidgetItem* kv::ColumnSettingList::SelectedRow() const {
  const int index = view_->GetItemIndex();
  return index >= 0 ? view_->topLevelItem(index) : nullptr;
}

// Call this once per view: with a second filter each press would toggle the check mark twice and
// leave it unchanged.
void kv::ColumnSettingList::InstallEvents(std::function<void()> doubleClick,
                                          std::function<void(QObject*, const QPoint&)> drop) {
  new ViewportEvents(view_, this, std::move(doubleClick), std::move(drop));
  view_->SetOnTickToggle([this](QObject*, QTreeWidgetItem* row) { Toggle(row); });
}
