#pragma once

// The daily and the monthly summary: received and shipped quantities and
// amounts (valued at the item's current 原価), transfer amounts and gross
// profits per day of a month, or per period of twelve months with a
// carry-over line and a running stock amount; and the turnover and profit
// figures derived from the monthly lines. Year, month, closing day and
// scope come from SummaryOptions.
//
// A stock-taking (種別 4) is no receipt: it sets the item's stock to the
// counted quantity, so it adds nothing to the received sums and changes
// the stock amount of its day or period by (counted − the stock before it)
// × 原価. A take-back (種別 1) is no receipt either: it returns sold pieces
// and counts with the shipments of its own date, its pieces taken off the
// shipped quantity and its share of its shipment's 出庫金額 off the shipped
// amount (TakeBackShares.h: a shipment taken back whole leaves nothing;
// a take-back tied to no shipment takes its pieces at 原価), its 粗利 (its
// share of its shipment's profit) added to the gross profit and its 仕入
// (what it paid back of the shipment's 振込金額) taken off the transfer
// amount.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "UnsetMarkers.h"

// Sums no movement fed hold kv::kUnsetDouble.
struct DaySummaryRow {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  double receivedQuantity = kv::kUnsetDouble;  // SUM(入庫履歴.入庫数), stock-takings and take-backs left out
  double shippedQuantity = kv::kUnsetDouble;   // SUM(販売データ.出庫数) less the pieces taken back
  double receivedAmount = kv::kUnsetDouble;    // SUM(原価 * 入庫数), stock-takings and take-backs left out
  double shippedAmount = kv::kUnsetDouble;     // SUM(原価 * 出庫数) less the take-backs' shares
  double transferAmount = kv::kUnsetDouble;    // SUM(販売データ.振込金額) less what take-backs paid back
  double grossProfit = kv::kUnsetDouble;       // SUM(販売データ.粗利) and the take-backs' shares
  // Received minus shipped amount plus what the stock-takings changed;
  // unset without any of them.
  double stockChange = kv::kUnsetDouble;

  bool operator==(const DaySummaryRow&) const = default;
};

struct MonthSummaryRow {
  std::int32_t year = 0;   // year of the closing month; the start year on the carry-over line
  std::int32_t month = 0;  // closing month 1 to 12; 0 on the carry-over line
  double receivedQuantity = kv::kUnsetDouble;
  double shippedQuantity = kv::kUnsetDouble;
  double receivedAmount = kv::kUnsetDouble;
  double shippedAmount = kv::kUnsetDouble;
  double transferAmount = kv::kUnsetDouble;  // of the shipments, less what take-backs paid back
  double grossProfit = kv::kUnsetDouble;
  // The take-backs' shares of their shipments' 振込金額 (not shown; already
  // taken off transferAmount).
  double takeBackTransfer = kv::kUnsetDouble;
  double stockAmount = 0;  // at the end of the line; always a number

  bool operator==(const MonthSummaryRow&) const = default;
};

// One row per existing day of the month, in day order.
class DaySummaryList {
 public:
  int Count() const { return static_cast<int>(rows_.size()); }
  const DaySummaryRow& Row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
  const std::vector<DaySummaryRow>& Rows() const { return rows_; }
  std::vector<DaySummaryRow>& Rows() { return rows_; }
  void Clear() { rows_.clear(); }

 private:
  std::vector<DaySummaryRow> rows_;
};

// The carry-over line (index 0), then the twelve periods (1 to 12).
class MonthSummaryList {
 public:
  int Count() const { return static_cast<int>(rows_.size()); }
  const MonthSummaryRow& Row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
  const std::vector<MonthSummaryRow>& Rows() const { return rows_; }
  std::vector<MonthSummaryRow>& Rows() { return rows_; }
  void Clear() { rows_.clear(); }

 private:
  std::vector<MonthSummaryRow> rows_;
};

// Fills the list for the month of SUMMARYOPT_DAYSUMMARYYEAR/MONTH in the
// daily scope. A year or month outside the calendar gives no rows. False,
// with the list as it was, when the database refuses a statement.
bool ComputeDaySummary(DaySummaryList& list);

// Fills the list for the twelve periods from the start month of the
// monthly year, closing on the month's end (index 0) or on day index + 1.
// False, with the list as it was, for a start month outside 0 to 11, a
// closing-day index outside 0 to 27, a year outside 1 to 9998, or a
// statement the database refuses.
bool ComputeMonthSummary(MonthSummaryList& list);

// ---- figures derived from a filled monthly list (unset sums count as 0),
// each from the lines' figures as the table shows them (SummaryFigures.h:
// two decimals cut), so that the user can work them out from the table

enum class SummarySpan { FirstHalf, SecondHalf, Year };  // periods 1-6, 7-12, 1-12

// 2 x shipped amount / (stock amount of the period + of the line before);
// none when either the shipped amount or the divisor is 0, or the period is
// not 1 to 12 of a full list.
std::optional<double> MonthTurnover(const MonthSummaryList& list, int period);
// Gross profit x 100 / transfer amount (what the take-backs paid back
// already taken off it); none when that is 0 or no shipment of the period
// has a gross profit (an unset one is none, not 0).
std::optional<double> MonthProfitRatio(const MonthSummaryList& list, int period);
// The same over a span, with the opening and closing stock amounts of lines
// 0/6, 6/12 and 0/12.
std::optional<double> SpanTurnover(const MonthSummaryList& list, SummarySpan span);
std::optional<double> SpanProfitRatio(const MonthSummaryList& list, SummarySpan span);

// A derived figure as the summary shows it: rounded half up to two
// decimals, always two decimals, thousands separators; "" for none.
QString SummaryFigureText(std::optional<double> figure);
