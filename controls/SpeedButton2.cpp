/*
 * Draws a speed button whose face, frame and caption colours follow its hover, pressed, down and
 * enabled states. The mouse overrides keep the hover and pressed flags and ask for a repaint;
 * Paint then reads them with the base class's down state, font, layout and spacing. It fills the
 * face first, then draws glyph and caption, and the frame last.
 */
#include "SpeedButton2.h"

#include "Canvas.h"

#include <QPainter>

TSpeedButton2::TSpeedButton2(QWidget* parent) : kv::SpeedButton(parent) { SetColor(0xFFFFFF); }

void TSpeedButton2::SetBorderColor(TColor value) {
  borderColor_ = value;
  update();
}

void TSpeedButton2::SetBitmap(const QImage& value) {
  bitmap_ = value;
  update();
}

void TSpeedButton2::SetDisableBitmap(const QImage& value) {
  disableBitmap_ = value;
  update();
}

void TSpeedButton2::SetDisableFontColor(TColor value) {
  disableFontColor_ = value;
  update();
}

void TSpeedButton2::SetMouseEnterColor(TColor value) {
  mouseEnterColor_ = value;
  update();
}

void TSpeedButton2::SetDownColor(TColor value) {
  downColor_ = value;
  update();
}

void TSpeedButton2::SetMouseDownColor(TColor value) {
  mouseDownColor_ = value;
  update();
}

void TSpeedButton2::SetDownBorderColor(TColor value) {
  downBorderColor_ = value;
  update();
}

void TSpeedButton2::SetDownFontColor(TColor value) {
  downFontColor_ = value;
  update();
}

void TSpeedButton2::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  kv::SpeedButton::MouseDown(button, shift, x, y);
  // Only the left button gives the pressed look, though the base class is told of each button.
  if (button == Qt::LeftButton) pressed_ = true;
  update();
}

void TSpeedButton2::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  kv::SpeedButton::MouseUp(button, shift, x, y);
  pressed_ = false;
  update();
}

void TSpeedButton2::MouseEntered() {
  kv::Raise(GetOnMouseEnter(), this);
  mouseOver_ = true;
  update();
}

void TSpeedButton2::MouseLeft() {
  kv::Raise(GetOnMouseLeave(), this);
  mouseOver_ = false;
  // Dropped on leaving, so coming back shows the hover or down colour until the next left press.
  pressed_ = false;
  update();
}

void TSpeedButton2::Paint(QPainter& painter) {
  const int W = width(), H = height();
  const bool enabled = isEnabled(), down = GetDown();
  TColor face;
  // Under the pointer, disabled wins over pressed, pressed over down, and down over plain hover.
  // Away from it only the down state matters, so a disabled button that is down still gets
  // downColor_.
  if (mouseOver_)
    face = !enabled ? GetColor() : pressed_ ? mouseDownColor_ : down ? downColor_ : mouseEnterColor_;
  else
    face = down ? downColor_ : GetColor();

  kv::Canvas c(painter);
  c.font = GetFont();
  c.pen = {borderColor_, 1, psSolid, {}};
  c.brush = {face, bsSolid};
  c.FillRect(QRect(0, 0, W, H));
  // A glyph above the caption takes none of its width. Beside it, a 100 wide button with a 16 wide
  // glyph and spacing 4 leaves 100 - 2 - 20 = 78 for the text.
  const bool glyphBeside = bitmap_.width() >= 1 && bitmap_.height() >= 1 && GetLayout() != blGlyphTop;
  // The caption within the frame, beside the glyph.
  const QString caption = FitCaption(c, W - 2 - (glyphBeside ? bitmap_.width() + GetSpacing() : 0));
  const int tw = c.TextWidth(caption), th = c.TextHeight(caption);
  if (!enabled)
    c.font.color = disableFontColor_;
  else if (down)
    c.font.color = downFontColor_;

  if (bitmap_.width() < 1 || bitmap_.height() < 1) {
    c.TextOut((W - tw) / 2, (H - th) / 2, caption);
  } else {
    const int gw = bitmap_.width(), gh = bitmap_.height(), spacing = GetSpacing();
    int gx, gy, tx, ty;
    if (GetLayout() == blGlyphTop) {
      // Glyph, gap and caption are centred as one block: heights 24, 4 and 12 in a 60 high button
      // make T = 40, gy = 10 and ty = 38.
      const int T = gh + spacing + th;
      gx = (W - gw) / 2;
      gy = (H - T) / 2;
      tx = (W - tw) / 2;
      ty = gy + gh + spacing;
    } else {
      const int T = gw + spacing + tw;
      gx = (W - T) / 2;
      gy = (H - gh) / 2;
      tx = gx + gw + spacing;
      ty = (H - th) / 2;
    }
    // Without a usable disabled image the normal one is drawn. The position comes from bitmap_ in
    // both cases, so a disabled image of another size sits off centre.
    const bool useDisabled = !enabled && disableBitmap_.width() >= 1 && disableBitmap_.height() > 0;
    kv::DrawSpeedGlyph(c, gx, gy, useDisabled ? disableBitmap_ : bitmap_);
    c.brush.style = bsClear;
    c.TextOut(tx, ty, caption);
  }

  // Comes last so that the frame lies over the face and over a glyph that reaches the edge.
  c.pen = {(mouseOver_ || down) ? downBorderColor_ : borderColor_, 1, psSolid, {}};
  c.brush.style = bsClear;
  c.Rectangle(0, 0, W, H);
}
