/*
 * Sums shipments and receipts per day of a month or per month of a twelve-month year, and derives
 * turnover and profit ratios from the monthly figures. The two Compute functions take the user's
 * choices from SummaryOptions, turn them into date restrictions and let MovementQuery run one
 * grouped statement for each movement table. The caller's list is replaced only after both
 * statements succeeded. The ratio functions run no query: they read a list of 13 rows, where row 0
 * is the carry-over and rows 1 to 12 are the periods.
 */
#include "PeriodSummary.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "MoneyAmount.h"
#include "NumberFormat.h"
#include "SqlQuote.h"
#include "SummaryColumns.h"
#include "Summaryoptiondef.h"
#include "TSLtabCL.h"
#include "TextHelpers.h"
#include "yxDAODataBase.h"

using namespace kv::summary;

namespace {

// RunPeriods reads these sums by position: the period number is result column 1, so they come back
// as columns 2 to 5. A change of order here needs the same change there.
const QString kShipmentSums = QStringLiteral(
    "SUM(販売データ.出庫数),SUM(在庫データ.原価*販売データ.出庫数),SUM(販売データ.振込金額),"
    "SUM(販売データ.粗利)");
const QString kReceiptSums = QStringLiteral("SUM(入庫履歴.入庫数),SUM(在庫データ.原価*入庫履歴.入庫数)");


// Zero-padded so that the texts sort in date order. The day is not checked, so a month's upper
// bound may be a day it does not have, such as 2024/04/31.
QString DateText(int year, int month, int day) {
  return QString::asprintf("%04d/%02d/%02d", year, month, day);
}

double OrZero(double value) { return kv::IsUnsetDouble(value) ? 0 : value; }

// Amounts the summaries add up themselves (the running stock amount, the
// day's change) are added in ten-thousandths, the exact amounts of the
// database's sums, so that they come out exactly as the sums they are made
// of; a sum of binary doubles can land a hair below the true amount, which
// the cut to two decimals would show as one cent less.
std::int64_t Units(double amount) {
  // An unset sum, or one that MoneyUnits has no value for, counts as 0 in the running amounts. An
  // amount of 12.34 becomes 123400.
  return kv::IsUnsetDouble(amount) ? 0 : kv::MoneyUnits(amount).value_or(0);
}

// The sums of one period. A figure stays unset when the statement returned no row for the period,
// which keeps "no movement" apart from a sum of 0; the unit fields hold 0 in that case, so they
// can be added without a check.
struct MovementSums {
  double shippedQuantity = kv::kUnsetDouble;
  double shippedAmount = kv::kUnsetDouble;
  double transferAmount = kv::kUnsetDouble;
  double grossProfit = kv::kUnsetDouble;
  double receivedQuantity = kv::kUnsetDouble;
  double receivedAmount = kv::kUnsetDouble;
  std::int64_t shippedAmountUnits = 0;  // 0 when unset
  std::int64_t receivedAmountUnits = 0;
};

// Runs the shipment and the receipt sums for one date restriction (the text
// after the date column, such as "BETWEEN '2024/04/01' AND '2024/04/31'").
// False when the database refuses either statement.
class MovementQuery {
 public:
  explicit MovementQuery(bool wholeProject) {
    // The folder is that of the stock row, not of the movement. The condition is built once, so
    // both statements cover the same folder.
    if (!wholeProject) {
      folder_ = QStringLiteral(" AND ") + kStockTable + QLatin1Char('.') + kFolderId +
                QLatin1Char('=') + ScopeFolderText();
    }
  }

  // The sums of several date restrictions (the text after the date column,
  // such as "BETWEEN '2024/04/01' AND '2024/04/31'"), which do not overlap:
  // sums[k] gets the movements whose date meets restrictions[k]. One
  // statement per table, grouped by the restriction met; `bounds` (a
  // restriction covering all of them, or empty) narrows the rows read.
  // False when the database refuses either statement.
  bool RunPeriods(const std::vector<QString>& restrictions, const QString& bounds,
                  std::vector<MovementSums>& sums) const {
    // Every period starts unset and has its slot before any row is read, as the statements return
    // nothing for a period without movements.
    sums.assign(restrictions.size(), MovementSums());
    const QString turn = GoodsTurnColumn();
    TSLtabCL ship;
    if (!Load(ship, kShipmentSums, kSalesTable, turn, SalesDateColumn(), restrictions, bounds))
      return false;
    for (int r = 1; r <= ship.GetRowCount(); ++r) {
      MovementSums* s = Period(ship, r, sums);
      if (!s) continue;
      s->shippedQuantity = ship.GetDouble(r, 2);
      s->shippedAmount = ship.GetDouble(r, 3);
      s->shippedAmountUnits = Units(s->shippedAmount);
      s->transferAmount = ship.GetDouble(r, 4);
      s->grossProfit = ship.GetDouble(r, 5);
    }
    TSLtabCL receipt;
    if (!Load(receipt, kReceiptSums, kReceiptTable, turn, kReceiptDate, restrictions, bounds))
      return false;
    for (int r = 1; r <= receipt.GetRowCount(); ++r) {
      MovementSums* s = Period(receipt, r, sums);
      if (!s) continue;
      s->receivedQuantity = receipt.GetDouble(r, 2);
      s->receivedAmount = receipt.GetDouble(r, 3);
      s->receivedAmountUnits = Units(s->receivedAmount);
    }
    return true;
  }

 private:
  // The period of a result row; null for rows outside every period.
  static MovementSums* Period(const TSLtabCL& table, int row, std::vector<MovementSums>& sums) {
    const std::string key = table.GetCell(row, 1);
    // A row that meets no restriction has no period number. Without this test atoi would read the
    // empty text as 0 and book the row to the first period.
    if (key.empty()) return nullptr;
    const int k = std::atoi(key.c_str());
    return k >= 0 && static_cast<std::size_t>(k) < sums.size() ? &sums[static_cast<std::size_t>(k)]
                                                               : nullptr;
  }

  bool Load(TSLtabCL& table, const QString& sumsText, const QString& movementTable,
            const QString& turn, const QString& dateColumn,
            const std::vector<QString>& restrictions, const QString& bounds) const {
    const QString date = movementTable + QLatin1Char('.') + dateColumn + QLatin1Char(' ');
    // Builds the period number as an expression, for two days "CASE WHEN date = '2024/04/01' THEN
    // 0 WHEN date = '2024/04/02' THEN 1 END" with the full column name for date. CASE takes the
    // first match, so of two overlapping restrictions the later would lose rows. At least one
    // restriction is needed, since a CASE without WHEN is not valid SQL; both callers pass more.
    QString period = QStringLiteral("CASE");
    for (std::size_t k = 0; k < restrictions.size(); ++k)
      period += QStringLiteral(" WHEN ") + date + restrictions[k] + QStringLiteral(" THEN ") +
                QString::number(k);
    period += QStringLiteral(" END");
    QString condition = kStockTable + QLatin1Char('.') + turn + QLatin1Char('=') + movementTable +
                        QLatin1Char('.') + turn;
    if (!bounds.isEmpty()) condition += QStringLiteral(" AND ") + date + bounds;
    const QString sql = QStringLiteral("SELECT ") + period + QLatin1Char(',') + sumsText +
                        QStringLiteral(" FROM ") + kStockTable + QLatin1Char(',') + movementTable +
                        QStringLiteral(" WHERE ") + condition + folder_ +
                        QStringLiteral(" GROUP BY ") + period;
    return table.LoadQueryW(kv::TheDatabase(), sql, true);
  }

  QString folder_;
};

// Both ends are included, so neighbouring periods must not share a day.
QString Between(const QString& first, const QString& last) {
  return QStringLiteral("BETWEEN ") + kv::SqlQuote(first) + QStringLiteral(" AND ") +
         kv::SqlQuote(last);
}

}  // namespace

bool ComputeDaySummary(DaySummaryList& list) {
  const int year = SummaryOptions.daySummaryYear;
  const int month = SummaryOptions.daySummaryMonth;
  std::vector<DaySummaryRow> rows;
  // A year or month out of range is no failure here: the list ends up empty and the result is
  // true. ComputeMonthSummary returns false for such options and leaves its list alone.
  if (year >= 1 && year <= 9999 && month >= 1 && month <= 12) {
    const MovementQuery query(SummaryOptions.daySummaryWholeProject);
    std::vector<int> days;
    std::vector<QString> restrictions;
    for (int day = 1; day <= 31; ++day) {
      const QString date = DateText(year, month, day);
      // Days the month does not have get neither a row nor a restriction; February 2023 gives 28.
      // Both vectors grow together, so days[k], restrictions[k] and daySums[k] mean the same day.
      if (!IsValidDateText(date)) continue;
      days.push_back(day);
      restrictions.push_back(QStringLiteral("= ") + kv::SqlQuote(date));
    }
    std::vector<MovementSums> daySums;
    if (!query.RunPeriods(restrictions, Between(DateText(year, month, 1), DateText(year, month, 31)),
                          daySums))
      return false;
    for (std::size_t k = 0; k < days.size(); ++k) {
      const int day = days[k];
      const MovementSums& sums = daySums[k];
      DaySummaryRow row;
      row.year = year;
      row.month = month;
      row.day = day;
      row.shippedQuantity = sums.shippedQuantity;
      row.shippedAmount = sums.shippedAmount;
      row.transferAmount = sums.transferAmount;
      row.grossProfit = sums.grossProfit;
      row.receivedQuantity = sums.receivedQuantity;
      row.receivedAmount = sums.receivedAmount;
      const bool in = !kv::IsUnsetDouble(row.receivedAmount);
      const bool out = !kv::IsUnsetDouble(row.shippedAmount);
      // The difference is taken in units: 100.10 received and 40.05 shipped give 1001000 - 400500
      // = 600500, shown as 60.05. With one side unset the other is used alone, and with both unset
      // the row keeps its initial stockChange.
      if (in && out) {
        row.stockChange = kv::MoneyDouble(sums.receivedAmountUnits - sums.shippedAmountUnits);
      } else if (in) {
        row.stockChange = row.receivedAmount;
      } else if (out) {
        row.stockChange = -row.shippedAmount;
      }
      rows.push_back(row);
    }
  }
  list.Rows() = std::move(rows);
  return true;
}

bool ComputeMonthSummary(MonthSummaryList& list) {
  const int startYear = SummaryOptions.monthSummaryYear;
  const int startMonth = SummaryOptions.monthSummaryMonth;
  const int cutoff = SummaryOptions.cutoffDate;
  // The start month counts from 0 (January). A cutoff of 0 means calendar months; any other value
  // closes a period on day cutoff + 1, so on days 2 to 28, which every month has.
  if (startMonth < 0 || startMonth > 11 || cutoff < 0 || cutoff > 27) return false;
  // The year stops at 9998 because the twelve periods can run into the following year, and
  // DateText has four places for it.
  if (startYear < 1 || startYear > 9998) return false;

  const MovementQuery query(SummaryOptions.monthSummaryWholeProject);
  std::vector<MonthSummaryRow> rows;
  std::int64_t stock = 0;

  // The carry-over before the first period, then the twelve periods.
  struct Line {
    int year;
    int month;
  };
  std::vector<Line> lines;
  std::vector<QString> restrictions;

  // The first day of the first period.
  QString firstDay;
  // With April (startMonth 3) of 2024 and cutoff 0 this is 2024/04/01. With cutoff 19 periods
  // close on the 20th, so the first one starts on 2024/03/21; startMonth counts from 0 and is
  // therefore already the number of the month before. With cutoff 27 the text can be 2023/02/29,
  // which still sorts between 02/28 and 03/01.
  if (cutoff == 0) {
    firstDay = DateText(startYear, startMonth + 1, 1);
  } else {
    const int prevYear = startMonth == 0 ? startYear - 1 : startYear;
    const int prevMonth = startMonth == 0 ? 12 : startMonth;
    firstDay = DateText(prevYear, prevMonth, cutoff + 2);
  }
  // Month 0 marks the carry-over, which takes in every movement before the first period. Each push
  // to lines is paired with one to restrictions, so the same index fits both.
  lines.push_back({startYear, 0});
  restrictions.push_back(QStringLiteral("< ") + kv::SqlQuote(firstDay));

  QString lastDay;
  for (int k = 0; k < 12; ++k) {
    // Wraps past December: startMonth 3 and k 9 give month 12 % 12 + 1 = 1, in startYear + 1.
    const int month = (startMonth + k) % 12 + 1;
    const int year = startMonth + k > 11 ? startYear + 1 : startYear;
    if (cutoff == 0) {
      lastDay = DateText(year, month, 31);
      restrictions.push_back(Between(DateText(year, month, 1), lastDay));
    } else {
      // A period belongs to the month it closes in and starts the day after the previous closing.
      const int closing = cutoff + 1;
      const int prevYear = month == 1 ? year - 1 : year;
      const int prevMonth = month == 1 ? 12 : month - 1;
      lastDay = DateText(year, month, closing);
      restrictions.push_back(Between(DateText(prevYear, prevMonth, closing + 1), lastDay));
    }
    lines.push_back({year, month});
  }

  std::vector<MovementSums> periodSums;
  // lastDay now holds the end of the twelfth period. The bound has no lower end, because the
  // carry-over needs all earlier movements.
  if (!query.RunPeriods(restrictions, QStringLiteral("<= ") + kv::SqlQuote(lastDay), periodSums))
    return false;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const MovementSums& sums = periodSums[k];
    MonthSummaryRow row;
    row.year = lines[k].year;
    row.month = lines[k].month;
    row.shippedQuantity = sums.shippedQuantity;
    row.shippedAmount = sums.shippedAmount;
    row.transferAmount = sums.transferAmount;
    row.grossProfit = sums.grossProfit;
    row.receivedQuantity = sums.receivedQuantity;
    row.receivedAmount = sums.receivedAmount;
    // The stock runs on from row to row, so the rows must be taken in date order with the
    // carry-over first. A carry-over of 300 followed by 100 received and 50 shipped gives 350 as
    // the closing stock of the first period.
    stock += sums.receivedAmountUnits - sums.shippedAmountUnits;
    row.stockAmount = kv::MoneyDouble(stock);
    rows.push_back(row);
  }
  list.Rows() = std::move(rows);
  return true;
}

namespace {

// The carry-over and twelve periods; the functions below index rows 0 to 12 and give no figure for
// a list of another length.
bool FullList(const MonthSummaryList& list) { return list.Count() == 13; }

// Shipped cost over the average of opening and closing stock: 300 shipped with 100 and 200 in
// stock gives 2 * 300 / 300 = 2. Without shipments, or with a stock sum of 0, there is no figure.
std::optional<double> Turnover(double shipped, double opening, double closing) {
  if (shipped == 0 || opening + closing == 0) return std::nullopt;
  return 2 * shipped / (opening + closing);
}

// Profit as a percentage of the transfer amount: 30 of 120 gives 25. A transfer of 0 gives no
// figure instead of a division by zero.
std::optional<double> Ratio(double profit, double transfer) {
  if (transfer == 0) return std::nullopt;
  return profit * 100 / transfer;
}

// First and last row of a span, both included. The halves count from the summary's start month,
// not from January, and row first - 1 holds the opening stock.
void SpanLines(SummarySpan span, int& first, int& last) {
  switch (span) {
    case SummarySpan::FirstHalf: first = 1; last = 6; break;
    case SummarySpan::SecondHalf: first = 7; last = 12; break;
    case SummarySpan::Year: first = 1; last = 12; break;
  }
}

}  // namespace

std::optional<double> MonthTurnover(const MonthSummaryList& list, int period) {
  if (!FullList(list) || period < 1 || period > 12) return std::nullopt;
  const MonthSummaryRow& row = list.Row(period);
  // For period 1 the opening stock is that of the carry-over row.
  return Turnover(OrZero(row.shippedAmount), OrZero(list.Row(period - 1).stockAmount),
                  OrZero(row.stockAmount));
}

std::optional<double> MonthProfitRatio(const MonthSummaryList& list, int period) {
  if (!FullList(list) || period < 1 || period > 12) return std::nullopt;
  const MonthSummaryRow& row = list.Row(period);
  return Ratio(OrZero(row.grossProfit), OrZero(row.transferAmount));
}

std::optional<double> SpanTurnover(const MonthSummaryList& list, SummarySpan span) {
  if (!FullList(list)) return std::nullopt;
  int first = 1;
  int last = 12;
  SpanLines(span, first, last);
  double shipped = 0;
  for (int k = first; k <= last; ++k) shipped += OrZero(list.Row(k).shippedAmount);
  // Only the stock at the two ends of the span enters; the second half opens with the closing
  // stock of row 6.
  return Turnover(shipped, OrZero(list.Row(first - 1).stockAmount),
                  OrZero(list.Row(last).stockAmount));
}

std::optional<double> SpanProfitRatio(const MonthSummaryList& list, SummarySpan span) {
  if (!FullList(list)) return std::nullopt;
  int first = 1;
  int last = 12;
  SpanLines(span, first, last);
  double profit = 0;
  double transfer = 0;
  for (int k = first; k <= last; ++k) {
    profit += OrZero(list.Row(k).grossProfit);
    transfer += OrZero(list.Row(k).transferAmount);
  }
  // The ratio of the sums, not the mean of the monthly ratios: 10 of 100 and 90 of 300 give 25,
  // where the mean would be 20.
  return Ratio(profit, transfer);
}

QString SummaryFigureText(std::optional<double> figure) {
  if (!figure) return QString();
  return AddThousandsSeparators(FormatNumber(*figure, 2, 2, false)).toQString();
}
