#include "StateLineEdit.h"

#include "Canvas.h"
#include "FigureFit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kv {

namespace {

Qt::Alignment ToQt(TAlignment a) {
  switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
  }
}

// The character a key types as the desktop delivers it: Ctrl+letter is the
// control character of the letter, Enter '\r', Backspace '\b', Escape 0x1B.
// Keys that type nothing (arrows, Delete, function keys, Alt shortcuts)
// give a null character.
QChar TypedChar(const QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers();
  const bool ctrl = (mods & Qt::ControlModifier) != 0;
  const bool alt = (mods & Qt::AltModifier) != 0;
  const int key = e->key();
  if (ctrl && !alt) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return QChar(char16_t(key - Qt::Key_A + 1));
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return QChar(u'\n');
    return QChar();
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return QChar(u'\r');
  if (key == Qt::Key_Backspace) return QChar(u'\b');
  if (key == Qt::Key_Escape) return QChar(char16_t(0x1B));
  const QString text = e->text();
  if (text.isEmpty()) return QChar();
  const QChar first = text.front();
  if (first.unicode() < 0x20 || first.unicode() == 0x7F) return QChar();
  return first;
}

bool IsBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

// The top of the line a figure box draws `text` on at `scale` of its font:
// `lineTop`, where the box's layout puts it, moved as little as it takes to
// keep the text's glyphs within the rows the box shows (rowsTop to
// rowsBottom).
int FigureLineTop(const QFontMetrics& metrics, const QString& text, double scale, int lineTop, int rowsTop,
                  int rowsBottom) {
  const QRectF ink = metrics.tightBoundingRect(text);
  const int baseline = lineTop + metrics.ascent();
  const int top = baseline + static_cast<int>(std::floor(ink.top() * scale));
  const int bottom = baseline + static_cast<int>(std::ceil((ink.top() + ink.height()) * scale));
  if (top < rowsTop) return lineTop + rowsTop - top;
  if (bottom > rowsBottom) return lineTop - std::min(bottom - rowsBottom, top - rowsTop);
  return lineTop;
}

}  // namespace

StateLineEdit::StateLineEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  setAcceptDrops(false);
  // The box paints its own background; QLineEdit's base stays transparent.
  QPalette pal = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(group, QPalette::Base, Qt::transparent);
  setPalette(pal);
  resize(121, 20);
  SetFont(font_);
  SetImeMode(imeMode_);
  ApplyReadOnlyState();
  connect(this, &QLineEdit::textChanged, this, [this] { Raise(onChange_, this); });
  UpdateEditRect();
}

QSize StateLineEdit::sizeHint() const { return QSize(121, 20); }

QSize StateLineEdit::minimumSizeHint() const { return QSize(8, 8); }

// --- colours -----------------------------------------------------------------

void StateLineEdit::SetBorderColor(TColor value) {
  borderColor_ = value;
  Repaint();
}

void StateLineEdit::SetEnterColor(TColor value) {
  enterColor_ = value;
  Repaint();
}

void StateLineEdit::SetExitColor(TColor value) {
  exitColor_ = value;
  Repaint();
}

void StateLineEdit::SetReadOnlyColor(TColor value) {
  readOnlyColor_ = value;
  Repaint();
}

void StateLineEdit::SetReadOnlyBorderColor(TColor value) {
  readOnlyBorderColor_ = value;
  Repaint();
}

void StateLineEdit::SetDisableBorderColor(TColor value) {
  disableBorderColor_ = value;
  Repaint();
}

void StateLineEdit::SetDisableFontColor(TColor value) {
  disableFontColor_ = value;
  Repaint();
}

TColor StateLineEdit::GetStateColor() const {
  if (isReadOnly()) return readOnlyColor_;
  if (hasFocus()) return enterColor_;
  return exitColor_;
}

TColor StateLineEdit::FrameColor() const {
  if (!isEnabled()) return disableBorderColor_;
  return isReadOnly() ? readOnlyBorderColor_ : borderColor_;
}

// --- frame and text placement ------------------------------------------------

void StateLineEdit::SetBeBorder(bool value) {
  beBorder_ = value;
  Repaint();
}

void StateLineEdit::Setdx(int value) {
  dx_ = value;
  Repaint();
}

void StateLineEdit::Setdy(int value) {
  dy_ = value;
  ApplyTextMargins();
  Repaint();
}

void StateLineEdit::SetLayout(TTextLayout value) {
  layout_ = value;
  UpdateEditRect();
}

void StateLineEdit::SetAlignmentReadOnly(TAlignment value) {
  alignmentReadOnly_ = value;
  Repaint();
}

void StateLineEdit::SetMargins(const QMargins& value) {
  margins_ = value;
  UpdateEditRect();
}

void StateLineEdit::SetFont(const VclFont& font) {
  font_ = font;
  ApplyVclFont(this, font);
  UpdateEditRect();
}

int StateLineEdit::TextLineHeight(const QString&) const {
  // Every line of one font has the same height; an empty text counts as "剛".
  return QFontMetrics(toQFont(font_)).height();
}

QRect StateLineEdit::EditRectByLayout(bool borderInset) const {
  const int w = width();
  const int h = height();
  const int left = margins_.left();
  const int right = w - margins_.right();
  int top = 0;
  int bottom = h;
  switch (layout_) {
    case tlTop: {
      const int inset = (borderInset && beBorder_) ? 1 : 0;
      top = (margins_.top() - 2) + inset;
      bottom = h - (margins_.bottom() - 2) - inset;
      break;
    }
    case tlCenter: {
      const int d = h - TextLineHeight(text());
      top = d / 2;
      bottom = h - d / 2;
      break;
    }
    case tlBottom: {
      const int th = TextLineHeight(text());
      top = h - th - margins_.bottom();
      bottom = h - margins_.bottom();
      break;
    }
  }
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect StateLineEdit::ComputeEditRect() const { return EditRectByLayout(true); }

void StateLineEdit::UpdateEditRect() {
  editRect_ = ComputeEditRect();
  ApplyTextMargins();
  Repaint();
}

void StateLineEdit::ApplyTextMargins() {
  // QLineEdit starts its text 2 pixels right of and 1 pixel below the
  // contents rectangle (top-aligned); the margins put that start on the
  // text rectangle's corner, where the box's own painting draws.
  const int right = editRect_.x() + editRect_.width();
  const int bottom = editRect_.y() + editRect_.height();
  if (fitsFigures_) {
    // A figure being typed stands where the box shows figures, and may use
    // every row the box shows.
    const int inset = beBorder_ ? 1 : 0;
    const int top = FigureLineTop(QFontMetrics(toQFont(font_)), QStringLiteral("0123456789,.-\u00A5"), 1.0,
                                  editRect_.y() + dy_, inset, height() - inset);
    setTextMargins(editRect_.x() - 2, top - 1, width() - right - 2, inset);
    return;
  }
  setTextMargins(editRect_.x() - 2, editRect_.y() - 1, width() - right - 2, height() - bottom);
}


// --- state -------------------------------------------------------------------

void StateLineEdit::SetReadOnly(bool value) {
  setReadOnly(value);
  SetImeMode(imeMode_);  // QLineEdit switches the input method with read-only
  ApplyReadOnlyState();
  Repaint();
}

void StateLineEdit::ApplyReadOnlyState() {
  color_ = isReadOnly() ? readOnlyColor_ : exitColor_;
  ApplyAlignment(isReadOnly() ? alignmentReadOnly_ : alignmentEdit_);
}

void StateLineEdit::ApplyAlignment(TAlignment value) {
  alignment_ = value;
  setAlignment(ToQt(value) | Qt::AlignTop);
}

void StateLineEdit::SetCharCase(TEditCharCase value) {
  charCase_ = value;
  if (value == ecUpperCase) RewriteText(text().toUpper());
  if (value == ecLowerCase) RewriteText(text().toLower());
  UpdateEditRect();
}

void StateLineEdit::SetImeMode(TImeMode value) {
  imeMode_ = value;
  ApplyImeMode(this, value);
  if (echoMode() != QLineEdit::Normal) setAttribute(Qt::WA_InputMethodEnabled, false);
}

void StateLineEdit::SetPasswordChar(QChar value) {
  passwordChar_ = value;
  setEchoMode(value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
  SetImeMode(imeMode_);
  Repaint();
}

QString StateLineEdit::GetTrimText() const {
  const QString t = text();
  qsizetype first = 0;
  qsizetype last = t.size();
  while (first < last && IsBlankOrControl(t[first])) ++first;
  while (last > first && IsBlankOrControl(t[last - 1])) --last;
  return t.mid(first, last - first);
}

void StateLineEdit::RewriteText(const QString& value) {
  if (value != text()) setText(value);
}

// --- painting ------------------------------------------------------------------

void StateLineEdit::paintEvent(QPaintEvent* e) {
  const TColor state = GetStateColor();
  color_ = state;
  const bool focused = hasFocus();
  {
    QPainter painter(this);
    Canvas canvas(painter);
    canvas.brush.color = state;
    if (beBorder_) {
      canvas.pen.color = FrameColor();
      canvas.Rectangle(rect());
    } else {
      canvas.FillRect(rect());
    }
    if (!focused) {
      if (text().isEmpty())
        PaintEmpty(canvas);
      else
        PaintText(canvas);
    }
  }
  // With the focus QLineEdit paints text, caret and selection on its
  // transparent base.
  if (focused) QLineEdit::paintEvent(e);
}

void StateLineEdit::PaintEmpty(Canvas&) {}

void StateLineEdit::PaintText(Canvas& canvas) {
  canvas.font = font_;
  if (!isEnabled() && UsesDisableFontColor()) canvas.font.color = disableFontColor_;
  canvas.brush.style = bsClear;
  QString shown = text();
  if (!passwordChar_.isNull()) shown = QString(shown.size(), passwordChar_);
  const TAlignment align = isReadOnly() ? alignmentReadOnly_ : alignment_;
  const QRect& r = editRect_;
  const int left = r.x();
  const int right = r.x() + r.width();
  // A text wider than its room ends with "…" inside it: an item number cut
  // at the edge would read as another. A figure is never cut: it shrinks,
  // keeping its baseline, or shows as "#".
  int baselineShift = 0;
  double scale = 1.0;
  const bool figure = fitsFigures_ && passwordChar_.isNull();
  // The rows the box shows inside its frame: a figure's glyphs stay within
  // them, whatever the box's font (the billed amount's 24 pixels stand in a
  // box of 21).
  const int inset = beBorder_ ? 1 : 0;
  const int rowsTop = inset, rowsBottom = height() - inset;
  const QFontMetrics metrics(toQFont(font_));
  if (passwordChar_.isNull()) {
    const int room = r.width() - std::abs(align == taLeftJustify ? 2 * dx_ : dx_);
    if (fitsFigures_) {
      // A size at which the glyphs are taller than the box does not fit
      // either (it counts as the whole room wide): the figure shrinks for
      // its height as for its width.
      const double fitRoom = room + 0.5;
      const auto widthAt = [&](const QString& t, double s) {
        const double w = canvas.TextWidthAt(t, s);
        return metrics.tightBoundingRect(t).height() * s > rowsBottom - rowsTop ? std::max(w, fitRoom) : w;
      };
      shown = kv::FitFigure(shown, fitRoom, widthAt, scale);
      baselineShift = canvas.ScaleFont(scale);
    } else {
      shown = canvas.FitText(shown, room);
    }
  }
  if (onTextDrawn_) onTextDrawn_(shown, scale);
  const int w = canvas.TextWidth(shown);
  int x = left + dx_;
  if (align == taCenter) x = left + (right - left) / 2 - w / 2;
  if (align == taRightJustify) x = right - w;
  int y = r.y() + dy_ + baselineShift;
  QRect clip = r;
  if (figure) {
    // A figure cut at its top or bottom reads as another (¥748- as ¥/48-):
    // its glyphs are shown whole.
    y = FigureLineTop(metrics, shown, scale, r.y() + dy_, rowsTop, rowsBottom) + baselineShift;
    clip.setTop(rowsTop);
    clip.setBottom(rowsBottom - 1);
  }
  canvas.TextRect(clip, x + dx_, y, shown);
}

void StateLineEdit::SetFitsFigures(bool value) {
  fitsFigures_ = value;
  ApplyTextMargins();
  Repaint();
}

void StateLineEdit::resizeEvent(QResizeEvent* e) {
  QLineEdit::resizeEvent(e);
  UpdateEditRect();
}

void StateLineEdit::changeEvent(QEvent* e) {
  QLineEdit::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) Repaint();
}

// --- entering and leaving --------------------------------------------------------

void StateLineEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  // Coming back after a menu or from another application is no entering.
  if (entered_) {
    Repaint();
    return;
  }
  entered_ = true;
  UpdateEditRect();
  color_ = isReadOnly() ? readOnlyColor_ : enterColor_;
  EnterText();
  if (autoSelect_ && !text().isEmpty() && !isReadOnly() && isEnabled())
    selectAll();
  else if (hasSelectedText())
    deselect();  // QLineEdit selects on Tab by itself
  Repaint();
  Raise(onEnter_, this);
}

void StateLineEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  const Qt::FocusReason reason = e->reason();
  if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || !entered_) {
    Repaint();
    return;
  }
  entered_ = false;
  color_ = isReadOnly() ? readOnlyColor_ : exitColor_;
  ExitText();
  Repaint();
  Raise(onExit_, this);
}

void StateLineEdit::hideEvent(QHideEvent* e) {
  QLineEdit::hideEvent(e);
  // A box hidden with its window starts afresh when it is shown again.
  entered_ = false;
}

// --- keys ----------------------------------------------------------------------

bool StateLineEdit::IsKeyAccepted(QChar c) const { return !(blockReturnKey_ && c == QChar(u'\r')); }

QChar StateLineEdit::ApplyCase(QChar c) const {
  if (charCase_ == ecUpperCase) return c.toUpper();
  if (charCase_ == ecLowerCase) return c.toLower();
  return c;
}

QChar StateLineEdit::TakeTypedChar(QChar c) {
  c = InputChar(c);
  if (!IsKeyAccepted(c)) {
    InputRefused();
    return QChar();
  }
  Raise(onKeyPress_, this, c);
  if (c.isNull()) return QChar();
  return ApplyCase(c);
}

int StateLineEdit::Room() const {
  const int limit = InputLimit();
  if (limit <= 0) return INT_MAX;
  const int kept = int(text().size()) - int(selectionLength());
  return limit > kept ? limit - kept : 0;
}

bool StateLineEdit::FitToRoom(QString& input) {
  if (input.size() <= Room()) return true;
  if (!TakesInputWhole()) {
    input.truncate(Room());
    return true;
  }
  input.clear();
  InputTooLong();
  return false;
}

void StateLineEdit::keyPressEvent(QKeyEvent* e) {
  int key = e->key();
  if (onKeyDown_) {
    onKeyDown_(this, key, ShiftStateOf(e));
    if (key == 0) {
      e->accept();
      return;
    }
  }
  if (e->matches(QKeySequence::Paste)) {
    paste();
    e->accept();
    return;
  }
  const QChar typed = TypedChar(e);
  if (typed.isNull()) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  if (typed.unicode() < 0x20) {
    // Control characters: Enter, Backspace, Escape and the Ctrl shortcuts.
    // QLineEdit never puts them into the text; Enter goes on to the window
    // (default button) whether or not the box takes it.
    QChar c = typed;
    if (IsKeyAccepted(c)) {
      Raise(onKeyPress_, this, c);
      if (c.isNull() && typed != QChar(u'\r')) {
        e->accept();
        return;
      }
    } else if (typed != QChar(u'\r')) {
      e->accept();
      return;
    }
    QLineEdit::keyPressEvent(e);
    return;
  }
  QString accepted;
  for (QChar c : e->text()) {
    const QChar taken = TakeTypedChar(c);
    if (!taken.isNull()) accepted += taken;
  }
  FitToRoom(accepted);
  if (accepted.isEmpty()) {
    e->accept();
    return;
  }
  if (accepted == e->text()) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  QKeyEvent changed(e->type(), e->key(), e->modifiers(), accepted, e->isAutoRepeat(), ushort(e->count()));
  QLineEdit::keyPressEvent(&changed);
  e->setAccepted(changed.isAccepted());
}

void StateLineEdit::keyReleaseEvent(QKeyEvent* e) {
  int key = e->key();
  if (onKeyUp_) {
    onKeyUp_(this, key, ShiftStateOf(e));
    if (key == 0) {
      e->accept();
      return;
    }
  }
  QLineEdit::keyReleaseEvent(e);
}

void StateLineEdit::inputMethodEvent(QInputMethodEvent* e) {
  const QString commit = e->commitString();
  if (commit.isEmpty()) {
    QLineEdit::inputMethodEvent(e);
    return;
  }
  QString accepted;
  for (QChar c : commit) {
    const QChar taken = TakeTypedChar(c);
    if (!taken.isNull()) accepted += taken;
  }
  FitToRoom(accepted);
  if (accepted == commit) {
    QLineEdit::inputMethodEvent(e);
    return;
  }
  QInputMethodEvent filtered(e->preeditString(), e->attributes());
  filtered.setCommitString(accepted, e->replacementStart(), e->replacementLength());
  QLineEdit::inputMethodEvent(&filtered);
  e->accept();
}

// --- paste ----------------------------------------------------------------------

void StateLineEdit::paste() { PasteFrom(QClipboard::Clipboard); }

void StateLineEdit::PasteFrom(int mode) {
  if (isReadOnly()) return;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  const QString all = clipboard->text(static_cast<QClipboard::Mode>(mode));
  if (all.isEmpty()) return;
  qsizetype end = 0;
  while (end < all.size() && all[end] != QChar(u'\r') && all[end] != QChar(u'\n')) ++end;
  QString line = all.left(end);
  for (QChar& c : line) {
    c = InputChar(c);
    if (!IsKeyAccepted(c)) {
      InputRefused();
      return;
    }
  }
  for (QChar& c : line) c = ApplyCase(c);
  if (!FitToRoom(line)) return;
  insert(line);  // replaces the selection as one undoable step
  deselect();
  AfterPaste();
}

void StateLineEdit::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = createStandardContextMenu();
  if (!menu) return;
  for (QAction* action : menu->actions()) {
    // The paste entry: named "edit-paste" by newer Qt, found by its text here.
    const bool isPaste = action->objectName() == QStringLiteral("edit-paste") ||
                         action->text().section(QChar(u'\t'), 0, 0) == QLineEdit::tr("&Paste");
    if (!isPaste) continue;
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    connect(action, &QAction::triggered, this, [this] { paste(); });
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
  e->accept();
}

// --- mouse ---------------------------------------------------------------------

namespace {

bool ToButton(Qt::MouseButton b, TMouseButton& out) {
  switch (b) {
    case Qt::LeftButton: out = mbLeft; return true;
    case Qt::RightButton: out = mbRight; return true;
    case Qt::MiddleButton: out = mbMiddle; return true;
    default: return false;
  }
}

}  // namespace

void StateLineEdit::mousePressEvent(QMouseEvent* e) {
  QLineEdit::mousePressEvent(e);
  if (e->button() == Qt::LeftButton) leftPressed_ = true;
  TMouseButton button;
  if (ToButton(e->button(), button) && RaisesMouseDown(e->button()))
    Raise(onMouseDown_, this, button, ShiftStateOf(e), e->position().toPoint().x(), e->position().toPoint().y());
}

void StateLineEdit::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (e->button() == Qt::MiddleButton) {
    // The selection paste of X11 goes through the same rule as any paste.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && clipboard->supportsSelection()) PasteFrom(QClipboard::Selection);
    e->accept();
  } else {
    QLineEdit::mouseReleaseEvent(e);
  }
  TMouseButton button;
  if (ToButton(e->button(), button)) Raise(onMouseUp_, this, button, ShiftStateOf(e), pos.x(), pos.y());
  if (e->button() == Qt::LeftButton && leftPressed_) {
    leftPressed_ = false;
    if (rect().contains(pos)) Raise(onClick_, this);
  }
}

void StateLineEdit::mouseMoveEvent(QMouseEvent* e) {
  QLineEdit::mouseMoveEvent(e);
  const QPoint pos = e->position().toPoint();
  Raise(onMouseMove_, this, ShiftStateOf(e), pos.x(), pos.y());
}

void StateLineEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  QLineEdit::mouseDoubleClickEvent(e);
  Raise(onDblClick_, this);
}

}  // namespace kv
