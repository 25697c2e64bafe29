/*
 * Paints a multi-line edit in two layers: event draws the memo's own surface with margins and
 * frame, and paintEvent draws the viewport that holds the text. Both ask GetStateColor and
 * FrameColor at paint time, so a colour setter needs only to store and repaint. Alignment belongs
 * to the document instead, and ApplyState has to carry it there when the read-only state or the
 * editing alignment changes.
 */
#include "TBaseMemo.h"

#include "Canvas.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

namespace {

Qt::Alignment ToQt(TAlignment a) {
  switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
  }
}

}  // namespace

TBaseMemo::TBaseMemo(QWidget* parent) : kv::PlainTextMemo(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  // Qt's default document margin would add to margins_ and push the text further in.
  document()->setDocumentMargin(0);
  SetFont(font_);
  connect(this, &QPlainTextEdit::textChanged, this, [this] { kv::Raise(onChange_, this); });
  ApplyState();
  // Virtual, but during construction this class's version runs, even for a derived memo.
  UpdateEditRect();
}

void TBaseMemo::Repaint() {
  // The memo and its viewport are separate widgets with separate painting, so both need an update.
  update();
  viewport()->update();
}

void TBaseMemo::SetBeBorder(bool value) {
  beBorder_ = value;
  Repaint();
}

void TBaseMemo::SetBorderColor(TColor value) {
  borderColor_ = value;
  Repaint();
}

void TBaseMemo::SetEnterColor(TColor value) {
  enterColor_ = value;
  Repaint();
}

void TBaseMemo::SetExitColor(TColor value) {
  exitColor_ = value;
  Repaint();
}

void TBaseMemo::SetReadOnlyColor(TColor value) {
  readOnlyColor_ = value;
  Repaint();
}

void TBaseMemo::SetReadOnlyBorderColor(TColor value) {
  readOnlyBorderColor_ = value;
  Repaint();
}

void TBaseMemo::SetDisableBorderColor(TColor value) {
  disableBorderColor_ = value;
  Repaint();
}

void TBaseMemo::SetDisableFontColor(TColor value) {
  disableFontColor_ = value;
  Repaint();
}

void TBaseMemo::SetAlignmentReadOnly(TAlignment value) {
  alignmentReadOnly_ = value;
  Repaint();
}

void TBaseMemo::SetReadOnly(bool value) {
  // Has to come first, since ApplyState chooses by isReadOnly.
  setReadOnly(value);
  ApplyState();
  Repaint();
}

void TBaseMemo::SetAlignmentEdit(TAlignment value) {
  alignmentEdit_ = value;
  ApplyState();
  UpdateEditRect();
  Repaint();
}

void TBaseMemo::ApplyState() {
  // Focus is not looked at here; the next paint in event stores the full state colour.
  color_ = isReadOnly() ? readOnlyColor_ : exitColor_;
  const TAlignment wanted = isReadOnly() ? alignmentReadOnly_ : alignmentEdit_;
  // The document's own option is compared too, so an alignment changed there directly is also put
  // right.
  if (wanted != alignment_ || document()->defaultTextOption().alignment() != ToQt(wanted)) {
    alignment_ = wanted;
    // Starting from the present option keeps its other settings, such as wrapping and tabs.
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(ToQt(wanted));
    document()->setDefaultTextOption(option);
  }
}

void TBaseMemo::SetMargins(const QMargins& margins) {
  margins_ = margins;
  UpdateEditRect();
}

void TBaseMemo::SetFont(const kv::VclFont& font) {
  font_ = font;
  kv::ApplyVclFont(this, font);
  kv::ApplyVclFont(viewport(), font);
}

TColor TBaseMemo::GetStateColor() const {
  if (isReadOnly()) return readOnlyColor_;
  if (hasFocus()) return enterColor_;
  return exitColor_;
}

TColor TBaseMemo::FrameColor() const {
  // Disabled wins over read-only. GetStateColor does not look at it, so disabling changes the
  // frame but not the background.
  if (!isEnabled()) return disableBorderColor_;
  return isReadOnly() ? readOnlyBorderColor_ : borderColor_;
}

void TBaseMemo::UpdateEditRect() {
  const QMargins current = viewportMargins();
  // Setting margins lays out the viewport again, and the paint and resize handlers call this; the
  // comparison keeps them from setting each other off.
  if (current != margins_) setViewportMargins(margins_);
}

bool TBaseMemo::event(QEvent* e) {
  if (e->type() != QEvent::Paint) return QPlainTextEdit::event(e);
  // The area around the text: background in the state colour and the frame.
  UpdateEditRect();
  const TColor state = GetStateColor();
  color_ = state;
  QPainter painter(this);
  kv::Canvas canvas(painter);
  canvas.font = font_;
  canvas.brush.color = state;
  canvas.FillRect(rect());
  canvas.pen.color = FrameColor();
  canvas.pen.style = beBorder_ ? psSolid : psClear;
  canvas.Rectangle(rect());
  // The base class never sees this paint, so it cannot draw over the frame.
  return true;
}

void TBaseMemo::paintEvent(QPaintEvent* e) {
  // The text area: state background, the edit's own text and caret, then the
  // frame once more where the text area reaches the border.
  {
    // This painter has to end before the base class opens its own on the same viewport.
    QPainter painter(viewport());
    painter.fillRect(e->rect(), kv::toQColor(GetStateColor()));
  }
  QPlainTextEdit::paintEvent(e);
  if (!beBorder_) return;
  QPainter painter(viewport());
  // Shifts to the memo's coordinates: with the viewport at (3, 3), the frame's corner falls at
  // (-3, -3) and is clipped, while with zero margins it shows.
  painter.translate(-viewport()->pos());
  kv::Canvas canvas(painter);
  canvas.pen.color = FrameColor();
  // A filled rectangle would cover the text just painted.
  canvas.brush.style = bsClear;
  canvas.Rectangle(rect());
}

void TBaseMemo::resizeEvent(QResizeEvent* e) {
  QPlainTextEdit::resizeEvent(e);
  UpdateEditRect();
}

void TBaseMemo::focusInEvent(QFocusEvent* e) {
  UpdateEditRect();
  QPlainTextEdit::focusInEvent(e);
  Repaint();
  kv::Raise(onEnter_, this);
}

void TBaseMemo::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  Repaint();
  kv::Raise(onExit_, this);
}

void TBaseMemo::changeEvent(QEvent* e) {
  QPlainTextEdit::changeEvent(e);
  // FrameColor depends on the enabled state, which changes without passing through a setter of
  // this class.
  if (e->type() == QEvent::EnabledChange) Repaint();
}
