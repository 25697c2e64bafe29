/*
 * Keeps a grid of radio buttons in step with itemIndex_. Clicks arrive through the button group
 * and program changes through SetItemIndex; both store the index, let CheckOnly set the buttons
 * and then raise OnClick. New items rebuild the buttons, while a new size, column count or font
 * just rearranges them.
 */
#include "TRadioGroup2.h"

#include <QButtonGroup>
#include <QRadioButton>

TRadioGroup2::TRadioGroup2(QWidget* parent) : kv::GroupFrame(parent), group_(new QButtonGroup(this)) {
  // An exclusive group would not let its checked button be unchecked, so index -1 could not be
  // shown; CheckOnly keeps the choice single instead.
  group_->setExclusive(false);
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) { ButtonClicked(id); });
}

void TRadioGroup2::SetItems(const QStringList& items) {
  items_ = items;
  RebuildButtons();
  // An index that still fits is kept, even if its text is now another; this reset does not raise
  // OnClick.
  if (itemIndex_ >= int(buttons_.size())) itemIndex_ = -1;
  CheckOnly(itemIndex_);
}

void TRadioGroup2::SetItemIndex(int index) {
  if (index < -1) index = -1;
  if (index >= int(buttons_.size())) index = int(buttons_.size()) - 1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  CheckOnly(index);
  kv::Raise(onClick_, this);
}

void TRadioGroup2::SetColumns(int columns) {
  if (columns < 1 || columns > 16 || columns == columns_) return;
  columns_ = columns;
  ArrangeButtons();
}

QRadioButton* TRadioGroup2::Button(int index) const {
  return index >= 0 && index < int(buttons_.size()) ? buttons_[index] : nullptr;
}

void TRadioGroup2::ButtonClicked(int index) {
  if (index == itemIndex_) {
    CheckOnly(index);  // a click on the checked button keeps it checked
    return;
  }
  itemIndex_ = index;
  CheckOnly(index);
  kv::Raise(onClick_, this);
}

// setChecked does not emit a click, so this never leads back into ButtonClicked.
void TRadioGroup2::CheckOnly(int index) {
  for (int i = 0; i < int(buttons_.size()); ++i) buttons_[i]->setChecked(i == index);
}

void TRadioGroup2::RebuildButtons() {
  for (QRadioButton* b : buttons_) {
    group_->removeButton(b);
    delete b;
  }
  buttons_.clear();
  for (int i = 0; i < items_.size(); ++i) {
    auto* b = new QRadioButton(items_[i], this);
    b->setAutoExclusive(false);
    group_->addButton(b, i);
    b->show();
    buttons_.push_back(b);
  }
  ArrangeButtons();
}

void TRadioGroup2::ArrangeButtons() {
  const int n = int(buttons_.size());
  if (n == 0) return;
  const int fontHeight = CaptionHeight();
  // Five items in 2 columns give (5 + 1) / 2 = 3 per column. With height 100 and font height 12,
  // space is 83, each button is 27 high, and the remainder 2 moves the top margin from 13 to 14.
  const int perColumn = (n + columns_ - 1) / columns_;
  const int buttonWidth = (width() - 10) / columns_;
  const int space = height() - fontHeight - 5;
  const int buttonHeight = space / perColumn;
  const int topMargin = fontHeight + 1 + (space % perColumn) / 2;
  for (int i = 0; i < n; ++i) {
    const int left = (i / perColumn) * buttonWidth + 8;
    const int top = (i % perColumn) * buttonHeight + topMargin;
    buttons_[i]->setGeometry(left, top, buttonWidth, buttonHeight);
  }
}

void TRadioGroup2::resizeEvent(QResizeEvent* e) {
  kv::GroupFrame::resizeEvent(e);
  ArrangeButtons();
}

void TRadioGroup2::FontChanged() { ArrangeButtons(); }
