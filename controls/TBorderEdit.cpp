/*
 * Paints a text box and swaps in a line edit for typing. Gaining the focus runs DoEnter, which
 * loads text_ into the inner edit and shows it over the face; when that edit loses the focus,
 * InnerFocusOut hides it and takes its text back. Whether the edit is hidden is the one mark of
 * this state: IsEditing reads it, and the text accessors and paintEvent choose their branch by it.
 * Outside editing, paintEvent hands the text to PaintCells or PaintLine. The change and key
 * handlers are kept in the inner edit, which raises them itself.
 */
#include "TBorderEdit.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace kv {

// The line edit laid over the face while typing. Its events are the box's
// OnChange, OnKeyDown and OnKeyPress, raised with the inner edit as Sender.
class BorderInnerEdit : public QLineEdit {
 public:
  explicit BorderInnerEdit(TBorderEdit* owner) : QLineEdit(owner), owner_(owner) {
    setFrame(false);
    // textChanged also fires for a setText from code, so SetText can raise OnChange while typing;
    // changeSuspended silences the load in DoEnter.
    connect(this, &QLineEdit::textChanged, this, [this] {
      if (!changeSuspended) Raise(onChange, this);
    });
  }

  TNotifyEvent onChange;
  TKeyEvent onKeyDown;
  TKeyPressEvent onKeyPress;
  bool changeSuspended = false;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    int key = e->key();
    if (onKeyDown) {
      // A handler that sets key to 0 swallows the key: neither onKeyPress nor the line edit sees
      // it.
      onKeyDown(this, key, ShiftStateOf(e));
      if (key == 0) {
        e->accept();
        return;
      }
    }
    const QString typed = e->text();
    // Only typed text goes to onKeyPress. Backspace (0x08), Enter (0x0D), Delete (0x7F) and Ctrl
    // combinations skip it and reach the line edit directly.
    const bool printable = !typed.isEmpty() && typed.front().unicode() >= 0x20 && typed.front().unicode() != 0x7F &&
                           !(e->modifiers() & Qt::ControlModifier);
    if (onKeyPress && printable) {
      QString kept;
      // The handler gets one character at a time and may replace it, or set it to null to drop it.
      for (QChar c : typed) {
        onKeyPress(this, c);
        if (!c.isNull()) kept += c;
      }
      if (kept.isEmpty()) {
        e->accept();
        return;
      }
      if (kept != typed) {
        // The line edit inserts the text its event carries, so a changed text needs a new event.
        QKeyEvent changed(e->type(), e->key(), e->modifiers(), kept, e->isAutoRepeat(), ushort(e->count()));
        QLineEdit::keyPressEvent(&changed);
        return;
      }
    }
    QLineEdit::keyPressEvent(e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    // The base class finishes its own focus handling before InnerFocusOut hides this edit and
    // raises OnExit.
    QLineEdit::focusOutEvent(e);
    owner_->InnerFocusOut(e->reason());
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QLineEdit::mouseDoubleClickEvent(e);
    Raise(owner_->onDblClick_, owner_);
  }

 private:
  TBorderEdit* owner_;
};

}  // namespace kv

namespace {

Qt::Alignment ToQt(TAlignment a) {
  switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
  }
}

// An empty string counts as blank, since all_of is true for an empty range. Control characters
// count too, an ideographic space (U+3000) does not.
bool IsBlankText(const QString& s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

}  // namespace

TBorderEdit::TBorderEdit(QWidget* parent) : QWidget(parent), edit_(new kv::BorderInnerEdit(this)) {
  noCaptionFont_.color = clMoneyGreen;
  edit_->setGeometry(0, 0, 1, 1);
  // The explicit hide keeps Qt from showing the edit together with the box, so IsEditing starts as
  // false.
  edit_->hide();
  setFocusPolicy(Qt::StrongFocus);
  resize(121, 21);
}

// isHidden looks at the edit's own state, so hiding the parent window does not end the editing, as
// a test with isVisible would.
bool TBorderEdit::IsEditing() const { return !edit_->isHidden(); }

QString TBorderEdit::GetText() const { return IsEditing() ? edit_->text() : text_; }

// While typing, text_ keeps its old value until InnerFocusOut replaces it.
void TBorderEdit::SetText(const QString& value) {
  if (IsEditing()) {
    edit_->setText(value);
    return;
  }
  text_ = value;
  update();
}

// DoEnter loads the text with setText, which clears the undo history, so undo never goes back past
// the current visit.
bool TBorderEdit::GetCanUndo() const { return IsEditing() && edit_->isUndoAvailable(); }

int TBorderEdit::GetSelLength() const { return IsEditing() ? int(edit_->selectionLength()) : 0; }

void TBorderEdit::SetSelLength(int value) {
  // The selection starts where the present one does, else at the cursor: with the cursor at 3, a
  // length of 2 selects the characters at 3 and 4.
  const int start = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
  edit_->setSelection(start, value);
}

TImeMode TBorderEdit::GetImeMode() const { return kv::GetImeMode(edit_); }

void TBorderEdit::SetImeMode(TImeMode value) { kv::ApplyImeMode(edit_, value); }

QLineEdit* TBorderEdit::GetEdit() const { return edit_; }

void TBorderEdit::SetBorderDraw(bool value) {
  borderDraw_ = value;
  update();
}

void TBorderEdit::SetAlignment(TAlignment value) {
  alignment_ = value;
  update();
}

void TBorderEdit::SetColSeparateDraw(bool value) {
  colSeparateDraw_ = value;
  update();
}

void TBorderEdit::SetColSeparateNum(int value) {
  // Every cell needs a width: the cells divide the box's width.
  if (value < 1) return;
  colSeparateNum_ = value;
  update();
}

void TBorderEdit::SetColPen(const kv::Pen& value) {
  colPen_ = value;
  update();
}

void TBorderEdit::SetPen(const kv::Pen& value) {
  pen_ = value;
  update();
}

void TBorderEdit::SetNoCaptionPen(const kv::Pen& value) {
  noCaptionPen_ = value;
  update();
}

void TBorderEdit::SetNoCaptionFont(const kv::VclFont& value) {
  noCaptionFont_ = value;
  update();
}

void TBorderEdit::SetNoCaption(const QString& value) {
  noCaption_ = value;
  update();
}

void TBorderEdit::SetBorderColor(TColor value) {
  borderColor_ = value;
  update();
}

void TBorderEdit::SetColor(TColor value) {
  color_ = value;
  update();
}

void TBorderEdit::SetFont(const kv::VclFont& value) {
  font_ = value;
  update();
}

void TBorderEdit::SetTabStop(bool value) {
  tabStop_ = value;
  // While editing, the policy has to stay NoFocus as DoEnter set it; InnerFocusOut applies the new
  // value on leaving.
  if (!IsEditing()) setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TBorderEdit::SetOnDispStr(kv::TSetEditTextFromListEvent handler) {
  onDispStr_ = std::move(handler);
  update();
}

const TNotifyEvent& TBorderEdit::GetOnChange() const { return edit_->onChange; }
void TBorderEdit::SetOnChange(TNotifyEvent handler) { edit_->onChange = std::move(handler); }
const TKeyEvent& TBorderEdit::GetOnKeyDown() const { return edit_->onKeyDown; }
void TBorderEdit::SetOnKeyDown(TKeyEvent handler) { edit_->onKeyDown = std::move(handler); }
const TKeyPressEvent& TBorderEdit::GetOnKeyPress() const { return edit_->onKeyPress; }
void TBorderEdit::SetOnKeyPress(TKeyPressEvent handler) { edit_->onKeyPress = std::move(handler); }

// Measured with font_ even when the placeholder shows in its own font, so PaintLine starts both at
// the same height.
int TBorderEdit::FontLineHeight() const { return QFontMetrics(kv::toQFont(font_)).height(); }

// --- entering and leaving ------------------------------------------------------

void TBorderEdit::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  // The box can be given the focus again while the inner edit is up; entering twice would
  // overwrite the typed text with text_.
  if (!IsEditing()) DoEnter();
}

void TBorderEdit::DoEnter() {
  // Loading the stored text raises no OnChange.
  edit_->changeSuspended = true;
  // The destructor lifts the suspension on every way out of DoEnter, also when an OnEnter handler
  // throws.
  struct Resume {
    kv::BorderInnerEdit* edit;
    ~Resume() { edit->changeSuspended = false; }
  } resume{edit_};

  kv::ApplyVclFont(edit_, font_);
  // IsEditing is still false here, so a Text, Alignment or Color set by the handler lands in the
  // fields read below and counts for this visit.
  kv::Raise(onEnter_, this);
  edit_->setAlignment(ToQt(alignment_) | Qt::AlignVCenter);
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::Base, kv::toQColor(color_));
  edit_->setPalette(pal);
  edit_->setText(text_);
  const int h = FontLineHeight();
  const int b = borderDraw_ ? 1 : 0;
  // One line plus two pixels, centred and never above the top edge. A framed box of 121 by 21 with
  // a line height of 13 puts the edit at 2, 3 with a size of 118 by 15, which leaves column 120 to
  // the frame.
  edit_->setGeometry(b + 1, std::max(0, (height() - h - 2) / 2), width() - 2 * b - 1, h + 2);
  update();
  // This makes IsEditing true. The update above only schedules a paint, which then takes the
  // editing branch.
  edit_->show();
  edit_->setFocus(Qt::OtherFocusReason);
  // While typing, Tab and Shift+Tab leave the box instead of coming back to it.
  setFocusPolicy(Qt::NoFocus);
}

void TBorderEdit::InnerFocusOut(Qt::FocusReason reason) {
  // A menu or another application taking the focus for a while is no leaving.
  if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || !IsEditing()) return;
  // Hiding and storing come before OnExit, so its handler reads the new text from text_, and a
  // Text it sets is stored there.
  edit_->hide();
  text_ = edit_->text();
  setFocusPolicy(tabStop_ ? Qt::StrongFocus : Qt::ClickFocus);
  update();
  kv::Raise(onExit_, this);
}

void TBorderEdit::mousePressEvent(QMouseEvent* e) {
  QWidget::mousePressEvent(e);
  // Any button other than right or middle is reported as left.
  TMouseButton button = mbLeft;
  if (e->button() == Qt::RightButton) button = mbRight;
  if (e->button() == Qt::MiddleButton) button = mbMiddle;
  const QPoint pos = e->position().toPoint();
  kv::Raise(onMouseDown_, this, button, kv::ShiftStateOf(e), pos.x(), pos.y());
}

// --- painting ---------------------------------------------------------------------

void TBorderEdit::paintEvent(QPaintEvent*) {
  // The handler changes this copy. It is raised while editing too, though its result is not drawn
  // then.
  QString shown = text_;
  kv::Raise(onDispStr_, this, shown);

  QPainter painter(this);
  kv::Canvas canvas(painter);
  canvas.pen = pen_;
  if (IsEditing()) {
    canvas.brush.color = color_;
    canvas.FillRect(rect());
    if (borderDraw_) {
      canvas.pen.color = borderColor_;
      canvas.pen.style = psSolid;
      canvas.brush.style = bsClear;
      canvas.Rectangle(rect());
    }
    return;
  }
  canvas.brush.color = color_;
  if (borderDraw_) {
    canvas.pen.color = borderColor_;
    canvas.pen.style = psSolid;
    canvas.Rectangle(rect());
  } else {
    canvas.FillRect(rect());
  }
  canvas.font = font_;
  if (colSeparateDraw_)
    PaintCells(canvas, shown);
  else
    PaintLine(canvas, shown);
}

void TBorderEdit::PaintCells(kv::Canvas& canvas, const QString& shown) {
  canvas.pen = colPen_;
  canvas.brush.style = bsClear;
  const int n = colSeparateNum_;
  const int w = width() / n;
  // The first r cells are one pixel wider, so that the widths add up to the box: 121 pixels in 7
  // cells give w = 17 and r = 2, with lines at 18, 36, 53, 70, 87 and 104.
  const int r = width() % n;
  const int len = int(shown.size());
  const int h = height();
  int x = 0;
  for (int i = 0; i < n; ++i) {
    const int x0 = x;
    if (i < n - 1) {
      x += w + (i < r ? 1 : 0);
      canvas.MoveTo(x, 0);
      canvas.LineTo(x, h - 1);
    } else {
      // The last cell draws no line; it ends at the box's last column, where the frame runs if
      // there is one.
      x = width() - 1;
    }
    // The text stands right-aligned in the cells; only its last n
    // characters fit.
    if (n - i - 1 >= len) continue;
    // With 7 cells, a text of 3 leaves cells 0 to 3 empty and puts index 0 in cell 4; a text of 9
    // starts with index 2 in cell 0. The test above keeps the index from falling below 0.
    const QString ch = shown.mid(i + len - n, 1);
    const int tw = canvas.TextWidth(ch);
    const int th = canvas.TextHeight(ch);
    const int tx = tw < x - x0 ? x0 + ((x - x0) - tw) / 2 : x0;
    const int ty = th < h ? (h - th) / 2 - 1 : 0;
    // The corner is inclusive, so x - 2 keeps the text off the line at x and the column before it.
    canvas.TextRect(QRect(QPoint(x0, 0), QPoint(x - 2, h - 2)), tx, ty, ch);
  }
}

void TBorderEdit::PaintLine(kv::Canvas& canvas, const QString& shown) {
  QString line = shown;
  kv::VclFont font = font_;
  // The test is on the shown text, so a string supplied by OnDispStr keeps the placeholder away
  // even when text_ is blank.
  if (IsBlankText(shown) && noCaptionDraw_) {
    line = noCaption_;
    font = noCaptionFont_;
  }
  const int b = borderDraw_ ? 1 : 0;
  const int h = FontLineHeight();
  const QRect box(QPoint(b + 1, (height() - h) / 2), QPoint(width() - b - 1, height() - 2));
  if (!box.isValid()) return;
  QPainter& painter = canvas.Painter();
  // Font, pen and clip are set on the painter itself, past the canvas, and so are put back
  // afterwards.
  painter.save();
  QFont qfont = kv::toQFont(font);
  qfont.setStyleStrategy(QFont::NoAntialias);
  painter.setFont(qfont);
  painter.setPen(kv::toQColor(font.color));
  painter.setClipRect(box, Qt::IntersectClip);
  painter.drawText(box, int(Qt::AlignTop | ToQt(alignment_) | Qt::TextExpandTabs), line);
  painter.restore();
}
