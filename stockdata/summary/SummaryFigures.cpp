/*
 * Text and number of a figure stay in step because both are made with the same two settings:
 * 12.349 shows as 12.34 and is reckoned with as 12.34.
 */
#include "SummaryFigures.h"

#include "NumberFormat.h"
#include "UnsetMarkers.h"

namespace {

constexpr int kDecimals = 2;
constexpr int kRounding = 1;  // cut

}  // namespace

namespace kv {

QString SummaryFigureOf(double value) {
  if (IsUnsetDouble(value)) return {};
  return AddThousandsSeparators(FormatNumber(value, kDecimals, kRounding, true)).toQString();
}

double ShownSummaryFigure(double value) { return ShownValue(value, kDecimals, kRounding); }

}  // namespace kv
