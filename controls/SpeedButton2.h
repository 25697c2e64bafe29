#pragma once

// TSpeedButton2: the owner-drawn speed button of the search-kind, mode and
// document-kind buttons.
//
// | state                                   | face           | border          | caption          |
// | not hovered, not Down                   | Color          | BorderColor     | font colour      |
// | not hovered, Down                       | DownColor      | DownBorderColor | DownFontColor    |
// | hovered, not pressed, not Down          | MouseEnterColor| DownBorderColor | font colour      |
// | hovered, not pressed, Down              | DownColor      | DownBorderColor | DownFontColor    |
// | hovered, left button held               | MouseDownColor | DownBorderColor | as by Down       |
// | disabled (hovered or not)               | Color, DownColor when Down and not hovered; caption DisableFontColor |
//
// Glyph (Bitmap) left of the caption, or above it with Layout blGlyphTop;
// Spacing is kept between them even with an empty caption, and the pair is
// centred. While disabled DisableBitmap is drawn instead when not empty, at
// Bitmap's place. Glyph pixels of its bottom-left colour show the face.

#include "SpeedButtonBase.h"

class TSpeedButton2 : public kv::SpeedButton {
  Q_OBJECT
 public:
  explicit TSpeedButton2(QWidget* parent = nullptr);

  TColor GetBorderColor() const { return borderColor_; }
  void SetBorderColor(TColor value);
  const QImage& GetBitmap() const { return bitmap_; }
  void SetBitmap(const QImage& value);
  const QImage& GetDisableBitmap() const { return disableBitmap_; }
  void SetDisableBitmap(const QImage& value);
  TColor GetDisableFontColor() const { return disableFontColor_; }
  void SetDisableFontColor(TColor value);
  TColor GetMouseEnterColor() const { return mouseEnterColor_; }
  void SetMouseEnterColor(TColor value);
  TColor GetDownColor() const { return downColor_; }
  void SetDownColor(TColor value);
  TColor GetMouseDownColor() const { return mouseDownColor_; }
  void SetMouseDownColor(TColor value);
  TColor GetDownBorderColor() const { return downBorderColor_; }
  void SetDownBorderColor(TColor value);
  TColor GetDownFontColor() const { return downFontColor_; }
  void SetDownFontColor(TColor value);

 protected:
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void MouseEntered() override;
  void MouseLeft() override;
  void Paint(QPainter& painter) override;

 private:
  TColor borderColor_ = 0xC0C0C0;
  QImage bitmap_;
  QImage disableBitmap_;
  TColor disableFontColor_ = 0x808080;
  TColor mouseEnterColor_ = 0xF7E7C6;
  TColor downColor_ = 0x808080;
  TColor mouseDownColor_ = 0x808080;
  TColor downBorderColor_ = 0x808080;
  TColor downFontColor_ = 0xFF0000;
  bool mouseOver_ = false;
  bool pressed_ = false;
};
