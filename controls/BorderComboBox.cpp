/*
 * Paints a closed combo box entirely from its own colour, bitmap and font fields. Each setter
 * stores its value and schedules a repaint, so several changes in a row can share one paint.
 */
#include "BorderComboBox.h"

#include "Canvas.h"
#include "ComboBox2.h"

TBorderComboBox::TBorderComboBox(QWidget* parent) : QComboBox(parent) { SetFont(font_); }

void TBorderComboBox::SetBorderColor(TColor value) {
  borderColor_ = value;
  update();
}

void TBorderComboBox::SetBitmap(const QImage& value) {
  bitmap_ = value.copy();
  update();
}

void TBorderComboBox::SetColor(TColor value) {
  color_ = value;
  update();
}

void TBorderComboBox::SetFont(const kv::VclFont& value) {
  font_ = value;
  kv::ApplyVclFont(this, value);
  update();
}

void TBorderComboBox::paintEvent(QPaintEvent*) {
  kv::Canvas canvas(this);
  const QRect r = rect();
  canvas.pen = kv::Pen{borderColor_, 1, psSolid, {}};
  canvas.brush = kv::Brush{color_, bsSolid};
  canvas.Rectangle(r);
  kv::PaintDropMark(canvas, r, borderColor_, bitmap_, color_);
  canvas.pen = kv::Pen{borderColor_, 1, psSolid, {}};
  canvas.font = font_;
  // TextRect would fill its whole rectangle with a solid brush and wipe out the frame and drop
  // mark painted above.
  canvas.brush.style = bsClear;
  canvas.TextRect(r, 4, 4, currentText());
}
