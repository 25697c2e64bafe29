#pragma once

// The quantities and amounts of the summary tables (a day's or a period's
// sums and the totals row under them, an ABC line's value and running
// total) as the tables show them: two decimals cut, trailing zeros dropped,
// thousands separators. What the tables work out from these figures (a
// totals row, a turnover, a profit ratio, a share) is worked out from the
// figures as shown, so that a user adding or dividing the texts gets the
// same numbers.

#include <QString>

namespace kv {

// The text of a figure; "" for the unset marker.
QString SummaryFigureOf(double value);

// The number that text shows (ShownValue); the unset marker stays unset.
double ShownSummaryFigure(double value);

}  // namespace kv
