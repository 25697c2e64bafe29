/*
 * Keeps one chosen movement in step with the grid's cursor. A cursor move runs CurrentChanged,
 * which takes the movement there as key_ and tells the window if it is another one; a fill of the
 * list runs Apply, which works the other way and moves the cursor to key_. held_ says whether key_
 * counts, and first_ makes the next Apply choose the first row instead.
 */
#include "MovementChoice.h"

#include "MessageRoutines.h"
#include "MovementKeys.h"
#include "QuietCurrentNotice.h"
#include "XyxGrid.h"

namespace kv {

// ------------------------------------------------------------------ choice

void MovementChoice::Follow(ShipmentDispList& list, std::function<void()> changed) {
  changed_ = std::move(changed);
  // Both handlers keep this object's address and the list's, so neither may move or go away while
  // the grid or the list can still call them.
  const ShipmentDispList* shown = &list;
  if (XyxGrid* grid = list.Grid.data())
    grid->SetOnCurrentChanged([this, shown](QObject*) { CurrentChanged(*shown); });
  list.OnFilled = [this, shown] { Apply(*shown); };
}

void MovementChoice::CurrentChanged(const ShipmentDispList& list) {
  const bool wasHeld = held_;
  // Copied before TakeCursor overwrites key_. Going from movement A to B, Matches(was) compares B
  // with A and fails, so the change is told; from none to none nothing is.
  const MovementRow was = key_;
  TakeCursor(list);
  // A move within the chosen row (another column, a layout) is no choice.
  const bool same = wasHeld == held_ && (!held_ || Matches(was));
  if (!same && changed_) changed_();
}

void MovementChoice::Reset() {
  first_ = true;
  held_ = false;
}

void MovementChoice::Clear() {
  first_ = false;
  held_ = false;
}

bool MovementChoice::Matches(const MovementRow& row) const { return held_ && SameMovement(key_, row); }

bool MovementChoice::TakeCursor(const ShipmentDispList& list) {
  first_ = false;
  held_ = false;
  const XyxGrid* grid = list.Grid.data();
  MovementRow row;
  if (!grid || !grid->HasChoice() || !list.GetRowAt(grid->Row(), row)) return false;
  key_ = row;
  held_ = true;
  return true;
}

int MovementChoice::IndexIn(const ShipmentDispList& list) const {
  if (!held_) return -1;
  for (int i = 0; i < list.RowCount(); ++i)
    if (Matches(list.Rows[static_cast<std::size_t>(i)])) return i;
  return -1;
}

bool MovementChoice::Row(const ShipmentDispList& list, MovementRow& out) const {
  const int index = IndexIn(list);
  if (index < 0) {
    MovementRowClearKeys(out);
    return false;
  }
  // The list's row is given, not key_, so that values changed by a refill are seen.
  out = list.Rows[static_cast<std::size_t>(index)];
  return true;
}

bool MovementChoice::IsAt(const ShipmentDispList& list, int gridRow) const {
  const XyxGrid* grid = list.Grid.data();
  if (!held_ || !grid || grid->DataSource() != &list) return false;
  const int row = grid->SourceRow(gridRow);
  return row >= 0 && row < list.RowCount() && Matches(list.Rows[static_cast<std::size_t>(row)]);
}

void MovementChoice::Apply(const ShipmentDispList& list) {
  XyxGrid* grid = list.Grid.data();
  if (!grid) return;
  // Silences the notices of the cursor moves below, which would otherwise reach CurrentChanged in
  // the middle of a fill; this is why the first row is taken by a direct TakeCursor.
  const QuietCurrentNotice quiet(*grid);
  const bool shown = !grid->isHidden() && grid->DataSource() == &list && list.RowCount() > 0;
  if (first_) {
    // Used up even when no rows are shown: a later fill then chooses nothing by itself.
    first_ = false;
    if (shown) {
      grid->SetRow(grid->FixedRows());
      TakeCursor(list);
    }
    return;
  }
  if (shown && held_) {
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
      if (IsAt(list, r)) {
        grid->SetRow(r);
        return;
      }
    }
  }
  held_ = false;
  grid->ClearChoice();
}

// ------------------------------------------------------------------ keys

bool RefuseUnkeyedMovement(QWidget* parent, const MovementRow& row) {
  if (!IsUnkeyed(row)) return false;
  ShowErrorMessage(parent, "%s", UnkeyedMovementMessage(row));
  return true;
}

}  // namespace kv
