/*
 * Runs a button that handles its own mouse input, latching and painting on top of QAbstractButton.
 * Qt events are turned into the virtual steps MouseDown, MouseUp, MouseEntered, MouseLeft and
 * Paint, which derived buttons override. A left press sets dragging_ and held_, moves keep held_
 * in step with the pointer, and a release over the button ends in Click, which latches and then
 * raises OnClick. GetState folds these flags into the one state that PaintDefault draws. Latching
 * is shared between siblings, whose down_ and allowAllUp_ fields are written directly.
 */
#include "SpeedButtonBase.h"

#include "BitBtn2.h"
#include "Canvas.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QStyleOptionButton>
#include <QToolTip>
#include <algorithm>

namespace kv {

// A 16 by 16 glyph passes a 15 by 15 source for its 16 by 16 destination. The lower bound of 1
// keeps a one-pixel glyph from giving an empty source.
void DrawSpeedGlyph(Canvas& canvas, int x, int y, const QImage& glyph) {
  const int w = glyph.width(), h = glyph.height();
  if (w < 1 || h < 1) return;
  const QRect source(0, 0, std::max(1, w - 1), std::max(1, h - 1));
  canvas.BrushCopy(QRect(x, y, w, h), glyph, source, GlyphKeyColor(glyph));
}

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  ApplyVclFont(this, font_);
}

void SpeedButton::SetCaption(const QString& value) {
  QAbstractButton::setText(value);
  // QAbstractButton::setText derives a shortcut from an '&' in the text, so the clearing has to
  // come after it.
  setShortcut(QKeySequence());
  setAccessibleName(value);
  update();
}

bool SpeedButton::event(QEvent* e) {
  // captionCut_ holds the result of the latest FitCaption call, so the tooltip matches what was
  // last painted.
  if (e->type() == QEvent::ToolTip && captionCut_ && toolTip().isEmpty()) {
    QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
    return true;
  }
  // Ending the event here keeps QAbstractButton from treating the caption's mnemonic as a click.
  if (e->type() == QEvent::Shortcut && IsCaptionMnemonic(static_cast<QShortcutEvent*>(e)->key(), text())) {
    e->accept();
    return true;
  }
  return QAbstractButton::event(e);
}

void SpeedButton::SetFont(const VclFont& value) {
  font_ = value;
  ApplyVclFont(this, font_);
  update();
}

void SpeedButton::SetColor(TColor value) {
  color_ = value;
  update();
}

void SpeedButton::SetEnabled(bool value) {
  setEnabled(value);
  update();
}

// Searched afresh on each call, so a change of parent or GroupIndex needs no bookkeeping. The
// button itself is left out.
std::vector<SpeedButton*> SpeedButton::Group() const {
  std::vector<SpeedButton*> group;
  if (groupIndex_ == 0 || !parentWidget()) return group;
  for (auto* b : parentWidget()->findChildren<SpeedButton*>(Qt::FindDirectChildrenOnly))
    if (b != this && b->groupIndex_ == groupIndex_) group.push_back(b);
  return group;
}

void SpeedButton::SetDown(bool value) {
  if (groupIndex_ == 0) value = false;
  if (value == down_) return;
  // Only a request to release gets this far with down_ set; without AllowAllUp it is refused.
  if (down_ && !allowAllUp_) return;
  down_ = value;
  if (value)
    for (SpeedButton* b : Group())
      if (b->down_) {
        // Written directly because SetDown(false) would be refused here while AllowAllUp is off.
        b->down_ = false;
        b->update();
      }
  update();
}

void SpeedButton::SetGroupIndex(int value) {
  groupIndex_ = value;
  if (value == 0) {
    down_ = false;
  } else {
    // A button joining a group adopts the group's AllowAllUp, and if it is Down it stays so and
    // the others are released.
    const auto group = Group();
    if (!group.empty()) allowAllUp_ = group.front()->allowAllUp_;
    if (down_)
      for (SpeedButton* b : group) {
        b->down_ = false;
        b->update();
      }
  }
  update();
}

void SpeedButton::SetAllowAllUp(bool value) {
  allowAllUp_ = value;
  // The fields are set directly, as calling the setter on each sibling would recurse without end.
  for (SpeedButton* b : Group()) b->allowAllUp_ = value;
  update();
}

void SpeedButton::SetGlyph(const QImage& value) {
  glyph_ = value;
  update();
}

void SpeedButton::SetNumGlyphs(int value) {
  // FirstGlyph divides by this count, so it must never be 0.
  numGlyphs_ = std::clamp(value, 1, 4);
  update();
}

void SpeedButton::SetMargin(int value) {
  margin_ = value;
  update();
}

void SpeedButton::SetSpacing(int value) {
  spacing_ = value;
  update();
}

void SpeedButton::SetLayout(TButtonLayout value) {
  layout_ = value;
  update();
}

void SpeedButton::SetFlat(bool value) {
  flat_ = value;
  update();
}

void SpeedButton::SetTransparent(bool value) {
  transparent_ = value;
  update();
}

QImage SpeedButton::FirstGlyph() const {
  if (glyph_.width() < 1 || glyph_.height() < 1) return {};
  // A 64 by 16 glyph with 4 images yields its left 16 by 16 part; the minimum of 1 covers a glyph
  // narrower than its image count.
  return glyph_.copy(0, 0, std::max(1, glyph_.width() / numGlyphs_), glyph_.height());
}

// The order decides: disabled hides a press or a latch, and a press hides a latch.
SpeedButton::State SpeedButton::GetState() const {
  if (!isEnabled()) return Disabled;
  if (held_) return Pressed;
  if (down_) return Exclusive;
  return Up;
}

void SpeedButton::Click() {
  // Latching comes first so that an OnClick handler reads the new Down value. OnClick is raised
  // even when SetDown refuses the release.
  if (groupIndex_ != 0) SetDown(!down_);
  Raise(onClick_, this);
}

void SpeedButton::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  Raise(onMouseDown_, this, button, shift, x, y);
  if (button == Qt::LeftButton && isEnabled()) {
    // A button that is already Down keeps its Exclusive look during the press, while dragging_
    // still records that a release may click.
    held_ = !down_;
    dragging_ = true;
    update();
  }
}

void SpeedButton::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  Raise(onMouseUp_, this, button, shift, x, y);
  // A release without a left press begun on this button raises OnMouseUp but never clicks.
  if (!dragging_ || button != Qt::LeftButton) return;
  dragging_ = false;
  held_ = false;
  const bool over = rect().contains(x, y);
  update();
  // Click comes last, after the press flags are cleared, so its handler finds the press finished.
  if (over) Click();
}

void SpeedButton::MouseEntered() {
  mouseInControl_ = true;
  Raise(onMouseEnter_, this);
  // Hovering changes the default face only when Flat, so other buttons skip the repaint.
  if (flat_) update();
}

void SpeedButton::MouseLeft() {
  mouseInControl_ = false;
  Raise(onMouseLeave_, this);
  if (flat_) update();
}

// The base handler is not called, so QAbstractButton's own pressed state and clicked signal take
// no part in mouse clicks.
void SpeedButton::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  MouseDown(e->button(), e->modifiers(), p.x(), p.y());
  e->accept();
}

void SpeedButton::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double click is a press like the first.
  const QPoint p = e->position().toPoint();
  MouseDown(e->button(), e->modifiers(), p.x(), p.y());
  // With both releases over an enabled button, a double click raises OnClick, OnMouseDown,
  // OnDblClick, OnMouseUp and then OnClick again.
  if (e->button() == Qt::LeftButton) Raise(onDblClick_, this);
  e->accept();
}

void SpeedButton::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  MouseUp(e->button(), e->modifiers(), p.x(), p.y());
  e->accept();
}

void SpeedButton::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  Raise(onMouseMove_, this, e->modifiers(), p.x(), p.y());
  if (dragging_) {
    // Dragging off the button lifts it and coming back sinks it again, since dragging_ stays set
    // until the release. Repainting only on a change avoids one per move.
    const bool held = !down_ && rect().contains(p);
    if (held != held_) {
      held_ = held;
      update();
    }
  }
  e->accept();
}

void SpeedButton::enterEvent(QEnterEvent*) { MouseEntered(); }

void SpeedButton::leaveEvent(QEvent*) { MouseLeft(); }

// A speed button never has the focus, so it takes no keys.
void SpeedButton::keyPressEvent(QKeyEvent* e) { e->ignore(); }

void SpeedButton::keyReleaseEvent(QKeyEvent* e) { e->ignore(); }

void SpeedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Paint(p);
}

void SpeedButton::Paint(QPainter& painter) { PaintDefault(painter); }

QString SpeedButton::FitCaption(Canvas& canvas, int room) {
  const QString shown = canvas.FitText(text(), room);
  captionCut_ = shown != text();
  return shown;
}

void SpeedButton::PaintDefault(QPainter& painter) {
  const State state = GetState();
  const bool sunk = state == Pressed || state == Exclusive;
  if (!flat_ || sunk || (mouseInControl_ && state != Disabled)) {
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.state |= sunk ? QStyle::State_Sunken : QStyle::State_Raised;
    if (!transparent_) painter.fillRect(rect(), toQColor(color_));
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &painter, this);
  } else if (!transparent_) {
    painter.fillRect(rect(), toQColor(color_));
  }

  Canvas c(painter);
  c.font = font_;
  if (state == Disabled) c.font.color = clGrayText;
  c.brush = {color_, bsClear};
  const QImage glyph = FirstGlyph();
  const QString caption = text();
  const int gw = glyph.width(), gh = glyph.height();
  const int tw = caption.isEmpty() ? 0 : c.TextWidth(caption), th = c.TextHeight(caption);
  const int gap = (gw > 0 && !caption.isEmpty()) ? spacing_ : 0;
  const int off = sunk ? 1 : 0;
  const bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
  const int total = horizontal ? gw + gap + tw : gh + gap + th;
  const int extent = horizontal ? width() : height();
  // With width 100, a 16 pixel glyph, spacing 4 and a 40 pixel caption, total is 60 and start 20,
  // so with blGlyphLeft the glyph stands at 20 and the caption at 40. A margin of 6 moves them to
  // 6 and 26.
  const int start = margin_ < 0 ? (extent - total) / 2 : margin_;
  int gx = 0, gy = 0, tx = 0, ty = 0;
  switch (layout_) {
    case blGlyphLeft: gx = start, tx = start + gw + gap; break;
    case blGlyphRight: tx = start, gx = start + tw + gap; break;
    case blGlyphTop: gy = start, ty = start + gh + gap; break;
    case blGlyphBottom: ty = start, gy = start + th + gap; break;
  }
  // Across the layout direction both parts are centred separately, whatever the margin.
  if (horizontal) {
    gy = (height() - gh) / 2;
    ty = (height() - th) / 2;
  } else {
    gx = (width() - gw) / 2;
    tx = (width() - tw) / 2;
  }
  if (gw > 0) {
    c.brush.color = color_;
    DrawSpeedGlyph(c, gx + off, gy + off, glyph);
    c.brush.style = bsClear;
  }
  if (!caption.isEmpty()) c.TextOut(tx + off, ty + off, caption);
}

}  // namespace kv
