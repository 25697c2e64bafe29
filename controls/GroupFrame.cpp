/*
 * Paints a group box entirely by itself from stored colours and a stored font. The setters store a
 * value and request a repaint, and painting picks the normal or disabled colours from the widget's
 * current state.
 */
#include "GroupFrame.h"

#include "Canvas.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace kv {

GroupFrame::GroupFrame(QWidget* parent) : QGroupBox(parent) {
  setFlat(true);
  ApplyVclFont(this, font_);
}

void GroupFrame::SetEnabled(bool value) {
  setEnabled(value);
  update();
}

void GroupFrame::SetCaption(const QString& caption) {
  setTitle(caption);
  update();
}

void GroupFrame::SetColor(TColor value) {
  color_ = value;
  update();
}

void GroupFrame::SetBorderColor(TColor value) {
  borderColor_ = value;
  update();
}

void GroupFrame::SetDisableBorderColor(TColor value) {
  disableBorderColor_ = value;
  update();
}

void GroupFrame::SetDisableFontColor(TColor value) {
  disableFontColor_ = value;
  update();
}

void GroupFrame::SetFont(const VclFont& font) {
  font_ = font;
  ApplyVclFont(this, font);
  // Called once font_ is replaced, so an override that asks for CaptionHeight measures with the
  // new font.
  FontChanged();
  update();
}

int GroupFrame::CaptionHeight() const {
  // A one-pixel image gives the canvas something to measure on outside a paint event.
  QImage scratch(1, 1, QImage::Format_RGB32);
  Canvas canvas(&scratch);
  canvas.font = font_;
  return canvas.TextHeight(title());
}

void GroupFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Canvas canvas(painter);
  canvas.font = font_;
  const QRect client = rect();
  canvas.brush.color = color_;
  canvas.FillRect(client);

  const int h = canvas.TextHeight(title());
  QRect frame = client;
  // With h = 13 the frame starts 8 pixels down and the caption 8 - 6 = 2 pixels down.
  frame.setTop(client.top() + h / 2 + 2);
  canvas.pen.color = isEnabled() ? borderColor_ : disableBorderColor_;
  canvas.brush.color = color_;
  canvas.Rectangle(frame);

  // Changes the local canvas font only; font_ keeps its colour for when the control is enabled
  // again.
  if (!isEnabled()) canvas.font.color = disableFontColor_;
  canvas.TextOut(client.left() + 6, frame.top() - h / 2, title());
}

void GroupFrame::changeEvent(QEvent* e) {
  QGroupBox::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) update();
}

}  // namespace kv
