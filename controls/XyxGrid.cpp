/*
 * Implements a string grid whose cell text comes from its own store or from an attached data
 * source, with attribute records per cell, input settings per column, shared picture IDs and an
 * inline editor. SourceRow makes the choice for a grid row: a result of 0 or more names a row of
 * the source, -1 sends the caller to the store. Sorting first works out an order of row or column
 * numbers without moving anything, then carries it out as exchanges through SwapRows or SwapCols,
 * which take the attribute records along. The editor moves its caret between text lines and hands
 * the arrow key to the grid when there is nowhere left to go.
 */
#include "XyxGrid.h"

#include "Picture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <climits>

// ------------------------------------------------------------ pictures

namespace {

// Picture IDs are shared by every grid of the process. `live` counts the
// pictures holding each ID, so that a wrapped counter skips IDs in use.
struct ImageIds {
  int counter = 0;
  std::map<int, int> live;

  // IDs run from 1 to INT_MAX and then from 1 again. 0 is never given out, which lets the
  // clipboard functions return it for "no picture".
  int Next() {
    do {
      counter = counter == INT_MAX ? 1 : counter + 1;
    } while (live.count(counter));
    return counter;
  }
  void Hold(int id) { ++live[id]; }
  // An ID becomes free only when its last holder goes. In AddImage the temporary and the grid's
  // copy make a count of 2, and the end of the temporary leaves 1.
  void Release(int id) {
    auto it = live.find(id);
    if (it != live.end() && --it->second == 0) live.erase(it);
  }
};

ImageIds& Ids() {
  static ImageIds ids;
  return ids;
}

}  // namespace

BitmapImgCL::BitmapImgCL() : id_(Ids().Next()) { Ids().Hold(id_); }

BitmapImgCL::BitmapImgCL(int) : BitmapImgCL() {}

// A copy has its own pixels but shares the ID, so it must add a hold to match the release in its
// destructor.
BitmapImgCL::BitmapImgCL(const BitmapImgCL& other) : bitmap_(other.bitmap_.copy()), id_(other.id_) {
  Ids().Hold(id_);
}

// Assignment takes over the pixels only. The object keeps its own ID, and the hold counts do not
// change.
BitmapImgCL& BitmapImgCL::operator=(const BitmapImgCL& other) {
  if (this != &other) AssignPicture(other.bitmap_);
  return *this;
}

BitmapImgCL::~BitmapImgCL() { Ids().Release(id_); }

int BitmapImgCL::AssignPicture(const QImage& bitmap) {
  // Every picture is kept as RGB32, without an alpha channel. A null image empties the picture,
  // and the ID stays valid.
  bitmap_ = bitmap.isNull() ? QImage() : bitmap.convertToFormat(QImage::Format_RGB32);
  return id_;
}

int BitmapImgCL::LoadFromFile(const QString& FileName) {
  kv::Picture picture;
  QString reason;
  // The exception leaves before AssignPicture, so a failed load keeps the former pixels. In
  // AddImageFromFile it also means that nothing is added to the grid.
  if (!picture.LoadFromFile(FileName, &reason))
    throw kv::GridImageError(
        QStringLiteral("画像ファイル[%1]を読み込めませんでした。\n%2").arg(FileName, reason).toStdString());
  return AssignPicture(picture.Image());
}

int BitmapImgCL::LoadFromClipboard() {
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) return 0;
  AssignPicture(image);
  return bitmap_.isNull() ? 0 : id_;
}

int XyxGrid::AddPicture(BitmapImgCL& picture) {
  const int id = picture.ID();
  // The grid keeps its own copy, so later changes to the caller's picture do not reach it; adding
  // the same picture again replaces the copy under the same ID.
  images_[id] = std::make_unique<BitmapImgCL>(picture);
  return id;
}

int XyxGrid::AddImage(const QImage& Bitmap) {
  BitmapImgCL temp;
  temp.AssignPicture(Bitmap);
  return AddPicture(temp);
}

int XyxGrid::AddImageFromFile(const QString& FileName) {
  BitmapImgCL temp;
  temp.LoadFromFile(FileName);
  return AddPicture(temp);
}

int XyxGrid::AddImageFromClipboard() {
  BitmapImgCL temp;
  if (temp.LoadFromClipboard() == 0) return 0;
  return AddPicture(temp);
}

// ---------------------------------------------------------------- editor

namespace kv {

// Gives the caret position one line up, or -1 at the start of the text, which tells the editor to
// pass the key to the grid. From inside the first line the caret goes to 0. In "abc", line break,
// "def", position 6 has f = 3 and column 2, and the result is 2.
int EditorCaretUp(const QString& text, int p) {
  if (p <= 0) return -1;
  p = std::min(p, int(text.size()));
  // A caret at the end of the text has no character under it, so the search then starts from the
  // last one.
  const int f = p < text.size() ? int(text.lastIndexOf(QLatin1Char('\n'), p))
                                : int(text.lastIndexOf(QLatin1Char('\n')));
  if (f < 0) return 0;
  const int c = p - f - 1;
  // For f = 0 the start would be -1, which Qt takes as the last character and not as "nothing
  // before".
  const int prevBreak = f > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), f - 1)) : -1;
  const int start = prevBreak + 1;
  const int len = f - start - 1;
  if (c < len) return start + c;
  // len is one less than the length of the line above, so it is -1 for an empty line, and the
  // caret then goes to that line's start.
  return len >= 0 ? start + len : start;
}

// The counterpart for moving down: -1 at the end of the text, and the end of the text from inside
// the last line. In "abc", line break, "def", position 1 has column 1 and g = 3, and the result is
// 5.
int EditorCaretDown(const QString& text, int p) {
  const int n = int(text.size());
  if (p >= n) return -1;
  p = std::max(p, 0);
  const int f = int(text.lastIndexOf(QLatin1Char('\n'), p));
  const int c = f >= 0 ? p - f - 1 : p;
  const int g = int(text.indexOf(QLatin1Char('\n'), p));
  if (g < 0) return n;
  const int h = int(text.indexOf(QLatin1Char('\n'), g + 1));
  const int len = h >= 0 ? h - g - 2 : n - 1 - g;
  if (c < len) return g + 1 + c;
  return len >= 0 ? g + 1 + len : g + 1;
}

}  // namespace kv

TInplaceEditEX::TInplaceEditEX(XyxGrid* grid) : TInplaceEdit(grid) {}

void TInplaceEditEX::keyPressEvent(QKeyEvent* e) {
  auto* grid = static_cast<XyxGrid*>(Grid());
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (e->modifiers() & Qt::ControlModifier) {
        // The line feed of Ctrl+Enter becomes a line break of the text.
        QChar lineFeed(10);
        if (OfferChar(lineFeed) && TakesInput(QStringLiteral("\n"))) insertPlainText(QStringLiteral("\n"));
      } else {
        // The edit is ended before the Enter character is offered, and the answer to that offer is
        // not used.
        grid->EndEdit();
        QChar enter(13);
        OfferChar(enter);
      }
      e->accept();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // With a modifier held the key keeps its ordinary meaning in the base editor, such as
      // extending the selection.
      if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) break;
      const QString text = Text();
      const int p = SelStart();
      const int to = e->key() == Qt::Key_Up ? kv::EditorCaretUp(text, p) : kv::EditorCaretDown(text, p);
      if (to < 0) {
        SendToGrid(e);
      } else {
        SetSelStart(to);
        e->accept();
      }
      return;
    }
    default:
      break;
  }
  TInplaceEdit::keyPressEvent(e);
}

// ------------------------------------------------------------------ grid

XyxGrid::XyxGrid(QWidget* parent) : StringGridBase(parent) {
  SetRowCount(5);
  SetOptions(Options() & ~kGridLineOptions);
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

XyxGrid::~XyxGrid() {
  lines_.clear();
  images_.clear();
}

void XyxGrid::SetCanEdit(bool v) {
  canEdit_ = v;
  // A composition typed on the grid starts the editor (inputMethodEvent).
  setAttribute(Qt::WA_InputMethodEnabled, v);
}

// Numbers outside 1 to 4 are pulled to the nearest end. The first access creates the font from the
// grid's font of that moment, and from then on HasCustomFont is true, even if the caller only
// looked at it.
kv::VclFont& XyxGrid::CustomFont(int n) {
  n = std::clamp(n, 1, 4);
  auto& slot = customFonts_[n - 1];
  if (!slot) slot = std::make_unique<kv::VclFont>(Font());
  return *slot;
}

void XyxGrid::SetCustomFont(int n, const kv::VclFont& font) {
  CustomFont(n) = font;
  Invalidate();
}

bool XyxGrid::HasCustomFont(int n) const { return n >= 1 && n <= 4 && customFonts_[n - 1]; }

// Number 0, an unknown number or a font not yet created gives the grid's own font, so a record's
// FontNumber can be passed without a check.
const kv::VclFont& XyxGrid::FontByNumber(int n) const {
  if (HasCustomFont(n)) return *customFonts_[n - 1];
  return Font();
}

void XyxGrid::SetActiveCellColor(TColor v) {
  activeCellColor_ = v;
  Invalidate();
}

void XyxGrid::SetSelectCellColor(TColor v) {
  selectCellColor_ = v;
  Invalidate();
}

void XyxGrid::SetDefaultCellBackColor(TColor v) {
  defaultCellBackColor_ = v;
  Invalidate();
}

void XyxGrid::SetCellBorderColor(TColor v) {
  cellBorderColor_ = v;
  Invalidate();
}

void XyxGrid::SetRowCount(int value) {
  // The multi-selection holds plain row numbers, which could point past the new end, so it is
  // dropped on each call.
  multi_.clear();
  StringGridBase::SetRowCount(value);
}

// ---- text store and data source

void kv::GridDataSource::SourceLook(int, int, CellAttr&) const {}

// Only the pointer is kept, and later cell reads call through it. The source must stay alive until
// another one or null is set here.
void XyxGrid::SetDataSource(kv::GridDataSource* source) {
  source_ = source;
  ResetSourceOrder();
}

// Starts again from the source's own order, which discards any sorting done so far. A negative
// count is taken as 0, and the shrink gives memory back after a large source.
void XyxGrid::ResetSourceOrder() {
  const int n = source_ ? std::max(0, source_->SourceRowCount()) : 0;
  sourceOrder_.resize(std::size_t(n));
  sourceOrder_.shrink_to_fit();
  for (int i = 0; i < n; ++i) sourceOrder_[std::size_t(i)] = i;
  Invalidate();
}

// Turns a grid row into a row of the source, or -1 if the text store is responsible. With one
// fixed row, grid row 3 reads sourceOrder_[2]. Fixed rows belong to the store even while a source
// is set.
int XyxGrid::SourceRow(int ARow) const {
  if (!source_ || ARow < FixedRows()) return -1;
  const std::size_t index = std::size_t(ARow - FixedRows());
  if (index >= sourceOrder_.size()) return -1;
  // Rows the source dropped since its order was taken show nothing of it.
  const int row = sourceOrder_[index];
  return row < source_->SourceRowCount() ? row : -1;
}

bool XyxGrid::SetStr(int ARow, int ACol, const QString& Value) { return SetCellStr(ACol, ARow, Value); }
QString XyxGrid::GetStr(int ARow, int ACol) { return GetCellStr(ACol, ARow); }

bool XyxGrid::SetCellStr(int ACol, int ARow, const QString& Value) {
  // Rows shown from the source are read-only through the grid.
  if (SourceRow(ARow) >= 0) return false;
  return store_.Set(ACol, ARow, Value);
}

QString XyxGrid::GetCellStr(int ACol, int ARow) {
  const int row = SourceRow(ARow);
  if (row < 0) return store_.Get(ACol, ARow);
  return ACol < 0 ? QString() : source_->SourceText(row, ACol);
}

QString XyxGrid::GetDispStr(int ARow, int ACol) {
  QString text = GetCellStr(ACol, ARow);
  // The handler works on a local copy of the text, so what is displayed can differ from what
  // GetCellStr returns.
  kv::Raise(onDispCellStr_, this, ARow, ACol, text);
  return text;
}

bool XyxGrid::SetColInputType(int ACol, int InputType, bool Editable) {
  ColInputAttr& s = inputs_[ACol];
  s.Col = ACol;
  s.InputType = InputType;
  s.Editable = Editable;
  return true;
}

ColInputAttr XyxGrid::InputSettingOf(int ACol) const {
  auto it = inputs_.find(ACol);
  if (it != inputs_.end()) return it->second;
  ColInputAttr def;
  def.Col = ACol;
  return def;
}

ColInputAttr XyxGrid::ColInputSetting(int ACol) const { return InputSettingOf(ACol); }

// ---- cell-attribute records

CellAttr XyxGrid::DefaultAttr(int ARow, int ACol) const {
  CellAttr a;
  a.Row = ARow;
  a.Col = ACol;
  a.BackColor = (ARow < FixedRows() || ACol < FixedCols()) ? FixedColor() : defaultCellBackColor_;
  a.PosX = defaultCellX_;
  a.PosY = defaultCellY_;
  return a;
}

CellAttr* XyxGrid::FindAttr(int ARow, int ACol) {
  auto it = attrs_.find({ARow, ACol});
  return it == attrs_.end() ? nullptr : &it->second;
}

// A new record takes the default colours and positions as they are now. Changing the grid's
// defaults later does not alter records that already exist.
CellAttr& XyxGrid::EnsureAttr(int ARow, int ACol) {
  auto it = attrs_.find({ARow, ACol});
  if (it == attrs_.end()) it = attrs_.emplace(std::make_pair(ARow, ACol), DefaultAttr(ARow, ACol)).first;
  return it->second;
}

const CellAttr* XyxGrid::StoredCellAttr(int ARow, int ACol) const {
  auto it = attrs_.find({ARow, ACol});
  return it == attrs_.end() ? nullptr : &it->second;
}

namespace {

// Re-keys the records for which `map` gives a new (row, column).
template <class Map>
void RekeyAttrs(std::map<std::pair<int, int>, CellAttr>& attrs, Map map) {
  // All moving records leave the map before any returns. If rows 2 and 5 trade places, neither can
  // overwrite the other on the way.
  std::vector<CellAttr> moved;
  for (auto it = attrs.begin(); it != attrs.end();) {
    const auto key = map(it->first);
    if (key != it->first) {
      CellAttr a = it->second;
      a.Row = key.first;
      a.Col = key.second;
      moved.push_back(a);
      it = attrs.erase(it);
    } else {
      ++it;
    }
  }
  for (const CellAttr& a : moved) attrs[{a.Row, a.Col}] = a;
}

}  // namespace

// ---- row and column operations

bool XyxGrid::SwapRows(int Row1, int Row2) {
  const int source1 = SourceRow(Row1), source2 = SourceRow(Row2);
  if (source1 >= 0 && source2 >= 0) {
    // Only the two entries of the order change places; the source itself is not touched.
    std::swap(sourceOrder_[std::size_t(Row1 - FixedRows())], sourceOrder_[std::size_t(Row2 - FixedRows())]);
  } else if (source1 >= 0 || source2 >= 0) {
    return false;  // a source row cannot trade places with a stored one
  } else if (!store_.SwapRows(Row1, Row2)) {
    return false;
  }
  // The objects in columns 0 and 1 and the base grid's text in column 0 lie outside the text
  // store, so they are exchanged separately, for source rows too.
  for (int c = 0; c < 2; ++c) {
    TObjectPtr o1 = Objects(c, Row1), o2 = Objects(c, Row2);
    SetObjects(c, Row1, o2);
    SetObjects(c, Row2, o1);
  }
  const QString s1 = Cells(0, Row1), s2 = Cells(0, Row2);
  SetCells(0, Row1, s2);
  SetCells(0, Row2, s1);
  if (!attrs_.empty())
    RekeyAttrs(attrs_, [&](std::pair<int, int> k) {
      if (k.first == Row1) k.first = Row2;
      else if (k.first == Row2) k.first = Row1;
      return k;
    });
  // Raised last, so a handler finds both rows at their new places. A sort raises it once for each
  // exchange made.
  kv::Raise(onSwapRow_, this, Row1, Row2);
  return true;
}

bool XyxGrid::InsertRows(int ARow, int Count) {
  if (source_ || !store_.InsertRows(ARow, Count)) return false;
  RekeyAttrs(attrs_, [&](std::pair<int, int> k) {
    // The sum is formed in 64 bits because it could overflow an int; a record that would pass
    // INT_MAX keeps its row. Inserting 2 rows at row 3 moves a record from row 3 to 5 and leaves
    // row 2 alone.
    if (k.first >= ARow && std::int64_t(k.first) + Count <= INT_MAX) k.first += Count;
    return k;
  });
  return true;
}

bool XyxGrid::CopyRow(int FromRow, int ToRow) {
  if (source_ || !store_.CopyRow(FromRow, ToRow)) return false;
  // Records already present in the target row win; only columns without one receive a copy.
  // Collecting first avoids adding to the map while walking through it.
  std::vector<CellAttr> copies;
  for (const auto& [key, a] : attrs_)
    if (key.first == FromRow && !attrs_.count({ToRow, key.second})) copies.push_back(a);
  for (CellAttr a : copies) {
    a.Row = ToRow;
    attrs_[{ToRow, a.Col}] = a;
  }
  return true;
}

bool XyxGrid::SwapCols(int Col1, int Col2) {
  if (source_ || !store_.SwapCols(Col1, Col2)) return false;
  RekeyAttrs(attrs_, [&](std::pair<int, int> k) {
    if (k.second == Col1) k.second = Col2;
    else if (k.second == Col2) k.second = Col1;
    return k;
  });
  // The settings are rebuilt in a second map so that the two columns cannot overwrite each other,
  // and Col is kept equal to the key.
  std::map<int, ColInputAttr> swapped;
  for (const auto& [key, setting] : inputs_) {
    int col = key;
    ColInputAttr s = setting;
    if (col == Col1) col = Col2;
    else if (col == Col2) col = Col1;
    s.Col = col;
    swapped[col] = s;
  }
  inputs_.swap(swapped);
  // Both flags are read before either is written, otherwise the second call would see the result
  // of the first.
  const bool code1 = IsCodeColumn(Col1), code2 = IsCodeColumn(Col2);
  SetCodeColumn(Col1, code2);
  SetCodeColumn(Col2, code1);
  return true;
}

void XyxGrid::SetCodeColumn(int ACol, bool Code) {
  if (Code)
    codeColumns_.insert(ACol);
  else
    codeColumns_.erase(ACol);
}

void XyxGrid::SetTotalsRow(int ARow, TSummedColumnRule Summed) {
  totalsRow_ = ARow;
  // A negative row switches the totals row off and also lets go of the rule with whatever it
  // holds.
  summed_ = ARow >= 0 ? std::move(Summed) : TSummedColumnRule();
}

bool XyxGrid::FitColWidth(int ACol) {
  kv::Canvas& canvas = Canvas();
  const kv::VclFont saved = canvas.font;
  int previous = -1, widest = 0;
  for (int r = 0; r < RowCount(); ++r) {
    const CellAttr* a = StoredCellAttr(r, ACol);
    int number = a ? a->FontNumber : 0;
    if (const int row = SourceRow(r); row >= 0) {
      // The source's look starts from the cell's record, or from the defaults, and may change the
      // font number, so the width is measured in the font that results.
      CellAttr look = a ? *a : DefaultAttr(r, ACol);
      source_->SourceLook(row, ACol, look);
      number = look.FontNumber;
    }
    if (number != previous) {
      canvas.font = FontByNumber(number);
      previous = number;
    }
    widest = std::max(widest, canvas.TextWidth(GetCellStr(ACol, r)));
  }
  canvas.font = saved;
  // The 6 pixels are added to the widest text, so 40 gives 46 and a column without text becomes 6
  // wide.
  SetColWidths(ACol, widest + 6);
  return true;
}

void XyxGrid::ColWidthsChanged() {
  StringGridBase::ColWidthsChanged();
  kv::Raise(onColWidthsChanged_, this);
}

// ---- multi-selection

bool XyxGrid::ClearMultiSelect() {
  multi_.clear();
  return true;
}

bool XyxGrid::GetSelectedRows(std::set<int>& rows) const {
  rows.clear();
  const TGridRect sel = Selection();
  for (int r = sel.Top; r <= sel.Bottom; ++r) rows.insert(r);
  rows.insert(multi_.begin(), multi_.end());
  return true;
}

// The selection counts here only when it covers exactly one row. In a selection of rows 3 to 5, a
// row is highlighted only if it is in the multi-selection.
bool XyxGrid::RowHighlighted(int row) const {
  const TGridRect sel = Selection();
  return (HasChoice() && sel.Top == row && sel.Bottom == row) || multi_.count(row);
}

// ---- sorting

namespace {

// Stable merge sort of `items` by `less`. Whatever `less` answers, the
// result is a permutation of the input: every element is moved exactly once
// per pass and no position is read outside the list.
template <class Less>
void MergeSort(std::vector<int>& items, Less less) {
  std::vector<int> buffer(items.size());
  // Sorted runs double in length with each pass: five items take widths 1, 2 and 4. The limits on
  // mid and hi let a leftover run at the end be copied through unmerged. An item from the right
  // run goes first only if it is strictly less, which keeps equal items in order.
  for (std::size_t width = 1; width < items.size(); width *= 2) {
    for (std::size_t lo = 0; lo < items.size(); lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, items.size());
      const std::size_t hi = std::min(lo + 2 * width, items.size());
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buffer[k++] = less(items[j], items[i]) ? items[j++] : items[i++];
      while (i < mid) buffer[k++] = items[i++];
      while (j < hi) buffer[k++] = items[j++];
    }
    items.swap(buffer);
  }
}

// Brings the elements from..to into `order` by exchanges: for each target
// position p, the position q >= p now holding the element that belongs at p
// is exchanged with p. A position index keeps this linear.
template <class Swap>
void ApplyOrder(const std::vector<int>& order, int from, Swap swap) {
  // The order must name each element from `from` onward exactly once, since its values serve as
  // indexes. For from 5 and order 7, 5, 6 the calls are swap(7, 5) and swap(7, 6). Positions
  // before p are settled, so q is never smaller than p.
  const std::size_t n = order.size();
  std::vector<std::size_t> posOf(n), at(n);  // by element offset / by position offset
  for (std::size_t i = 0; i < n; ++i) posOf[i] = at[i] = i;
  for (std::size_t p = 0; p < n; ++p) {
    const std::size_t want = std::size_t(order[p] - from);
    const std::size_t q = posOf[want];
    if (q > p) {
      swap(int(from + q), int(from + p));
      const std::size_t displaced = at[p];
      at[p] = want;
      at[q] = displaced;
      posOf[want] = p;
      posOf[displaced] = q;
    }
  }
}

int Compare(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

bool XyxGrid::SortRows(int FromRow, int ToRow) {
  if (FromRow < FixedRows() || FromRow >= ToRow) return false;
  std::vector<int> order;
  order.reserve(std::size_t(ToRow - FromRow) + 1);
  // The end is tested before the increment, so the loop also stops properly when ToRow is INT_MAX.
  for (int r = FromRow;; ++r) {
    order.push_back(r);
    if (r == ToRow) break;
  }
  // No row moves while the order is being worked out, so the numbers passed to the handler still
  // match the cells it reads. An answer of 0 falls back to the row numbers, which leaves equal
  // rows in their present order.
  MergeSort(order, [this](int a, int b) {
    int iSort = 0;
    kv::Raise(onSort_, this, a, b, iSort);
    if (iSort == 0) iSort = Compare(a, b);
    return iSort < 0;
  });
  return ArrangeRows(FromRow, order);
}

// Accepts only a complete rearrangement of the rows from FromRow on and checks all of it before
// the first exchange, so a refused order changes nothing. From row 1, the order 3, 1, 2 is carried
// out, while 1, 1, 2 is refused because a row is named twice.
bool XyxGrid::ArrangeRows(int FromRow, const std::vector<int>& order) {
  if (FromRow < FixedRows() || FromRow + static_cast<long long>(order.size()) > RowCount()) return false;
  std::vector<bool> named(order.size(), false);
  for (const int row : order) {
    const long long offset = static_cast<long long>(row) - FromRow;
    if (offset < 0 || offset >= static_cast<long long>(order.size()) || named[std::size_t(offset)]) return false;
    named[std::size_t(offset)] = true;
  }
  ApplyOrder(order, FromRow, [this](int q, int p) { SwapRows(q, p); });
  Invalidate();
  return true;
}

// Works like SortRows, but fixed columns may take part, as only a negative start is refused. The
// exchanges go through SwapCols, so input settings and code-column flags follow their columns.
void XyxGrid::SortCols(int FromCol, int ToCol) {
  if (FromCol < 0 || FromCol >= ToCol) return;
  std::vector<int> order;
  for (int c = FromCol;; ++c) {
    order.push_back(c);
    if (c == ToCol) break;
  }
  MergeSort(order, [this](int a, int b) {
    int iSort = 0;
    kv::Raise(onSortColumn_, this, a, b, iSort);
    if (iSort == 0) iSort = Compare(a, b);
    return iSort < 0;
  });
  ApplyOrder(order, FromCol, [this](int q, int p) { SwapCols(q, p); });
}
