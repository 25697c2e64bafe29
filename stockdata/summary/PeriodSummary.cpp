#include "PeriodSummary.h"

#include <QHash>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ItemKeyFold.h"
#include "ItemMovementSums.h"
#include "MoneyAmount.h"
#include "MovementKind.h"
#include "NumberFormat.h"
#include "SqlQuote.h"
#include "SummaryColumns.h"
#include "SummaryFigures.h"
#include "Summaryoptiondef.h"
#include "TSLtabCL.h"
#include "TakeBackShares.h"
#include "TextHelpers.h"
#include "yxDAODataBase.h"

using namespace kv::summary;

namespace {

const QString kShipmentSums = QStringLiteral(
    "SUM(販売データ.出庫数),SUM(在庫データ.原価*販売データ.出庫数),SUM(販売データ.振込金額),"
    "SUM(販売データ.粗利)");
// The receiving rows besides the stock-takings, in two groups: the
// take-backs (key 1) and the others. A take-back returns sold pieces: it
// counts with the shipments of its date, its pieces shipped back, its 粗利
// (its share of its shipment's profit) and its 仕入 (its share of the
// shipment's 振込金額, paid back) taken off; what it takes off the shipped
// amount is its share of its shipment's (TakeBackCosts), not its own
// product at 原価.
const QString kReceiptSums = QStringLiteral(
    "SUM(入庫履歴.入庫数),SUM(在庫データ.原価*入庫履歴.入庫数),SUM(入庫履歴.粗利),SUM(入庫履歴.仕入)");
const QString kTakeBackKey = QStringLiteral("CASE WHEN 入庫履歴.種別=%1 THEN 1 ELSE 0 END")
                                 .arg(kv::Stored(kv::MovementKind::TakeBack));
const QString kNoStockTaking = QStringLiteral("(入庫履歴.種別 IS NULL OR 入庫履歴.種別<>%1)")
                                   .arg(kv::Stored(kv::MovementKind::StockTaking));
const QString kStockTaking =
    QStringLiteral("入庫履歴.種別=%1").arg(kv::Stored(kv::MovementKind::StockTaking));
const QString kTakeBack = QStringLiteral("入庫履歴.種別=%1").arg(kv::Stored(kv::MovementKind::TakeBack));


QString DateText(int year, int month, int day) {
  return QString::asprintf("%04d/%02d/%02d", year, month, day);
}

double OrZero(double value) { return kv::IsUnsetDouble(value) ? 0 : value; }

// -x, unset for an unset x.
double Negated(double x) { return kv::IsUnsetDouble(x) ? x : -x; }

// Amounts the summaries add up themselves (the running stock amount, the
// day's change, a sum of two statements) are added in ten-thousandths, the
// exact amounts of the database's sums, so that they come out exactly as
// the sums they are made of; a sum of binary doubles can land a hair below
// the true amount, which the cut to two decimals would show as one cent
// less.
std::int64_t Units(double amount) {
  return kv::IsUnsetDouble(amount) ? 0 : kv::MoneyUnits(amount).value_or(0);
}

// The sum of two sums, unset when both are.
double AddSums(double a, double b) {
  if (kv::IsUnsetDouble(a)) return b;
  if (kv::IsUnsetDouble(b)) return a;
  return kv::MoneyDouble(Units(a) + Units(b));
}

struct MovementSums {
  double shippedQuantity = kv::kUnsetDouble;  // less the pieces taken back
  double shippedAmount = kv::kUnsetDouble;
  double transferAmount = kv::kUnsetDouble;
  double grossProfit = kv::kUnsetDouble;  // of the shipments and the take-backs
  double receivedQuantity = kv::kUnsetDouble;  // the stock-takings and take-backs left out
  double receivedAmount = kv::kUnsetDouble;
  double takeBackTransfer = kv::kUnsetDouble;
  // What the stock-takings changed of the stock amount: Σ (counted − stock
  // before) × 原価; unset without a stock-taking of an item with a 原価.
  double countAmount = kv::kUnsetDouble;
  std::int64_t shippedAmountUnits = 0;  // 0 when unset
  std::int64_t receivedAmountUnits = 0;
  std::int64_t countAmountUnits = 0;
};

// Runs the sums of the shipments, the receiving rows and the stock-takings
// for date restrictions that do not overlap.
class MovementQuery {
 public:
  explicit MovementQuery(bool wholeProject) {
    if (!wholeProject) {
      folderCondition_ = kStockTable + QLatin1Char('.') + kFolderId + QLatin1Char('=') + ScopeFolderText();
      folder_ = QStringLiteral(" AND ") + folderCondition_;
      const QString turn = GoodsTurnColumn();
      folderReceipts_ = QStringLiteral(" AND ") + kReceiptTable + QLatin1Char('.') + turn +
                        QStringLiteral(" IN (SELECT ") + kStockTable + QLatin1Char('.') + turn +
                        QStringLiteral(" FROM ") + kStockTable + QStringLiteral(" WHERE ") + kStockTable +
                        QLatin1Char('.') + kFolderId + QLatin1Char('=') + ScopeFolderText() + QLatin1Char(')');
    }
  }

  // The sums of several date restrictions (the text after the date column,
  // such as "BETWEEN '2024/04/01' AND '2024/04/31'"), which do not overlap:
  // sums[k] gets the movements whose date meets restrictions[k]. One
  // statement per table, grouped by the restriction met; `bounds` (a
  // restriction covering all of them) narrows the rows read. False when
  // the database refuses a statement.
  bool RunPeriods(const std::vector<QString>& restrictions, const QString& bounds,
                  std::vector<MovementSums>& sums) const {
    sums.assign(restrictions.size(), MovementSums());
    TSLtabCL ship;
    if (!Load(ship, kShipmentSums, kSalesTable, SalesDateColumn(), restrictions, bounds, QString(), QString()))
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
    if (!Load(receipt, kReceiptSums, kReceiptTable, kReceiptDate, restrictions, bounds, kTakeBackKey,
              kNoStockTaking))
      return false;
    for (int r = 1; r <= receipt.GetRowCount(); ++r) {
      MovementSums* s = Period(receipt, r, sums);
      if (!s) continue;
      if (receipt.GetCell(r, 2) != "1") {
        s->receivedQuantity = AddSums(s->receivedQuantity, receipt.GetDouble(r, 3));
        s->receivedAmount = AddSums(s->receivedAmount, receipt.GetDouble(r, 4));
        s->receivedAmountUnits = Units(s->receivedAmount);
        continue;
      }
      // Take-backs: what came back is what left less; what a take-back paid
      // back is no longer money received. The period's figures are those
      // of the shipments less them, as the item's totals and the in/out
      // list count them.
      s->shippedQuantity = AddSums(s->shippedQuantity, Negated(receipt.GetDouble(r, 3)));
      s->grossProfit = AddSums(s->grossProfit, receipt.GetDouble(r, 5));
      const double paidBack = receipt.GetDouble(r, 6);
      s->takeBackTransfer = AddSums(s->takeBackTransfer, paidBack);
      s->transferAmount = AddSums(s->transferAmount, Negated(paidBack));
    }
    return AddTakeBackCosts(restrictions, bounds, sums) && AddStockTakings(restrictions, bounds, sums);
  }

 private:
  // The line of a result row; null for rows outside every line.
  static MovementSums* Period(const TSLtabCL& table, int row, std::vector<MovementSums>& sums) {
    const std::string key = table.GetCell(row, 1);
    if (key.empty()) return nullptr;
    const int k = std::atoi(key.c_str());
    return k >= 0 && static_cast<std::size_t>(k) < sums.size() ? &sums[static_cast<std::size_t>(k)]
                                                               : nullptr;
  }

  static QString DateColumn(const QString& movementTable, const QString& dateColumn) {
    return movementTable + QLatin1Char('.') + dateColumn + QLatin1Char(' ');
  }

  // "CASE WHEN <date> <restriction k> THEN k ... END": the line of a date.
  static QString LineOfDate(const QString& date, const std::vector<QString>& restrictions) {
    QString line = QStringLiteral("CASE");
    for (std::size_t k = 0; k < restrictions.size(); ++k)
      line += QStringLiteral(" WHEN ") + date + restrictions[k] + QStringLiteral(" THEN ") +
              QString::number(k);
    return line + QStringLiteral(" END");
  }

  // SELECT line[,key],sums ... GROUP BY line[,key]; `condition` is added
  // to the join.
  bool Load(TSLtabCL& table, const QString& sumsText, const QString& movementTable,
            const QString& dateColumn, const std::vector<QString>& restrictions, const QString& bounds,
            const QString& key, const QString& condition) const {
    const QString turn = GoodsTurnColumn();
    const QString date = DateColumn(movementTable, dateColumn);
    QString groups = LineOfDate(date, restrictions);
    if (!key.isEmpty()) groups += QLatin1Char(',') + key;
    QString where = kStockTable + QLatin1Char('.') + turn + QLatin1Char('=') + movementTable +
                    QLatin1Char('.') + turn;
    if (!condition.isEmpty()) where += QStringLiteral(" AND ") + condition;
    if (!bounds.isEmpty()) where += QStringLiteral(" AND ") + date + bounds;
    const QString sql = QStringLiteral("SELECT ") + groups + QLatin1Char(',') + sumsText +
                        QStringLiteral(" FROM ") + kStockTable + QLatin1Char(',') + movementTable +
                        QStringLiteral(" WHERE ") + where + folder_ + QStringLiteral(" GROUP BY ") + groups;
    return table.LoadQueryW(kv::TheDatabase(), sql, true);
  }

  // What the take-backs of each line take off its shipped amount: each its
  // share of its shipment's 出庫金額, so that a shipment taken back whole
  // leaves nothing of it (kv::ReadTakeBackCosts), from one read of the
  // take-backs of the lines (the same restrictions and scope as the sums).
  bool AddTakeBackCosts(const std::vector<QString>& restrictions, const QString& bounds,
                        std::vector<MovementSums>& sums) const {
    const QString turn = GoodsTurnColumn();
    const QString date = DateColumn(kReceiptTable, kReceiptDate);
    QString from = kStockTable + QLatin1Char(',') + kReceiptTable + QStringLiteral(" WHERE ") + kStockTable +
                   QLatin1Char('.') + turn + QLatin1Char('=') + kReceiptTable + QLatin1Char('.') + turn +
                   QStringLiteral(" AND ") + kTakeBack;
    if (!bounds.isEmpty()) from += QStringLiteral(" AND ") + date + bounds;
    from += folder_;
    return kv::ReadTakeBackCosts(LineOfDate(date, restrictions), from, [&](const QString& key, double amount) {
      bool isLine = false;
      const int line = key.toInt(&isLine);
      if (!isLine || line < 0 || static_cast<std::size_t>(line) >= sums.size()) return;
      MovementSums& s = sums[static_cast<std::size_t>(line)];
      s.shippedAmount = AddSums(s.shippedAmount, Negated(amount));
      s.shippedAmountUnits = Units(s.shippedAmount);
    });
  }

  // A stock-taking sets its item's stock to the counted quantity: it
  // changes the stock amount of its line by (counted − stock before) ×
  // 原価. The lines of the stock-takings' dates and the items counted in
  // the scope come from one read of the stock-takings (the same
  // restrictions as the sums); the changes from those items' in/out rows.
  bool AddStockTakings(const std::vector<QString>& restrictions, const QString& bounds,
                       std::vector<MovementSums>& sums) const {
    const QString date = DateColumn(kReceiptTable, kReceiptDate);
    // Only the stock-takings of the scope's items: a folder's list reads no
    // row of an item outside it.
    const QString counts = kStockTaking + (bounds.isEmpty() ? QString() : QStringLiteral(" AND ") + date + bounds) +
                           folderReceipts_;
    TSLtabCL dates;
    const QString line = LineOfDate(date, restrictions);
    const QString item = kReceiptTable + QLatin1Char('.') + GoodsTurnColumn();
    if (!dates.LoadQueryW(kv::TheDatabase(),
                          QStringLiteral("SELECT ") + line + QLatin1Char(',') + date + QLatin1Char(',') + item +
                              QStringLiteral(" FROM ") + kReceiptTable + QStringLiteral(" WHERE ") + counts +
                              QStringLiteral(" GROUP BY ") + line + QLatin1Char(',') + date + QLatin1Char(',') +
                              item,
                          true))
      return false;
    QHash<QString, int> lineOf;
    QStringList counted;
    for (int r = 1; r <= dates.GetRowCount(); ++r) {
      if (!Period(dates, r, sums)) continue;
      lineOf.insert(kv::FoldLetterCase(QString::fromStdString(dates.GetCell(r, 2))),
                    std::atoi(dates.GetCell(r, 1).c_str()));
      counted.push_back(QString::fromStdString(dates.GetCell(r, 3)));
    }
    if (lineOf.isEmpty()) return true;
    std::vector<kv::StockTakingChange> changes;
    if (!kv::StockTakingChangesOf(counted, folderCondition_, changes)) return false;
    for (const kv::StockTakingChange& c : changes) {
      const auto found = lineOf.constFind(kv::FoldLetterCase(c.date));
      if (found == lineOf.constEnd() || kv::IsUnsetDouble(c.itemCost)) continue;
      MovementSums& s = sums[static_cast<std::size_t>(*found)];
      s.countAmountUnits += Units(kv::MoneyProduct(kv::MoneyDouble(c.change), c.itemCost));
      s.countAmount = kv::MoneyDouble(s.countAmountUnits);
    }
    return true;
  }

  // The folder's items (a condition on 在庫データ), and the same with " AND "
  // before it; empty for the whole project.
  QString folderCondition_;
  QString folder_;
  // " AND" the receiving row's item is one of the folder's; empty for the
  // whole project.
  QString folderReceipts_;
};

QString Between(const QString& first, const QString& last) {
  return QStringLiteral("BETWEEN ") + kv::SqlQuote(first) + QStringLiteral(" AND ") +
         kv::SqlQuote(last);
}

}  // namespace

bool ComputeDaySummary(DaySummaryList& list) {
  const int year = SummaryOptions.daySummaryYear;
  const int month = SummaryOptions.daySummaryMonth;
  std::vector<DaySummaryRow> rows;
  if (year >= 1 && year <= 9999 && month >= 1 && month <= 12) {
    const MovementQuery query(SummaryOptions.daySummaryWholeProject);
    std::vector<int> days;
    std::vector<QString> restrictions;
    for (int day = 1; day <= 31; ++day) {
      const QString date = DateText(year, month, day);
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
      // The day's change: what came in, less what went out, and what the
      // stock-takings changed; unset when none of them is set.
      if (!kv::IsUnsetDouble(row.receivedAmount) || !kv::IsUnsetDouble(row.shippedAmount) ||
          !kv::IsUnsetDouble(sums.countAmount))
        row.stockChange =
            kv::MoneyDouble(sums.receivedAmountUnits - sums.shippedAmountUnits + sums.countAmountUnits);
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
  if (startMonth < 0 || startMonth > 11 || cutoff < 0 || cutoff > 27) return false;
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
  if (cutoff == 0) {
    firstDay = DateText(startYear, startMonth + 1, 1);
  } else {
    const int prevYear = startMonth == 0 ? startYear - 1 : startYear;
    const int prevMonth = startMonth == 0 ? 12 : startMonth;
    firstDay = DateText(prevYear, prevMonth, cutoff + 2);
  }
  lines.push_back({startYear, 0});
  restrictions.push_back(QStringLiteral("< ") + kv::SqlQuote(firstDay));

  QString lastDay;
  for (int k = 0; k < 12; ++k) {
    const int month = (startMonth + k) % 12 + 1;
    const int year = startMonth + k > 11 ? startYear + 1 : startYear;
    if (cutoff == 0) {
      lastDay = DateText(year, month, 31);
      restrictions.push_back(Between(DateText(year, month, 1), lastDay));
    } else {
      const int closing = cutoff + 1;
      const int prevYear = month == 1 ? year - 1 : year;
      const int prevMonth = month == 1 ? 12 : month - 1;
      lastDay = DateText(year, month, closing);
      restrictions.push_back(Between(DateText(prevYear, prevMonth, closing + 1), lastDay));
    }
    lines.push_back({year, month});
  }

  std::vector<MovementSums> periodSums;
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
    row.takeBackTransfer = sums.takeBackTransfer;
    stock += sums.receivedAmountUnits - sums.shippedAmountUnits + sums.countAmountUnits;
    row.stockAmount = kv::MoneyDouble(stock);
    rows.push_back(row);
  }
  list.Rows() = std::move(rows);
  return true;
}

namespace {

bool FullList(const MonthSummaryList& list) { return list.Count() == 13; }

// The derived figures are worked out from the lines' figures as the table
// shows them (cut to two decimals), so that a user recomputing one from the
// table gets it; sums of them are added as decimals.
double Shown(double value) { return kv::ShownSummaryFigure(value); }
double ShownOrZero(double value) { return OrZero(Shown(value)); }

std::optional<double> Turnover(double shipped, double opening, double closing) {
  kv::MoneySum stock;
  stock.Add(opening);
  stock.Add(closing);
  if (shipped == 0 || stock.Value() == 0) return std::nullopt;
  return 2 * shipped / stock.Value();
}

// No ratio without a 粗利 (no shipment of the lines stored one) or without
// a 振込金額 to divide by.
std::optional<double> Ratio(double profit, double transfer) {
  if (kv::IsUnsetDouble(profit) || transfer == 0) return std::nullopt;
  return profit * 100 / transfer;
}

// The transfer amount of the shipments that stayed sold (the line's
// 振込金額, from which the take-backs' shares are already taken off), as
// shown.
double KeptTransfer(const MonthSummaryRow& row) { return ShownOrZero(kv::MoneyDouble(Units(row.transferAmount))); }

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
  return Turnover(ShownOrZero(row.shippedAmount), ShownOrZero(list.Row(period - 1).stockAmount),
                  ShownOrZero(row.stockAmount));
}

std::optional<double> MonthProfitRatio(const MonthSummaryList& list, int period) {
  if (!FullList(list) || period < 1 || period > 12) return std::nullopt;
  const MonthSummaryRow& row = list.Row(period);
  return Ratio(Shown(row.grossProfit), KeptTransfer(row));
}

std::optional<double> SpanTurnover(const MonthSummaryList& list, SummarySpan span) {
  if (!FullList(list)) return std::nullopt;
  int first = 1;
  int last = 12;
  SpanLines(span, first, last);
  kv::MoneySum shipped;
  for (int k = first; k <= last; ++k) shipped.Add(ShownOrZero(list.Row(k).shippedAmount));
  return Turnover(shipped.Value(), ShownOrZero(list.Row(first - 1).stockAmount),
                  ShownOrZero(list.Row(last).stockAmount));
}

std::optional<double> SpanProfitRatio(const MonthSummaryList& list, SummarySpan span) {
  if (!FullList(list)) return std::nullopt;
  int first = 1;
  int last = 12;
  SpanLines(span, first, last);
  bool anyProfit = false;
  kv::MoneySum profit, transfer;
  for (int k = first; k <= last; ++k) {
    const double shownProfit = Shown(list.Row(k).grossProfit);
    if (!kv::IsUnsetDouble(shownProfit)) {
      anyProfit = true;
      profit.Add(shownProfit);
    }
    transfer.Add(KeptTransfer(list.Row(k)));
  }
  return Ratio(anyProfit ? profit.Value() : kv::kUnsetDouble, transfer.Value());
}

QString SummaryFigureText(std::optional<double> figure) {
  if (!figure) return QString();
  return AddThousandsSeparators(FormatNumber(*figure, 2, 2, false)).toQString();
}
