/*
 * Shows a picture in a widget, working out its place at each paint from the flags, the picture
 * size and the current widget size, so no rectangle has to be kept up to date. Picture changes
 * arrive through OnChange, which may resize the widget before it asks for a repaint.
 */
#include "ImageBase.h"

#include "Canvas.h"

#include <QPainter>

namespace kv {

ImageBase::ImageBase(QWidget* parent) : QWidget(parent) {
  picture_.OnChange = [this] { PictureChanged(); };
}

void ImageBase::SetAutoSize(bool value) {
  autoSize_ = value;
  // Runs even if the flag was already true, so setting it again refits a widget that was resized
  // since.
  if (value) PictureChanged();
}

void ImageBase::SetStretch(bool value) {
  if (stretch_ == value) return;
  stretch_ = value;
  update();
}

void ImageBase::SetProportional(bool value) {
  if (proportional_ == value) return;
  proportional_ = value;
  update();
}

void ImageBase::SetCenter(bool value) {
  if (center_ == value) return;
  center_ = value;
  update();
}

QRect ImageBase::DestRect() const {
  int w = picture_.Width(), h = picture_.Height();
  const int cw = width(), ch = height();
  if (stretch_ || (proportional_ && (w > cw || h > ch))) {
    if (proportional_ && w > 0 && h > 0) {
      // Fits the longer picture side first and switches to the other if that overflows: 200x100
      // stretched in a 300x100 widget gives 300x150, then 200x100.
      const double aspect = double(w) / h;
      if (w > h) {
        w = cw;
        h = int(cw / aspect);
        if (h > ch) {
          h = ch;
          w = int(ch * aspect);
        }
      } else {
        h = ch;
        w = int(ch * aspect);
        if (w > cw) {
          w = cw;
          h = int(cw / aspect);
        }
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  QRect r(0, 0, w, h);
  if (center_) r.translate((cw - w) / 2, (ch - h) / 2);
  return r;
}

void ImageBase::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintPicture(painter);
}

void ImageBase::PaintPicture(QPainter& painter) {
  if (picture_.IsEmpty()) return;
  Canvas canvas(painter);
  canvas.StretchDraw(DestRect(), picture_.Image(), false);
}

void ImageBase::PictureChanged() {
  if (autoSize_ && !picture_.IsEmpty()) resize(picture_.Width(), picture_.Height());
  update();
}

}  // namespace kv
