#pragma once

// The guard of an entry's typed input: while a window holds an entry (a
// change, a receiving, a stock-taking ...) whose inputs read otherwise than
// when it began, whatever would drop the entry (a click, a key or a wheel
// notch that chooses another row or another folder) asks first
// "入力した内容は登録されていません。入力を中止してもよろしいですか"; いいえ
// leaves the choice and the input as they were. Once the user let the input
// go, the entry's window drops it; the next entry begins anew.
//
// The one guard of every window that takes typed input: the movement
// windows put it on their grid of movements, the item panel asks it before
// the stock list or the folder tree choose another item or folder.
//
// User-interface thread only.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;
class XyxGrid;

namespace kv {

class EntryInputGuard {
 public:
  static constexpr char kQuestion[] = "入力した内容は登録されていません。\n入力を中止してもよろしいですか";

  // The state of an entry's inputs as text: two readings that differ mean
  // that something was typed in between.
  using Reading = std::function<QStringList()>;

  // The window that asks.
  void SetOwner(QWidget* owner) { owner_ = owner; }
  // Guards the grid's moves (takes its OnSelectCell): a move of the cursor
  // to a row where keepsEntry(row) is false asks first (MayDrop).
  void Attach(XyxGrid* grid, std::function<bool(int row)> keepsEntry, QWidget* owner);

  // An entry begins with its inputs as they read now: the texts of these
  // boxes (line edits and memos), or what `read` gives.
  void Begin(std::vector<QWidget*> inputs);
  void Begin(Reading read);
  void End();
  bool Active() const { return active_; }
  // Whether the inputs read otherwise than when the entry began.
  bool Typed() const;
  // Whether the entry may be dropped: true without an entry, without typed
  // input or once the user let it go; otherwise asks (no when refused).
  bool MayDrop();

 private:
  void SelectCell(int row, bool& canSelect);

  QWidget* owner_ = nullptr;
  std::function<bool(int)> keepsEntry_;
  bool active_ = false;
  bool agreed_ = false;  // the user let the typed input go
  Reading read_;
  QStringList begun_;
};

}  // namespace kv
