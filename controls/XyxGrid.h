#pragma once

// XyxGrid: the data grid of every list screen.
//
// Texts live in a store of the grid's own (addressed row first by SetStr and
// GetStr, column first by SetCellStr and GetCellStr) that does not depend on
// RowCount or ColCount: rows beyond RowCount keep their texts and show again
// when the grid grows. Alternatively the data rows are shown from a data
// source (SetDataSource) that the grid asks for each cell's text, font and
// position when it needs them, keeping nothing per row but their order.
// Every cell is drawn through a pipeline of events (OnCellAttr,
// OnUserDrawCell, the default painter, OnAfterDrawCell, OnImageFree) that
// chooses per cell its colour, font, text position, a merge with
// neighbouring cells and a picture. Cells are edited in place
// with a multi-line editor; the grid copies, pastes and cuts tab-separated
// text, sorts rows through OnSort, collects rows with Ctrl+click, scrolls by
// wheel in two ways and reports long presses.

#include "GridColorTarget.h"
#include "GridTextStore.h"
#include "StringGridBase.h"

#include <QImage>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

enum StrPosX { spLeft, spCenter, spRight, spLeftWrap, spRightWrap, spCenterWrap };
enum StrPosY { spTop, spMiddle, spBottom };
enum TWheelType { whBorland, whNormal };

// Drawing attributes of a cell.
struct CellAttr {
  int Row = 0, Col = 0;
  TColor BackColor = clWhite;
  int FontNumber = 0;
  StrPosX PosX = spLeft;
  StrPosY PosY = spTop;
  bool CellMerge = false;
  int cmLeft = 0, cmRight = 0, cmTop = 0, cmBottom = 0;
  bool ImgView = false;
  int ImgID = 0;
};

namespace kv {

// The data rows of a grid in its data-source mode (XyxGrid::SetDataSource).
// Rows are the source's own, numbered from 0; the grid keeps the order in
// which it shows them.
class GridDataSource {
 public:
  virtual ~GridDataSource() = default;
  virtual int SourceRowCount() const = 0;
  // The text of a cell; a column the source does not fill gives "".
  virtual QString SourceText(int row, int col) const = 0;
  // The drawing attributes of a cell: `attr` comes in with the grid's
  // defaults (and the colour of the current cell or the selection), its Row
  // and Col naming the grid cell, and goes out with the source's font
  // number, text position and back colour. The grid's OnCellAttr sees the
  // result. The base leaves `attr` alone.
  virtual void SourceLook(int row, int col, CellAttr& attr) const;
};

}  // namespace kv

// Input setting of a column: whether it may be edited and its input kind
// (kinds 2 and 3 accept only digits, '-' and '.', full-width figures as
// their ASCII forms, and say what they refuse).
struct ColInputAttr {
  int Col = 0;
  bool Editable = true;
  int InputType = 0;
};

// One picture that cells can show, with its process-wide picture ID.
// IDs are positive and rising; after the largest int they start again at 1,
// skipping IDs that pictures still hold.
class BitmapImgCL {
 public:
  BitmapImgCL();
  explicit BitmapImgCL(int);
  BitmapImgCL(const BitmapImgCL& other);  // same picture, same ID
  BitmapImgCL& operator=(const BitmapImgCL& other);  // takes the picture, keeps the own ID
  virtual ~BitmapImgCL();

  int ID() const { return id_; }
  int AssignPicture(const QImage& bitmap);
  // Loads a picture file (bitmap, JPEG or PNG); throws kv::GridImageError.
  int LoadFromFile(const QString& FileName);
  // The clipboard's picture; 0 when it holds none.
  int LoadFromClipboard();
  int GetWidth() const { return bitmap_.width(); }
  int GetHeight() const { return bitmap_.height(); }
  const QImage& GetBitmap() const { return bitmap_; }

 private:
  QImage bitmap_;
  int id_;
};

namespace kv {

struct GridImageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Caret moves of the cell editor on a text with CR LF line breaks: the new
// caret position for Up or Down from position p, keeping the column as far
// as the target line allows; -1 when the key leaves the cell (Up at the very
// start, Down at the very end).
int EditorCaretUp(const QString& text, int p);
int EditorCaretDown(const QString& text, int p);

}  // namespace kv

class XyxGrid;

// The cell editor of XyxGrid: Ctrl+Enter inserts a line break, Enter ends
// the edit, Up and Down move between the lines of the text before they move
// to another row.
class TInplaceEditEX : public TInplaceEdit {
  Q_OBJECT
 public:
  explicit TInplaceEditEX(XyxGrid* grid);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

class XyxGrid : public StringGridBase, public kv::GridColorTarget {
  Q_OBJECT
  friend class TInplaceEditEX;

 public:
  using TSortEvent = std::function<void(QObject* Sender, int Row1, int Row2, int& iSort)>;
  using TSortColumnEvent = std::function<void(QObject* Sender, std::int32_t Col1, std::int32_t Col2, int& iSort)>;
  // CellMerge and ImgView are 16-bit booleans: only -1 counts as true.
  using TCellAttrEvent = std::function<void(QObject* Sender, int ARow, int ACol, TColor& BackColor, int& FontNumber,
                                            StrPosX& PosX, StrPosY& PosY, std::int16_t& CellMerge, int& cmLeft,
                                            int& cmRight, int& cmTop, int& cmBottom, std::int16_t& ImgView,
                                            int& ImgID)>;
  using TDispCellStrEvent = std::function<void(QObject* Sender, int ARow, int ACol, QString& DispStr)>;
  using TDrawCellFuncEvent =
      std::function<void(QObject* Sender, int ACol, int ARow, const TRect& ARect, TGridDrawState AState)>;
  using TImageFreeEvent = std::function<void(QObject* Sender, int ImgID, bool& IsFree)>;
  using TStartEditEvent =
      std::function<void(QObject* Sender, int ARow, int ACol, QString& EditStr, TImeMode& imode)>;
  using TUserDrawCellFuncEvent = std::function<void(QObject* Sender, bool& DefaultDraw, int ACol, int ARow,
                                                    TRect& ARect, TGridDrawState AState)>;
  using TSwapRowEvent = std::function<void(QObject* Sender, int Row1, int Row2)>;
  // What the default painter drew as a cell's text: after OnDispCellStr and
  // the fitting of figures and codes (drawn at `scale` of the font, as "#"
  // or shortened around "…").
  using TTextDrawnEvent = std::function<void(int ACol, int ARow, const QString& Drawn, double Scale)>;
  // Asked before typed, committed or pasted characters go into the cell
  // being edited, with the whole text its editor would then hold; false
  // refuses that input whole (the handler tells the user why) and the cell
  // keeps what it had.
  using TEditInputEvent = std::function<bool(QObject* Sender, int ARow, int ACol, const QString& Text)>;

  explicit XyxGrid(QWidget* parent = nullptr);
  ~XyxGrid() override;

  // Properties.
  bool EnableCtrlC() const { return enableCtrlC_; }
  void SetEnableCtrlC(bool v) { enableCtrlC_ = v; }
  bool EnableCtrlV() const { return enableCtrlV_; }
  void SetEnableCtrlV(bool v) { enableCtrlV_ = v; }
  bool CanEdit() const { return canEdit_; }
  void SetCanEdit(bool v);
  // Fonts 1 to 4 a cell can choose by number; reading one that does not
  // exist yet creates it as a copy of Font.
  kv::VclFont& CustomFont(int n);
  void SetCustomFont(int n, const kv::VclFont& font);
  bool HasCustomFont(int n) const;
  kv::VclFont& CustomFont1() { return CustomFont(1); }
  kv::VclFont& CustomFont2() { return CustomFont(2); }
  kv::VclFont& CustomFont3() { return CustomFont(3); }
  kv::VclFont& CustomFont4() { return CustomFont(4); }
  void SetCustomFont1(const kv::VclFont& f) { SetCustomFont(1, f); }
  void SetCustomFont2(const kv::VclFont& f) { SetCustomFont(2, f); }
  void SetCustomFont3(const kv::VclFont& f) { SetCustomFont(3, f); }
  void SetCustomFont4(const kv::VclFont& f) { SetCustomFont(4, f); }
  TColor ActiveCellColor() const { return activeCellColor_; }
  void SetActiveCellColor(TColor v) override;
  TColor SelectCellColor() const { return selectCellColor_; }
  void SetSelectCellColor(TColor v) override;
  TColor EditBackColor() const { return editBackColor_; }
  void SetEditBackColor(TColor v) { editBackColor_ = v; }
  TColor DefaultCellBackColor() const { return defaultCellBackColor_; }
  void SetDefaultCellBackColor(TColor v) override;
  TColor CellBorderColor() const { return cellBorderColor_; }
  void SetCellBorderColor(TColor v);
  StrPosX DefaultCellX() const { return defaultCellX_; }
  void SetDefaultCellX(StrPosX v) { defaultCellX_ = v; }
  StrPosY DefaultCellY() const { return defaultCellY_; }
  void SetDefaultCellY(StrPosY v) { defaultCellY_ = v; }
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v) { multiSelect_ = v; }
  // Empties the multi-selection, then sets the row count; the text store
  // keeps the rows beyond it.
  void SetRowCount(int value) override;
  TWheelType WheelType() const { return wheelType_; }
  void SetWheelType(TWheelType v) { wheelType_ = v; }
  std::uint32_t LongMouseUpTime() const { return longMouseUpTime_; }
  void SetLongMouseUpTime(std::uint32_t v) { longMouseUpTime_ = v; }
  // For a grid whose rows have a menu: a right press on a data cell makes
  // that cell current first, as a click would (OnCurrentChanged tells it), so
  // that the menu acts on the row under the mouse. A press on the current
  // row keeps the choice as it is, a range of rows included.
  bool RightClickChooses() const { return rightClickChooses_; }
  void SetRightClickChooses(bool v) { rightClickChooses_ = v; }

  // Text store.
  bool SetStr(int ARow, int ACol, const QString& Value);
  QString GetStr(int ARow, int ACol);
  bool SetCellStr(int ACol, int ARow, const QString& Value);
  QString GetCellStr(int ACol, int ARow);
  // The stored text passed through OnDispCellStr.
  QString GetDispStr(int ARow, int ACol);
  bool SetColInputType(int ACol, int InputType, bool Editable);
  ColInputAttr ColInputSetting(int ACol) const;
  // A column of codes that identify something (an item number, a goods ID,
  // a postcode, a telephone number): its data cells are fitted as codes
  // (kv::FitCode), whatever characters they hold: smaller, then their start
  // and end around "…", never "#". SwapCols moves the mark with the column.
  void SetCodeColumn(int ACol, bool Code);
  bool IsCodeColumn(int ACol) const { return codeColumns_.count(ACol) != 0; }
  // A totals row: the fixed row under the header whose cells total the
  // data rows, and the columns whose totals cell is the sum of the figures
  // their data rows show (any other cell of the row is a figure of its own,
  // such as a ratio or a balance, or blank). The owner that fills the row
  // declares it whenever it lays the grid out; -1 (and no rule): no totals
  // row.
  using TSummedColumnRule = std::function<bool(int ACol)>;
  void SetTotalsRow(int ARow, TSummedColumnRule Summed);
  int TotalsRow() const { return totalsRow_; }
  bool IsSummedColumn(int ACol) const { return totalsRow_ >= 0 && summed_ && summed_(ACol); }

  // Data-source mode. With a source, the data rows (FixedRows on, as many as
  // the source holds) show the source's rows: their texts, fonts and text
  // positions are asked of it whenever they are painted, copied, sorted,
  // measured or printed (GetStr, GetDispStr), and the grid keeps nothing per
  // row but the order in which it shows them, which SwapRows and SortRows
  // change. Fixed rows and rows beyond the source stay in the text store.
  // Writing a text into a source row stores nothing (false); InsertRows,
  // CopyRow and SwapCols refuse (false) while a source is set. The grid does
  // not own the source; a null source goes back to the store alone.
  void SetDataSource(kv::GridDataSource* source);
  kv::GridDataSource* DataSource() const { return source_; }
  // The source's rows changed: they show again in the source's own order.
  void ResetSourceOrder();
  // The source row a grid row shows; -1 for a fixed row, a row beyond the
  // source and without a source.
  int SourceRow(int ARow) const;

  // Row and column operations.
  bool SwapRows(int Row1, int Row2);
  bool InsertRows(int ARow, int Count);
  bool CopyRow(int FromRow, int ToRow);
  bool SwapCols(int Col1, int Col2);
  bool FitColWidth(int ACol);
  // The stored attribute record of a cell (merge top-left cells and copied
  // rows only); null when the cell has none.
  const CellAttr* StoredCellAttr(int ARow, int ACol) const;

  // Multi-selection.
  bool ClearMultiSelect();
  bool GetSelectedRows(std::set<int>& rows) const;
  const std::set<int>& MultiSelection() const { return multi_; }

  // Editing and clipboard.
  void StartEdit(bool Clear);
  void EndEdit();
  bool IsEditing() const { return Options() & goEditing; }
  bool SetEditedStr(int ARow, int ACol, const QString& Value);
  bool CopySelection(int Left, int Right, int Top, int Bottom);
  bool PasteText(int ATopRow, int ALeftCol);
  bool CutSelection(int Left, int Right, int Top, int Bottom);
  // Tells the user, in a tip under the current cell, that a character typed
  // or pasted into it is no figure the cell takes (the number boxes' text),
  // or why else the cell refused what was typed.
  void ShowRefusedInput();
  void ShowRefusedInput(const QString& why);

  // Sorting.
  bool SortRows(int FromRow, int ToRow);
  // Shows the rows FromRow .. FromRow + order.size() - 1 in `order`, which
  // names each of them once by its present index (order[0] comes first), as
  // SortRows does with the order its comparisons give. False, with nothing
  // moved, when `order` is no such arrangement.
  bool ArrangeRows(int FromRow, const std::vector<int>& order);
  void SortCols(int FromCol, int ToCol);

  // Pictures.
  int AddImage(const QImage& Bitmap);
  int AddImageFromFile(const QString& FileName);
  int AddImageFromClipboard();
  bool HasImage(int ImgID) const { return images_.count(ImgID) != 0; }

  // Events.
  const TSortEvent& GetOnSort() const { return onSort_; }
  void SetOnSort(TSortEvent h) { onSort_ = std::move(h); }
  const TSortColumnEvent& GetOnSortColumn() const { return onSortColumn_; }
  void SetOnSortColumn(TSortColumnEvent h) { onSortColumn_ = std::move(h); }
  const TCellAttrEvent& GetOnCellAttr() const { return onCellAttr_; }
  void SetOnCellAttr(TCellAttrEvent h) { onCellAttr_ = std::move(h); }
  const TDispCellStrEvent& GetOnDispCellStr() const { return onDispCellStr_; }
  void SetOnDispCellStr(TDispCellStrEvent h) { onDispCellStr_ = std::move(h); }
  const TDrawCellFuncEvent& GetOnAfterDrawCell() const { return onAfterDrawCell_; }
  void SetOnAfterDrawCell(TDrawCellFuncEvent h) { onAfterDrawCell_ = std::move(h); }
  const TNotifyEvent& GetOnColWidthsChanged() const { return onColWidthsChanged_; }
  void SetOnColWidthsChanged(TNotifyEvent h) { onColWidthsChanged_ = std::move(h); }
  const TImageFreeEvent& GetOnImageFree() const { return onImageFree_; }
  void SetOnImageFree(TImageFreeEvent h) { onImageFree_ = std::move(h); }
  const TStartEditEvent& GetOnStartEdit() const { return onStartEdit_; }
  void SetOnStartEdit(TStartEditEvent h) { onStartEdit_ = std::move(h); }
  const TDispCellStrEvent& GetOnAfterEdit() const { return onAfterEdit_; }
  void SetOnAfterEdit(TDispCellStrEvent h) { onAfterEdit_ = std::move(h); }
  const TUserDrawCellFuncEvent& GetOnUserDrawCell() const { return onUserDrawCell_; }
  void SetOnUserDrawCell(TUserDrawCellFuncEvent h) { onUserDrawCell_ = std::move(h); }
  const TSwapRowEvent& GetOnSwapRow() const { return onSwapRow_; }
  void SetOnSwapRow(TSwapRowEvent h) { onSwapRow_ = std::move(h); }
  const TMouseEvent& GetOnLongMouseUp() const { return onLongMouseUp_; }
  void SetOnLongMouseUp(TMouseEvent h) { onLongMouseUp_ = std::move(h); }
  const TTextDrawnEvent& GetOnTextDrawn() const { return onTextDrawn_; }
  void SetOnTextDrawn(TTextDrawnEvent h) { onTextDrawn_ = std::move(h); }
  const TEditInputEvent& GetOnEditInput() const { return onEditInput_; }
  void SetOnEditInput(TEditInputEvent h) { onEditInput_ = std::move(h); }

 protected:
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  bool SelectCell(int ACol, int ARow) override;
  bool CanEditShow() override;
  QString GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const QString& Value) override;
  TInplaceEdit* CreateEditor() override;
  void KeyDown(int& Key, TShiftState Shift) override;
  void KeyPress(QChar& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  void DoExit() override;
  void ColWidthsChanged() override;
  bool DoMouseWheelDown(TShiftState Shift, QPoint pos) override;
  bool DoMouseWheelUp(TShiftState Shift, QPoint pos) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  bool TakesEditorText(const QString& text) override;

 private:
  CellAttr DefaultAttr(int ARow, int ACol) const;
  CellAttr* FindAttr(int ARow, int ACol);
  CellAttr& EnsureAttr(int ARow, int ACol);
  const kv::VclFont& FontByNumber(int n) const;
  ColInputAttr InputSettingOf(int ACol) const;
  bool RowHighlighted(int row) const;
  void PaintCell(int ACol, int ARow, const TRect& ARect, CellAttr& rec);
  void PaintBackground(int L, int T, int R, int B, const TRect& rect, CellAttr& rec);
  void PaintFrame(int L, int T, int R, int B, const TRect& rect);
  void WidenSelection(int L, int T, int R, int B);
  // The right press of RightClickChooses.
  void ChooseUnderRightPress(int X, int Y);
  void CharWrap(const QString& text, int width);
  int AddPicture(BitmapImgCL& picture);

  bool enableCtrlC_ = false, enableCtrlV_ = false, canEdit_ = false;
  std::unique_ptr<kv::VclFont> customFonts_[4];
  TColor activeCellColor_ = 0xFF0000, selectCellColor_ = 0xFF0000;
  TColor editBackColor_ = 0xFFFFFF, defaultCellBackColor_ = 0xFFFFFF;
  TColor cellBorderColor_ = 0x000000;
  StrPosX defaultCellX_ = spLeft;
  StrPosY defaultCellY_ = spTop;
  bool multiSelect_ = false;
  TWheelType wheelType_ = whBorland;
  std::uint32_t longMouseUpTime_ = 2000;
  bool rightClickChooses_ = false;

  kv::GridTextStore store_;
  kv::GridDataSource* source_ = nullptr;
  std::vector<int> sourceOrder_;  // source row of each data row
  std::map<std::pair<int, int>, CellAttr> attrs_;  // (row, column)
  CellAttr scratch_;
  std::map<int, ColInputAttr> inputs_;
  std::set<int> codeColumns_;
  int totalsRow_ = -1;
  TSummedColumnRule summed_;
  std::set<int> multi_;
  std::map<int, std::unique_ptr<BitmapImgCL>> images_;
  std::vector<QString> lines_;
  std::uint32_t pressTick_ = 0;
  bool pressPending_ = false;

  TSortEvent onSort_;
  TSortColumnEvent onSortColumn_;
  TCellAttrEvent onCellAttr_;
  TDispCellStrEvent onDispCellStr_;
  TDrawCellFuncEvent onAfterDrawCell_;
  TNotifyEvent onColWidthsChanged_;
  TImageFreeEvent onImageFree_;
  TStartEditEvent onStartEdit_;
  TDispCellStrEvent onAfterEdit_;
  TUserDrawCellFuncEvent onUserDrawCell_;
  TSwapRowEvent onSwapRow_;
  TMouseEvent onLongMouseUp_;
  TTextDrawnEvent onTextDrawn_;
  TEditInputEvent onEditInput_;
};
