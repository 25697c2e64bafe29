/*
 * Paints a single line across the widget from stored pen settings, recomputing its end points from
 * the current size at each paint. Setters only store and schedule a repaint.
 */
#include "Line.h"

#include "Canvas.h"

#include <QPainter>

void TLine::SetThickness(int value) {
  thickness_ = value;
  update();
}

void TLine::SetStyle(TPenStyle value) {
  style_ = value;
  update();
}

void TLine::SetLineMode(TLMode value) {
  lineMode_ = value;
  update();
}

void TLine::SetColor(TColor value) {
  color_ = value;
  update();
}

void TLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  kv::Canvas canvas(painter);
  canvas.pen.color = color_;
  canvas.pen.width = thickness_;
  canvas.pen.style = style_;
  const int w = width(), h = height();
  switch (lineMode_) {
    case lmVertical:
      // Half the thickness keeps the stroke's left half inside the widget: thickness 5 puts the
      // line at x = 2.
      canvas.MoveTo(thickness_ / 2, 0);
      canvas.LineTo(thickness_ / 2, h);
      break;
    case lmHorizontal:
      canvas.MoveTo(0, h / 2);
      canvas.LineTo(w, h / 2);
      break;
    case lmNormal:
      // In a 100x40 widget a horizontal flip alone runs from (100, 0) to (0, 40); both flips
      // together give the unflipped diagonal, drawn backwards.
      canvas.MoveTo(FlipHorizontal ? w : 0, FlipVertical ? h : 0);
      canvas.LineTo(FlipHorizontal ? 0 : w, FlipVertical ? 0 : h);
      break;
  }
}
