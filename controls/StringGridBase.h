#pragma once

// StringGridBase: the string grid every list screen is built on.
//
// A scroll area that paints its cells itself through the virtual DrawCell,
// with fixed (frozen) rows at the top and fixed columns at the left, a
// current cell, a selection rectangle with an anchor, keyboard and mouse
// navigation, column sizing by dragging a border in a fixed row, and an
// in-place editor shown over the current cell. Cells sit edge to edge: the
// grid draws no lines of its own (the four line options are always removed),
// DrawCell frames its cells as it likes.
//
// Coordinates of MouseToCell, CellRect and DrawCell are those of the
// viewport (the client area without scroll bars). Rectangles (TRect) are
// half-open: Right and Bottom are the first pixels outside.
//
// The grid also keeps strings and object pointers per cell (Cells, Objects),
// which the windows use for key strings in column 0 and for row data in the
// objects of columns 0 and 1.

#include "Canvas.h"
#include "Component.h"
#include "Graphics.h"
#include "ImeMode.h"
#include "PlainTextMemo.h"
#include "ShiftState.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

enum TGridOptionFlag : unsigned {
  goFixedVertLine = 1u << 0,
  goFixedHorzLine = 1u << 1,
  goVertLine = 1u << 2,
  goHorzLine = 1u << 3,
  goRangeSelect = 1u << 4,
  goDrawFocusSelected = 1u << 5,
  goColSizing = 1u << 6,
  goEditing = 1u << 7,
  goTabs = 1u << 8,
  goRowSelect = 1u << 9,
  goThumbTracking = 1u << 10,
};
using TGridOptions = unsigned;
inline constexpr TGridOptions kGridLineOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;

enum TGridDrawStateFlag : unsigned { gdSelected = 1u, gdFocused = 2u, gdFixed = 4u };
using TGridDrawState = unsigned;

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
  bool operator==(const TRect&) const = default;
};

// A block of cells, inclusive on every side.
struct TGridRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

struct TGridCoord {
  int X = -1, Y = -1;
  bool operator==(const TGridCoord&) const = default;
};

using TObjectPtr = void*;

namespace kv {

// A character of a key that edits the text instead of typing into it: the
// control characters (Enter, Backspace, ...) and Delete, which X11 sends as
// the character 0x7F. Key filters of the cells let them pass.
inline bool IsEditingControlChar(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

}  // namespace kv

class StringGridBase;

// The editor shown over a cell: a multi-line edit whose text goes in and
// out with CR LF line breaks. Cursor keys it does not use itself, Tab, Esc
// and the page keys go to the grid; every typed character is first offered to
// the grid's KeyPress, which may drop it. Pastes go through
// kv::PlainTextMemo's one paste.
class TInplaceEdit : public kv::PlainTextMemo {
  Q_OBJECT
  friend class StringGridBase;

 public:
  explicit TInplaceEdit(StringGridBase* grid);

  StringGridBase* Grid() const { return grid_; }
  QString Text() const;  // CR LF line breaks
  void SetText(const QString& text);
  void SetBackColor(TColor color);
  int SelStart() const;  // caret position counted in the CR LF text
  void SetSelStart(int pos);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  // Hands a key the editor does not use to the grid.
  void SendToGrid(QKeyEvent* e);
  // Offers a typed character to the grid, which may change it; false when
  // the grid dropped it.
  bool OfferChar(QChar& ch);
  // A paste goes through the grid's key rule as typing does: every
  // character offered, the whole paste refused when one is dropped.
  bool TakePastedText(QString& text) override;
  // Whether the grid takes `input` in place of the selection, judged on the
  // whole text the editor would then hold (StringGridBase::TakesEditorText).
  bool TakesInput(const QString& input) const;

 private:
  StringGridBase* grid_;
};

class StringGridBase : public QAbstractScrollArea {
  Q_OBJECT
  friend class TInplaceEdit;

 public:
  using TSelectCellEvent = std::function<void(QObject* Sender, int ACol, int ARow, bool& CanSelect)>;
  using TSetEditEvent = std::function<void(QObject* Sender, int ACol, int ARow, const QString& Value)>;
  using TDrawCellEvent = std::function<void(QObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>;

  explicit StringGridBase(QWidget* parent = nullptr);
  ~StringGridBase() override;

  // Geometry.
  int RowCount() const { return rowCount_; }
  virtual void SetRowCount(int value);
  int ColCount() const { return colCount_; }
  void SetColCount(int value);
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int value);
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int value);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int value);
  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int value);
  int RowHeights(int row) const;
  void SetRowHeights(int row, int height);
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);
  int GridWidth() const;   // sum of all column widths
  int GridHeight() const;  // sum of all row heights

  // Scrolling: the first non-fixed row and column shown.
  int TopRow() const { return topRow_; }
  void SetTopRow(int value);
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int value);
  int VisibleRowCount() const;  // fully visible non-fixed rows
  int VisibleColCount() const;

  // Current cell and selection.
  int Row() const { return current_.Y; }
  void SetRow(int value);
  int Col() const { return current_.X; }
  void SetCol(int value);
  // The selection rectangle, normalised; with goRowSelect it spans all
  // non-fixed columns.
  TGridRect Selection() const;
  // Left/Top become the anchor, Right/Bottom the current cell.
  void SetSelection(const TGridRect& value);
  // Selects every cell below and right of the fixed ones; the current cell
  // stays where it is (nothing is told). The next move of the current cell
  // or the anchor, a click on the current cell included, or ClearChoice
  // ends it.
  void SelectAll();
  // Makes a cell current through SelectCell; false when it was refused.
  bool FocusCell(int ACol, int ARow, bool moveAnchor);
  // Leaves no cell chosen: nothing is drawn as current or selected until a
  // click, the keys, the wheel or the program choose a cell again. The
  // first arrow or page key, or wheel notch, chooses the cell where the
  // current cell stood, without stepping past it. Row, Col and Selection
  // keep their values; callers that act on the choice ask HasChoice.
  void ClearChoice();
  bool HasChoice() const { return !choiceCleared_; }

  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions value);

  TColor Color() const { return color_; }
  void SetColor(TColor value);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor value);
  const kv::VclFont& Font() const { return font_; }
  void SetFont(const kv::VclFont& value);

  // Editing.
  bool EditorMode() const { return editorMode_; }
  void SetEditorMode(bool value);
  TInplaceEdit* InplaceEditor() const { return editor_; }
  TImeMode ImeMode() const { return imeMode_; }
  void SetImeMode(TImeMode value);

  // Cell strings and objects of the base grid.
  QString Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const QString& value);
  // Moves on every change of a cell's text (a write of the same text is no
  // change), so that a caller can tell whether texts it indexed still hold.
  std::uint64_t CellsVersion() const { return cellsVersion_; }
  TObjectPtr Objects(int ACol, int ARow) const;
  void SetObjects(int ACol, int ARow, TObjectPtr value);

  // The strings of one column as a list of RowCount entries.
  class ColumnStrings {
   public:
    ColumnStrings(StringGridBase* grid, int col) : grid_(grid), col_(col) {}
    int Count() const { return grid_->RowCount(); }
    QString Get(int index) const { return grid_->Cells(col_, index); }
    void Put(int index, const QString& s) { grid_->SetCells(col_, index, s); }
    TObjectPtr GetObject(int index) const { return grid_->Objects(col_, index); }
    void PutObject(int index, TObjectPtr p) { grid_->SetObjects(col_, index, p); }
    // Writes into the first empty entry (an empty text is kept as " ") and
    // returns its index; -1 when every entry is taken.
    int Add(const QString& s);

   private:
    StringGridBase* grid_;
    int col_;
  };
  ColumnStrings Cols(int ACol) { return ColumnStrings(this, ACol); }

  // Lookups.
  void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
  TGridCoord MouseCoord(int X, int Y) const;
  // Screen rectangle of a cell; empty when the cell is not visible.
  TRect CellRect(int ACol, int ARow) const;
  // Screen rectangle of the visible part of a block.
  TRect BoxRect(int ALeft, int ATop, int ARight, int ABottom) const;

  // The canvas of the grid: the viewport's while it paints, otherwise one
  // for measuring text.
  kv::Canvas& Canvas();

  void Invalidate();

  const TSelectCellEvent& GetOnSelectCell() const { return onSelectCell_; }
  void SetOnSelectCell(TSelectCellEvent h) { onSelectCell_ = std::move(h); }
  const TSetEditEvent& GetOnSetEditText() const { return onSetEditText_; }
  void SetOnSetEditText(TSetEditEvent h) { onSetEditText_ = std::move(h); }
  const TDrawCellEvent& GetOnDrawCell() const { return onDrawCell_; }
  void SetOnDrawCell(TDrawCellEvent h) { onDrawCell_ = std::move(h); }
  const TKeyEvent& GetOnKeyDown() const { return onKeyDown_; }
  void SetOnKeyDown(TKeyEvent h) { onKeyDown_ = std::move(h); }
  const TKeyPressEvent& GetOnKeyPress() const { return onKeyPress_; }
  void SetOnKeyPress(TKeyPressEvent h) { onKeyPress_ = std::move(h); }
  const TMouseEvent& GetOnMouseDown() const { return onMouseDown_; }
  void SetOnMouseDown(TMouseEvent h) { onMouseDown_ = std::move(h); }
  const TMouseEvent& GetOnMouseUp() const { return onMouseUp_; }
  void SetOnMouseUp(TMouseEvent h) { onMouseUp_ = std::move(h); }
  const TNotifyEvent& GetOnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent h) { onClick_ = std::move(h); }
  const TNotifyEvent& GetOnDblClick() const { return onDblClick_; }
  void SetOnDblClick(TNotifyEvent h) { onDblClick_ = std::move(h); }
  const TNotifyEvent& GetOnTopLeftChanged() const { return onTopLeftChanged_; }
  void SetOnTopLeftChanged(TNotifyEvent h) { onTopLeftChanged_ = std::move(h); }
  // Fired after every change of the current cell or of whether a cell is
  // chosen (HasChoice), whatever made it: the keys, a click or a drag, the
  // wheel, a right click that chooses, the program (SetRow, SetCol,
  // SetSelection, ClearChoice) or fewer rows. The owner of the choice (the
  // stock list's binding, a window's chosen movement) follows the grid here
  // and nowhere else. OnClick is a click's alone: it comes for a release of
  // a left press on a data row, never for one on the header or the totals
  // row.
  const TNotifyEvent& GetOnCurrentChanged() const { return onCurrentChanged_; }
  void SetOnCurrentChanged(TNotifyEvent h) { onCurrentChanged_ = std::move(h); }
  // While held (nested holds count), the grid tells nothing of the changes
  // of its current cell; once the last hold ends it tells one change when
  // the cell or the choice differ from what it last told. Quiet instead
  // forgets the changes made while held: the owner that held the grid
  // puts its choice back itself (a list filled again with other rows).
  void HoldCurrentNotice() { ++noticeHolds_; }
  void ReleaseCurrentNotice(bool quiet = false);

 protected:
  // Paints one cell; the base draws the cell string on the colour of the
  // cell's kind.
  virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
  // Asked before the current cell moves; the base fires OnSelectCell.
  virtual bool SelectCell(int ACol, int ARow);
  // Whether the editor may be shown (goEditing and EditorMode).
  virtual bool CanEditShow();
  virtual QString GetEditText(int ACol, int ARow);
  // Takes the editor's text when editing ends; the base fires
  // OnSetEditText and stores the text in Cells.
  virtual void SetEditText(int ACol, int ARow, const QString& Value);
  virtual TInplaceEdit* CreateEditor();
  // Keys: the base fires OnKeyDown and moves the current cell.
  virtual void KeyDown(int& Key, TShiftState Shift);
  // Characters: the base fires OnKeyPress.
  virtual void KeyPress(QChar& Key);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void DblClick();
  // Focus left the grid and its editor.
  virtual void DoExit();
  virtual void ColWidthsChanged();
  // One wheel notch; true when handled. The base moves the current row.
  virtual bool DoMouseWheelDown(TShiftState Shift, QPoint pos);
  virtual bool DoMouseWheelUp(TShiftState Shift, QPoint pos);
  // A printable character arrived on the grid while no editor is shown
  // (after KeyDown); the base offers it to KeyPress.
  virtual void CharOnGrid(QChar ch);
  // Asked before typed, committed or pasted characters (as KeyPress took
  // them) go into the editor, with the whole text the editor would then
  // hold: false refuses that input whole and the editor keeps its text. The
  // base takes everything.
  virtual bool TakesEditorText(const QString& text);

  void ShowEditor();
  void HideEditor();
  // The key handling of the base grid alone (navigation), without OnKeyDown.
  void NavigateKey(int Key, TShiftState Shift);
  // A move of the user's keys or wheel: FocusCell, which chooses the cell
  // again after ClearChoice.
  bool MoveCurrentByUser(int ACol, int ARow, bool moveAnchor);
  // Tells OnCurrentChanged when the current cell or the choice differ from
  // what was last told (and nothing holds the notice).
  void TellCurrent();
  // A wheel notch that moves the current row by `step` (within the data
  // rows); after ClearChoice it chooses the current row in place.
  void WheelStepRow(int step);
  bool IsPainting() const { return painting_; }
  // While set, showing the editor leaves the focus on the grid (an input
  // method composition that started on the grid continues there).
  bool keepFocusOnShow_ = false;

  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void UpdateScrollBars();
  int MaxTopRow() const;
  int MaxLeftCol() const;
  void ScrollIntoView(int ACol, int ARow);
  void SetCurrentAndAnchor(TGridCoord current, TGridCoord anchor);
  int ColX(int col) const;  // x of a visible column, -1 when not visible
  int RowY(int row) const;
  int ColSizingBorderAt(int x, int y) const;
  void PlaceEditor();
  void ClampCurrent();

  int rowCount_ = 5, colCount_ = 5, fixedRows_ = 1, fixedCols_ = 1;
  int defaultRowHeight_ = 24, defaultColWidth_ = 64;
  std::map<int, int> rowHeights_, colWidths_;
  int topRow_ = 1, leftCol_ = 1;
  TGridCoord current_{1, 1}, anchor_{1, 1};
  bool choiceCleared_ = false;
  // Every cell is selected (SelectAll).
  bool allSelected_ = false;
  TGridOptions options_ = goRangeSelect;
  TColor color_ = clWindow, fixedColor_ = clBtnFace;
  kv::VclFont font_;
  bool editorMode_ = false;
  TInplaceEdit* editor_ = nullptr;
  TGridCoord editorCell_{-1, -1};
  TImeMode imeMode_ = imDontCare;

  std::map<int, std::map<int, QString>> cells_;      // column -> row -> text
  std::uint64_t cellsVersion_ = 0;
  std::map<int, std::map<int, TObjectPtr>> objects_;  // column -> row -> object

  kv::Canvas* canvas_ = nullptr;
  std::unique_ptr<QImage> measureImage_;
  std::unique_ptr<kv::Canvas> measureCanvas_;
  bool painting_ = false;
  bool updatingBars_ = false;
  bool hidingEditor_ = false;

  bool selecting_ = false;
  // The left press that started on a data row: its release is a click.
  bool pressOnData_ = false;
  // The cell and the choice OnCurrentChanged last told.
  TGridCoord toldCurrent_{1, 1};
  bool toldCleared_ = false;
  int noticeHolds_ = 0;
  int sizingCol_ = -1, sizingStartX_ = 0, sizingStartWidth_ = 0;
  int wheelDelta_ = 0;

  TSelectCellEvent onSelectCell_;
  TSetEditEvent onSetEditText_;
  TDrawCellEvent onDrawCell_;
  TKeyEvent onKeyDown_;
  TKeyPressEvent onKeyPress_;
  TMouseEvent onMouseDown_, onMouseUp_;
  TNotifyEvent onClick_, onDblClick_, onTopLeftChanged_, onCurrentChanged_;
};
