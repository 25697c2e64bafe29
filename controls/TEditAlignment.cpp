/*
 * Lays a coloured background and an optional frame under the text that QLineEdit draws. The
 * setters store a value and request a repaint, and paintEvent reads the stored values; the
 * constructor makes the edit's own base transparent so that the lower layer shows through.
 */
#include "TEditAlignment.h"

#include "Canvas.h"

#include <QPalette>

TEditAlignment::TEditAlignment(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  // The box paints its background and frame; the edit's base stays clear.
  QPalette pal = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(group, QPalette::Base, Qt::transparent);
  setPalette(pal);
  setTextMargins(2, 2, 2, 2);
  SetAlignment(alignment_);
}

void TEditAlignment::SetAlignment(TAlignment value) {
  alignment_ = value;
  Qt::Alignment horizontal = Qt::AlignLeft;
  if (value == taRightJustify) horizontal = Qt::AlignRight;
  if (value == taCenter) horizontal = Qt::AlignHCenter;
  setAlignment(horizontal | Qt::AlignVCenter);
  update();
}

void TEditAlignment::SetBorderColor(TColor value) {
  borderColor_ = value;
  update();
}

void TEditAlignment::SetBorderStyle(TBorderStyle value) {
  borderStyle_ = value;
  update();
}

void TEditAlignment::SetColor(TColor value) {
  color_ = value;
  update();
}

void TEditAlignment::paintEvent(QPaintEvent* e) {
  {
    // The inner block ends this canvas before QLineEdit::paintEvent starts its own painting on the
    // same widget, as Qt allows one active painter per device.
    kv::Canvas canvas(this);
    canvas.brush = kv::Brush{color_, bsSolid};
    if (borderStyle_ == bsSingle) {
      canvas.pen = kv::Pen{borderColor_, 1, psSolid, {}};
      canvas.Rectangle(rect());
    } else {
      canvas.FillRect(rect());
    }
  }
  QLineEdit::paintEvent(e);
}
