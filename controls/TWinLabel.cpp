/*
 * Paints either the caption or, when that is empty and the option is set, a placeholder with its
 * own font and pen. Each setter stores its value and requests a repaint; paintEvent works out
 * everything else from the stored values, so setters can be called in any order.
 */
#include "TWinLabel.h"

TWinLabel::TWinLabel(QWidget* parent) : QWidget(parent) {
  noCaptionFont_.color = clSilver;
  // Without tracking, Qt reports mouse moves only while a button is held.
  setMouseTracking(true);
}

void TWinLabel::SetAlignment(TAlignment value) {
  alignment_ = value;
  update();
}

void TWinLabel::SetBorderDraw(bool value) {
  borderDraw_ = value;
  update();
}

void TWinLabel::SetLayout(TTextLayout value) {
  layout_ = value;
  update();
}

void TWinLabel::SetPen(const kv::Pen& value) {
  pen_ = value;
  update();
}

void TWinLabel::SetFont(const kv::VclFont& value) {
  font_ = value;
  update();
}

void TWinLabel::SetCaption(const QString& value) {
  caption_ = value;
  update();
}

void TWinLabel::SetNoCaptionDraw(bool value) {
  noCaptionDraw_ = value;
  update();
}

void TWinLabel::SetNoCaptionPen(const kv::Pen& value) {
  noCaptionPen_ = value;
  update();
}

void TWinLabel::SetNoCaptionFont(const kv::VclFont& value) {
  noCaptionFont_ = value;
  update();
}

void TWinLabel::SetNoCaption(const QString& value) {
  noCaption_ = value;
  update();
}

void TWinLabel::SetColor(TColor value) {
  color_ = value;
  update();
}

bool TWinLabel::event(QEvent* e) {
  // The label's event handlers see the event first; QWidget then handles it in either case.
  Dispatch(this, e);
  return QWidget::event(e);
}

// A placeholder pen that is clear or has no colour counts as no frame, which also brings
// TextMargin down to 0.
bool TWinLabel::DrawsFrame() const {
  if (borderDraw_) return true;
  return ShowsPlaceholder() && noCaptionPen_.style != psClear && noCaptionPen_.color != clNone;
}

int TWinLabel::TextMargin() const {
  if (borderDraw_) return 2;
  return DrawsFrame() ? 1 : 0;
}

void TWinLabel::paintEvent(QPaintEvent*) {
  const int W = width(), H = height();
  if (W <= 0 || H <= 0) return;
  kv::Canvas c(this);
  c.brush = {color_, bsSolid};
  c.FillRect(rect());

  const bool placeholder = ShowsPlaceholder();
  const QString& text = placeholder ? noCaption_ : caption_;
  c.font = placeholder ? noCaptionFont_ : font_;
  // The font has to be set before this, as the text is measured with it.
  const QPoint at =
      kv::CaptionOrigin(alignment_, layout_, W, H, c.TextWidth(text), c.TextHeight(text), TextMargin());
  c.TextOut(at.x(), at.y(), text);

  if (!borderDraw_ && !placeholder) return;
  c.pen = borderDraw_ ? pen_ : noCaptionPen_;
  // The last pixels inside are W - 1 and H - 1, so a 50 by 20 label has its far corner at (49,
  // 19).
  c.MoveTo(0, 0);
  c.LineTo(W - 1, 0);
  c.LineTo(W - 1, H - 1);
  c.LineTo(0, H - 1);
  c.LineTo(0, 0);
}
