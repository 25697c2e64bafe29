#pragma once

// The columns of a list print shrunk to the band by what they show.
//
// A table wider than the band is fitted in three steps, each taken only
// when the one before is not enough:
//   1. every column gives back the width its content does not need: an
//      empty column keeps what its name needs on the lines the names' row
//      holds, a column of short figures what its widest figure needs;
//   2. the table's text is made smaller, down to `leastScale` of the report
//      font, each column as wide as its content needs at that size;
//   3. at that size, pictures and descriptions give way (down to what
//      their names need), then figures, dates and codes are let shrink
//      further (down to kv::kMinFigurePercent), and what is still too wide
//      is squeezed by one factor: there some cells are marked ("#", "…") or
//      drawn smaller still, and the columns where the band causes that are
//      named.
// What the band leaves over goes first to the columns whose own width
// cannot show their figures, dates or codes whole at that text size (up to
// what they need), then back to the columns by what each gave. No other
// column gets wider than the width the user set.
//
// A table that the band holds (自動縮小, 自動最大幅) keeps the report font;
// its columns too narrow for their figures, dates or codes get width from
// what the band leaves over, then from what the other columns do not need
// (FitColumnsInBand).

#include <QString>

#include <array>
#include <vector>

#include "PrintText.h"

namespace kv {

// A text cell keeps this far from the rules on both sides; a column name
// this far from the sides of its frame, and it is not drawn below this
// part of the table's text size.
inline constexpr int kListCellInset = 4;
inline constexpr int kListHeaderInset = 3;
inline constexpr int kListHeaderMinPercent = 50;

// How a cell fits a text too wide for it.
enum class CellFit : int {
  Text = 0,  // its start, ended with "…"
  Figure,    // smaller down to kMinFigurePercent, then "#"
  Date,      // smaller as far as it must
  Code,      // smaller down to kMinFigurePercent, then its start and end around "…"
};
inline constexpr int kCellFitCount = 4;

// What the cells of one column show: for each way of fitting, the widest
// text of every cell and the widest of those that the column's own width
// shows whole (figures, dates and codes down to kMinFigurePercent).
class ColumnContent {
 public:
  // `room`: the text room of a cell at the user's width (the width less
  // the cell's insets); `width`: the text's width at the report font.
  void Add(CellFit fit, const QString& text, double width, double room);
  // A column whose content takes its whole width whatever it holds (a
  // picture, the multi-line column, a column printed blank to be written
  // in): it gives nothing back and is never named.
  void SetFillsWidth() { fills_ = true; }
  bool FillsWidth() const { return fills_; }
  double Widest(CellFit fit) const { return widest_[Index(fit)]; }
  const QString& WidestText(CellFit fit) const { return widestText_[Index(fit)]; }
  const QString& WidestWhole(CellFit fit) const { return widestWholeText_[Index(fit)]; }

 private:
  static std::size_t Index(CellFit fit) { return static_cast<std::size_t>(fit); }
  std::array<double, kCellFitCount> widest_{};
  std::array<QString, kCellFitCount> widestText_{};
  std::array<double, kCellFitCount> widestWhole_{};
  std::array<QString, kCellFitCount> widestWholeText_{};
  bool fills_ = false;
};

struct ColumnToFit {
  int width = 0;  // as the user set it
  QString caption;
  ColumnContent content;
};

struct BandToFill {
  double width = 0;         // of the band
  double headerHeight = 0;  // of the column names' row
  double leastScale = 1.0;  // the smallest text size, a part of the report font
};

struct FittedColumns {
  // One per column; none wider than its own but those too narrow for their
  // figures, dates or codes.
  std::vector<int> widths;
  double textScale = 1.0;  // of the report font, for every text of the table
  // The columns where the band leaves a value, or the column's name, not
  // whole although the user's width showed it whole.
  std::vector<bool> notWhole;
  // The other columns that still show a figure, date or code not whole
  // (ValuesWholeAt): their own width was too narrow for it, and the band
  // had not the room they needed.
  std::vector<bool> tooNarrow;
};

// The columns of a table wider than `band` (their widths add up to more
// than it) fitted to it; `metrics` measures the report font.
FittedColumns ShrinkColumnsToBand(const std::vector<ColumnToFit>& columns, const BandToFill& band,
                                  const PrintTextMetrics& metrics);

// The columns of a table that `band` holds (their widths add up to no more
// than it), at the report font: the columns too narrow for their figures,
// dates or codes are widened as far as the band's room and the other
// columns' unneeded width allow; with `fill` the table is then widened to
// the band by one factor (in thousandths, as 自動最大幅 widens it).
FittedColumns FitColumnsInBand(const std::vector<ColumnToFit>& columns, const BandToFill& band, bool fill,
                               const PrintTextMetrics& metrics);

// True when a column `width` wide, its text drawn by `drawn`, shows every
// figure, date and code of `content` whole: a figure not "#", a code not
// shortened around "…", a date not drawn below kMinFigurePercent. Texts and
// columns that fill their width count as whole.
bool ValuesWholeAt(const ColumnContent& content, int width, const PrintTextMetrics& drawn);

}  // namespace kv
