#include "KvprintdefFit.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "FigureFit.h"

namespace {

constexpr double kFigureFloor = kv::kMinFigurePercent / 100.0;
// Products of widths and scales that differ from the cells' own measuring
// in their last bits only count as equal.
constexpr double kEpsilon = 1e-9;

// The lines of `text` (LF breaks a line) wrapped to `width`, as the column
// names are.
int LinesOf(const QString& text, double width, const kv::PrintTextMetrics& metrics) {
  QString t = text;
  t.remove(QLatin1Char('\r'));
  QStringList paragraphs = t.split(QLatin1Char('\n'));
  while (paragraphs.size() > 1 && paragraphs.back().isEmpty()) paragraphs.removeLast();
  int lines = 0;
  for (const QString& paragraph : paragraphs)
    lines += std::max<int>(1, static_cast<int>(metrics.Wrap(paragraph, width).size()));
  return lines;
}

// True when `text`, fitted as its cell fits it into `room` by `drawn`, is
// drawn whole: a text uncut, a figure or code at kv::kMinFigurePercent of
// the size or more (neither "#" nor shortened), a date not below it.
bool DrawnWhole(kv::CellFit fit, const QString& text, double room, const kv::PrintTextMetrics& drawn) {
  if (text.isEmpty()) return true;
  double shrunk = 1.0;
  switch (fit) {
    case kv::CellFit::Text: return drawn.Width(text) < room;
    case kv::CellFit::Figure: return kv::FitFigureText(text, room, drawn, shrunk) == text;
    case kv::CellFit::Date:
      kv::FitFigureText(text, room, drawn, shrunk);
      return !(shrunk < kFigureFloor - kEpsilon);
    case kv::CellFit::Code: return kv::FitCodeText(text, room, drawn, shrunk) == text;
  }
  return true;
}

// The ways of fitting whose values must never print cut: a column too
// narrow for them is widened where the band has room, and named where not.
constexpr kv::CellFit kValueFits[] = {kv::CellFit::Figure, kv::CellFit::Date, kv::CellFit::Code};

double WidestLine(const QString& text, double width, const kv::PrintTextMetrics& metrics) {
  QString t = text;
  t.remove(QLatin1Char('\r'));
  double widest = 0;
  for (const QString& paragraph : t.split(QLatin1Char('\n')))
    for (const QString& line : metrics.Wrap(paragraph, width)) widest = std::max(widest, metrics.Width(line));
  return widest;
}

// One column being fitted: the widths it needs at a text size.
class Column {
 public:
  Column(const kv::ColumnToFit& column, const kv::BandToFill& band, const kv::PrintTextMetrics& metrics)
      : column_(column), band_(band), metrics_(metrics), width_(std::max(0, column.width)) {}

  int Width() const { return width_; }

  // The width the column needs to show what it shows whole at `scale` of
  // the report font, figures, dates and codes drawn at `figureScale` of
  // that; never more than its own width.
  int NeedAt(double scale, double figureScale, bool fillsGiveWay = false) {
    if (width_ == 0) return 0;
    const double room = std::max(0, width_ - 2 * kv::kListCellInset);
    double content = 0;
    if (column_.content.FillsWidth()) {
      // A picture or a description drawn narrower is still whole: down to
      // what its name needs.
      if (!fillsGiveWay) content = room;
    } else {
      for (int f = 0; f < kv::kCellFitCount; ++f) {
        const auto fit = static_cast<kv::CellFit>(f);
        const double part = fit == kv::CellFit::Text ? 1.0 : figureScale;
        // A text the user's width does not show whole keeps as much of it.
        content = std::max(content, std::min(part * column_.content.Widest(fit), room));
      }
    }
    int need = static_cast<int>(std::floor(scale * content + kEpsilon)) + 1 + 2 * kv::kListCellInset;
    if (!column_.caption.isEmpty()) {
      const double caption = CaptionWidthOn(LinesHeldAt(scale));
      need = std::max(need, static_cast<int>(std::floor(scale * caption + kEpsilon)) + 1 + 2 * kv::kListHeaderInset);
    }
    return std::min(width_, need);
  }

  // The width at which the column shows every figure, date and code it
  // holds whole at `scale` of the report font, drawn at `figureScale` of
  // that, however narrow its own width is; 0 for a column of none (or of
  // no width, or one that fills its width).
  int ValuesNeedAt(double scale, double figureScale) const {
    if (width_ == 0 || column_.content.FillsWidth()) return 0;
    double content = 0;
    for (kv::CellFit fit : kValueFits) content = std::max(content, figureScale * column_.content.Widest(fit));
    if (!(content > 0)) return 0;
    return static_cast<int>(std::floor(scale * content + kEpsilon)) + 1 + 2 * kv::kListCellInset;
  }

  // True when `width`, its text drawn by `drawn`, leaves a value the
  // user's width showed whole, or the column's name, not whole.
  bool LosesAt(int width, const kv::PrintTextMetrics& drawn) const {
    const kv::ColumnContent& content = column_.content;
    const double room = width - 2 * kv::kListCellInset;
    if (!content.FillsWidth()) {
      for (int f = 0; f < kv::kCellFitCount; ++f) {
        const auto fit = static_cast<kv::CellFit>(f);
        if (!DrawnWhole(fit, content.WidestWhole(fit), room, drawn)) return true;
      }
    }
    if (column_.caption.isEmpty()) return false;
    const double height = band_.headerHeight - 2;
    const bool wholeAtOwnWidth =
        !kv::FitPrintText(column_.caption, width_ - 2 * kv::kListHeaderInset, height, metrics_, kv::kListHeaderMinPercent).cut;
    return wholeAtOwnWidth &&
           kv::FitPrintText(column_.caption, width - 2 * kv::kListHeaderInset, height, drawn, kv::kListHeaderMinPercent).cut;
  }

 private:
  // The lines of the names' row at `scale` of the report font (one always).
  int LinesHeldAt(double scale) const {
    const double line = scale * metrics_.LineHeight();
    if (!(line > 0)) return 1;
    return std::max(1, static_cast<int>(std::floor((band_.headerHeight - 2 + 1e-6) / line)));
  }

  // The least width, at the report font, of the widest line of the
  // caption wrapped onto at most `lines` lines.
  double CaptionWidthOn(int lines) {
    const auto known = captionWidths_.find(lines);
    if (known != captionWidths_.end()) return known->second;
    const QString& caption = column_.caption;
    double lo = 0;
    double hi = WidestLine(caption, 1e9, metrics_) + 1e-3;
    if (LinesOf(caption, hi, metrics_) > lines) {
      // More paragraphs than lines: as wide as on one line each.
      captionWidths_[lines] = hi;
      return hi;
    }
    for (int i = 0; i < 50 && hi - lo > 1e-4; ++i) {
      const double mid = (lo + hi) / 2;
      (LinesOf(caption, mid, metrics_) <= lines ? hi : lo) = mid;
    }
    const double widest = WidestLine(caption, hi, metrics_);
    captionWidths_[lines] = widest;
    return widest;
  }

  const kv::ColumnToFit& column_;
  const kv::BandToFill& band_;
  const kv::PrintTextMetrics& metrics_;
  int width_;
  std::map<int, double> captionWidths_;
};

long long Sum(const std::vector<int>& widths) {
  long long total = 0;
  for (int w : widths) total += w;
  return total;
}

// The columns whose `widths` cannot show their figures, dates or codes
// whole at `scale` of the report font get more width: first, the narrowest
// wants first, each as much as shows its values whole at
// kv::kMinFigurePercent (a column that the room cannot make whole gets
// nothing: its "#" would only grow); then, shared by what each still
// wants, as much as shows them at the table's size. The width comes from
// what `room` leaves over the widths, then from what the other columns
// have over their `needs` (each giving the same part of that).
void WidenNarrowColumns(const std::vector<Column>& fitting, std::vector<int>& widths, const std::vector<int>& needs,
                        long long room, double scale) {
  const std::size_t n = widths.size();
  std::vector<long long> wholeWant(n, 0);  // to show its values at the least size
  std::vector<std::size_t> narrow;
  for (std::size_t i = 0; i < n; ++i) {
    wholeWant[i] = std::max(0LL, static_cast<long long>(fitting[i].ValuesNeedAt(scale, kFigureFloor)) - widths[i]);
    if (wholeWant[i] > 0) narrow.push_back(i);
  }
  if (narrow.empty()) return;
  const long long spare = std::max(0LL, room - Sum(widths));
  long long surplus = 0;
  for (std::size_t j = 0; j < n; ++j)
    if (wholeWant[j] == 0) surplus += std::max(0, widths[j] - needs[j]);
  long long available = spare + surplus;
  std::stable_sort(narrow.begin(), narrow.end(), [&](std::size_t a, std::size_t b) { return wholeWant[a] < wholeWant[b]; });
  std::vector<long long> gain(n, 0);
  std::vector<std::size_t> made;  // the columns made whole
  for (std::size_t i : narrow) {
    if (wholeWant[i] > available) break;
    gain[i] = wholeWant[i];
    available -= gain[i];
    made.push_back(i);
  }
  long long fullWant = 0;
  std::vector<long long> more(n, 0);
  for (std::size_t i : made) {
    more[i] = std::max(0LL, fitting[i].ValuesNeedAt(scale, 1.0) - widths[i] - gain[i]);
    fullWant += more[i];
  }
  const long long moreGiven = std::min(fullWant, available);
  long long given = 0;
  for (std::size_t i : made) {
    gain[i] += moreGiven >= fullWant ? more[i] : more[i] * moreGiven / fullWant;
    given += gain[i];
  }
  // Taken from the others where the band's room is not enough; rounded up,
  // so that the parts add up to what is given (the rest is the band's).
  const long long fromOthers = std::min(std::max(0LL, given - spare), surplus);
  for (std::size_t j = 0; j < n && fromOthers > 0; ++j) {
    if (wholeWant[j] > 0) continue;
    const long long over = std::max(0, widths[j] - needs[j]);
    widths[j] -= static_cast<int>(std::min(over, (over * fromOthers + surplus - 1) / surplus));
  }
  for (std::size_t i : made) widths[i] += static_cast<int>(gain[i]);
}

// What `room` leaves over `widths` goes back to the columns narrower than
// their own widths, by what each gave (each keeps the same part of it).
void GiveBack(const std::vector<Column>& fitting, std::vector<int>& widths, long long room) {
  long long left = room - Sum(widths);
  long long given = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) given += std::max(0, fitting[i].Width() - widths[i]);
  if (left <= 0 || given <= 0) return;
  left = std::min(left, given);
  for (std::size_t i = 0; i < widths.size(); ++i)
    widths[i] += static_cast<int>(std::max(0, fitting[i].Width() - widths[i]) * left / given);
}

// What the fitted columns print not whole, at the table's text size:
// values the user's width showed whole lost to the band (`notWhole`), and
// other figures, dates and codes that their width cannot show
// (`tooNarrow`).
void NameColumnsNotWhole(const std::vector<kv::ColumnToFit>& columns, const std::vector<Column>& fitting,
                         const kv::PrintTextMetrics& metrics, kv::FittedColumns& fitted) {
  const kv::PrintTextMetrics drawn =
      fitted.textScale == 1.0 ? metrics : metrics.AtPixelSize(metrics.PixelSize() * fitted.textScale);
  const std::size_t n = fitted.widths.size();
  fitted.notWhole.assign(n, false);
  fitted.tooNarrow.assign(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    if (fitting[i].Width() == 0) continue;
    fitted.notWhole[i] = fitting[i].LosesAt(fitted.widths[i], drawn);
    fitted.tooNarrow[i] = !fitted.notWhole[i] && !kv::ValuesWholeAt(columns[i].content, fitted.widths[i], drawn);
  }
}

}  // namespace

bool kv::ValuesWholeAt(const ColumnContent& content, int width, const PrintTextMetrics& drawn) {
  if (content.FillsWidth()) return true;
  const double room = width - 2 * kListCellInset;
  for (CellFit fit : kValueFits)
    if (!DrawnWhole(fit, content.WidestText(fit), room, drawn)) return false;
  return true;
}

void kv::ColumnContent::Add(CellFit fit, const QString& text, double width, double room) {
  if (text.isEmpty()) return;
  const std::size_t i = Index(fit);
  if (width > widest_[i] || widestText_[i].isEmpty()) {
    widest_[i] = std::max(widest_[i], width);
    widestText_[i] = text;
  }
  const double part = fit == CellFit::Text ? 1.0 : kFigureFloor;
  if (part * width < room && width > widestWhole_[i]) {
    widestWhole_[i] = width;
    widestWholeText_[i] = text;
  }
}

kv::FittedColumns kv::ShrinkColumnsToBand(const std::vector<ColumnToFit>& columns, const BandToFill& band,
                                          const PrintTextMetrics& metrics) {
  std::vector<Column> fitting;
  fitting.reserve(columns.size());
  for (const ColumnToFit& c : columns) fitting.emplace_back(c, band, metrics);
  const long long room = std::max(0LL, static_cast<long long>(band.width));
  const double least = std::clamp(band.leastScale, 0.01, 1.0);
  auto needs = [&](double scale, double figureScale, bool fillsGiveWay = false) {
    std::vector<int> widths;
    widths.reserve(fitting.size());
    for (Column& c : fitting) widths.push_back(c.NeedAt(scale, figureScale, fillsGiveWay));
    return widths;
  };

  FittedColumns fitted;
  std::vector<int> widths = needs(1.0, 1.0);
  if (Sum(widths) > room) {
    if (Sum(needs(least, 1.0)) <= room) {
      // The largest text size at which every column shows its content whole.
      double lo = least, hi = 1.0;
      for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (Sum(needs(mid, 1.0)) <= room ? lo : hi) = mid;
      }
      const double thousandths = std::floor(lo * 1000.0) / 1000.0;
      fitted.textScale = thousandths >= least ? thousandths : lo;
      widths = needs(fitted.textScale, 1.0);
    } else {
      // At the least size: pictures and descriptions give way first, then
      // figures, dates and codes shrink, and what is still too wide is
      // squeezed by one factor.
      fitted.textScale = least;
      widths = needs(least, 1.0, true);
      if (Sum(widths) > room) widths = needs(least, kFigureFloor, true);
      const long long total = Sum(widths);
      if (total > room)
        for (int& w : widths) w = static_cast<int>(w * room / total);
    }
  }
  // What the band leaves over goes first to the columns too narrow for
  // their figures, dates or codes at this size, then back to the columns by
  // what each gave.
  // Every column is at what it needs at the table's size: only the band's room
  // is left to give.
  const std::vector<int> shrunkNeeds = widths;
  WidenNarrowColumns(fitting, widths, shrunkNeeds, room, fitted.textScale);
  GiveBack(fitting, widths, room);
  fitted.widths = std::move(widths);
  NameColumnsNotWhole(columns, fitting, metrics, fitted);
  return fitted;
}

kv::FittedColumns kv::FitColumnsInBand(const std::vector<ColumnToFit>& columns, const BandToFill& band, bool fill,
                                       const PrintTextMetrics& metrics) {
  std::vector<Column> fitting;
  fitting.reserve(columns.size());
  for (const ColumnToFit& c : columns) fitting.emplace_back(c, band, metrics);
  const long long room = std::max(0LL, static_cast<long long>(band.width));
  FittedColumns fitted;
  std::vector<int> widths, needs;
  for (Column& c : fitting) {
    widths.push_back(c.Width());
    needs.push_back(c.NeedAt(1.0, 1.0));
  }
  WidenNarrowColumns(fitting, widths, needs, room, 1.0);
  GiveBack(fitting, widths, room);
  const long long total = Sum(widths);
  if (fill && total > 0 && total <= room) {
    const long long factor = room * 1000 / total;
    for (int& w : widths) w = static_cast<int>(w * factor / 1000);
  }
  fitted.widths = std::move(widths);
  NameColumnsNotWhole(columns, fitting, metrics, fitted);
  return fitted;
}
