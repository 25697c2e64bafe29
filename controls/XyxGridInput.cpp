// Editing, keys, clipboard, mouse and wheel of XyxGrid.

#include "EditNumbers.h"
#include "TBaseEdit.h"
#include "TickCount.h"
#include "XyxGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QToolTip>
#include <climits>

namespace {

// PasteText cuts every line to this length before it splits it at the tabs, so the rest of a
// longer line is dropped, and with it the fields that would start there.
constexpr int kPasteLineLimit = 8192;   // characters of one pasted line
constexpr int kPasteFieldLimit = 1024;  // fields of one pasted line

// Keys that type a character: the desktop's letter, digit, numeric-pad and
// punctuation keys. Qt gives printable keys their character code (letters
// in upper case), special keys lie above 0x01000000; the space bar does
// not start editing.
bool IsTypingKey(int key) { return (key > 0x20 && key < 0x7F) || (key >= 0xA0 && key < 0x01000000); }

}  // namespace

// ---- editing

TInplaceEdit* XyxGrid::CreateEditor() { return new TInplaceEditEX(this); }

// The goEditing option is the editing state itself: IsEditing reads it, EndEdit takes it away
// again, and a call during an edit changes nothing. With Clear the edit begins on an empty cell,
// as KeyDown and inputMethodEvent want it when the user simply starts typing. The column's setting
// is looked up by the left edge of the selection.
void XyxGrid::StartEdit(bool Clear) {
  const ColInputAttr setting = InputSettingOf(Selection().Left);
  if (!canEdit_ || IsEditing() || !setting.Editable) return;
  SetOptions(Options() | goEditing);
  SetEditorMode(true);
  if (Clear) {
    // This write goes directly to SetCellStr and does not raise OnSetEditText, unlike
    // SetEditedStr.
    SetCellStr(Col(), Row(), QString());
    // The typed character replaces the text the editor was loaded with.
    if (InplaceEditor()) InplaceEditor()->SetText(QString());
    Invalidate();
  }
}

// Besides giving the answer, this loads the editor: back colour, text and input-method mode. A
// handler of OnStartEdit may replace both the text and the mode; its text goes to the editor, and
// nothing here writes it to the store.
bool XyxGrid::CanEditShow() {
  if (!StringGridBase::CanEditShow()) return false;
  if (TInplaceEdit* editor = InplaceEditor()) {
    editor->SetBackColor(editBackColor_);
    // The stored text is edited, not the one OnDispCellStr makes of it, so display formatting does
    // not find its way into the store.
    QString text = GetCellStr(Col(), Row());
    TImeMode mode = imDontCare;
    kv::Raise(onStartEdit_, this, Row(), Col(), text, mode);
    kv::ApplyImeMode(editor, mode);
    editor->SetText(text);
  }
  return true;
}

QString XyxGrid::GetEditText(int ACol, int ARow) { return GetCellStr(ACol, ARow); }

void XyxGrid::SetEditText(int ACol, int ARow, const QString& Value) {
  kv::Raise(GetOnSetEditText(), this, ACol, ARow, Value);
  SetCellStr(ACol, ARow, Value);
}

// The option goes first, so IsEditing is already false when OnAfterEdit runs, and a handler that
// calls EndEdit again returns at once. The handler works on a copy, which is written back only if
// it differs from the stored text.
void XyxGrid::EndEdit() {
  if (!IsEditing()) return;
  SetOptions(Options() & ~goEditing);
  SetEditorMode(false);
  const QString stored = GetCellStr(Col(), Row());
  QString copy = stored;
  kv::Raise(onAfterEdit_, this, Row(), Col(), copy);
  if (copy != stored) SetCellStr(Col(), Row(), copy);
  Invalidate();
}

// The common way in for pasting, cutting and deleting: OnSetEditText hears of the new text before
// it is stored. A negative row or column is refused without an event.
bool XyxGrid::SetEditedStr(int ARow, int ACol, const QString& Value) {
  if (ARow < 0 || ACol < 0) return false;
  kv::Raise(GetOnSetEditText(), this, ACol, ARow, Value);
  return SetCellStr(ACol, ARow, Value);
}

// EndEdit reads Col() and Row(), so it has to run before the base takes the new cell. The
// multi-selection is dropped here even if the base then refuses the cell; code that moves the
// current cell and wants to keep the chosen rows must copy them first, as MouseDown does.
bool XyxGrid::SelectCell(int ACol, int ARow) {
  EndEdit();
  if (!multi_.empty()) {
    multi_.clear();
    const bool result = StringGridBase::SelectCell(ACol, ARow);
    Invalidate();
    return result;
  }
  return StringGridBase::SelectCell(ACol, ARow);
}

void XyxGrid::DoExit() {
  EndEdit();
  StringGridBase::DoExit();
}

// The base sees the double click only when it opens no editor, that is when the grid cannot be
// edited or is being edited already. The cell's text is kept, unlike when typing starts the edit.
void XyxGrid::DblClick() {
  if (canEdit_ && !IsEditing()) {
    SetOptions(Options() | goEditing);
    SetEditorMode(true);
    return;
  }
  StringGridBase::DblClick();
}

// ---- keys

void XyxGrid::KeyDown(int& Key, TShiftState Shift) {
  if (IsEditing()) {
    // Esc leaves the cell with what was typed in it; the window stays.
    if (Key == Qt::Key_Escape) {
      EndEdit();
      Key = 0;
      return;
    }
    StringGridBase::KeyDown(Key, Shift);
    return;
  }
  // From here on no edit is running. A shortcut that acts returns before the base sees the key;
  // one that is switched off goes on to the base, and the typing branch leaves it alone because
  // Ctrl is down. Cutting has no switch of its own and follows canEdit_.
  const bool ctrl = Shift & ssCtrl;
  const TGridRect sel = Selection();
  if (ctrl && Key == Qt::Key_C && enableCtrlC_) {
    CopySelection(sel.Left, sel.Right, sel.Top, sel.Bottom);
    return;
  }
  if (ctrl && Key == Qt::Key_V && enableCtrlV_) {
    PasteText(sel.Top, sel.Left);
    return;
  }
  if (ctrl && Key == Qt::Key_X && canEdit_) {
    CutSelection(sel.Left, sel.Right, sel.Top, sel.Bottom);
    return;
  }
  if ((Key == Qt::Key_Backspace || Key == Qt::Key_Delete) && canEdit_) {
    // Only the current cell is emptied, even when a range is selected. The key still reaches the
    // base afterwards.
    SetEditedStr(Row(), Col(), QString());
    Invalidate();
  } else if (IsTypingKey(Key) && !(Shift & (ssCtrl | ssAlt))) {
    // Only an unmodified or shifted key types; Ctrl or Alt with a letter is
    // a command and must not wipe the cell.
    StartEdit(true);
  }
  StringGridBase::KeyDown(Key, Shift);
}

// OnKeyPress comes first, so its handler may replace the character or set it to null, and the
// column's check judges what the handler left. A null character on return means that nothing is to
// be typed.
void XyxGrid::KeyPress(QChar& Key) {
  kv::Raise(GetOnKeyPress(), this, Key);
  if (!IsEditing() || Key.isNull()) return;
  if (kv::IsEditingControlChar(Key)) return;  // Enter, Backspace, Delete
  const int kind = InputSettingOf(Selection().Left).InputType;
  // Kinds 2 and 3 are treated alike here, and the other kinds let every character through. The
  // check sees single characters: "7" and "." pass, "x" is turned into null and the tip appears.
  // The text as a whole can be judged in OnEditInput.
  if (kind == 2 || kind == 3) {
    // Full-width figures go in as the number boxes take them.
    Key = kv::NumberBoxChar(Key);
    const char16_t c = Key.unicode();
    const bool allowed = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
    if (!allowed) {
      Key = QChar(0);
      ShowRefusedInput();
    }
  }
}

void XyxGrid::ShowRefusedInput() { ShowRefusedInput(TBaseEdit::kNumberRefusedText); }

void XyxGrid::ShowRefusedInput(const QString& why) {
  // CellRect is in viewport coordinates, while the tip wants a screen position, hence the mapping.
  // The tip stays for 3000 ms.
  const TRect cell = CellRect(Col(), Row());
  const QPoint below = viewport()->mapToGlobal(QPoint(cell.Left, cell.Bottom));
  QToolTip::showText(below, why, this, QRect(), 3000);
}

bool XyxGrid::TakesEditorText(const QString& text) {
  // Without a handler all input is taken; the test also keeps an empty std::function from being
  // called, which would throw.
  return !onEditInput_ || onEditInput_(this, Row(), Col(), text);
}

void XyxGrid::inputMethodEvent(QInputMethodEvent* e) {
  if (!IsEditing() && canEdit_) {
    // A composition typed on the grid starts an empty editor; the grid keeps
    // the focus until this first composition ends.
    keepFocusOnShow_ = true;
    // The flag must be set only around this call, in which the editor is shown; later edits are to
    // take the focus as usual.
    StartEdit(true);
    keepFocusOnShow_ = false;
  }
  TInplaceEdit* editor = InplaceEditor();
  if (!editor || !editor->isVisible()) {
    // StartEdit may have declined, for instance in a column that is not editable. Then there is no
    // visible editor to receive the composition.
    e->ignore();
    return;
  }
  QCoreApplication::sendEvent(editor, e);
  // Text was committed or the composition is empty, so the editor can take the focus now without
  // breaking off a composition.
  if (!e->commitString().isEmpty() || e->preeditString().isEmpty()) editor->setFocus(Qt::OtherFocusReason);
}

QVariant XyxGrid::inputMethodQuery(Qt::InputMethodQuery query) const {
  TInplaceEdit* editor = InplaceEditor();
  // While the grid still has the focus during a first composition, the input method asks the grid;
  // the answers must come from the editor that shows the text.
  if (editor && editor->isVisible()) return editor->inputMethodQuery(query);
  return StringGridBase::inputMethodQuery(query);
}

// ---- clipboard

bool XyxGrid::CopySelection(int Left, int Right, int Top, int Bottom) {
  // Takes the texts as displayed, after OnDispCellStr. Separators stand only between cells and
  // rows: two rows of two cells give "a", tab, "b", line feed, "c", tab, "d", with no break at the
  // end.
  QString text;
  for (int r = Top; r <= Bottom; ++r) {
    for (int c = Left; c <= Right; ++c) {
      text += GetDispStr(r, c);
      if (c < Right) text += QLatin1Char('\t');
    }
    if (r < Bottom) text += QLatin1Char('\n');
  }
  QGuiApplication::clipboard()->setText(text);
  return true;
}

// Fills cells to the right and downwards from the given one, each through SetEditedStr. RowCount
// is not raised, so lines that reach past it go to the store alone. The result is true even for an
// empty clipboard.
bool XyxGrid::PasteText(int ATopRow, int ALeftCol) {
  const QString text = QGuiApplication::clipboard()->text();
  // CR LF, LF and CR each end a line; a break at the very end adds no line.
  std::vector<QString> lines;
  QString current;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
      lines.push_back(current);
      current.clear();
      // Steps over the line feed of a CR LF pair; otherwise each such break would add an empty
      // line.
      if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
    } else {
      current += ch;
    }
  }
  if (!current.isEmpty()) lines.push_back(current);

  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Added in 64 bits, so that a sum beyond the int range is noticed instead of overflowing.
    const std::int64_t row = std::int64_t(ATopRow) + std::int64_t(i);
    if (row > INT_MAX) break;
    const QString line = lines[i].left(kPasteLineLimit);
    // An empty line leaves its row untouched but still counts: pasted at row 2, the lines "a", ""
    // and "c" change rows 2 and 4. A line holding one tab is not empty and blanks two cells.
    if (line.isEmpty()) continue;
    const QStringList fields = line.split(QLatin1Char('\t'));
    for (qsizetype j = 0; j < fields.size() && j < kPasteFieldLimit; ++j) {
      const std::int64_t col = std::int64_t(ALeftCol) + j;
      if (col > INT_MAX) break;
      SetEditedStr(int(row), int(col), fields[j]);
    }
  }
  Invalidate();
  return true;
}

bool XyxGrid::CutSelection(int Left, int Right, int Top, int Bottom) {
  // The copy has to be made before the loop empties the cells.
  const bool result = CopySelection(Left, Right, Top, Bottom);
  const TGridRect sel = Selection();
  for (int r = sel.Top; r <= sel.Bottom; ++r)
    for (int c = sel.Left; c <= sel.Right; ++c) SetEditedStr(r, c, QString());
  Invalidate();
  return result;
}

// ---- mouse

void XyxGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    // Timed ahead of the returns below, so a Ctrl+click can end as a long press too.
    pressTick_ = kv::GetTickCount32();
    pressPending_ = true;
  }
  if (multiSelect_) {
    const TGridCoord cell = MouseCoord(X, Y);
    const bool onBody = cell.X >= FixedCols() && cell.Y >= FixedRows();
    if (Button == mbLeft && (Shift & ssCtrl)) {
      if (!onBody) return;
      // Ctrl+click toggles a row. The chosen rows are collected before SetRow and SetCol move the
      // current cell and put back after it, because SelectCell empties the set.
      std::set<int> chosen;
      GetSelectedRows(chosen);
      if (RowHighlighted(cell.Y)) {
        multi_.erase(cell.Y);
      } else {
        SetRow(cell.Y);
        SetCol(cell.X);
        multi_.insert(chosen.begin(), chosen.end());
        multi_.insert(cell.Y);
      }
      Invalidate();
      return;
    }
    // A press of another button on a highlighted row keeps the whole choice, so that a menu can
    // act on all of it. The rows are put back only after the base has handled the press.
    if (Button != mbLeft && onBody && RowHighlighted(cell.Y)) {
      std::set<int> chosen;
      GetSelectedRows(chosen);
      SetRow(cell.Y);
      SetCol(cell.X);
      StringGridBase::MouseDown(Button, Shift, X, Y);
      multi_.insert(chosen.begin(), chosen.end());
      Invalidate();
      return;
    }
  }
  if (Button == mbRight && rightClickChooses_) ChooseUnderRightPress(X, Y);
  StringGridBase::MouseDown(Button, Shift, X, Y);
}

void XyxGrid::ChooseUnderRightPress(int X, int Y) {
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.X < FixedCols() || cell.Y < FixedRows()) return;
  // With goRowSelect any cell of the current row counts as the current one; otherwise the column
  // must match as well.
  const bool onCurrent = cell.Y == Row() && ((Options() & goRowSelect) || cell.X == Col());
  if (HasChoice() && onCurrent) return;
  MoveCurrentByUser(cell.X, cell.Y, true);
}

void XyxGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Only a release that ends a recorded left press can be long; a later
  // release of another button is measured from nothing.
  if (pressPending_ && onLongMouseUp_ &&
      kv::LongPressElapsed(pressTick_, kv::GetTickCount32(), longMouseUpTime_))
    onLongMouseUp_(this, Button, Shift, X, Y);
  if (Button == mbLeft) pressPending_ = false;
  StringGridBase::MouseUp(Button, Shift, X, Y);
}

// ---- wheel

bool XyxGrid::DoMouseWheelDown(TShiftState, QPoint) {
  // whBorland passes a step of one row to WheelStepRow and returns true. The other type scrolls
  // the view by one row, leaves the current cell alone and returns false.
  if (wheelType_ == whBorland) {
    WheelStepRow(1);
    return true;
  }
  if (TopRow() < RowCount() - 1) SetTopRow(TopRow() + 1);
  return false;
}

bool XyxGrid::DoMouseWheelUp(TShiftState, QPoint) {
  if (wheelType_ == whBorland) {
    WheelStepRow(-1);
    return true;
  }
  // FixedRows is the lowest top row, since the fixed rows do not scroll.
  if (TopRow() > FixedRows()) SetTopRow(TopRow() - 1);
  return false;
}
