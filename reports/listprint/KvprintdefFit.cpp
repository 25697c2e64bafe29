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

  // True when `width`, its text drawn by `drawn`, leaves a value the
  // user's width showed whole, or the column's name, not whole.
  bool LosesAt(int width, const kv::PrintTextMetrics& drawn) const {
    const kv::ColumnContent& content = column_.content;
    const double room = width - 2 * kv::kListCellInset;
    if (!content.FillsWidth()) {
      double shrunk = 1.0;
      const QString& text = content.WidestWhole(kv::CellFit::Text);
      if (!text.isEmpty() && !(drawn.Width(text) < room)) return true;
      const QString& figure = content.WidestWhole(kv::CellFit::Figure);
      if (!figure.isEmpty() && kv::FitFigureText(figure, room, drawn, shrunk) != figure) return true;
      const QString& date = content.WidestWhole(kv::CellFit::Date);
      if (!date.isEmpty() && (kv::FitFigureText(date, room, drawn, shrunk), shrunk < kFigureFloor - kEpsilon)) return true;
      const QString& code = content.WidestWhole(kv::CellFit::Code);
      if (!code.isEmpty() && kv::FitCodeText(code, room, drawn, shrunk) != code) return true;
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

}  // namespace

void kv::ColumnContent::Add(CellFit fit, const QString& text, double width, double room) {
  if (text.isEmpty()) return;
  const std::size_t i = Index(fit);
  widest_[i] = std::max(widest_[i], width);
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
  // What the band leaves over goes back to the columns by what each gave.
  long long left = room - Sum(widths);
  long long given = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) given += fitting[i].Width() - widths[i];
  if (left > 0 && given > 0) {
    left = std::min(left, given);
    for (std::size_t i = 0; i < widths.size(); ++i)
      widths[i] += static_cast<int>((fitting[i].Width() - widths[i]) * left / given);
  }

  const PrintTextMetrics drawn =
      fitted.textScale == 1.0 ? metrics : metrics.AtPixelSize(metrics.PixelSize() * fitted.textScale);
  fitted.notWhole.assign(widths.size(), false);
  for (std::size_t i = 0; i < widths.size(); ++i)
    fitted.notWhole[i] = fitting[i].Width() > 0 && fitting[i].LosesAt(widths[i], drawn);
  fitted.widths = std::move(widths);
  return fitted;
}
