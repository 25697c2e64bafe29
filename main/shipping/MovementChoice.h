#pragma once

// The movement a window of movements acts on, and the guard of an entry's
// typed input against a move of the grid's row.
//
// The shipping, take-back, stock-taking and receiving-reference windows act
// on one chosen movement: the one the user last chose in the in/out grid (a
// click, the keys, the wheel). The choice is held by the movement itself
// (its side and ID), never by a grid row: after the list is filled again (a
// change, a cancel, another sort) the grid's cursor goes back onto that
// movement wherever it now stands, or no row is chosen when it is gone.
// Every button reads the movement from the choice.

#include <QString>

#include <vector>

#include "Shipmentdisplistdef.h"
#include "Wshistorydef.h"

class QWidget;
class XyxGrid;

namespace kv {

class MovementChoice {
 public:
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
  // gone, nothing is chosen) no row chosen and nothing held.
  void Apply(const ShipmentDispList& list);

 private:
  bool Matches(const MovementRow& row) const;
  // The index in list.Rows of the chosen movement; -1 when none.
  int IndexIn(const ShipmentDispList& list) const;

  bool first_ = true;
  bool held_ = false;
  MovementRow key_;
};

// While a change or an entry holds typed input, a move of the grid's cursor
// to another movement (a click, a key, a wheel notch) asks first whether
// the input is to be dropped; いいえ leaves the cursor where it is and the
// input as typed. The window drops the entry once the cursor has moved.
class EntryInputGuard {
 public:
  static constexpr char kQuestion[] = "入力した内容は登録されていません。\n入力を中止してもよろしいですか";

  // Takes the grid's OnSelectCell; `list` is the list the grid shows and
  // `owner` asks the question.
  void Attach(XyxGrid* grid, const ShipmentDispList* list, const MovementChoice* choice, QWidget* owner);
  // An entry on the chosen movement begins with these inputs as they read
  // now.
  void Begin(std::vector<QWidget*> inputs);
  void End();
  bool Active() const { return active_; }
  // Whether an input of the entry reads otherwise than when it began.
  bool Typed() const;
  // Whether a click, a key or a wheel notch on the grid leaves the entry
  // alone: input is typed and the cursor still stands on the entry's
  // movement (a click on that row, or a move the user did not agree to).
  bool KeepsEntry() const;

 private:
  static QString TextOf(const QWidget* input);
  void SelectCell(int row, bool& canSelect);

  XyxGrid* grid_ = nullptr;
  const ShipmentDispList* list_ = nullptr;
  const MovementChoice* choice_ = nullptr;
  QWidget* owner_ = nullptr;
  bool active_ = false;
  bool agreed_ = false;  // the user let the typed input go
  std::vector<QWidget*> inputs_;
  std::vector<QString> begun_;
};

}  // namespace kv
