/*
 * Adds press timing and hover reactions to the base button by overriding its mouse steps; the
 * press and release steps then go on to the base.
 */
#include "SpeedButtonEx.h"

#include <QCursor>
#include <QGuiApplication>

TSpeedButtonEx::TSpeedButtonEx(QWidget* parent) : kv::SpeedButton(parent) {}

void TSpeedButtonEx::SetDownColor(TColor value) {
  downColor_ = value;
  update();
}

void TSpeedButtonEx::SetDownFontColor(TColor value) {
  downFontColor_ = value;
  update();
}

void TSpeedButtonEx::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  longPress_.Down();
  kv::SpeedButton::MouseDown(button, shift, x, y);
}

void TSpeedButtonEx::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  // Runs before the base step, so a long press is reported ahead of OnMouseUp and OnClick, which
  // still follow.
  longPress_.Up(this, button, shift, x, y);
  kv::SpeedButton::MouseUp(button, shift, x, y);
}

void TSpeedButtonEx::RaiseAt(const kv::MouseMoveEvent& handler) {
  if (!handler) return;
  // Enter and leave steps carry no position, so the current cursor position is read.
  const QPoint p = mapFromGlobal(QCursor::pos());
  handler(this, QGuiApplication::queryKeyboardModifiers(), p.x(), p.y());
}

void TSpeedButtonEx::MouseEntered() {
  RaiseAt(onMouseEnterAt_);
  if (useMouseColor_ && isEnabled()) SetColor(mouseEnterColor_);
}

void TSpeedButtonEx::MouseLeft() {
  RaiseAt(onMouseLeaveAt_);
  if (useMouseColor_ && isEnabled()) SetColor(mouseLeaveColor_);
}
