#pragma once

// The movement a window of movements acts on.
//
// The shipping, take-back, stock-taking and receiving-reference windows and
// the item panel's history act on one chosen movement: the one the user last chose in the in/out grid (a
// click, the keys, the wheel, a right click). The choice follows the grid's
// every change of its current row (XyxGrid's OnCurrentChanged) and is held
// by the movement itself (its side and ID), never by a grid row: after the
// list is filled again (a change, a cancel, another sort) the grid's cursor
// goes back onto that movement wherever it now stands (kv::SameMovement),
// or no row is chosen when none was or it is gone. Every button reads the
// movement from the choice.

#include <QString>

#include <functional>

#include "Shipmentdisplistdef.h"
#include "Wshistorydef.h"

class QWidget;
class XyxGrid;

namespace kv {

class MovementChoice {
 public:
  // Follows the grid of `list` (bound already): each change of its current
  // row makes the movement there the choice (none while no row is chosen)
  // and, when that is another movement, tells `changed`; each fill of the
  // list puts the cursor back onto the choice (Apply) without telling.
  // Takes the grid's OnCurrentChanged and the list's OnFilled.
  void Follow(ShipmentDispList& list, std::function<void()> changed);
  // A list shown anew: the next Apply chooses its first movement.
  void Reset();
  // Nothing chosen (after a deletion): the next Apply leaves no row chosen.
  void Clear();
  // The movement under the grid's cursor becomes the choice; nothing is
  // chosen when the grid has no row chosen or shows no movement there. True
  // when a movement is chosen.
  bool TakeCursor(const ShipmentDispList& list);
  bool Held() const { return held_; }
  // The chosen movement as the list now holds it; false, out's keys
  // cleared, when nothing is chosen or the list no longer holds it.
  bool Row(const ShipmentDispList& list, MovementRow& out) const;
  // Whether a grid row shows the chosen movement.
  bool IsAt(const ShipmentDispList& list, int gridRow) const;
  // After the list was filled: the grid's cursor on the chosen movement
  // where it now stands (on the first one after Reset); otherwise (it is
  // gone, nothing is chosen) no row chosen and nothing held. The cursor's
  // moves made here choose nothing anew.
  void Apply(const ShipmentDispList& list);

 private:
  void CurrentChanged(const ShipmentDispList& list);

  bool Matches(const MovementRow& row) const;
  // The index in list.Rows of the chosen movement; -1 when none.
  int IndexIn(const ShipmentDispList& list) const;

  bool first_ = true;
  bool held_ = false;
  MovementRow key_;
  std::function<void()> changed_;
};

// Before a command changes or deletes the chosen movement: a movement whose
// stored row no key names alone (its ID empty or held by other rows too,
// MovementKeys.h) is refused with a message naming it. True when refused.
bool RefuseUnkeyedMovement(QWidget* parent, const MovementRow& row);

}  // namespace kv
