#pragma once

// The column list of the list-settings dialogs: one row of a TListView2 per
// column definition of the dialog's working copy, with the check mark for
// "shown", the display order as caption and the standard name, display name
// and width as sub-items. The rows are kept in display order (captions read
// as integers, text that is no number counting 0).
//
// Moving rows never creates or removes order values: a swap exchanges the
// two orders; a move renumbers every row 1..N in list order.

#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

#include "Kvsetsdef.h"

class QObject;
class QTreeWidgetItem;
class TListView2;

namespace kv {

class ColumnSettingList {
 public:
  using StandardName = std::function<QString(const ItemDef&)>;

  // The list edits `items`, which must outlive it and keep its size while
  // rows point at it.
  ColumnSettingList(TListView2* view, std::vector<ItemDef>& items, StandardName standardName);

  // Sets up the view (owner-drawn check rows, whole-row selection, drag
  // within itself, no header clicks).
  static void PrepareView(TListView2* view);

  // Clears the view, adds one row per entry and sorts by order.
  void Fill();
  void FillListItem(QTreeWidgetItem* row, int entry);
  // The entry a row points at; null for none.
  ItemDef* EntryOf(QTreeWidgetItem* row) const;
  void Sort();

  // Exchanges the captions and orders of two different rows, then sorts.
  void SwapListItems(QTreeWidgetItem* a, QTreeWidgetItem* b);
  // Puts the dragged row at the target's place (the end without a target)
  // and renumbers every row 1..N; the moved row becomes current.
  void MoveListItem(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
  // Swaps the selected row with its neighbour (-1 above, +1 below); nothing
  // without a selection or at the list's end. The row stays selected.
  void MoveSelected(int step);
  // A press at x of at most 16 pixels (viewport coordinates) on a row
  // toggles its check mark and the entry's `shown`. True when toggled.
  bool ToggleAt(const QPoint& pos);
  // Toggles the row's check mark and its entry's `shown` (Space on the
  // current row does so); false for a row of no entry.
  bool Toggle(QTreeWidgetItem* row);
  // The row under a point of the viewport, or null.
  QTreeWidgetItem* RowAt(const QPoint& pos) const;
  QTreeWidgetItem* SelectedRow() const;

  // Routes the view's presses and Space (check toggling), double clicks and
  // drops of its own rows (drop(source, point in the viewport)) to the
  // dialog.
  void InstallEvents(std::function<void()> doubleClick, std::function<void(QObject*, const QPoint&)> drop);

 private:
  TListView2* view_;
  std::vector<ItemDef>& items_;
  StandardName standardName_;
};

}  // namespace kv
