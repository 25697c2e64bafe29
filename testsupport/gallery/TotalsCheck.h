#pragma once

// The totals check: a table's totals row says what its rows show. For every
// grid of a window that has a totals row (XyxGrid::TotalsRow), each summed
// column's totals cell must be the exact sum of the figures the column's
// data rows show, as the user reads them (the texts the grid gives out,
// separators and all); a grid whose second fixed row holds figures without
// being declared a totals row is a finding too, so that a table added later
// is checked by being shown.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;
class XyxGrid;

namespace kvtest {

struct TotalsFinding {
  QString window;  // the name the window was checked under
  QString grid;    // the grid's object name
  QString column;  // the column's caption
  QString detail;  // what is wrong

  QString Line() const;
};

// A figure as a table shows it: "-1,234.5678" and the like, read exactly
// (in hundred-millionths); nothing for an empty text; a text that is no
// figure sets `bad`.
std::optional<__int128> ShownFigure(const QString& text, bool* bad = nullptr);
// The figure as text again ("1234.5"), for messages.
QString FigureText(__int128 value);

// A table of texts (rows of cells, the header in row 0): `totalsRow`
// totals the rows from `firstDataRow` on in every column `summed` names.
std::vector<TotalsFinding> CheckTotalsOfTable(const QList<QStringList>& rows, int totalsRow, int firstDataRow,
                                              const std::function<bool(int column)>& summed, const QString& window,
                                              const QString& what);

// Every visible grid of `window` (the window itself when it is one). Every
// totals cell is brought up to date first, as painting the whole row does.
std::vector<TotalsFinding> CheckTotals(QWidget* window, const QString& name);

// The texts of a grid as it gives them out: every row, every column.
QList<QStringList> GridTexts(XyxGrid& grid);
// Paints every cell of the grid's fixed rows once, so that a row whose
// cells are worked out as they are drawn (a totals row) holds every one.
void PaintFixedRows(XyxGrid& grid);

}  // namespace kvtest
