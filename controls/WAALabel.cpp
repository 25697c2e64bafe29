#include "WAALabel.h"

#include <QPainter>

#include "Canvas.h"
#include "Gdiplusunit.h"

TWAALabel::TWAALabel(QWidget* parent) : kv::AlphaLabelBase(parent) {}

void TWAALabel::SetStrAlphaBlendValue(int value) { StoreByte(strAlphaBlendValue_, value); }
void TWAALabel::SetIsQuantum(bool value) { Store(isQuantum_, value); }
void TWAALabel::SetDragMove(bool value) { Store(dragMove_, value); }

void TWAALabel::paintEvent(QPaintEvent*) {
  const int W = width(), H = height();
  if (W <= 0 || H <= 0) return;

  QPainter painter(this);
  kv::Canvas c(painter);
  c.font = GetFont();
  GdiCanvas g;
  g.Startup();
  g.BeginDraw(c, GetAlphaBlend(), GetAlphaBlendValue(), GetStrAlphaBlend(), strAlphaBlendValue_);
  g.SetAntiAlias();

  int tw = 0, th = 0;
  g.TextExtent(GetCaption(), tw, th);
  const QPoint at = CaptionAt(tw, th);

  c.brush.color = GetColor();
  g.FillRect(0, 0, W, H);

  if (Framed()) {
    const TColor saved = c.pen.color;
    c.pen.color = GetBorderColor();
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

  g.TextOut(GetCaption(), at.x(), at.y());
  g.EndDraw();
  g.Shutdown();
}
