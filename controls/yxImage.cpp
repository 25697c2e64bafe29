/*
 * Stretches a non-empty picture into DestRect; OnPaint follows even without a picture.
 */
#include "yxImage.h"

#include "Canvas.h"

void yxImage::PaintPicture(QPainter& painter) {
  if (!GetPicture().IsEmpty()) {
    kv::Canvas canvas(painter);
    canvas.StretchDraw(DestRect(), GetPicture().Image(), true);
  }
  kv::Raise(onPaint_, this);
}
