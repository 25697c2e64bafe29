/*
 * Paints a button in layers and sets formula-like captions. Paint draws the bevel or flat panel
 * first, derives the face rectangle from what is left, fills it with a check pattern or the
 * gradient, and then places glyph and caption on it. WalkUnits both measures and draws marked-up
 * text, so the width used for the layout agrees with what is drawn later. The colour and mode
 * setters store their value and ask for a repaint, and the next Paint reads it.
 */
#include "WSpeedButton.h"

#include "BitBtn2.h"
#include "Canvas.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>
#include <qdrawutil.h>

TWSpeedButton::TWSpeedButton(QWidget* parent) : kv::SpeedButton(parent) {}

namespace {
QString StoredWCaption(QString text) { return text.replace(QChar(0x2211), QChar(0x03A3)); }
}  // namespace

void TWSpeedButton::SetWCaption(const QString& value) { kv::SpeedButton::SetCaption(StoredWCaption(value)); }

// The replacement runs again on reading, so text that reached the base class by another way comes
// out the same; on text already converted it changes nothing.
QString TWSpeedButton::GetWCaption() const { return StoredWCaption(text()); }

void TWSpeedButton::SetIsQuantum(bool value) {
  isQuantum_ = value;
  update();
}

void TWSpeedButton::SetGradation(bool value) {
  gradation_ = value;
  update();
}

void TWSpeedButton::SetGradBeginColor(TColor value) {
  gradBeginColor_ = value;
  update();
}

void TWSpeedButton::SetGradEndColor(TColor value) {
  gradEndColor_ = value;
  update();
}

void TWSpeedButton::SetDownColor(TColor value) {
  downColor_ = value;
  update();
}

int TWSpeedButton::GetCharWidth(kv::Canvas& canvas, QChar ch) { return canvas.TextWidth(QString(ch)); }

int TWSpeedButton::GetCaptionHeight(kv::Canvas& canvas, const QString& text) { return canvas.TextHeight(text); }

int TWSpeedButton::GetCaptionWidth(kv::Canvas& canvas, const QString& text) {
  if (!isQuantum_) return canvas.TextWidth(text);
  return WalkUnits(canvas, 0, 0, text, false);
}

void TWSpeedButton::DrawCaption(kv::Canvas& canvas, int x, int y, const QString& text) {
  // Only the brush is put back here. Pen and pen position may have changed when the call returns.
  const kv::Brush saved = canvas.brush;
  canvas.brush.style = bsClear;
  if (!isQuantum_)
    canvas.TextOut(x, y, text);
  else
    WalkUnits(canvas, x, y, text, true);
  canvas.brush = saved;
}

int TWSpeedButton::WalkUnits(kv::Canvas& canvas, int x, int y, const QString& text, bool draw) {
  const kv::VclFont full = canvas.font;
  kv::VclFont half = full;
  // The integer division rounds down, so size 9 gives 4; size 1 would give 0 and is held at 1.
  half.SetSize(std::max(1, full.Size() / 2));
  const int fullHeight = canvas.TextHeight(text);
  canvas.font = half;
  const int halfHeight = canvas.TextHeight(text);
  canvas.font = full;

  int pen = x;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    const QChar ch = text[i];
    const bool marker = ch == QLatin1Char('\'') || ch == QLatin1Char('|') || ch == QLatin1Char('~');
    // A marker needs a character after it. At the end of the text it falls to the plain branch,
    // and in "~~a" the second marker is the barred character while a is drawn normally.
    if (marker && i + 1 < n) {
      const QChar c = text[i + 1];
      if (ch == QLatin1Char('~')) {
        const int w = GetCharWidth(canvas, c);
        if (draw) {
          canvas.TextOut(pen, y, QString(c));
          canvas.pen = {canvas.font.color, fullHeight / 20 + 1, psSolid, {}};
          canvas.MoveTo(pen, y);
          canvas.LineTo(pen + w, y);
        }
        pen += w;
      } else {
        canvas.font = half;
        const int w = GetCharWidth(canvas, c);
        // A subscript is lowered by the difference in heights so that both sizes end on the same
        // bottom edge: heights 16 and 8 put it at y + 8.
        const int top = ch == QLatin1Char('\'') ? y : y + fullHeight - halfHeight;
        if (draw) canvas.TextOut(pen, top, QString(c));
        canvas.font = full;
        pen += w;
      }
      i += 2;
    } else {
      const int w = GetCharWidth(canvas, ch);
      if (draw) canvas.TextOut(pen, y, QString(ch));
      pen += w;
      ++i;
    }
  }
  if (draw) canvas.MoveTo(pen, y);
  return pen - x;
}

void TWSpeedButton::DrawGradient(QPainter& painter, const QRect& face) {
  const QColor b = kv::toQColor(gradBeginColor_), e = kv::toQColor(gradEndColor_);
  const int top = face.top(), bottom = face.top() + face.height(), h = face.height();
  if (h < 0) return;
  // A face without height still gets one row in the begin colour, across the whole button at its
  // top. Returning here also keeps the division by h below from meeting zero.
  if (h == 0) {
    painter.fillRect(QRect(0, 0, width(), 1), b);
    return;
  }
  // The row number counts from the button's top, so the last rows may run
  // past the end colour: each part is held to 0..255 instead of wrapping
  // round to a dark line.
  const auto mix = [h](int from, int to, int y) { return std::clamp(from + (to - from) * y / h, 0, 255); };
  // With top 3, height 16 and a channel going from 255 to 128, the first row (y = 3) gets 232 and
  // the last (y = 18) gets 113.
  for (int y = top; y < bottom; ++y)
    painter.fillRect(QRect(face.left(), y, face.width(), 1),
                     QColor(mix(b.red(), e.red(), y), mix(b.green(), e.green(), y), mix(b.blue(), e.blue(), y)));
}

void TWSpeedButton::Paint(QPainter& painter) {
  const State state = GetState();
  const bool sunk = state == Pressed || state == Exclusive;
  QRect r = rect();
  int s = 0;
  if (!GetFlat()) {
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.state |= sunk ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, &painter, this);
    r.adjust(2, 2, -2, -2);
  } else {
    if (sunk || (MouseInControl() && state != Disabled)) {
      const QBrush fill = GetTransparent() ? QBrush() : QBrush(kv::toQColor(GetColor()));
      qDrawShadePanel(&painter, r, palette(), sunk, 1, GetTransparent() ? nullptr : &fill);
    } else if (!GetTransparent()) {
      painter.fillRect(r, kv::toQColor(GetColor()));
    }
    r.adjust(1, 1, -1, -1);
    s = 1;
  }
  const int u = sunk ? 1 : 0;
  bool checked = false;
  // A latched flat button loses the pattern while the mouse is over it and shows the gradient
  // instead.
  if (state == Exclusive && (!GetFlat() || !MouseInControl())) {
    QImage pattern(2, 2, QImage::Format_RGB32);
    const QColor d = kv::toQColor(downColor_), hl = kv::toQColor(clBtnHighlight);
    pattern.setPixelColor(0, 0, d);
    pattern.setPixelColor(1, 1, d);
    pattern.setPixelColor(1, 0, hl);
    pattern.setPixelColor(0, 1, hl);
    painter.save();
    // The origin fixes the 2x2 tile to the button's corner; save and restore keep this change away
    // from the drawing that follows.
    painter.setBrushOrigin(0, 0);
    painter.fillRect(r, QBrush(pattern));
    painter.restore();
    checked = true;
  }
  // Sinking moves only the left and top edges, so the face shrinks by one pixel each way and its
  // content shifts. A 40x20 button that is not flat has a 36x16 face at (2, 2) when raised and a
  // 35x15 face at (3, 3) when sunk.
  const QRect f(QPoint(r.left() + u, r.top() + u), QPoint(r.right() - s, r.bottom() - s));
  if (!checked) DrawGradient(painter, f);

  QImage glyph;
  const QImage& strip = GetGlyph();
  if (strip.width() > 0 && strip.height() > 0) {
    if (GetNumGlyphs() > 1) {
      const int half = strip.width() / 2;
      glyph = state == Disabled ? strip.copy(half, 0, strip.width() - half, strip.height())
                                : strip.copy(0, 0, half, strip.height());
    } else {
      glyph = strip;
    }
    // The format with alpha lets matching pixels become fully transparent, and its 32-bit pixels
    // are what the QRgb access to the scan lines relies on.
    glyph = glyph.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = glyph.pixel(0, glyph.height() - 1) & 0xFFFFFFu;
    for (int y = 0; y < glyph.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(glyph.scanLine(y));
      for (int x = 0; x < glyph.width(); ++x)
        if ((line[x] & 0xFFFFFFu) == key) line[x] = 0;
    }
  }

  kv::Canvas c(painter);
  c.font = GetFont();
  const QString caption = GetWCaption();
  const int gw = glyph.width(), gh = glyph.height();
  const int tw = GetCaptionWidth(c, caption), th = GetCaptionHeight(c, caption);
  // These right and bottom edges lie one past the last pixel, unlike QRect::right() and bottom(),
  // so fr - fl is the full width.
  const int fl = f.left(), ft = f.top(), fr = f.left() + f.width(), fb = f.top() + f.height();
  const int cx = (fl + fr) / 2, cy = (ft + fb) / 2, w = fr - fl;
  const int margin = GetMargin(), spacing = GetSpacing();
  int gx, gy, tx, ty;
  switch (GetLayout()) {
    case blGlyphRight:
      // Glyph and caption are centred as a pair without counting the spacing, then moved right by
      // the margin. With fl 2, w 36, gw 10, tw 20, margin 0 and spacing 4, the caption starts at 5
      // and the glyph at 29.
      tx = fl + (w - gw) / 2 + tw / 2 + margin - tw;
      ty = cy - th / 2;
      gx = tx + tw + spacing;
      gy = cy - gh / 2;
      break;
    case blGlyphTop:
      gx = cx - gw / 2;
      gy = ft + margin;
      tx = cx - tw / 2;
      ty = gy + gh + spacing;
      break;
    case blGlyphBottom:
      tx = cx - tw / 2;
      // Here, as with the glyph on top, the margin is the distance from the upper edge of the
      // face; the glyph follows below the caption.
      ty = ft + margin;
      gx = cx - gw / 2;
      gy = ty + th + spacing;
      break;
    default:
      gx = fl + (w - tw) / 2 + margin + gw / 2 - gw;
      gy = cy - gh / 2;
      // Without a glyph gw is 0, but the spacing still moves the caption to the right.
      tx = gx + gw + spacing;
      ty = cy - th / 2;
      break;
  }
  if (gw > 0) c.Draw(gx, gy, glyph);
  DrawCaption(c, tx, ty, caption);
}
