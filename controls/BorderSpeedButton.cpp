/*
 * Draws a flat speed button in one of two colour sets and reports its presses to the long-press
 * tracker. MouseDown starts a measurement and MouseUp ends it, each before the base class handles
 * the same event. Paint works from back to front: face, glyph and caption, then border.
 */
#include "BorderSpeedButton.h"

#include "Canvas.h"

#include <QPainter>

TBorderSpeedButton::TBorderSpeedButton(QWidget* parent) : kv::SpeedButton(parent) {}

void TBorderSpeedButton::SetDefaultPaint(bool value) {
  defaultPaint_ = value;
  update();
}

void TBorderSpeedButton::SetBorderColor(TColor value) {
  borderColor_ = value;
  update();
}

void TBorderSpeedButton::SetDownBorderColor(TColor value) {
  downBorderColor_ = value;
  update();
}

void TBorderSpeedButton::SetDownColor(TColor value) {
  downColor_ = value;
  update();
}

void TBorderSpeedButton::SetDownFontColor(TColor value) {
  downFontColor_ = value;
  update();
}

void TBorderSpeedButton::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  longPress_.Down();
  kv::SpeedButton::MouseDown(button, shift, x, y);
}

void TBorderSpeedButton::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  longPress_.Up(this, button, shift, x, y);
  kv::SpeedButton::MouseUp(button, shift, x, y);
}

void TBorderSpeedButton::Paint(QPainter& painter) {
  if (defaultPaint_) {
    PaintDefault(painter);
    return;
  }
  // A press that does not latch paints as up.
  const bool down = isEnabled() && GetDown() && GetGroupIndex() != 0;
  const TColor face = down ? downColor_ : GetColor();
  const TColor border = down ? downBorderColor_ : borderColor_;

  kv::Canvas c(painter);
  c.font = GetFont();
  if (down) c.font.color = downFontColor_;
  const int W = width(), H = height();
  c.brush = {face, bsSolid};
  c.FillRect(QRect(0, 0, W, H));

  const QImage glyph = FirstGlyph();
  const int gw = glyph.width(), gh = glyph.height();
  // Spacing counts only beside a glyph, so a lone caption is centred on its own width.
  const int beside = gw >= 1 && gh >= 1 ? GetSpacing() + gw : 0;
  // A negative margin means centred: the caption then loses only the two border pixels, otherwise
  // the margin and the right border pixel.
  int m = GetMargin();
  // The caption within the frame, after the margin and the glyph.
  const QString caption = FitCaption(c, W - (m < 0 ? 2 : m + 1) - beside);
  const int tw = c.TextWidth(caption), th = c.TextHeight(caption);
  const int contentWidth = beside + tw;
  // With W 100, a 16-pixel glyph, Spacing 4 and a 40-pixel caption, the content is 60 wide: m
  // becomes 20 and the caption starts at 40.
  if (m < 0) m = (W - contentWidth) / 2;
  if (gw >= 1 && gh >= 1) {
    kv::DrawSpeedGlyph(c, m, H / 2 - gh / 2, glyph);
    c.TextOut(m + gw + GetSpacing(), H / 2 - th / 2, caption);
  } else {
    c.TextOut(m, H / 2 - th / 2, caption);
  }

  // Drawn last, so a glyph or caption that reaches the edge cannot cover the border.
  c.pen = {border, 1, psSolid, {}};
  c.brush.style = bsClear;
  c.Rectangle(0, 0, W, H);
}
