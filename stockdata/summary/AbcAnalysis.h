#pragma once

// The ABC analysis: the goods of the open project ranked by one measure,
// one line per goods name (商品名), with running totals, shares and
// cumulative shares, sorted into the groups A, B and C by two limits.
// The measure, scope, date range and limits come from SummaryOptions.

#include <QString>
#include <cstdint>
#include <vector>

#include "UnsetMarkers.h"

// The measures of SUMMARYOPT_ABCITEM.
enum AbcMeasure : std::int32_t {
  amStockAmount = 0,    // 在庫金額
  amStockQuantity = 1,  // 在庫数
  // The shipment measures take off what the take-backs of the range
  // return (dated on the take-back), as the stock list does.
  // 出庫金額: the item's 原価 times 出庫数, less the take-backs' shares of
  // their shipments' (TakeBackShares.h).
  amShippedAmount = 2,
  amShippedQuantity = 3,  // 出庫数
  amTransferAmount = 4,   // 振込金額
  // 粗利(黒字): shipments with 粗利 >= 0, less the take-backs' shares of
  // such profit (take-backs with 粗利 <= 0), dated on the take-back.
  amProfit = 5,
  // 粗利(赤字): shipments with 粗利 < 0, less the take-backs' shares of such
  // losses (take-backs with 粗利 > 0); largest loss first.
  amLoss = 6,
};

// A line's figures as the table shows them (the Pareto chart draws the
// same): the value cut to two decimals (SummaryFigures.h), the running
// total the sum of those, the shares in percent to one decimal, rounded
// half up.
struct AbcAnalysisRow {
  QString goodsName;                    // 商品名; empty for items without one
  double value = kv::kUnsetDouble;      // the measure summed over the line, as shown
  double runningTotal = kv::kUnsetDouble;  // the values of this line and every line before it
  double share = kv::kUnsetDouble;      // percent of the total
  double cumulativeShare = kv::kUnsetDouble;  // running total in percent of the total

  bool operator==(const AbcAnalysisRow&) const = default;
};

// The lines in the order of the query.
class AbcAnalysisList {
 public:
  int Count() const { return static_cast<int>(rows_.size()); }
  const AbcAnalysisRow& Row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
  const std::vector<AbcAnalysisRow>& Rows() const { return rows_; }
  std::vector<AbcAnalysisRow>& Rows() { return rows_; }
  void Clear() { rows_.clear(); }

 private:
  std::vector<AbcAnalysisRow> rows_;
};

// The running totals, shares and cumulative shares of lines whose goods
// names and values are set, in their order; each value first becomes the
// value as shown. T is the absolute final running total: a share is
// |value| × 100 / T and a cumulative share |running total| × 100 / T, both
// 0 when the total is 0. When no two values have opposite signs, a line's
// share is the step its shown cumulative share makes from the line before,
// so that the shown shares add up to the shown cumulative shares (the last
// line 100.0).
void FillAbcRunningTotalsAndShares(std::vector<AbcAnalysisRow>& rows);

// Runs the analysis the summary options describe (ABC item, scope, date
// range) on the project database; in the selected-folder scope only the
// items of CurrentFolder itself count. True with the new lines (possibly
// none); false, with the list as it was, for a measure outside 0 to 6 or a
// statement the database refuses. The caller refuses a virtual folder
// before the call.
bool ComputeAbcAnalysis(AbcAnalysisList& list);

// The group of line `index` of the list, by the cumulative share of the
// lines before it as the table shows it (0 for the first line): a line after
// one showing 80.0 starts at 80.0. "A" when that is below the A
// limit, else "B" when below the B limit, else "C"; an unset limit counts
// as 0. So a line belongs to the group it starts in: the line that carries
// the cumulative share across a limit is still of the group below it, and a
// single line holding most of the whole is an "A". The window, the print
// and the CSV all show this letter.
QString AbcGroupLetter(const AbcAnalysisList& list, int index, std::int32_t aLimit, std::int32_t bLimit);
