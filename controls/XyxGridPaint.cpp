// Cell painting of XyxGrid.

#include "XyxGrid.h"

#include "FigureFit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace {

// A BackColor with exactly this top byte asks for a white triangle in the cell: 0x080000FF is
// colour 0x0000FF with the triangle. PaintBackground strips the byte before it uses the colour.
constexpr TColor kMarkerByte = 0x08000000;

// A text is blank when nothing but spaces and control characters remain.
bool IsBlank(const QString& s) {
  for (QChar ch : s)
    if (ch.unicode() > 0x20) return false;
  // An empty text is blank as well. A full-width space lies above 0x20 and counts as content.
  return true;
}

}  // namespace

// Each stage may override the one before: stored or default attributes, the selection or
// current-cell colour, the source's look, then OnCellAttr. A stored record is changed in place and
// keeps what the handlers set, while scratch_ is filled anew for each cell without a record.
void XyxGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  CellAttr* rec = FindAttr(ARow, ACol);
  if (!rec) {
    scratch_ = DefaultAttr(ARow, ACol);
    rec = &scratch_;
  }
  if (AState & gdSelected)
    rec->BackColor = selectCellColor_;
  else if (HasChoice() && Col() == ACol && Row() == ARow)
    rec->BackColor = activeCellColor_;
  // SourceRow gives -1 when there is no source, so source_ is not null behind this test.
  if (const int row = SourceRow(ARow); row >= 0) source_->SourceLook(row, ACol, *rec);

  if (onCellAttr_) {
    // The handler sees 16-bit booleans, and only -1 is read back as true: a handler that sets 1
    // turns the merge or picture off.
    std::int16_t merge = rec->CellMerge ? -1 : 0;
    std::int16_t img = rec->ImgView ? -1 : 0;
    onCellAttr_(this, ARow, ACol, rec->BackColor, rec->FontNumber, rec->PosX, rec->PosY, merge, rec->cmLeft,
                rec->cmRight, rec->cmTop, rec->cmBottom, img, rec->ImgID);
    rec->CellMerge = merge == -1;
    rec->ImgView = img == -1;
  }

  bool defaultDraw = true;
  if (onUserDrawCell_) {
    // The handler gets a copy of the rectangle; changing it moves neither the default painting nor
    // OnAfterDrawCell, which also runs when defaultDraw is false.
    TRect r = ARect;
    onUserDrawCell_(this, defaultDraw, ACol, ARow, r, AState);
  }
  if (defaultDraw) PaintCell(ACol, ARow, ARect, *rec);
  kv::Raise(onAfterDrawCell_, this, ACol, ARow, ARect, AState);

  if (rec->ImgView && onImageFree_) {
    bool isFree = false;
    onImageFree_(this, rec->ImgID, isFree);
    // Asked only after the drawing, since PaintCell looks the picture up by this ID. Once erased,
    // other cells with the same ID draw no picture.
    if (isFree) images_.erase(rec->ImgID);
  }
}

void XyxGrid::PaintCell(int ACol, int ARow, const TRect& ARect, CellAttr& cellRec) {
  kv::Canvas& canvas = Canvas();
  int L = ACol, T = ARow, R = ACol, B = ARow;
  TRect rect = ARect;
  CellAttr* rec = &cellRec;
  if (cellRec.CellMerge) {
    // Every cell of a merge paints the whole box, with the text and attributes of its top-left
    // cell. For a box of columns 1 to 2 in row 3, painting column 2 uses the record of row 3,
    // column 1, which EnsureAttr creates if needed.
    L = cellRec.cmLeft;
    R = cellRec.cmRight;
    T = cellRec.cmTop;
    B = cellRec.cmBottom;
    rect = BoxRect(L, T, R, B);
    rec = &EnsureAttr(T, L);
  }

  PaintBackground(L, T, R, B, rect, *rec);

  QString text = GetCellStr(L, T);
  kv::Raise(onDispCellStr_, this, T, L, text);
  canvas.font = FontByNumber(rec->FontNumber);

  int contentW = 0, contentH = 0;
  const BitmapImgCL* picture = nullptr;
  if (rec->ImgView) {
    // An unknown ID leaves picture null and the content size 0: the cell then shows its background
    // and frame, but no text either.
    auto it = images_.find(rec->ImgID);
    if (it != images_.end()) {
      picture = it->second.get();
      contentW = picture->GetWidth();
      contentH = picture->GetHeight();
    }
  }

  // The margins are 4 pixels on the left and 2 on the other sides: a box of 80 by 20 leaves 74 by
  // 16 for the content.
  const TRect inner{rect.Left + 4, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
  const int innerW = inner.Width(), innerH = inner.Height();
  // A code that identifies something (a data cell of a code column) is
  // drawn smaller, then shortened to its start and end around "…" (FitCode),
  // so that codes differing at the end stay different. A figure, date or
  // other text of digits is never cut: it is drawn smaller, or as "#", when
  // the cell is too narrow for it (FitFigure). Both keep the baseline the
  // text has at the font's own size.
  const bool code = !rec->ImgView && T >= FixedRows() && IsCodeColumn(L) && !text.contains(QLatin1Char('\n'));
  const bool figure = !rec->ImgView && (code || kv::IsFigureText(text));
  const bool wrapKind = rec->PosX == spLeftWrap || rec->PosX == spRightWrap || rec->PosX == spCenterWrap;
  int baselineShift = 0;
  if (!rec->ImgView) {
    // Measured before the font is scaled, so a shrunken figure is placed by the height of the
    // full-size font; baselineShift then moves it down to the common baseline.
    contentH = canvas.TextHeight(text);
    double scale = 1.0;
    if (figure) {
      // Integer widths: a text fits when it is at most innerW wide.
      const auto widthAt = [&canvas](const QString& t, double s) { return double(canvas.TextWidthAt(t, s)); };
      // Widths are whole pixels, so the extra half makes the comparison firm: with innerW 74 the
      // limit is 74.5, which 74 meets and 75 does not.
      text = code ? kv::FitCode(text, innerW + 0.5, widthAt, scale) : kv::FitFigure(text, innerW + 0.5, widthAt, scale);
      baselineShift = canvas.ScaleFont(scale);
    }
    contentW = canvas.TextWidth(text);
    // Any other one-line text wider than its cell ends with "…": an item
    // number cut at the rule would read as another one.
    if (!figure && !wrapKind && contentW > innerW && !text.contains(QLatin1Char('\n'))) {
      text = canvas.FitText(text, innerW);
      contentW = canvas.TextWidth(text);
    }
    if (onTextDrawn_) onTextDrawn_(L, T, text, scale);
  }
  // The slack to the left of the content. With innerW 74 and a text 30 wide it is 44 for right, 22
  // for centre and 0 for left. Content wider than the cell gives 0 and so starts at the left edge.
  int hSpace = std::max(0, innerW - contentW);
  switch (rec->PosX) {
    case spCenter:
    case spCenterWrap:
      hSpace /= 2;
      break;
    case spLeft:
    case spLeftWrap:
      hSpace = 0;
      break;
    default:
      break;
  }
  int vSpace = std::max(0, innerH - contentH);
  if (rec->PosY == spMiddle)
    vSpace /= 2;
  else if (rec->PosY == spTop)
    vSpace = 0;
  vSpace += baselineShift;

  if (rec->ImgView) {
    if (picture) canvas.Draw(inner.Left + hSpace, inner.Top + vSpace, picture->GetBitmap());
  } else if (!wrapKind || figure || (contentW <= innerW && !text.contains(QLatin1Char('\n')))) {
    // Figures and codes are drawn here even with a wrapping position, because breaking them over
    // lines would make them read as several values.
    if (!text.isEmpty()) canvas.TextRect(inner.toQRect(), inner.Left + hSpace, inner.Top + vSpace, text);
  } else {
    // CharWrap appends to lines_, so the lines of the previous cell must go first.
    lines_.clear();
    if (!text.contains(QLatin1Char('\n'))) {
      CharWrap(text, innerW);
    } else {
      // Split in Unicode at each line feed; a carriage return before the
      // line feed is not part of the line.
      for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        CharWrap(line, innerW);
      }
    }
    const int h = contentH;
    const int fit = h < 1 ? 1 : std::max(1, innerH / h);
    const int n = std::min(fit, int(lines_.size()));
    int vStart = 0;
    if (rec->PosY == spMiddle)
      vStart = (innerH - n * h) / 2;
    else if (rec->PosY == spBottom)
      vStart = innerH - n * h;
    // Lines left out for want of height: the last shown line says so.
    if (n > 0 && n < int(lines_.size()))
      lines_[std::size_t(n - 1)] = canvas.FitText(lines_[std::size_t(n - 1)] + QStringLiteral("…"), innerW);
    for (int k = 0; k < n; ++k) {
      const QString& line = lines_[std::size_t(k)];
      // A blank line draws nothing but keeps its place, as the position comes from k.
      if (IsBlank(line)) continue;
      int x = inner.Left;
      if (rec->PosX == spCenterWrap)
        x += (innerW - canvas.TextWidth(line)) / 2;
      else if (rec->PosX == spRightWrap)
        x += innerW - canvas.TextWidth(line);
      canvas.TextOut(x, inner.Top + vStart + k * h, line);
    }
  }

  PaintFrame(L, T, R, B, rect);
  // The canvas is shared by all cells, so the cell's font and scale must not carry over to
  // OnAfterDrawCell or the next cell.
  canvas.font = Font();
  canvas.ScaleFont(1.0);
}

// Breaks at any character, not at words, and counts positions from 1 with both ends included. With
// characters 10 wide and width 35, "abcde" fits up to "abc" (30); "d" would make 40, so "abc" is
// stored and a new line starts at 4, which ends as "de". A piece must be narrower than width, not
// equal to it. An empty text adds no line.
void XyxGrid::CharWrap(const QString& text, int width) {
  kv::Canvas& canvas = Canvas();
  const int len = int(text.size());
  int start = 1, lastFit = 1;
  auto piece = [&](int from, int to) { return to < from ? QString() : text.mid(from - 1, to - from + 1); };
  for (int end = 1; end <= len; ++end) {
    if (canvas.TextWidth(piece(start, end)) < width) {
      lastFit = end;
      if (end == len) lines_.push_back(piece(start, len));
    } else {
      lines_.push_back(piece(start, lastFit));
      start = lastFit + 1;
      if (end == len) lines_.push_back(piece(start, len));
    }
  }
}

void XyxGrid::PaintBackground(int L, int T, int R, int B, const TRect& rect, CellAttr& rec) {
  kv::Canvas& canvas = Canvas();
  const bool marker = (rec.BackColor & 0xFF000000u) == kMarkerByte;
  // Must precede the fill below, which takes the plain colour.
  if (marker) rec.BackColor &= 0x00FFFFFFu;

  const TGridRect sel = Selection();
  auto inSel = [&](int c, int r) { return c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom; };
  const int col = Col(), row = Row();
  if (L <= col && col <= R && T <= row && row <= B) {
    // The record's colour already holds the selection, current-cell or handler colour from
    // DrawCell. Only a row highlighted outside the current selection takes selectCellColor_ over
    // it, and there the fixed columns keep their own colour.
    canvas.brush.color = rec.BackColor;
    if (rec.CellMerge && HasChoice()) WidenSelection(L, T, R, B);
  } else if (inSel(L, T) || inSel(R, B)) {
    canvas.brush.color = rec.BackColor;
    if (rec.CellMerge && HasChoice()) WidenSelection(L, T, R, B);
  } else if (RowHighlighted(T) && L >= FixedCols()) {
    canvas.brush.color = selectCellColor_;
  } else {
    canvas.brush.color = rec.BackColor;
  }
  canvas.brush.style = bsSolid;
  canvas.FillRect(rect.toQRect());

  if (marker) {
    canvas.pen.color = clWhite;
    canvas.brush.color = clWhite;
    QPainter& p = canvas.Painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The triangle covers the half below the diagonal from the top right to the bottom left
    // corner, so the cell's colour stays visible in the upper left half.
    const QPolygon triangle({QPoint(rect.Right, rect.Top), QPoint(rect.Left, rect.Bottom), QPoint(rect.Right, rect.Bottom)});
    p.drawPolygon(triangle);
    p.restore();
  }
  canvas.brush.style = bsSolid;
}

// Extends the selection to take in a merged box, so that a merge is selected as a whole.
void XyxGrid::WidenSelection(int L, int T, int R, int B) {
  const TGridRect sel = Selection();
  TGridRect u{std::min(sel.Left, L), std::min(sel.Top, T), std::max(sel.Right, R), std::max(sel.Bottom, B)};
  // Swaps the edges so that Right names the current column when that is the left edge: with the
  // current column 2 and a box of columns 2 to 4, Left becomes 4 and Right 2. The rows follow the
  // same rule.
  if (u.Right != Col()) std::swap(u.Left, u.Right);
  if (u.Bottom != Row()) std::swap(u.Top, u.Bottom);
  SetSelection(u);
}

void XyxGrid::PaintFrame(int, int, int R, int B, const TRect& rect) {
  kv::Canvas& canvas = Canvas();
  TRect r = rect;
  // The last row and column have no neighbour to show their closing line, so it is drawn one pixel
  // further in, and for the last row no lower than the viewport's last pixel line.
  if (B == RowCount() - 1) r.Bottom = std::min(r.Bottom - 1, viewport()->height() - 1);
  if (R == ColCount() - 1) r.Right -= 1;
  const kv::Pen saved = canvas.pen;
  canvas.pen = kv::Pen{cellBorderColor_, 1, psSolid, {}};
  canvas.MoveTo(r.Left, r.Top);
  canvas.LineTo(r.Right, r.Top);
  canvas.LineTo(r.Right, r.Bottom);
  canvas.LineTo(r.Left, r.Bottom);
  canvas.LineTo(r.Left, r.Top);
  canvas.pen = saved;
}
