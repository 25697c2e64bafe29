#pragma once

// TRadioGroup2: the flat radio group of the windows (see kv::GroupFrame).
//
// Items are shown as radio buttons in Columns columns, filled column by
// column: ceil(n / Columns) buttons per column, each (Width - 10) / Columns
// wide and (Height - H - 5) / per-column high (H: the font's text height);
// column c starts at x = c * width + 8, row r at y = r * height + H + 1
// + (remainder of that height division) / 2.
// ItemIndex is the checked item, -1 for none; a change of it, by the user or
// by the program, raises OnClick.

#include "Component.h"
#include "GroupFrame.h"

#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

class TRadioGroup2 : public kv::GroupFrame {
  Q_OBJECT
 public:
  explicit TRadioGroup2(QWidget* parent = nullptr);

  const QStringList& GetItems() const { return items_; }
  void SetItems(const QStringList& items);

  int GetItemIndex() const { return itemIndex_; }
  // Values below -1 become -1, values past the last item the last item.
  void SetItemIndex(int index);

  int GetColumns() const { return columns_; }
  // 1 to 16; other values are kept out.
  void SetColumns(int columns);

  // The radio button of an item (null when out of range).
  QRadioButton* Button(int index) const;

  const TNotifyEvent& GetOnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void FontChanged() override;

 private:
  void RebuildButtons();
  void ArrangeButtons();
  void CheckOnly(int index);
  void ButtonClicked(int index);

  QStringList items_;
  int itemIndex_ = -1;
  int columns_ = 1;
  QButtonGroup* group_;
  std::vector<QRadioButton*> buttons_;
  TNotifyEvent onClick_;
};
