#pragma once

// XyxSrchItemEdit: a one-line box that offers a drop-down list of the
// entries of Items that begin with the typed text (names of masters, trade
// names, goods IDs). The list follows 400 ms after the last request; the
// user moves through it with the arrow keys or the mouse and takes an entry
// with Enter or a click, which puts its text into the box and hands its
// object to OnSetEditObjectFromList.
//
// Who requests the list: the Down key, a left press in a box of a
// drop-down-list style, the side button, a typed change while
// UpdateListAtChange is set and an OnChange handler is assigned, and windows
// through RequestList. A text the program sets never opens the list.
//
// All search boxes share one list window. Each fill binds it to the box
// that fills it and moves it under that box (into the box's window, so it
// takes the mouse also while that window is modal). The list hides when the
// box is left, on Escape (which then goes no further), when the application or the box's window loses
// activation, when the input method starts composing, and through
// HideSrchItemList().
//
// Colours, frame, own painting and the paste rule are those of the library's
// one-line boxes (kv::StateLineEdit); a paste refuses only a carriage return
// while BlockReturnKey is set.

#include "ComboTypes.h"
#include "StateLineEdit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>

class QTimer;
class QToolButton;
class QListWidget;
class QWidget;

namespace kv {

class SrchItemList;
class SrchListBox;

// The texts of a search box, each with an optional object (a null QVariant
// when none).
class SrchItems {
 public:
  int Count() const { return int(texts_.size()); }
  void Clear();
  // Adds at the end; gives the new entry's index.
  int Add(const QString& text) { return AddObject(text, QVariant()); }
  int AddObject(const QString& text, const QVariant& object);
  const QString& Strings(int index) const { return texts_.at(index); }
  const QVariant& Objects(int index) const { return objects_.at(index); }
  // Index of the first entry equal to text, not case-sensitive; -1 if none.
  int IndexOf(const QString& text) const;
  const QStringList& Texts() const { return texts_; }
  bool operator==(const SrchItems&) const = default;

 private:
  QStringList texts_;
  QList<QVariant> objects_;
};

}  // namespace kv

class XyxSrchItemEdit : public kv::StateLineEdit {
  Q_OBJECT
 public:
  using TWndProcEvent = kv::TWndProcEvent;
  using TSetEditTextFromListEvent = kv::TSetEditTextFromListEvent;
  // The text about to be put into the box (may be changed) and the object
  // stored with the entry.
  using TSetEditObjectFromListEvent =
      std::function<void(QObject* Sender, QString& SettingText, const QVariant& Object)>;
  // Decides whether one entry of Items is listed for the box's text; Extract
  // arrives true.
  using TExtractItemEvent =
      std::function<void(QObject* Sender, const QString& EditText, const QString& CheckText, bool& Extract)>;

  explicit XyxSrchItemEdit(QWidget* parent = nullptr);
  ~XyxSrchItemEdit() override;

  QString GetText() const { return text(); }
  // Sets the text without requesting the list.
  void SetText(const QString& value) { setText(value); }

  // Alignment of the text while editable; recomputes the text rectangle.
  TAlignment GetAlignment() const { return EditAlignment(); }
  void SetAlignment(TAlignment value);

  const kv::SrchItems& GetItems() const { return items_; }
  kv::SrchItems& Items() { return items_; }
  void SetItems(const kv::SrchItems& value) { items_ = value; }
  // True when Items already holds the text (not case-sensitive); otherwise
  // adds it and gives false.
  bool AddItemIfNew(const QString& text);

  const kv::VclFont& GetListFont() const { return listFont_; }
  void SetListFont(const kv::VclFont& value) { listFont_ = value; }
  bool GetSorted() const { return sorted_; }
  void SetSorted(bool value) { sorted_ = value; }
  bool GetExtract() const { return extract_; }
  void SetExtract(bool value) { extract_ = value; }
  int GetMaxDispItems() const { return maxDispItems_; }
  // At least 1.
  void SetMaxDispItems(int value) { maxDispItems_ = value < 1 ? 1 : value; }
  TColor GetListColor() const { return listColor_; }
  void SetListColor(TColor value) { listColor_ = value; }
  TColor GetSelectListColor() const { return selectListColor_; }
  void SetSelectListColor(TColor value) { selectListColor_ = value; }
  TColor GetListFontColor() const { return listFontColor_; }
  void SetListFontColor(TColor value) { listFontColor_ = value; }
  TColor GetSelectListFontColor() const { return selectListFontColor_; }
  void SetSelectListFontColor(TColor value) { selectListFontColor_ = value; }

  bool GetShowList() const { return showList_; }
  // False stops every request.
  void SetShowList(bool value);
  // The shared list is showing for a search box.
  bool GetListShowing() const;

  // A menu kept for the window's use; the box does not show it.
  QObject* GetRefPopup() const { return refPopup_; }
  void SetRefPopup(QObject* menu) { refPopup_ = menu; }

  // Index of the entry last put into the box: after a pick, its position in
  // the shown list; set, an index of Items.
  int GetItemIndex() const { return itemIndex_; }
  // Puts entry `value` of Items into the box (an index outside Items empties
  // it and gives -1), raising the three list events but no OnChange.
  void SetItemIndex(int value);
  // The entry of the shared list at ItemIndex while that list belongs to
  // this box; otherwise empty.
  QString GetSelection() const;

  bool GetButtonDisp() const { return buttonDisp_; }
  void SetButtonDisp(bool value);
  bool GetButtonUse() const { return buttonUse_; }
  void SetButtonUse(bool value);
  int GetButtonWidth() const;
  void SetButtonWidth(int value);
  // The side button "▼" (for tests and for windows that style it).
  QToolButton* GetButton() const { return button_; }

  // Only decides whether a left press in the box opens the list
  // (csDropDownList and the owner-draw styles do).
  TComboBoxStyle GetStyle() const { return style_; }
  void SetStyle(TComboBoxStyle value) { style_ = value; }

  void SetReadOnly(bool value) override;

  bool GetUpdateListAtChange() const { return updateListAtChange_; }
  void SetUpdateListAtChange(bool value) { updateListAtChange_ = value; }

  // Asks for the list: it is filled and shown 400 ms after the last request.
  // Without force an empty trimmed text hides the list instead.
  void RequestList(bool force);

  const TExtractItemEvent& GetOnExtractItem() const { return onExtractItem_; }
  void SetOnExtractItem(TExtractItemEvent handler) { onExtractItem_ = std::move(handler); }
  const TSetEditTextFromListEvent& GetOnSetEditTextFromList() const { return onSetEditTextFromList_; }
  void SetOnSetEditTextFromList(TSetEditTextFromListEvent handler) { onSetEditTextFromList_ = std::move(handler); }
  const TSetEditObjectFromListEvent& GetOnSetEditObjectFromList() const { return onSetEditObjectFromList_; }
  void SetOnSetEditObjectFromList(TSetEditObjectFromListEvent handler) {
    onSetEditObjectFromList_ = std::move(handler);
  }
  // Raised with the box's text after it was set; a change to the text is
  // written back to the box.
  const TSetEditObjectFromListEvent& GetOnAfterEditTextFromList() const { return onAfterEditTextFromList_; }
  void SetOnAfterEditTextFromList(TSetEditObjectFromListEvent handler) {
    onAfterEditTextFromList_ = std::move(handler);
  }
  // Sees every event the box receives, before the box handles it.
  const TWndProcEvent& GetOnWndProc() const { return onWndProc_; }
  void SetOnWndProc(TWndProcEvent handler) { onWndProc_ = std::move(handler); }

  // The shared list window and its list (null while no search box lives).
  static QWidget* SharedListWindow();
  static QListWidget* SharedListBox();

  // Delay between the last request and the list, in milliseconds.
  static constexpr int kListDelay = 400;
  // Height of one list entry in pixels.
  static constexpr int kListItemHeight = 16;

 protected:
  QRect ComputeEditRect() const override;
  bool RaisesMouseDown(Qt::MouseButton button) const override { return button == Qt::LeftButton; }

  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class kv::SrchItemList;
  friend class kv::SrchListBox;

  void TimerFired();
  void RestartTimer();
  void StopTimer();
  void ShowListNow();
  // The entries to list, in Items order; false when the fill was aborted
  // or failed.
  bool CollectEntries(QList<int>& shown);
  // Puts the selected entry of the open list into the box and hides the list.
  void TakeFromList();
  // Sets text and object through the three list events without OnChange.
  void PutEntry(QString text, const QVariant& object, int index, bool writeBackAfter);
  // Hides the shared list when it belongs to this box.
  void HideOwnList();
  bool OwnsList() const;
  void ButtonPressed();
  void UpdateButton(bool lookAtReadOnly);
  void PlaceButton();

  kv::SrchItems items_;
  kv::VclFont listFont_;
  bool sorted_ = false;
  bool extract_ = true;
  int maxDispItems_ = 20;
  TColor listColor_ = 0xFFFFFF;
  TColor selectListColor_ = 0xFF0000;
  TColor listFontColor_ = 0x000000;
  TColor selectListFontColor_ = 0xFFFFFF;
  bool showList_ = true;
  QObject* refPopup_ = nullptr;
  int itemIndex_ = -1;
  bool buttonDisp_ = false;
  bool buttonUse_ = false;
  TComboBoxStyle style_ = csDropDown;
  bool updateListAtChange_ = false;

  QToolButton* button_ = nullptr;
  QTimer* timer_ = nullptr;
  bool timerRunning_ = false;
  std::uint32_t requestTick_ = 0;
  bool filling_ = false;
  bool abortFill_ = false;

  TExtractItemEvent onExtractItem_;
  TSetEditTextFromListEvent onSetEditTextFromList_;
  TSetEditObjectFromListEvent onSetEditObjectFromList_, onAfterEditTextFromList_;
  TWndProcEvent onWndProc_;
};

// Hides the shared list of the search boxes when it is open.
void HideSrchItemList();
