/*
 * Reads an entry's inputs as a list of texts when the entry begins and again whenever it might be
 * dropped, and asks the user only when the two lists differ. A yes is remembered until the next
 * Begin or End, so the same entry is not questioned twice. The grid's cell selection goes through
 * the same check.
 */
#include "EntryInputGuard.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include "MessageRoutines.h"
#include "XyxGrid.h"

namespace kv {

void EntryInputGuard::Attach(XyxGrid* grid, std::function<bool(int)> keepsEntry, QWidget* owner) {
  owner_ = owner;
  keepsEntry_ = std::move(keepsEntry);
  grid->SetOnSelectCell([this](QObject*, int, int row, bool& canSelect) { SelectCell(row, canSelect); });
}

void EntryInputGuard::Begin(std::vector<QWidget*> inputs) {
  // Held weakly because the reading outlives this call: a destroyed box reads as an empty text in
  // its own place.
  std::vector<QPointer<QWidget>> boxes(inputs.begin(), inputs.end());
  Begin([boxes] {
    QStringList texts;
    for (const QPointer<QWidget>& box : boxes) {
      if (const auto* line = qobject_cast<const QLineEdit*>(box.data()))
        texts << line->text();
      else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(box.data()))
        texts << memo->toPlainText();
      else
        texts << QString();
    }
    return texts;
  });
}

void EntryInputGuard::Begin(Reading read) {
  read_ = std::move(read);
  begun_ = read_ ? read_() : QStringList();
  active_ = true;
  agreed_ = false;
}

void EntryInputGuard::End() {
  active_ = false;
  agreed_ = false;
  read_ = nullptr;
  begun_.clear();
}

bool EntryInputGuard::Typed() const { return active_ && read_ && read_() != begun_; }

bool EntryInputGuard::MayDrop() {
  if (!active_ || agreed_ || !Typed()) return true;
  if (AskYesNo(owner_, kQuestion) != kAnswerYes) return false;
  agreed_ = true;
  return true;
}

void EntryInputGuard::SelectCell(int row, bool& canSelect) {
  // Without keepsEntry every row asks.
  if (keepsEntry_ && keepsEntry_(row)) return;
  if (!MayDrop()) canSelect = false;
}

}  // namespace kv
