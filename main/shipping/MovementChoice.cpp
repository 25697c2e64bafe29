#include "MovementChoice.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "MessageRoutines.h"
#include "XyxGrid.h"

namespace kv {

// ------------------------------------------------------------------ choice

void MovementChoice::Reset() {
  first_ = true;
  held_ = false;
}

void MovementChoice::Clear() {
  first_ = false;
  held_ = false;
}

bool MovementChoice::Matches(const MovementRow& row) const {
  if (!held_ || row.Side != key_.Side) return false;
  if (!key_.ID.isEmpty()) return row.ID == key_.ID;
  // A row stored without an ID: known by its serial number and its time.
  return row.ID.isEmpty() && row.品番 == key_.品番 && row.通し番号 == key_.通し番号 && row.日付 == key_.日付 &&
         row.時刻 == key_.時刻;
}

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
  const bool shown = !grid->isHidden() && grid->DataSource() == &list && list.RowCount() > 0;
  if (first_) {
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

// ------------------------------------------------------------------ entry guard

void EntryInputGuard::Attach(XyxGrid* grid, const ShipmentDispList* list, const MovementChoice* choice,
                             QWidget* owner) {
  grid_ = grid;
  list_ = list;
  choice_ = choice;
  owner_ = owner;
  grid->SetOnSelectCell([this](QObject*, int, int row, bool& canSelect) { SelectCell(row, canSelect); });
}

QString EntryInputGuard::TextOf(const QWidget* input) {
  if (const auto* line = qobject_cast<const QLineEdit*>(input)) return line->text();
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(input)) return memo->toPlainText();
  return QString();
}

void EntryInputGuard::Begin(std::vector<QWidget*> inputs) {
  inputs_ = std::move(inputs);
  begun_.clear();
  for (const QWidget* input : inputs_) begun_.push_back(TextOf(input));
  active_ = true;
  agreed_ = false;
}

void EntryInputGuard::End() {
  active_ = false;
  agreed_ = false;
  inputs_.clear();
  begun_.clear();
}

bool EntryInputGuard::Typed() const {
  if (!active_) return false;
  for (std::size_t i = 0; i < inputs_.size(); ++i)
    if (TextOf(inputs_[i]) != begun_[i]) return true;
  return false;
}

bool EntryInputGuard::KeepsEntry() const {
  return Typed() && grid_ && grid_->HasChoice() && choice_ && choice_->IsAt(*list_, grid_->Row());
}

void EntryInputGuard::SelectCell(int row, bool& canSelect) {
  if (!active_ || agreed_ || !list_ || !choice_ || choice_->IsAt(*list_, row) || !Typed()) return;
  if (AskYesNo(owner_, kQuestion) != kAnswerYes) {
    canSelect = false;
    return;
  }
  agreed_ = true;
}

}  // namespace kv
