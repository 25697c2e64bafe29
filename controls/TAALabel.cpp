/*
 * Paints the label in two passes. paintEvent first composes the picture in offscreen_, then puts
 * it on the widget and adds what has to stay at full strength. The caption's place is measured
 * once, on the picture, and used again for the unfaded caption.
 */
#include "TAALabel.h"

#include <QPainter>

#include "Canvas.h"

TAALabel::TAALabel(QWidget* parent) : kv::AlphaLabelBase(parent) {}

void TAALabel::DrawFrame(kv::Canvas& canvas) const {
  const int W = width(), H = height();
  canvas.pen = {GetBorderColor(), 1, psSolid, {}};
  canvas.MoveTo(0, 0);
  canvas.LineTo(W - 1, 0);
  canvas.LineTo(W - 1, H - 1);
  canvas.LineTo(0, H - 1);
  canvas.LineTo(0, 0);
}

void TAALabel::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  const bool blend = GetAlphaBlend();
  const bool blendText = GetStrAlphaBlend();
  const QString& caption = GetCaption();

  QPainter screen(this);
  screen.fillRect(rect(), Qt::black);

  // Kept between paints and made anew only when the size changes; the fill below covers what the
  // last paint left.
  if (offscreen_.size() != size()) offscreen_ = QImage(size(), QImage::Format_RGB32);
  QPoint at;
  {
    // The block ends this canvas before offscreen_ is drawn to the screen.
    kv::Canvas off(&offscreen_);
    off.font = GetFont();
    at = CaptionAt(off.TextWidth(caption), off.TextHeight(caption));
    off.brush = {GetColor(), bsSolid};
    off.FillRect(rect());
    if (Framed()) DrawFrame(off);
    if (!blend || blendText) off.TextOut(at.x(), at.y(), caption);
  }

  if (blend) {
    screen.setOpacity(GetAlphaBlendValue() / 255.0);
    screen.drawImage(0, 0, offscreen_);
    screen.setOpacity(1.0);
  } else {
    screen.drawImage(0, 0, offscreen_);
  }

  kv::Canvas c(screen);
  if (blend && !blendText) {
    c.font = GetFont();
    c.brush.style = bsClear;
    c.TextOut(at.x(), at.y(), caption);
  }
  if (Framed()) DrawFrame(c);
}
