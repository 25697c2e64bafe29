/*
 * Draws and drives a push button with a caption, an optional keyed glyph and separate face colours
 * for idle, hover and pressed. Setters and mouse handlers store state and call Changed(), and
 * paintEvent builds the whole face from that state. A mouse click, a key on the focused button and
 * a key caught at the window all end in the clicked signal, which leads to Clicked(). Painting
 * also records whether the caption was cut, and the tooltip branch of event() relies on that.
 */
#include "BitBtn2.h"

#include "Canvas.h"
#include "Gdiplusunit.h"

#include <QDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QToolTip>

namespace kv {

// Takes the bottom-left pixel as the transparent colour, so a glyph must leave that corner as
// background. A null image has no pixel to read and yields black.
TColor GlyphKeyColor(const QImage& glyph) {
  if (glyph.isNull()) return clBlack;
  return fromQColor(QColor(glyph.pixel(0, glyph.height() - 1)));
}

// A caption without a mnemonic gives an empty sequence, so without the isEmpty test an empty key
// would count as a match.
bool IsCaptionMnemonic(const QKeySequence& key, const QString& caption) {
  return !key.isEmpty() && key == QKeySequence::mnemonic(caption);
}

}  // namespace kv

namespace {

// One pixel drawn, one skipped.
const std::vector<float>& FocusDashes() {
  static const std::vector<float> dashes{1.0f, 1.0f, 1.0f, 1.0f};
  return dashes;
}

bool IsEnterKey(const QKeyEvent* k) {
  // Enter on the numeric pad arrives with KeypadModifier set; it is masked out so that both Enter
  // keys count, while Shift, Ctrl or Alt still rule the key out.
  const auto mods = k->modifiers() & ~Qt::KeypadModifier;
  return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

bool IsEscapeKey(const QKeyEvent* k) { return k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier; }

}  // namespace

TBitBtn2::TBitBtn2(QWidget* parent) : QPushButton(parent) {
  // Enter on the focused button clicks it, as on the desktop.
  setAutoDefault(true);
  setAttribute(Qt::WA_Hover, false);
  // In a tight row the button narrows down to what its caption needs.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  kv::ApplyVclFont(this, font_);
  connect(this, &QAbstractButton::clicked, this, [this] { Clicked(); });
}

TBitBtn2::~TBitBtn2() {
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

void TBitBtn2::SetColor(TColor value) {
  color_ = value;
  Changed();
}

void TBitBtn2::SetBorderColor(TColor value) {
  borderColor_ = value;
  Changed();
}

// Glyph and caption are laid out as in paintEvent, plus 3 pixels on each side. A 16x16 glyph,
// spacing 4 and a 40x13 caption give 66x22 side by side, or 46x39 with the glyph on top. Spacing
// counts only when both parts are present.
QSize TBitBtn2::minimumSizeHint() const {
  const QFontMetrics fm(kv::toQFont(font_));
  const QString caption = text();
  const int tw = caption.isEmpty() ? 0 : fm.horizontalAdvance(caption), th = caption.isEmpty() ? 0 : fm.height();
  int w = tw, h = th;
  if (bitmap_.width() > 0 && bitmap_.height() > 0) {
    const int gw = bitmap_.width(), gh = bitmap_.height();
    if (layout_ == bb2Top) {
      w = std::max(gw, tw);
      h = caption.isEmpty() ? gh : gh + spacing_ + th;
    } else {
      w = caption.isEmpty() ? gw : gw + spacing_ + tw;
      h = std::max(gh, th);
    }
  }
  return QSize(w + 6, h + 6);
}

QSize TBitBtn2::sizeHint() const {
  const QSize least = minimumSizeHint();
  return QSize(std::max(75, least.width()), std::max(QPushButton::sizeHint().height(), least.height()));
}

void TBitBtn2::SetSpacing(int value) {
  spacing_ = value;
  updateGeometry();
  Changed();
}

void TBitBtn2::SetBitmap(const QImage& value) {
  bitmap_ = value;
  updateGeometry();
  Changed();
}

// Size hints and placement are measured from bitmap_, so no geometry update is needed here.
void TBitBtn2::SetDisableBitmap(const QImage& value) {
  disableBitmap_ = value;
  Changed();
}

void TBitBtn2::SetDisableFontColor(TColor value) {
  disableFontColor_ = value;
  Changed();
}

void TBitBtn2::SetLayout(TBBLayout2 value) {
  layout_ = value;
  updateGeometry();
  Changed();
}

void TBitBtn2::SetMouseEnterColor(TColor value) {
  mouseEnterColor_ = value;
  Changed();
}

void TBitBtn2::SetDownColor(TColor value) {
  downColor_ = value;
  Changed();
}

void TBitBtn2::SetEnabled(bool value) {
  // WA_Disabled equal to value means the widget is in the opposite state, so setEnabled runs only
  // for a real change. The event below is raised on every call, after enabled_ is stored.
  if (testAttribute(Qt::WA_Disabled) == value) setEnabled(value);
  enabled_ = value;
  kv::Raise(onUpdateEnable_, this, value);
  Changed();
}

void TBitBtn2::SetCaption(const QString& value) {
  QPushButton::setText(value);
  // setText registers a shortcut for a '&' in the caption, so the clearing has to come after it.
  setShortcut(QKeySequence());
  setAccessibleName(value);
  Changed();
}

void TBitBtn2::SetFont(const kv::VclFont& value) {
  font_ = value;
  kv::ApplyVclFont(this, font_);
  updateGeometry();
  Changed();
}

void TBitBtn2::SetDefault(bool value) {
  default_ = value;
  WatchWindow();
}

void TBitBtn2::SetCancel(bool value) {
  cancel_ = value;
  WatchWindow();
}

// Keeps the key filter on the current top-level window while the button is default or cancel, and
// takes it off otherwise. A button without a parent is its own window and is not watched. Repeated
// calls with the same window change nothing.
void TBitBtn2::WatchWindow() {
  QWidget* w = (default_ || cancel_) ? window() : nullptr;
  if (w == this) w = nullptr;
  if (w == watchedWindow_) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = w;
  if (w) w->installEventFilter(this);
}

bool TBitBtn2::event(QEvent* e) {
  // The top-level window can change with the parent, so the filter is moved along here.
  if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) WatchWindow();
  // A window closed under the mouse (a question answered by a click) tells
  // its buttons of no leaving: the hover and pressed faces end with the
  // showing, so that the next showing draws no button under a mouse that
  // has long gone elsewhere.
  if (e->type() == QEvent::Hide && (mouseOver_ || pressed_)) {
    mouseOver_ = false;
    pressed_ = false;
    Changed();
  }
  // A caption set through QAbstractButton::setText registered its '&' as a
  // shortcut; the caption marks none.
  if (e->type() == QEvent::Shortcut && kv::IsCaptionMnemonic(static_cast<QShortcutEvent*>(e)->key(), text())) {
    e->accept();
    return true;
  }
  // captionCut_ comes from the last paint. The full caption is shown only when no tooltip text of
  // its own was set.
  if (e->type() == QEvent::ToolTip && captionCut_ && toolTip().isEmpty()) {
    QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
    return true;
  }
  return QPushButton::event(e);
}

// Sees key presses that reach the window, including those a focused child left unhandled.
// Returning true keeps them from the window, so a dialog does not also act on Enter or Escape
// itself.
bool TBitBtn2::eventFilter(QObject* watched, QEvent* e) {
  if (watched == watchedWindow_ && e->type() == QEvent::KeyPress && isVisible() && enabled_ && isEnabled()) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((default_ && IsEnterKey(k)) || (cancel_ && IsEscapeKey(k))) {
      k->accept();
      click();
      return true;
    }
  }
  return QPushButton::eventFilter(watched, e);
}

// The handler runs first, so a modalResult_ it sets or clears decides whether the dialog closes.
// Zero leaves the dialog open.
void TBitBtn2::Clicked() {
  kv::Raise(onClick_, this);
  if (modalResult_ != 0)
    if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(modalResult_);
}

void TBitBtn2::keyPressEvent(QKeyEvent* e) {
  if (onKeyDown_) {
    int key = e->key();
    onKeyDown_(this, key, e->modifiers());
    // A handler swallows the key by setting it to 0. Any other new value has no effect, as the
    // base class gets the original event.
    if (key == 0) {
      e->accept();
      return;
    }
  }
  QPushButton::keyPressEvent(e);
}

void TBitBtn2::MouseEntered() {
  kv::Raise(onMouseEnter_, this);
  mouseOver_ = true;
  Changed();
}

void TBitBtn2::MouseLeft() {
  kv::Raise(onMouseLeave_, this);
  mouseOver_ = false;
  // Coming back with the button still held therefore shows the hover face, not the pressed one.
  pressed_ = false;
  Changed();
}

void TBitBtn2::enterEvent(QEnterEvent* e) {
  MouseEntered();
  QPushButton::enterEvent(e);
}

void TBitBtn2::leaveEvent(QEvent* e) {
  MouseLeft();
  QPushButton::leaveEvent(e);
}

void TBitBtn2::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  kv::Raise(onMouseDown_, this, e->button(), e->modifiers(), p.x(), p.y());
  if (e->button() == Qt::LeftButton) {
    pressed_ = true;
    Changed();
  }
  QPushButton::mousePressEvent(e);
}

void TBitBtn2::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  kv::Raise(onMouseUp_, this, e->button(), e->modifiers(), p.x(), p.y());
  // Cleared before the base class handles the release, because that emits clicked and may close
  // the dialog.
  pressed_ = false;
  Changed();
  QPushButton::mouseReleaseEvent(e);
}

void TBitBtn2::mouseMoveEvent(QMouseEvent* e) {
  // While a button is held the mouse stays with this control; leaving and
  // coming back are told by the position.
  if (e->buttons() != Qt::NoButton) {
    const bool inside = rect().contains(e->position().toPoint());
    if (!inside && mouseOver_)
      MouseLeft();
    else if (inside && !mouseOver_)
      MouseEntered();
  }
  QPushButton::mouseMoveEvent(e);
}

void TBitBtn2::paintEvent(QPaintEvent*) {
  const int W = width(), H = height();
  if (W <= 0 || H <= 0) return;
  QImage face(W, H, QImage::Format_RGB32);
  {
    kv::Canvas c(&face);
    c.font = font_;
    // The caption within the frame, beside the glyph.
    const bool glyphBeside = bitmap_.width() > 0 && bitmap_.height() > 0 && layout_ != bb2Top;
    // With a width of 75, a 16 pixel glyph beside the caption and spacing 4, the caption gets 75 -
    // 2 - 20 = 53 pixels.
    const QString caption = c.FitText(text(), W - 2 - (glyphBeside ? bitmap_.width() + spacing_ : 0));
    captionCut_ = caption != text();
    const TColor F = mouseOver_ ? (pressed_ ? downColor_ : mouseEnterColor_) : color_;
    c.brush = {F, bsSolid};
    c.FillRect(QRect(0, 0, W, H));

    const int tw = c.TextWidth(caption), th = c.TextHeight(caption);
    // A button that cannot be pressed looks so, whether its own flag, the
    // widget or a window around it took it out of use.
    const bool usable = enabled_ && isEnabled();
    if (!usable) c.font.color = disableFontColor_;
    if (bitmap_.width() > 0 && bitmap_.height() > 0) {
      const int gw = bitmap_.width(), gh = bitmap_.height();
      int gx, gy, tx, ty;
      if (layout_ == bb2Top) {
        // Glyph, gap and caption are centred as one block. With H 40, a glyph 16 high, spacing 4
        // and text 13 high, T is 33, so the glyph starts at 3 and the caption at 23.
        const int T = caption.isEmpty() ? gh : gh + spacing_ + th;
        gx = (W - gw) / 2;
        gy = (H - T) / 2;
        tx = (W - tw) / 2;
        ty = gy + gh + spacing_;
      } else {
        const int T = caption.isEmpty() ? gw : gw + spacing_ + tw;
        gx = (W - T) / 2;
        gy = (H - gh) / 2;
        tx = gx + gw + spacing_;
        ty = (H - th) / 2;
      }
      // The disabled glyph replaces the normal one only if it has a size. It is drawn at the
      // position computed from bitmap_.
      const QImage& glyph =
          (!usable && disableBitmap_.width() >= 1 && disableBitmap_.height() > 0) ? disableBitmap_ : bitmap_;
      const TColor key = kv::GlyphKeyColor(glyph);
      const int w = glyph.width(), h = glyph.height();
      // The glyph padded by two columns and rows of its transparent colour.
      QImage work(w + 2, h + 2, QImage::Format_RGB32);
      // Filling with the key colour first makes the padding, and transparent pixels of the glyph,
      // drop out in BrushCopy.
      work.fill(kv::toQColor(key));
      {
        QPainter p(&work);
        p.drawImage(0, 0, glyph);
      }
      c.BrushCopy(QRect(gx, gy, w + 2, h + 2), work, QRect(0, 0, w + 1, h + 1), key);
      if (!caption.isEmpty()) {
        c.brush.style = bsClear;
        c.TextOut(tx, ty, caption);
      }
    } else if (!caption.isEmpty()) {
      c.brush.style = bsClear;
      c.TextOut((W - tw) / 2, (H - th) / 2, caption);
    }

    // The frame is drawn after face and caption, with a clear brush so that it does not paint over
    // them.
    c.pen = {borderColor_, 1, psSolid, {}};
    c.brush.style = bsClear;
    c.Rectangle(0, 0, W, H);

    if (hasFocus()) {
      c.pen = {borderColor_, 1, psUserStyle, {}};
      GdiCanvas g;
      g.Startup();
      g.SetDashPattern(FocusDashes());
      g.BeginDraw(c, false, 255, false, 0);
      g.Rectangle(2, 2, W - 2, H - 2);
      g.EndDraw();
      g.Shutdown();
    }
  }
  // The finished image goes to the widget in one step, after the block above has ended the canvas
  // that drew on it.
  QPainter p(this);
  p.drawImage(0, 0, face);
}
