/*
 * Draws a scrolling grid of text cells with fixed rows and columns, moves a current cell through
 * it by key, mouse and wheel, and edits one cell at a time in a text box laid over it. The setters
 * of counts and sizes end in ClampCurrent, which brings current cell, anchor, scroll position,
 * bars and editor back in line. A move by the user comes to FocusCell, which asks SelectCell,
 * closes the editor, moves the cell and scrolls it into view. The editor hands movement keys and
 * typed characters to the grid's KeyDown and KeyPress, so the same handlers rule both. Edited text
 * reaches its cell when HideEditor closes the editor.
 */
#include "StringGridBase.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

namespace {

constexpr int kSizingGrip = 2;  // pixels either side of a column border

bool IsPrintable(QChar ch) { return ch.isPrint(); }

}  // namespace

// ---------------------------------------------------------------- editor

TInplaceEdit::TInplaceEdit(StringGridBase* grid) : kv::PlainTextMemo(grid->viewport()), grid_(grid) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab has to arrive as a key press so that keyPressEvent can hand it to the grid; otherwise Qt
  // would use it to move the focus.
  setTabChangesFocus(false);
  document()->setDocumentMargin(1);
  // ShowEditor and HideEditor take "visible" to mean "an edit is open", so the editor must not
  // appear together with the grid.
  hide();
}

// Cell strings break lines with CR LF while the Qt document holds a single LF; Text and SetText
// convert between the two.
QString TInplaceEdit::Text() const {
  QString t = toPlainText();
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return t;
}

void TInplaceEdit::SetText(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Lone CRs come second: replaced first, the CR of a CR LF pair would turn one line break into
  // two.
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  setPlainText(t);
  moveCursor(QTextCursor::End);
}

void TInplaceEdit::SetBackColor(TColor color) {
  QPalette pal = palette();
  pal.setColor(QPalette::Base, kv::toQColor(color));
  setPalette(pal);
}

// The caret position counted in the CR LF text that Text returns: each break before the caret adds
// one. In "ab", break, "cd" with the caret before "c", Qt says 3 and this says 4.
int TInplaceEdit::SelStart() const {
  const int qtPos = textCursor().position();
  return qtPos + int(toPlainText().left(qtPos).count(QLatin1Char('\n')));
}

// The reverse of SelStart: it takes off one for each CR LF pair that lies wholly before `pos`. In
// "ab", CR LF, "cd" position 4 becomes Qt position 3. Position 3, between CR and LF, also becomes
// 3, the start of the second line. Values out of range go to the nearest end.
void TInplaceEdit::SetSelStart(int pos) {
  const QString crlf = Text();
  pos = std::clamp(pos, 0, int(crlf.size()));
  int breaks = 0;
  for (int i = 0; i + 1 < pos; ++i)
    if (crlf[i] == QLatin1Char('\r') && crlf[i + 1] == QLatin1Char('\n')) ++breaks;
  QTextCursor c = textCursor();
  c.setPosition(std::min(pos - breaks, int(toPlainText().size())));
  setTextCursor(c);
  ensureCursorVisible();
}

// What the handlers leave in the local key is dropped. The event is accepted because Qt would
// otherwise pass it on to the parent widgets and the grid would handle the same key twice.
void TInplaceEdit::SendToGrid(QKeyEvent* e) {
  int key = e->key();
  grid_->KeyDown(key, kv::ShiftFromQt(e->modifiers()));
  e->accept();
}

// KeyPress may replace the character or set it to null, which refuses it. Callers must therefore
// use `ch` as it stands after the call.
bool TInplaceEdit::OfferChar(QChar& ch) {
  grid_->KeyPress(ch);
  return !ch.isNull();
}

// Characters below U+0020, line breaks among them, are not offered to KeyPress. The others are
// changed in place, and the first refusal ends the check, so after a false result `text` may be
// partly converted. An empty text is refused too.
bool TInplaceEdit::TakePastedText(QString& text) {
  for (QChar& ch : text)
    if (ch.unicode() >= 0x20 && !OfferChar(ch)) return false;
  return !text.isEmpty() && TakesInput(text);
}

// Builds the text as it would stand after the input has replaced the selection, and lets the grid
// judge the whole. With "12345", "34" selected and "9" typed, the grid is asked about "1295".
bool TInplaceEdit::TakesInput(const QString& input) const {
  const QString text = toPlainText();
  const QTextCursor cursor = textCursor();
  return grid_->TakesEditorText(text.left(cursor.selectionStart()) + input + text.mid(cursor.selectionEnd()));
}

void TInplaceEdit::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    // These keys move the current cell or belong to the grid's handlers, so the caret does not
    // move by them. Left, Right, Home and End are not listed and stay with the editor.
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
      SendToGrid(e);
      return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (!(e->modifiers() & Qt::AltModifier)) {
        SendToGrid(e);
        return;
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // Enter is offered to KeyPress as character 13, but no line break is inserted whatever the
      // answer. Accepting the event keeps it from the window's default button.
      QChar enter(13);
      OfferChar(enter);
      e->accept();
      return;
    }
    default:
      break;
  }
  // OfferChar runs first because it may change the character, and TakesInput has to judge the
  // changed one. Editing control characters skip TakesInput, which treats its argument as text to
  // be inserted.
  if (e->text().size() == 1) {
    QChar ch = e->text()[0];
    if (!OfferChar(ch) || (!kv::IsEditingControlChar(ch) && !TakesInput(QString(ch)))) {
      e->accept();
      return;
    }
    if (ch != e->text()[0]) {
      // The grid takes the character in another form (a full-width figure
      // as its ASCII one).
      QKeyEvent changed(e->type(), e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                        e->nativeModifiers(), QString(ch), e->isAutoRepeat(), e->count());
      QPlainTextEdit::keyPressEvent(&changed);
      // Qt looks at the original event to decide whether the key travels on, so the answer given
      // to the replacement is copied back.
      e->setAccepted(changed.isAccepted());
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(e);
}

void TInplaceEdit::inputMethodEvent(QInputMethodEvent* e) {
  // An event without a commit string only updates the composition, and nothing enters the text
  // yet.
  if (e->commitString().isEmpty()) {
    QPlainTextEdit::inputMethodEvent(e);
    return;
  }
  QString kept;
  // Refused characters drop out one by one, so "1a2" with "a" refused leaves "12". If the grid
  // does not take the text that would result, the whole commit is dropped.
  for (QChar ch : e->commitString())
    if (OfferChar(ch)) kept += ch;  // as the grid takes it
  if (!TakesInput(kept)) kept.clear();
  // The event is passed on even when nothing is kept, because the editor still has to bring its
  // composition display up to date.
  QInputMethodEvent filtered(e->preeditString(), e->attributes());
  filtered.setCommitString(kept, e->replacementStart(), e->replacementLength());
  QPlainTextEdit::inputMethodEvent(&filtered);
}

void TInplaceEdit::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  // The edit stays open while another window is active or a menu is up; the focus is expected
  // back.
  if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
  QWidget* now = QApplication::focusWidget();
  // HideEditor itself moves the focus to the grid, and that is not leaving it. With no focus
  // widget at all the grid counts as left.
  if (now == grid_ || grid_->isAncestorOf(now)) return;
  grid_->DoExit();
}

// ------------------------------------------------------------------ grid

StringGridBase::StringGridBase(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  // Move events are needed without a pressed button, since mouseMoveEvent changes the cursor over
  // a column border.
  viewport()->setMouseTracking(true);
  // paintEvent fills the background itself.
  viewport()->setAutoFillBackground(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  kv::ApplyImeMode(this, imeMode_);
  UpdateScrollBars();
}

StringGridBase::~StringGridBase() = default;

// ---- geometry

void StringGridBase::SetRowCount(int value) {
  value = std::max(value, 1);
  if (value <= fixedRows_) fixedRows_ = value - 1;
  rowCount_ = value;
  ClampCurrent();
}

void StringGridBase::SetColCount(int value) {
  value = std::max(value, 1);
  if (value <= fixedCols_) fixedCols_ = value - 1;
  colCount_ = value;
  ClampCurrent();
}

// A new count of fixed rows or columns starts the grid again at its first
// scrollable cell: the first row and column below and right of the fixed
// ones show at the top left and hold the current cell. Without this, a grid
// that gives up its fixed column would keep its first column scrolled away.
void StringGridBase::SetFixedRows(int value) {
  value = std::clamp(value, 0, rowCount_ - 1);
  if (value != fixedRows_) {
    fixedRows_ = value;
    // The cell moves without SelectCell being asked. topRow_ may lie beyond MaxTopRow for the
    // moment; ClampCurrent corrects it and raises the notice.
    topRow_ = current_.Y = anchor_.Y = value;
  }
  ClampCurrent();
}

void StringGridBase::SetFixedCols(int value) {
  value = std::clamp(value, 0, colCount_ - 1);
  if (value != fixedCols_) {
    fixedCols_ = value;
    leftCol_ = current_.X = anchor_.X = value;
  }
  ClampCurrent();
}

// Call it after each change of counts, fixed counts or sizes, with the fixed counts already below
// the counts, since std::clamp needs its bounds in order. The scroll position is settled before
// the editor is placed, because the editor's rectangle depends on it. TellCurrent comes last, so
// that a handler finds the grid consistent. onTopLeftChanged_ is not raised here.
void StringGridBase::ClampCurrent() {
  auto clampRow = [&](int r) { return std::clamp(r, fixedRows_, rowCount_ - 1); };
  auto clampCol = [&](int c) { return std::clamp(c, fixedCols_, colCount_ - 1); };
  current_ = {clampCol(current_.X), clampRow(current_.Y)};
  anchor_ = {clampCol(anchor_.X), clampRow(anchor_.Y)};
  topRow_ = std::clamp(topRow_, fixedRows_, MaxTopRow());
  leftCol_ = std::clamp(leftCol_, fixedCols_, MaxLeftCol());
  UpdateScrollBars();
  PlaceEditor();
  Invalidate();
  TellCurrent();
}

// Heights set for single rows are forgotten, so every row takes the new default.
void StringGridBase::SetDefaultRowHeight(int value) {
  defaultRowHeight_ = std::max(value, 0);
  rowHeights_.clear();
  ClampCurrent();
}

void StringGridBase::SetDefaultColWidth(int value) {
  defaultColWidth_ = std::max(value, 0);
  colWidths_.clear();
  ClampCurrent();
}

int StringGridBase::RowHeights(int row) const {
  auto it = rowHeights_.find(row);
  return it == rowHeights_.end() ? defaultRowHeight_ : it->second;
}

void StringGridBase::SetRowHeights(int row, int height) {
  if (row < 0 || row >= rowCount_) return;
  height = std::max(height, 0);
  // The map holds only rows that differ from the default; a row set back to it loses its entry. A
  // height of 0 is allowed and hides the row.
  if (height == defaultRowHeight_)
    rowHeights_.erase(row);
  else
    rowHeights_[row] = height;
  ClampCurrent();
}

int StringGridBase::ColWidths(int col) const {
  auto it = colWidths_.find(col);
  return it == colWidths_.end() ? defaultColWidth_ : it->second;
}

void StringGridBase::SetColWidths(int col, int width) {
  if (col < 0 || col >= colCount_) return;
  width = std::max(width, 0);
  if (width == defaultColWidth_)
    colWidths_.erase(col);
  else
    colWidths_[col] = width;
  ClampCurrent();
}

int StringGridBase::GridWidth() const {
  int w = 0;
  for (int c = 0; c < colCount_; ++c) w += ColWidths(c);
  return w;
}

int StringGridBase::GridHeight() const {
  // The sum is kept in 64 bits, since 200,000,000 rows of 20 pixels come to 4,000,000,000 and
  // overflow an int. The result is capped at 1 << 30.
  long long h = (long long)(rowCount_ - int(rowHeights_.size())) * defaultRowHeight_;
  for (const auto& [row, height] : rowHeights_)
    if (row < rowCount_) h += height;
  return int(std::min<long long>(h, 1 << 30));
}

// ---- scrolling

int StringGridBase::MaxTopRow() const {
  // The first row at which the last row is still wholly in view, found by stacking rows upwards
  // from the last. With 10 rows of 20 pixels, 1 of them fixed, and a viewport of 110, the room is
  // 90: rows 9 to 6 use 80, row 5 would make 100, so the answer is 6. A last row taller than the
  // room is itself the answer.
  int fixedHeight = 0;
  for (int r = 0; r < fixedRows_; ++r) fixedHeight += RowHeights(r);
  const int room = viewport()->height() - fixedHeight;
  int top = rowCount_ - 1, used = RowHeights(top);
  while (top - 1 >= fixedRows_ && used + RowHeights(top - 1) <= room) used += RowHeights(--top);
  return std::max(top, fixedRows_);
}

int StringGridBase::MaxLeftCol() const {
  int fixedWidth = 0;
  for (int c = 0; c < fixedCols_; ++c) fixedWidth += ColWidths(c);
  const int room = viewport()->width() - fixedWidth;
  int left = colCount_ - 1, used = ColWidths(left);
  while (left - 1 >= fixedCols_ && used + ColWidths(left - 1) <= room) used += ColWidths(--left);
  return std::max(left, fixedCols_);
}

void StringGridBase::SetTopRow(int value) {
  value = std::clamp(value, fixedRows_, MaxTopRow());
  // An unchanged value raises no event, which also ends the loop between the grid and its scroll
  // bars.
  if (value == topRow_) return;
  topRow_ = value;
  UpdateScrollBars();
  PlaceEditor();
  Invalidate();
  kv::Raise(onTopLeftChanged_, this);
}

void StringGridBase::SetLeftCol(int value) {
  value = std::clamp(value, fixedCols_, MaxLeftCol());
  if (value == leftCol_) return;
  leftCol_ = value;
  UpdateScrollBars();
  PlaceEditor();
  Invalidate();
  kv::Raise(onTopLeftChanged_, this);
}

// Counts the scrollable rows that are wholly in view; a row cut by the lower edge is left out. The
// result can be 0, so callers that page by it use at least 1.
int StringGridBase::VisibleRowCount() const {
  int y = 0;
  for (int r = 0; r < fixedRows_; ++r) y += RowHeights(r);
  int n = 0;
  for (int r = topRow_; r < rowCount_; ++r) {
    y += RowHeights(r);
    if (y > viewport()->height()) break;
    ++n;
  }
  return n;
}

int StringGridBase::VisibleColCount() const {
  int x = 0;
  for (int c = 0; c < fixedCols_; ++c) x += ColWidths(c);
  int n = 0;
  for (int c = leftCol_; c < colCount_; ++c) {
    x += ColWidths(c);
    if (x > viewport()->width()) break;
    ++n;
  }
  return n;
}

void StringGridBase::UpdateScrollBars() {
  // Setting a range or value makes Qt call scrollContentsBy. Without the flag, changing the
  // vertical bar would read the horizontal one before it has its new value and scroll the columns
  // back. The bars count in rows and columns, not pixels.
  updatingBars_ = true;
  QScrollBar* v = verticalScrollBar();
  v->setRange(fixedRows_, MaxTopRow());
  v->setPageStep(std::max(1, VisibleRowCount()));
  v->setSingleStep(1);
  v->setValue(topRow_);
  QScrollBar* h = horizontalScrollBar();
  h->setRange(fixedCols_, MaxLeftCol());
  h->setPageStep(std::max(1, VisibleColCount()));
  h->setSingleStep(1);
  h->setValue(leftCol_);
  updatingBars_ = false;
}

// The pixel distances are ignored: the bars' values are row and column numbers, and the setters
// repaint the view instead of shifting its pixels.
void StringGridBase::scrollContentsBy(int, int) {
  if (updatingBars_) return;
  SetTopRow(verticalScrollBar()->value());
  SetLeftCol(horizontalScrollBar()->value());
}

void StringGridBase::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // A taller viewport lowers MaxTopRow, so the first row may have to move back to fill the new
  // room.
  topRow_ = std::clamp(topRow_, fixedRows_, MaxTopRow());
  leftCol_ = std::clamp(leftCol_, fixedCols_, MaxLeftCol());
  UpdateScrollBars();
  PlaceEditor();
}

// Scrolls no further than needed. With topRow_ 3, rows of 20 pixels and a room of 90, row 9 needs
// 140 from row 3; dropping rows 3, 4 and 5 leaves 80, so row 6 becomes the top. A row taller than
// the room becomes the top itself. Fixed cells need no scrolling, and with goRowSelect the columns
// stay where they are.
void StringGridBase::ScrollIntoView(int ACol, int ARow) {
  if (ARow >= fixedRows_) {
    if (ARow < topRow_) {
      SetTopRow(ARow);
    } else {
      int fixedHeight = 0;
      for (int r = 0; r < fixedRows_; ++r) fixedHeight += RowHeights(r);
      const int room = viewport()->height() - fixedHeight;
      int top = topRow_, used = 0;
      for (int r = top; r <= ARow; ++r) used += RowHeights(r);
      while (used > room && top < ARow) used -= RowHeights(top++);
      SetTopRow(top);
    }
  }
  if (ACol >= fixedCols_ && !(options_ & goRowSelect)) {
    if (ACol < leftCol_) {
      SetLeftCol(ACol);
    } else {
      int fixedWidth = 0;
      for (int c = 0; c < fixedCols_; ++c) fixedWidth += ColWidths(c);
      const int room = viewport()->width() - fixedWidth;
      int left = leftCol_, used = 0;
      for (int c = left; c <= ACol; ++c) used += ColWidths(c);
      while (used > room && left < ACol) used -= ColWidths(left++);
      SetLeftCol(left);
    }
  }
}

// ---- current cell and selection

TGridRect StringGridBase::Selection() const {
  // The anchor may lie on any side of the current cell, so the corners are put in order. The
  // rectangle is given even after ClearChoice; paintEvent tests choiceCleared_ itself.
  TGridRect r{std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y), std::max(anchor_.X, current_.X),
              std::max(anchor_.Y, current_.Y)};
  if (allSelected_) r = {fixedCols_, fixedRows_, colCount_ - 1, rowCount_ - 1};
  if (options_ & goRowSelect) {
    r.Left = fixedCols_;
    r.Right = colCount_ - 1;
  }
  return r;
}

void StringGridBase::SetCurrentAndAnchor(TGridCoord current, TGridCoord anchor) {
  // Any move ends a select-all, and that needs a repaint even when the cell stays the same.
  if (std::exchange(allSelected_, false)) Invalidate();
  // After ClearChoice the same cell counts as a change, because it has to be shown and told again.
  if (current == current_ && anchor == anchor_ && !choiceCleared_) return;
  choiceCleared_ = false;
  current_ = current;
  anchor_ = anchor;
  PlaceEditor();
  Invalidate();
  TellCurrent();
}

// Raises the event only when the cell or the cleared state differs from what was last told, so
// callers may call it freely. The told values are stored before the event, so that a handler that
// moves the cell again is compared with the new state.
void StringGridBase::TellCurrent() {
  if (noticeHolds_ > 0 || (current_ == toldCurrent_ && choiceCleared_ == toldCleared_)) return;
  toldCurrent_ = current_;
  toldCleared_ = choiceCleared_;
  kv::Raise(onCurrentChanged_, this);
}

// Holds may be nested: with two in place the first release only counts down and the second tells.
// A quiet release marks the present state as told, so the moves made meanwhile raise nothing.
void StringGridBase::ReleaseCurrentNotice(bool quiet) {
  if (noticeHolds_ > 0 && --noticeHolds_ > 0) return;
  if (quiet) {
    toldCurrent_ = current_;
    toldCleared_ = choiceCleared_;
  }
  TellCurrent();
}

// The right bottom corner becomes the current cell and the left top one the anchor. SelectCell is
// not asked and nothing scrolls.
void StringGridBase::SetSelection(const TGridRect& value) {
  auto clampRow = [&](int r) { return std::clamp(r, fixedRows_, rowCount_ - 1); };
  auto clampCol = [&](int c) { return std::clamp(c, fixedCols_, colCount_ - 1); };
  SetCurrentAndAnchor({clampCol(value.Right), clampRow(value.Bottom)}, {clampCol(value.Left), clampRow(value.Top)});
}

bool StringGridBase::FocusCell(int ACol, int ARow, bool moveAnchor) {
  ACol = std::clamp(ACol, fixedCols_, colCount_ - 1);
  ARow = std::clamp(ARow, fixedRows_, rowCount_ - 1);
  if (!SelectCell(ACol, ARow)) return false;
  // SelectCell may have ended an edit, which does not move the cell.
  const TGridCoord cur{ACol, ARow};
  // Without goRangeSelect the anchor goes along with the cell, whatever the caller asks, so the
  // selection stays one cell or one row.
  const TGridCoord anchor = (moveAnchor || !(options_ & goRangeSelect)) ? cur : anchor_;
  // The edit is closed before the cell moves, so handlers that receive its text still find the old
  // current cell.
  HideEditor();
  SetCurrentAndAnchor(cur, anchor);
  ScrollIntoView(ACol, ARow);
  return true;
}

void StringGridBase::SelectAll() {
  if (rowCount_ <= fixedRows_ || colCount_ <= fixedCols_) return;
  // Current cell and anchor keep their places; the flag alone widens Selection until the next move
  // clears it.
  allSelected_ = true;
  Invalidate();
}

// current_ keeps its position although no cell shows as chosen, so that the next step by key or
// wheel can start there.
void StringGridBase::ClearChoice() {
  HideEditor();
  allSelected_ = false;
  choiceCleared_ = true;
  Invalidate();
  TellCurrent();
}

// Key and wheel moves come through here; mouse presses, drags, SetRow and SetCol call FocusCell
// directly.
bool StringGridBase::MoveCurrentByUser(int ACol, int ARow, bool moveAnchor) {
  return FocusCell(ACol, ARow, moveAnchor);
}

void StringGridBase::WheelStepRow(int step) {
  if (choiceCleared_) {
    MoveCurrentByUser(current_.X, current_.Y, true);
    return;
  }
  // A step past the first or last row is dropped here, because FocusCell would clamp it and ask
  // SelectCell about the cell that is already current.
  const int row = current_.Y + step;
  if (row >= fixedRows_ && row < rowCount_) MoveCurrentByUser(current_.X, row, true);
}

void StringGridBase::SetRow(int value) { FocusCell(current_.X, value, true); }
void StringGridBase::SetCol(int value) { FocusCell(value, current_.Y, true); }

bool StringGridBase::SelectCell(int ACol, int ARow) {
  bool can = true;
  kv::Raise(onSelectCell_, this, ACol, ARow, can);
  return can;
}

void StringGridBase::SetOptions(TGridOptions value) {
  // The line options are taken off before the comparison, so a value that differs in them alone
  // changes nothing.
  value &= ~kGridLineOptions;
  if (value == options_) return;
  const bool wasEditing = options_ & goEditing;
  options_ = value;
  // Turning editing off closes an open edit, and HideEditor stores what has been typed.
  if (wasEditing && !(options_ & goEditing)) HideEditor();
  Invalidate();
}

void StringGridBase::SetColor(TColor value) {
  color_ = value;
  Invalidate();
}

void StringGridBase::SetFixedColor(TColor value) {
  fixedColor_ = value;
  Invalidate();
}

void StringGridBase::SetFont(const kv::VclFont& value) {
  font_ = value;
  // The measuring canvas is made once and kept, so without this it would go on measuring in the
  // old font.
  if (measureCanvas_) measureCanvas_->font = font_;
  if (editor_) kv::ApplyVclFont(editor_, font_);
  Invalidate();
}

void StringGridBase::SetImeMode(TImeMode value) {
  imeMode_ = value;
  kv::ApplyImeMode(this, value);
}

// ---- cell strings and objects

QString StringGridBase::Cells(int ACol, int ARow) const {
  auto c = cells_.find(ACol);
  if (c == cells_.end()) return {};
  auto r = c->second.find(ARow);
  return r == c->second.end() ? QString() : r->second;
}

// Empty text is stored by removing the entry, so the map holds filled cells only. Negative indexes
// are ignored, while cells beyond the present counts are stored. cellsVersion_ rises only when the
// text really changes.
void StringGridBase::SetCells(int ACol, int ARow, const QString& value) {
  if (ACol < 0 || ARow < 0) return;
  if (value.isEmpty()) {
    auto c = cells_.find(ACol);
    if (c != cells_.end() && c->second.erase(ARow) > 0) ++cellsVersion_;
  } else {
    // A cell not yet in the map starts here as an empty string, which differs from the non-empty
    // value and so counts as a change.
    QString& text = cells_[ACol][ARow];
    if (text != value) {
      text = value;
      ++cellsVersion_;
    }
  }
  Invalidate();
}

TObjectPtr StringGridBase::Objects(int ACol, int ARow) const {
  auto c = objects_.find(ACol);
  if (c == objects_.end()) return nullptr;
  auto r = c->second.find(ARow);
  return r == c->second.end() ? nullptr : r->second;
}

void StringGridBase::SetObjects(int ACol, int ARow, TObjectPtr value) {
  if (ACol < 0 || ARow < 0) return;
  if (!value) {
    auto c = objects_.find(ACol);
    if (c != objects_.end()) c->second.erase(ARow);
  } else {
    objects_[ACol][ARow] = value;
  }
}

// Fills the first empty row of the column and returns its index, or -1 when none is free; no row
// is added. An empty string goes in as a space, so that the row counts as taken at the next call.
int StringGridBase::ColumnStrings::Add(const QString& s) {
  for (int i = 0; i < Count(); ++i) {
    if (Get(i).isEmpty()) {
      Put(i, s.isEmpty() ? QStringLiteral(" ") : s);
      return i;
    }
  }
  return -1;
}

// ---- lookups

int StringGridBase::ColX(int col) const {
  // Gives -1 for a column that is scrolled away or starts beyond the right edge. With one fixed
  // column of 30, leftCol_ 3 and other widths of 50, column 4 starts at 30 + 50 = 80 and column 2
  // gives -1. RowY follows the same rule.
  if (col < 0 || col >= colCount_) return -1;
  int x = 0;
  if (col < fixedCols_) {
    for (int c = 0; c < col; ++c) x += ColWidths(c);
    return x;
  }
  if (col < leftCol_) return -1;
  for (int c = 0; c < fixedCols_; ++c) x += ColWidths(c);
  for (int c = leftCol_; c < col; ++c) {
    x += ColWidths(c);
    if (x >= viewport()->width()) return -1;
  }
  return x < viewport()->width() ? x : -1;
}

int StringGridBase::RowY(int row) const {
  if (row < 0 || row >= rowCount_) return -1;
  int y = 0;
  if (row < fixedRows_) {
    for (int r = 0; r < row; ++r) y += RowHeights(r);
    return y;
  }
  if (row < topRow_) return -1;
  for (int r = 0; r < fixedRows_; ++r) y += RowHeights(r);
  for (int r = topRow_; r < row; ++r) {
    y += RowHeights(r);
    if (y >= viewport()->height()) return -1;
  }
  return y < viewport()->height() ? y : -1;
}

void StringGridBase::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
  const TGridCoord c = MouseCoord(X, Y);
  ACol = c.X;
  ARow = c.Y;
}

TGridCoord StringGridBase::MouseCoord(int X, int Y) const {
  TGridCoord result;
  if (X >= 0) {
    int x = 0;
    for (int c = 0; c < colCount_ && result.X < 0; ++c) {
      // After the fixed columns the walk jumps to the first one shown, as the columns between take
      // no room on screen.
      if (c == fixedCols_) c = std::max(c, leftCol_);
      if (c >= colCount_ || x > X) break;
      // A column of width 0 cannot be hit, since X is not below its own left edge.
      if (X < x + ColWidths(c)) result.X = c;
      x += ColWidths(c);
    }
  }
  if (Y >= 0) {
    int y = 0;
    for (int r = 0; r < rowCount_ && result.Y < 0; ++r) {
      if (r == fixedRows_) r = std::max(r, topRow_);
      if (r >= rowCount_ || y > Y) break;
      if (Y < y + RowHeights(r)) result.Y = r;
      y += RowHeights(r);
    }
  }
  // Both parts must be found: a point right of the last column gives no cell even when it lies on
  // a row.
  if (result.X < 0 || result.Y < 0) return TGridCoord{};
  return result;
}

TRect StringGridBase::CellRect(int ACol, int ARow) const { return BoxRect(ACol, ARow, ACol, ARow); }

// The rectangle around the part of the block that is in view, or an empty one. With one fixed
// column of 30, leftCol_ 3 and widths of 50, columns 0 to 3 run from 0 to 80. The corners may come
// in any order.
TRect StringGridBase::BoxRect(int ALeft, int ATop, int ARight, int ABottom) const {
  if (ALeft > ARight) std::swap(ALeft, ARight);
  if (ATop > ABottom) std::swap(ATop, ABottom);
  TRect r;
  bool haveCol = false, haveRow = false;
  for (int c = std::max(ALeft, 0); c <= ARight && c < colCount_; ++c) {
    if (c >= fixedCols_ && c < leftCol_) c = leftCol_;
    if (c > ARight) break;
    const int x = ColX(c);
    if (x < 0) continue;
    if (!haveCol) r.Left = x;
    r.Right = x + ColWidths(c);
    haveCol = true;
  }
  for (int row = std::max(ATop, 0); row <= ABottom && row < rowCount_; ++row) {
    if (row >= fixedRows_ && row < topRow_) row = topRow_;
    if (row > ABottom) break;
    const int y = RowY(row);
    if (y < 0) {
      // A row at or after topRow_ without a position lies below the viewport, and so do the rows
      // after it. Stopping here spares a walk through a long block.
      if (row >= topRow_) break;
      continue;
    }
    if (!haveRow) r.Top = y;
    r.Bottom = y + RowHeights(row);
    haveRow = true;
  }
  if (!haveCol || !haveRow) return TRect{};
  return r;
}

// While painting this is the canvas of the running paintEvent. At other times it is a canvas on a
// one-pixel image, so that text can be measured without a paint event.
kv::Canvas& StringGridBase::Canvas() {
  if (canvas_) return *canvas_;
  if (!measureCanvas_) {
    measureImage_ = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    measureCanvas_ = std::make_unique<kv::Canvas>(measureImage_.get());
    measureCanvas_->font = font_;
  }
  return *measureCanvas_;
}

void StringGridBase::Invalidate() { viewport()->update(); }

// ---- painting

void StringGridBase::paintEvent(QPaintEvent* e) {
  QPainter painter(viewport());
  kv::Canvas canvas(painter);
  canvas.font = font_;
  // The pointer refers to a local object and must be cleared before the method returns; DrawCell
  // reaches the canvas through it.
  canvas_ = &canvas;
  painting_ = true;
  const QRect area = e->rect();
  painter.fillRect(area, kv::toQColor(color_));

  // The rows and columns in view, the cut ones at the edges included, are gathered once; below the
  // fixed ones the walk jumps to the scroll position.
  std::vector<int> rows, cols;
  {
    int y = 0;
    for (int r = 0; r < rowCount_ && y < viewport()->height(); ++r) {
      if (r == fixedRows_) r = std::max(r, topRow_);
      if (r >= rowCount_) break;
      rows.push_back(r);
      y += RowHeights(r);
    }
    int x = 0;
    for (int c = 0; c < colCount_ && x < viewport()->width(); ++c) {
      if (c == fixedCols_) c = std::max(c, leftCol_);
      if (c >= colCount_) break;
      cols.push_back(c);
      x += ColWidths(c);
    }
  }
  // Decides whether the current cell itself is marked as selected or only as focused.
  const bool focusSelected = options_ & (goRowSelect | goDrawFocusSelected);
  for (int r : rows) {
    for (int c : cols) {
      // The selection may change while cells are drawn (merged blocks).
      const TGridRect sel = Selection();
      const TRect rect = CellRect(c, r);
      // The cell is taken one pixel larger to the right and below, so a cell that just touches the
      // repaint area is drawn too.
      if (rect.IsEmpty() || !area.intersects(rect.toQRect().adjusted(0, 0, 1, 1))) continue;
      TGridDrawState state = 0;
      if (r < fixedRows_ || c < fixedCols_) {
        // Fixed cells carry this state alone, even when a selection covers their row.
        state = gdFixed;
      } else {
        const bool isCurrent = !choiceCleared_ && c == current_.X && r == current_.Y;
        if (isCurrent) state |= gdFocused;
        const bool inSel =
            !choiceCleared_ && c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom;
        if (inSel && (!isCurrent || focusSelected)) state |= gdSelected;
      }
      DrawCell(c, r, rect, state);
    }
  }
  painting_ = false;
  canvas_ = nullptr;
}

// onDrawCell_ comes last, so a handler draws over the default background and text. For a fixed
// cell the fixed colour wins over the selection colour.
void StringGridBase::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  kv::Canvas& c = Canvas();
  c.brush.style = bsSolid;
  c.brush.color = (AState & gdFixed) ? fixedColor_ : (AState & gdSelected) ? clHighlight : color_;
  const QRect r = ARect.toQRect();
  c.TextRect(r, ARect.Left + 2, ARect.Top + 2, Cells(ACol, ARow));
  kv::Raise(onDrawCell_, this, ACol, ARow, ARect, AState);
}

// ---- editing

bool StringGridBase::CanEditShow() { return (options_ & goEditing) && editorMode_; }

QString StringGridBase::GetEditText(int ACol, int ARow) { return Cells(ACol, ARow); }

void StringGridBase::SetEditText(int ACol, int ARow, const QString& Value) {
  // The event comes before the text is stored, so a handler can still read the old text through
  // Cells. What it writes to that cell itself is then overwritten.
  kv::Raise(onSetEditText_, this, ACol, ARow, Value);
  SetCells(ACol, ARow, Value);
}

TInplaceEdit* StringGridBase::CreateEditor() { return new TInplaceEdit(this); }

void StringGridBase::SetEditorMode(bool value) {
  if (value) {
    // Set before the call because CanEditShow reads it. HideEditor alone does not clear it.
    editorMode_ = true;
    ShowEditor();
  } else {
    editorMode_ = false;
    HideEditor();
  }
}

void StringGridBase::ShowEditor() {
  if (!editor_) {
    if (!CanEditShow()) return;
    editor_ = CreateEditor();
    kv::ApplyVclFont(editor_, font_);
  }
  // An open editor is left alone; loading the cell's text again would lose what has been typed.
  if (editor_->isVisible()) return;
  // The cell is remembered on its own because the current cell may move before HideEditor writes
  // the text back.
  editorCell_ = current_;
  editor_->SetText(GetEditText(current_.X, current_.Y));
  // With an editor already made, this is the first check. A refusal leaves it hidden, and
  // editorCell_ goes back to "none" so that PlaceEditor ignores it.
  if (!CanEditShow()) {
    editorCell_ = {-1, -1};
    return;
  }
  PlaceEditor();
  editor_->show();
  // When the grid keeps the focus, its own keyPressEvent passes printable characters to the
  // editor.
  if (!keepFocusOnShow_) editor_->setFocus(Qt::OtherFocusReason);
}

void StringGridBase::HideEditor() {
  if (!editor_ || !editor_->isVisible() || hidingEditor_) return;
  // Moving the focus and hiding send focus events that can lead through DoExit back here; the flag
  // stops that second run.
  hidingEditor_ = true;
  const TGridCoord cell = editorCell_;
  const QString text = editor_->Text();
  // The focus goes to the grid before the editor is hidden, or Qt would choose another widget for
  // it.
  if (editor_->hasFocus()) setFocus(Qt::OtherFocusReason);
  editor_->hide();
  editorCell_ = {-1, -1};
  hidingEditor_ = false;
  // Runs when the editor is hidden and its state reset, so a handler may close or open an edit
  // without disturbing this one.
  if (cell.X >= 0 && cell.Y >= 0) SetEditText(cell.X, cell.Y, text);
  Invalidate();
}

void StringGridBase::PlaceEditor() {
  if (!editor_ || editorCell_.X < 0) return;
  const TRect r = CellRect(editorCell_.X, editorCell_.Y);
  // A cell scrolled out of view parks the editor outside the viewport. Hiding it would read as the
  // end of the edit, and HideEditor would no longer store its text.
  if (r.IsEmpty())
    editor_->setGeometry(-1000, -1000, 1, 1);
  else
    editor_->setGeometry(r.Left, r.Top, r.Width(), r.Height());
}

// ---- keys

void StringGridBase::keyPressEvent(QKeyEvent* e) {
  int key = e->key();
  // A handler may change `key`. Set to 0 it stops navigation, though the character below is still
  // offered, and Escape or Enter then no longer goes on to the window.
  KeyDown(key, kv::ShiftFromQt(e->modifiers()));
  if (e->text().size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    QChar ch = e->text()[0];
    // The editor can be open while the grid has the focus. Only printable characters are passed
    // on, and OfferChar comes before TakesInput because it may change the character.
    if (editor_ && editor_->isVisible()) {
      // As the grid takes it.
      if (IsPrintable(ch) && editor_->OfferChar(ch) && editor_->TakesInput(QString(ch)))
        editor_->insertPlainText(QString(ch));
    } else {
      CharOnGrid(ch);
    }
  }
  // Escape and Enter go on to the window (cancel and default buttons) once
  // the grid has seen them; the grid's editor takes Enter itself.
  const bool windowKey = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
  e->setAccepted(!windowKey);
}

void StringGridBase::CharOnGrid(QChar ch) {
  // KeyPress works on a copy, and what a handler leaves in it is not used.
  QChar k = ch;
  KeyPress(k);
}

// Keys sent on by the editor arrive here as well. A handler that sets Key to 0 has dealt with the
// key itself.
void StringGridBase::KeyDown(int& Key, TShiftState Shift) {
  kv::Raise(onKeyDown_, this, Key, Shift);
  if (Key == 0) return;
  NavigateKey(Key, Shift);
}

void StringGridBase::KeyPress(QChar& Key) { kv::Raise(onKeyPress_, this, Key); }

// Asked with the whole text the editor would hold, not just the new characters, and with a single
// LF for each line break.
bool StringGridBase::TakesEditorText(const QString&) { return true; }

void StringGridBase::NavigateKey(int Key, TShiftState Shift) {
  const bool ctrl = Shift & ssCtrl;
  const bool extend = (Shift & ssShift) && (options_ & goRangeSelect);
  const bool rowSelect = options_ & goRowSelect;
  int col = current_.X, row = current_.Y;
  // With no cell chosen, the first step chooses the cell where the current
  // cell stands: the user cannot see where a step would start from.
  const bool stepKey =
      Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_PageUp || Key == Qt::Key_PageDown;
  if (choiceCleared_ && stepKey) {
    MoveCurrentByUser(col, row, true);
    return;
  }
  switch (Key) {
    case Qt::Key_Up:
      --row;
      break;
    case Qt::Key_Down:
      ++row;
      break;
    case Qt::Key_Left:
      // With whole rows selected a change of column would not show, so Left and Right scroll by
      // one column instead.
      if (rowSelect) {
        SetLeftCol(leftCol_ - 1);
        return;
      }
      --col;
      break;
    case Qt::Key_Right:
      if (rowSelect) {
        SetLeftCol(leftCol_ + 1);
        return;
      }
      ++col;
      break;
    case Qt::Key_PageUp:
      // May go far past the first row; the clamp at the end brings it back. From row 3 with 8 rows
      // in view it gives -5 and ends at fixedRows_.
      row -= std::max(1, VisibleRowCount());
      break;
    case Qt::Key_PageDown:
      row += std::max(1, VisibleRowCount());
      break;
    case Qt::Key_Home:
      if (ctrl || rowSelect) row = fixedRows_;
      if (!rowSelect) col = fixedCols_;
      break;
    case Qt::Key_End:
      if (ctrl || rowSelect) row = rowCount_ - 1;
      if (!rowSelect) col = colCount_ - 1;
      break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (!(options_ & goTabs)) return;
      if (Key == Qt::Key_Backtab || (Shift & ssShift)) {
        // Tab runs on from row to row. With 1 fixed column of 4, Tab in column 3 of row 2 leads to
        // column 1 of row 3, and the way back wraps likewise.
        if (--col < fixedCols_) {
          col = colCount_ - 1;
          --row;
        }
      } else if (++col >= colCount_) {
        col = fixedCols_;
        ++row;
      }
      // Past the first or last cell Tab does nothing, rather than being clamped like the other
      // keys.
      if (row < fixedRows_ || row >= rowCount_) return;
      MoveCurrentByUser(col, row, true);
      return;
    default:
      return;
  }
  col = std::clamp(col, fixedCols_, colCount_ - 1);
  row = std::clamp(row, fixedRows_, rowCount_ - 1);
  // At an edge the target is the present cell, and SelectCell is not asked again.
  if (col == current_.X && row == current_.Y) return;
  MoveCurrentByUser(col, row, !extend);
}

bool StringGridBase::focusNextPrevChild(bool next) {
  // Qt calls this before it delivers Tab as a key press; false lets the key reach NavigateKey.
  if (options_ & goTabs) return false;
  return QAbstractScrollArea::focusNextPrevChild(next);
}

// ---- mouse

int StringGridBase::ColSizingBorderAt(int x, int y) const {
  if (!(options_ & goColSizing)) return -1;
  int fixedHeight = 0;
  for (int r = 0; r < fixedRows_; ++r) fixedHeight += RowHeights(r);
  // Borders can be grabbed only within the fixed rows, so a grid without them has no column sizing
  // by mouse.
  if (y < 0 || y >= fixedHeight) return -1;
  for (int c = 0; c < colCount_; ++c) {
    if (c == fixedCols_) c = std::max(c, leftCol_);
    if (c >= colCount_) break;
    const int cx = ColX(c);
    if (cx < 0) break;
    const int border = cx + ColWidths(c);
    // A border at 80 is grabbed from 78 to 82. When two borders are within reach the left one
    // wins.
    if (std::abs(x - border) <= kSizingGrip) return c;
  }
  return -1;
}

void StringGridBase::mousePressEvent(QMouseEvent* e) {
  // An edit in progress keeps the focus until HideEditor takes it, which happens only once
  // SelectCell has allowed the move.
  if (!hasFocus() && !(editor_ && editor_->hasFocus())) setFocus(Qt::MouseFocusReason);
  const QPoint p = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    const TGridCoord cell = MouseCoord(p.x(), p.y());
    // Settled before MouseDown, which may scroll the grid under the pointer. Only the row is
    // tested, so a press in a fixed column beside the data counts.
    pressOnData_ = cell.Y >= fixedRows_ && ColSizingBorderAt(p.x(), p.y()) < 0;
  }
  MouseDown(kv::MouseButtonFromQt(e->button()), kv::ShiftFromQt(e->modifiers(), e->buttons()), p.x(), p.y());
  e->accept();
}

void StringGridBase::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    const int sizing = ColSizingBorderAt(X, Y);
    if (sizing >= 0) {
      sizingCol_ = sizing;
      sizingStartX_ = X;
      sizingStartWidth_ = ColWidths(sizing);
    } else {
      const TGridCoord cell = MouseCoord(X, Y);
      if (cell.X >= fixedCols_ && cell.Y >= fixedRows_) {
        const bool extend = (Shift & ssShift) && (options_ & goRangeSelect);
        FocusCell(cell.X, cell.Y, !extend);
        selecting_ = options_ & goRangeSelect;
      }
    }
  }
  // Raised after the move, so a handler finds the pressed cell already current.
  kv::Raise(onMouseDown_, this, Button, Shift, X, Y);
}

void StringGridBase::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (sizingCol_ >= 0) {
    // Measured from the start of the drag, so no rounding or skipped move adds up: 100 wide,
    // pressed at 120 and now at 130, gives 110. The least width is 1, since a column dragged to 0
    // would vanish.
    SetColWidths(sizingCol_, std::max(1, sizingStartWidth_ + p.x() - sizingStartX_));
    return;
  }
  if (selecting_ && (e->buttons() & Qt::LeftButton)) {
    const TGridCoord cell = MouseCoord(p.x(), p.y());
    // The test against the current cell keeps each pixel of movement from asking SelectCell again.
    // The anchor stays, so the range grows from where the drag began.
    if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && !(cell == current_)) FocusCell(cell.X, cell.Y, false);
    return;
  }
  viewport()->setCursor(ColSizingBorderAt(p.x(), p.y()) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void StringGridBase::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const bool wasSizing = sizingCol_ >= 0;
  selecting_ = false;
  if (wasSizing) {
    sizingCol_ = -1;
    ColWidthsChanged();
  }
  // A release on the header (a sort) or the totals row is no click of a
  // row: it chooses nothing.
  const bool click = !wasSizing && e->button() == Qt::LeftButton && pressOnData_ && viewport()->rect().contains(p) &&
                     MouseCoord(p.x(), p.y()).Y >= fixedRows_;
  // `click` is worked out and the mark cleared before the handlers run, since these may scroll the
  // grid or change its state.
  if (e->button() == Qt::LeftButton) pressOnData_ = false;
  MouseUp(kv::MouseButtonFromQt(e->button()), kv::ShiftFromQt(e->modifiers(), e->buttons()), p.x(), p.y());
  if (click) kv::Raise(onClick_, this);
  e->accept();
}

void StringGridBase::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  kv::Raise(onMouseUp_, this, Button, Shift, X, Y);
}

// Qt sends this in place of the second press, so pressOnData_ stays false and the second release
// raises no further onClick_.
void StringGridBase::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) DblClick();
  e->accept();
}

void StringGridBase::DblClick() { kv::Raise(onDblClick_, this); }

void StringGridBase::ColWidthsChanged() {
  UpdateScrollBars();
  Invalidate();
}

// ---- wheel

void StringGridBase::wheelEvent(QWheelEvent* e) {
  // Fine wheels send parts of the 120 units that make one step. Three turns of 50 give one step
  // and leave 30 for the next event.
  wheelDelta_ += e->angleDelta().y();
  const TShiftState shift = kv::ShiftFromQt(e->modifiers(), e->buttons());
  const QPoint pos = e->position().toPoint();
  bool handled = true;
  while (wheelDelta_ >= 120) {
    wheelDelta_ -= 120;
    // The step stands left of &&, so it is carried out even when an earlier one was not handled.
    handled = DoMouseWheelUp(shift, pos) && handled;
  }
  while (wheelDelta_ <= -120) {
    wheelDelta_ += 120;
    handled = DoMouseWheelDown(shift, pos) && handled;
  }
  e->setAccepted(handled);
}

bool StringGridBase::DoMouseWheelDown(TShiftState, QPoint) {
  WheelStepRow(1);
  return true;
}

bool StringGridBase::DoMouseWheelUp(TShiftState, QPoint) {
  WheelStepRow(-1);
  return true;
}

// ---- focus

void StringGridBase::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  // As in the editor, a menu or another active window does not end the edit.
  if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
  QWidget* now = QApplication::focusWidget();
  // Opening the editor takes the focus from the grid; ending the edit then would close it at once.
  if (now && editor_ && (now == editor_ || editor_->isAncestorOf(now))) return;
  DoExit();
}

// Leaving the grid keeps the typed text, because HideEditor stores it in its cell.
void StringGridBase::DoExit() { HideEditor(); }
