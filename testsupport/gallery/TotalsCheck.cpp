/*
 * Adds up the figures a grid displays and reports the columns whose totals cell says something
 * else. CheckTotals finds the grids of a window, has each one with a declared totals row painted
 * by PaintFixedRows, and only then reads its texts with GridTexts. CheckTotalsOfTable compares
 * those texts without needing a widget. Figures travel as integers scaled by a fixed power of ten,
 * from ShownFigure to FigureText, so sums are exact and free of floating-point rounding.
 */
#include "TotalsCheck.h"

#include <QRegularExpression>
#include <QWidget>

#include "XyxGrid.h"

namespace kvtest {

namespace {

// Decimal places held by a scaled figure: 1.5 is kept as 150000000. Reading and printing must use
// the same number.
constexpr int kDecimals = 8;

__int128 Scale(int decimals) {
  __int128 scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  return scale;
}

// The heading comes from row 0 without a leading ▽ or △; value() yields an empty string for a
// column the row lacks, which then becomes "column 3", for example.
QString Caption(const QList<QStringList>& rows, int column) {
  QString caption = rows.isEmpty() ? QString() : rows.front().value(column);
  caption.remove(QRegularExpression(QStringLiteral("^[▽△]")));
  return caption.isEmpty() ? QStringLiteral("column %1").arg(column) : caption;
}

}  // namespace

QString TotalsFinding::Line() const {
  return window + QLatin1Char('|') + grid + QLatin1Char('|') + column + QStringLiteral(": ") + detail;
}

// Blank text gives no figure with `bad` false; text that is not a plain decimal number, or has
// more than 8 decimals, gives none with `bad` true. Commas are dropped wherever they stand.
std::optional<__int128> ShownFigure(const QString& text, bool* bad) {
  if (bad) *bad = false;
  QString t = text.trimmed();
  t.remove(QLatin1Char(','));
  if (t.isEmpty()) return std::nullopt;
  static const QRegularExpression figure(QStringLiteral("^(-?)([0-9]+)(?:\\.([0-9]+))?$"));
  const QRegularExpressionMatch m = figure.match(t);
  if (!m.hasMatch() || m.captured(3).size() > kDecimals) {
    if (bad) *bad = true;
    return std::nullopt;
  }
  // Both digit groups are read as one integer, then scaled by the decimals still lacking: "12.5"
  // becomes 125, times 10^7, 1250000000.
  __int128 value = 0;
  for (const QChar c : m.captured(2)) value = value * 10 + (c.unicode() - u'0');
  const QString decimals = m.captured(3);
  for (const QChar c : decimals) value = value * 10 + (c.unicode() - u'0');
  value *= Scale(kDecimals - static_cast<int>(decimals.size()));
  return m.captured(1).isEmpty() ? value : -value;
}

QString FigureText(__int128 value) {
  const bool negative = value < 0;
  if (negative) value = -value;
  const __int128 scale = Scale(kDecimals);
  QString whole;
  __int128 w = value / scale;
  // Runs at least once, so that a figure below 1 still gets its "0" before the point.
  do {
    whole.prepend(QChar(static_cast<char16_t>(u'0' + static_cast<int>(w % 10))));
    w /= 10;
  } while (w > 0);
  QString fraction;
  __int128 f = value % scale;
  // Takes all 8 digits, keeping leading zeros: 5000000 gives "05000000", trimmed to "05", so the
  // result is 0.05.
  for (int i = 0; i < kDecimals; ++i) {
    fraction.prepend(QChar(static_cast<char16_t>(u'0' + static_cast<int>(f % 10))));
    f /= 10;
  }
  while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
  return (negative ? QStringLiteral("-") : QString()) + whole +
         (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
}

std::vector<TotalsFinding> CheckTotalsOfTable(const QList<QStringList>& rows, int totalsRow, int firstDataRow,
                                              const std::function<bool(int column)>& summed, const QString& window,
                                              const QString& what) {
  std::vector<TotalsFinding> findings;
  if (totalsRow < 0 || totalsRow >= rows.size()) {
    findings.push_back({window, what, QString(), QStringLiteral("no totals row %1").arg(totalsRow)});
    return findings;
  }
  const QStringList& totals = rows[totalsRow];
  for (int c = 0; c < totals.size(); ++c) {
    if (!summed(c)) continue;
    __int128 sum = 0;
    bool any = false;
    QStringList shown;
    for (int r = firstDataRow; r < rows.size(); ++r) {
      // The totals row may lie among the data rows, and must not be added to itself.
      if (r == totalsRow) continue;
      const QString cell = rows[r].value(c);
      bool bad = false;
      const std::optional<__int128> figure = ShownFigure(cell, &bad);
      // An unreadable cell is reported but left out of the sum, so the same column may also be
      // reported for its total.
      if (bad) findings.push_back({window, what, Caption(rows, c), QStringLiteral("row %1 shows \"%2\", no figure").arg(QString::number(r), cell)});
      if (!figure) continue;
      sum += *figure;
      any = true;
      // Limits only the cells quoted in the message; the sum takes them all.
      if (shown.size() < 12) shown << cell;
    }
    bool bad = false;
    const std::optional<__int128> total = ShownFigure(totals[c], &bad);
    if (bad) {
      findings.push_back({window, what, Caption(rows, c), QStringLiteral("the totals cell shows \"%1\"").arg(totals[c])});
      continue;
    }
    // A column without any figure may leave its totals cell blank.
    if (!total && !any) continue;
    // Values are compared, not spelling: 1,200 and 300 match "1,500.00". A blank total under
    // figures is a finding, while a total of 0 over blank rows passes.
    if (!total || *total != sum)
      findings.push_back({window, what, Caption(rows, c),
                          QStringLiteral("the rows show %1 (%2), the totals cell \"%3\"")
                              .arg(FigureText(sum), shown.join(QLatin1Char(' ')), totals[c])});
  }
  return findings;
}

// Fixed rows are included, so that list indexes equal grid rows, as the totals row number
// requires.
QList<QStringList> GridTexts(XyxGrid& grid) {
  QList<QStringList> rows;
  for (int r = 0; r < grid.RowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < grid.ColCount(); ++c) row << grid.GetDispStr(r, c);
    rows << row;
  }
  return rows;
}

void PaintFixedRows(XyxGrid& grid) {
  // The grid made as wide as all of its columns and scrolled to its first
  // column, painted once, then put back.
  const QRect geometry = grid.geometry();
  const int left = grid.LeftCol();
  int width = 0;
  for (int c = 0; c < grid.ColCount(); ++c) width += grid.ColWidths(c) + 1;
  int height = 0;
  for (int r = 0; r < grid.FixedRows(); ++r) height += grid.RowHeights(r) + 1;
  grid.SetLeftCol(grid.FixedCols());
  grid.resize(std::max(geometry.width(), width + 40), std::max(geometry.height(), height + 40));
  (void)grid.grab();
  grid.setGeometry(geometry);
  // Restored only if it is still a scrollable column.
  if (left >= grid.FixedCols() && left < grid.ColCount()) grid.SetLeftCol(left);
}

std::vector<TotalsFinding> CheckTotals(QWidget* window, const QString& name) {
  std::vector<TotalsFinding> findings;
  QList<XyxGrid*> grids = window->findChildren<XyxGrid*>();
  // findChildren() leaves out the widget it is called on, so a window that is itself a grid is
  // added here.
  if (auto* self = qobject_cast<XyxGrid*>(window)) grids.prepend(self);
  for (XyxGrid* grid : grids) {
    // Visibility is judged relative to the window, so grids on a hidden page are skipped even
    // though the window itself need not be shown.
    if (!grid->isVisibleTo(window) && grid != window) continue;
    const QString what = grid->objectName().isEmpty() ? QString::fromLatin1(grid->metaObject()->className())
                                                      : grid->objectName();
    const int totalsRow = grid->TotalsRow();
    if (totalsRow < 0) {
      // Figures in a second fixed row that no owner declared a totals row.
      if (grid->FixedRows() < 2) continue;
      for (int c = 0; c < grid->ColCount(); ++c) {
        bool bad = false;
        // Ordinary captions yield no figure and pass; the first figure is enough for one finding
        // per grid.
        if (ShownFigure(grid->GetDispStr(1, c), &bad)) {
          findings.push_back({name, what, grid->GetDispStr(0, c),
                              QStringLiteral("row 1 shows figures but the grid declares no totals row")});
          break;
        }
      }
      continue;
    }
    PaintFixedRows(*grid);
    const std::vector<TotalsFinding> some = CheckTotalsOfTable(
        GridTexts(*grid), totalsRow, grid->FixedRows(), [grid](int c) { return grid->IsSummedColumn(c); }, name, what);
    findings.insert(findings.end(), some.begin(), some.end());
  }
  return findings;
}

}  // namespace kvtest
