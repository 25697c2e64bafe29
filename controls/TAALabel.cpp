#include "TAALabel.h"

#include <QPainter>

#include "Canvas.h"

TAALabel::TAALabel(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void TAALabel::SetAlphaBlend(bool value) {
  alphaBlend_ = value;
  update();
}

void TAALabel::SetAlphaBlendValue(int value) {
  if (value < 0 || value > 255) return;
  alphaBlendValue_ = value;
  update();
}

void TAALabel::SetStrAlphaBlend(bool value) {
  strAlphaBlend_ = value;
  update();
}

void TAALabel::SetdX(int value) {
  dX_ = value;
  update();
}

void TAALabel::SetdY(int value) {
  dY_ = value;
  update();
}

void TAALabel::SetBorderStyle(TFormBorderStyle value) {
  borderStyle_ = value;
  update();
}

void TAALabel::SetBorderColor(TColor value) {
  borderColor_ = value;
  update();
}

void TAALabel::SetCaption(const QString& value) {
  caption_ = value;
  update();
}

void TAALabel::SetFont(const kv::VclFont& value) {
  font_ = value;
  update();
}

void TAALabel::SetColor(TColor value) {
  color_ = value;
  update();
}

void TAALabel::SetAlignment(TAlignment value) {
  alignment_ = value;
  update();
}

void TAALabel::SetLayout(TTextLayout value) {
  layout_ = value;
  update();
}

void TAALabel::DrawFrame(kv::Canvas& canvas) const {
  const int W = width(), H = height();
  canvas.pen = {borderColor_, 1, psSolid, {}};
  canvas.MoveTo(0, 0);
  canvas.LineTo(W - 1, 0);
  canvas.LineTo(W - 1, H - 1);
  canvas.LineTo(0, H - 1);
  canvas.LineTo(0, 0);
}

bool TAALabel::event(QEvent* e) {
  Dispatch(this, e);
  return QWidget::event(e);
}

void TAALabel::paintEvent(QPaintEvent*) {
  const int W = width(), H = height();
  if (W <= 0 || H <= 0) return;
  const bool framed = borderStyle_ != bsNone;
  const int margin = framed ? 2 : 0;

  QPainter screen(this);
  screen.fillRect(rect(), Qt::black);

  if (offscreen_.size() != size()) offscreen_ = QImage(size(), QImage::Format_RGB32);
  QPoint at;
  {
    kv::Canvas off(&offscreen_);
    off.font = font_;
    at = kv::CaptionOrigin(alignment_, layout_, W, H, off.TextWidth(caption_),
                           off.TextHeight(caption_), margin) +
         QPoint(dX_, dY_);
    off.brush = {color_, bsSolid};
    off.FillRect(rect());
    if (framed) DrawFrame(off);
    if (!alphaBlend_ || strAlphaBlend_) off.TextOut(at.x(), at.y(), caption_);
  }

  if (alphaBlend_) {
    screen.setOpacity(alphaBlendValue_ / 255.0);
    screen.drawImage(0, 0, offscreen_);
    screen.setOpacity(1.0);
  } else {
    screen.drawImage(0, 0, offscreen_);
  }

  kv::Canvas c(screen);
  if (alphaBlend_ && !strAlphaBlend_) {
    c.font = font_;
    c.brush.style = bsClear;
    c.TextOut(at.x(), at.y(), caption_);
  }
  if (framed) DrawFrame(c);
}
