#include "WAALabel.h"

#include <QPainter>

#include "Canvas.h"
#include "Gdiplusunit.h"

TWAALabel::TWAALabel(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void TWAALabel::SetAlphaBlend(bool value) {
  alphaBlend_ = value;
  update();
}

void TWAALabel::SetAlphaBlendValue(int value) {
  if (value < 0 || value > 255) return;
  alphaBlendValue_ = value;
  update();
}

void TWAALabel::SetStrAlphaBlend(bool value) {
  strAlphaBlend_ = value;
  update();
}

void TWAALabel::SetStrAlphaBlendValue(int value) {
  if (value < 0 || value > 255) return;
  strAlphaBlendValue_ = value;
  update();
}

void TWAALabel::SetdX(int value) {
  dX_ = value;
  update();
}

void TWAALabel::SetdY(int value) {
  dY_ = value;
  update();
}

void TWAALabel::SetBorderStyle(TFormBorderStyle value) {
  borderStyle_ = value;
  update();
}

void TWAALabel::SetBorderColor(TColor value) {
  borderColor_ = value;
  update();
}

void TWAALabel::SetIsQuantum(bool value) {
  isQuantum_ = value;
  update();
}

void TWAALabel::SetDragMove(bool value) {
  dragMove_ = value;
  update();
}

void TWAALabel::SetCaption(const QString& value) {
  caption_ = value;
  update();
}

void TWAALabel::SetFont(const kv::VclFont& value) {
  font_ = value;
  update();
}

void TWAALabel::SetColor(TColor value) {
  color_ = value;
  update();
}

void TWAALabel::SetAlignment(TAlignment value) {
  alignment_ = value;
  update();
}

void TWAALabel::SetLayout(TTextLayout value) {
  layout_ = value;
  update();
}

bool TWAALabel::event(QEvent* e) {
  Dispatch(this, e);
  return QWidget::event(e);
}

void TWAALabel::paintEvent(QPaintEvent*) {
  const int W = width(), H = height();
  if (W <= 0 || H <= 0) return;
  const bool framed = borderStyle_ != bsNone;
  const int margin = framed ? 2 : 0;

  QPainter painter(this);
  kv::Canvas c(painter);
  c.font = font_;
  GdiCanvas g;
  g.Startup();
  g.BeginDraw(c, alphaBlend_, alphaBlendValue_, strAlphaBlend_, strAlphaBlendValue_);
  g.SetAntiAlias();

  int tw = 0, th = 0;
  g.TextExtent(caption_, tw, th);
  const QPoint at = kv::CaptionOrigin(alignment_, layout_, W, H, tw, th, margin) + QPoint(dX_, dY_);

  c.brush.color = color_;
  g.FillRect(0, 0, W, H);

  if (framed) {
    const TColor saved = c.pen.color;
    c.pen.color = borderColor_;
    // The frame is given in pixel positions; the smooth painter centres a
    // pixel half a unit further on, so the lines move there to stay sharp.
    QPainter* smooth = g.GetGraphics();
    smooth->translate(0.5, 0.5);
    g.MoveTo(0, 0);
    g.LineTo(W - 1, 0);
    g.LineTo(W - 1, H - 1);
    g.LineTo(0, H - 1);
    g.LineTo(0, 0);
    smooth->translate(-0.5, -0.5);
    c.pen.color = saved;
  }

  g.TextOut(caption_, at.x(), at.y());
  g.EndDraw();
  g.Shutdown();
}
