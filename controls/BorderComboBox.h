#pragma once

// TBorderComboBox: a combo box painted flat as a whole: a frame in
// BorderColor on the box's Color, the drop mark (or Bitmap) at the right
// end, and the text at (4, 4).

#include "Graphics.h"

#include <QComboBox>
#include <QImage>

class TBorderComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TBorderComboBox(QWidget* parent = nullptr);

  TColor GetBorderColor() const { return borderColor_; }
  void SetBorderColor(TColor value);
  const QImage& GetBitmap() const { return bitmap_; }
  void SetBitmap(const QImage& value);
  TColor GetColor() const { return color_; }
  void SetColor(TColor value);
  const kv::VclFont& GetFont() const { return font_; }
  void SetFont(const kv::VclFont& value);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  TColor borderColor_ = 0x808080;
  QImage bitmap_;
  TColor color_ = clWhite;
  kv::VclFont font_;
};
