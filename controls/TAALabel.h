#pragma once

// TAALabel: a label painted through a picture of its own, which is put on
// the screen either copied or faded over black.
//
// Painting: the label's area is made black; the picture is filled with
// Color, gets a one-pixel frame in BorderColor when BorderStyle is not
// bsNone (the caption then keeps 2 pixels inside), and the caption at its
// aligned position shifted by (dX, dY). Without AlphaBlend the picture holds
// the caption on a Color background and is copied. With AlphaBlend the
// picture is drawn at AlphaBlendValue / 255 over the black: with
// StrAlphaBlend the caption is inside the picture and fades with it,
// without it the caption is drawn afterwards on top, unfaded and without a
// background. The frame is drawn once more on top. The windows slide
// titles into place by stepping dY.

#include <QImage>

#include "AlphaLabelBase.h"

namespace kv {
class Canvas;
}

class TAALabel : public kv::AlphaLabelBase {
  Q_OBJECT
 public:
  explicit TAALabel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void DrawFrame(kv::Canvas& canvas) const;

  QImage offscreen_;
};
