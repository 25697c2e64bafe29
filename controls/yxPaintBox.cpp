/*
 * Paints a turned, scaled and translucent bitmap, with the frame and the centre cross on top. The
 * setters only store their value and ask for a repaint; paintEvent works everything out afresh
 * from the stored values and the current size.
 */
#include "yxPaintBox.h"

#include "Canvas.h"

#include <QPainter>

TyxPaintBox::TyxPaintBox(QWidget* parent) : QWidget(parent) {
  picture_.OnChange = [this] { update(); };
}

void TyxPaintBox::SetPicture(const kv::Picture& picture) {
  picture_.Assign(picture);
  repaint();
}

void TyxPaintBox::SetScale(float value) {
  scale_ = value;
  update();
}

void TyxPaintBox::SetAngle(float value) {
  angle_ = value;
  update();
}

void TyxPaintBox::SetAlpha(float value) {
  alpha_ = value;
  update();
}

void TyxPaintBox::SetFrame(bool value) {
  frame_ = value;
  update();
}

void TyxPaintBox::SetFrameColor(TColor value) {
  frameColor_ = value;
  update();
}

void TyxPaintBox::SetCenterLine(bool value) {
  centerLine_ = value;
  update();
}

void TyxPaintBox::SetCenterLineColor(TColor value) {
  centerLineColor_ = value;
  update();
}

void TyxPaintBox::paintEvent(QPaintEvent*) {
  const int w = width(), h = height();
  QPainter painter(this);
  if (picture_.Kind() == kv::GraphicKind::Bitmap && !picture_.IsEmpty()) {
    const QImage& image = picture_.Image();
    const int pw = image.width(), ph = image.height();
    painter.save();
    // SetAlpha stores any value and the limit applies only here, so 1.5 draws like 1.
    painter.setOpacity(qBound(0.0, double(alpha_), 1.0));
    // A picture point is rotated, then scaled, then moved to the centre.
    QTransform t;
    t.translate(w / 2, h / 2);
    t.scale(scale_, scale_);
    t.rotate(angle_);
    painter.setTransform(t);
    // Puts the middle of the picture on the origin, so it turns about its own centre.
    painter.drawImage(QRect(-(pw / 2), -(ph / 2), pw, ph), image);
    // Drops the rotation, scale and opacity, so the frame and cross stay upright and opaque.
    painter.restore();
  }
  kv::Canvas canvas(painter);
  if (frame_) {
    canvas.brush.style = bsClear;
    canvas.pen.color = frameColor_;
    canvas.Rectangle(0, 0, w - 1, h - 1);
    canvas.brush.style = bsSolid;
  }
  if (centerLine_) {
    canvas.pen.color = centerLineColor_;
    canvas.MoveTo(w / 2, 0);
    canvas.LineTo(w / 2, h - 1);
    canvas.MoveTo(0, h / 2);
    canvas.LineTo(w - 1, h / 2);
  }
}
