#include "AbcAnalysis.h"

#include <QHash>

#include <algorithm>
#include <cmath>

#include "ItemKeyFold.h"
#include "MoneyAmount.h"
#include "MovementKind.h"
#include "SqlQuote.h"
#include "SummaryColumns.h"
#include "Summaryoptiondef.h"
#include "TSLtabCL.h"
#include "yxDAODataBase.h"

using namespace kv::summary;

namespace {

QString Qualified(const QString& table, const QString& column) {
  return table + QLatin1Char('.') + column;
}

void AppendCondition(QString& where, const QString& condition) {
  if (condition.isEmpty()) return;
  if (!where.isEmpty()) where += QStringLiteral(" AND ");
  where += condition;
}

// The statement of a measure from 0 to 6 over the shipments, or, with
// `takeBacks`, of a shipment measure (2 to 6) over the take-backs, dated on
// the take-back: what a take-back returns of its shipment, to be taken off
// (AddTakeBacks). Its pieces (入庫数) of the shipped quantity, valued at the
// item's 原価 for the shipped amount; its 仕入 (what it paid back) of the
// 振込金額; its 粗利 is its share of its shipment's profit, of the opposite
// sign already: a share of 0 or less reverses profit (粗利(黒字)), one
// above 0 a loss (粗利(赤字)).
QString AbcStatement(std::int32_t measure, bool takeBacks) {
  const SummaryOptionRecord& o = SummaryOptions;
  const bool shipments = measure >= amShippedAmount;
  const QString name = GoodsNameColumn();
  const QString movements = takeBacks ? kReceiptTable : kSalesTable;
  const QString profit = Qualified(movements, ProfitColumn());

  QString expression;
  switch (measure) {
    case amStockAmount: expression = StockAmountColumn(); break;
    case amStockQuantity: expression = StockQuantityColumn(); break;
    case amShippedAmount:
      expression = Qualified(kStockTable, CostColumn()) + QStringLiteral(" * ") +
                   (takeBacks ? Qualified(kReceiptTable, kReceivedQuantity)
                              : Qualified(kSalesTable, ShippedQuantityColumn()));
      break;
    case amShippedQuantity:
      expression = takeBacks ? Qualified(kReceiptTable, kReceivedQuantity)
                             : Qualified(kSalesTable, ShippedQuantityColumn());
      break;
    case amTransferAmount:
      expression = takeBacks ? Qualified(kReceiptTable, kPaidBack) : Qualified(kSalesTable, TransferAmountColumn());
      break;
    default: expression = profit; break;
  }

  QString where;
  if (shipments) {
    where = Qualified(kStockTable, GoodsTurnColumn()) + QStringLiteral(" = ") +
            Qualified(movements, GoodsTurnColumn());
  }
  if (takeBacks)
    AppendCondition(where, Qualified(kReceiptTable, QStringLiteral("種別")) + QLatin1Char('=') +
                               QString::number(kv::Stored(kv::MovementKind::TakeBack)));
  if (!o.abcWholeProject) AppendCondition(where, kFolderId + QLatin1Char('=') + ScopeFolderText());
  if (shipments && o.abcDayRange) {
    const QString date = Qualified(movements, takeBacks ? kReceiptDate : SalesDateColumn());
    const QString& start = o.abcStartDay;
    const QString& end = o.abcEndDay;
    if (!start.isEmpty() && !end.isEmpty()) {
      AppendCondition(where, date + QStringLiteral(" BETWEEN ") + kv::SqlQuote(start) +
                                 QStringLiteral(" AND ") + kv::SqlQuote(end));
    } else if (!start.isEmpty()) {
      AppendCondition(where, date + QStringLiteral(" >= ") + kv::SqlQuote(start));
    } else if (!end.isEmpty()) {
      AppendCondition(where, date + QStringLiteral(" <= ") + kv::SqlQuote(end));
    }
  }
  if (measure == amProfit) AppendCondition(where, profit + (takeBacks ? QStringLiteral(" <= 0") : QStringLiteral(" >= 0")));
  if (measure == amLoss) AppendCondition(where, profit + (takeBacks ? QStringLiteral(" > 0") : QStringLiteral(" < 0")));

  const QString select = QStringLiteral("SELECT ") + name + QStringLiteral(",SUM(") + expression +
                         QStringLiteral(") FROM ");
  const QString tail = QStringLiteral(" GROUP BY ") + name + QStringLiteral(" ORDER BY SUM(") +
                       expression + QStringLiteral(") ");
  if (!shipments) {
    return select + kStockTable + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) +
           tail + QStringLiteral("DESC");
  }
  return select + kStockTable + QLatin1Char(',') + movements + QStringLiteral(" WHERE ") + where +
         tail + (measure == amLoss ? QStringLiteral("ASC") : QStringLiteral("DESC"));
}

struct Line {
  QString goodsName;
  double value;
};

// The lines of a statement in its order; a line whose every summed value
// was empty has none.
bool LoadLines(const QString& sql, std::vector<Line>& lines) {
  TSLtabCL table;
  if (!table.LoadQueryW(kv::TheDatabase(), sql, true)) return false;
  for (int r = 1; r <= table.GetRowCount(); ++r) {
    if (table.GetCell(r, 2).empty()) continue;  // every summed value of the line was empty
    lines.push_back({QString::fromStdString(table.GetCell(r, 1)), table.GetDouble(r, 2)});
  }
  return true;
}

// The take-backs' lines taken off the shipments' lines of the same goods
// name (compared as the database groups them), the sums in exact amounts;
// then the lines in the measure's order again, equal sums in the order they
// had. A gross-profit line's share is added as it is (it is of the
// opposite sign already).
void AddTakeBacks(std::int32_t measure, std::vector<Line>& lines, std::vector<Line> takeBacks) {
  if (takeBacks.empty()) return;
  if (measure != amProfit && measure != amLoss)
    for (Line& t : takeBacks) t.value = -t.value;
  QHash<QString, std::size_t> lineOf;
  for (std::size_t i = 0; i < lines.size(); ++i) lineOf.insert(kv::FoldLetterCase(lines[i].goodsName), i);
  for (const Line& t : takeBacks) {
    const auto found = lineOf.constFind(kv::FoldLetterCase(t.goodsName));
    if (found == lineOf.constEnd()) {
      lineOf.insert(kv::FoldLetterCase(t.goodsName), lines.size());
      lines.push_back(t);
      continue;
    }
    double& value = lines[*found].value;
    const auto a = kv::MoneyUnits(value);
    const auto b = kv::MoneyUnits(t.value);
    value = a && b ? kv::MoneyDouble(*a + *b) : value + t.value;
  }
  std::stable_sort(lines.begin(), lines.end(), [measure](const Line& x, const Line& y) {
    return measure == amLoss ? x.value < y.value : x.value > y.value;
  });
}

}  // namespace

bool ComputeAbcAnalysis(AbcAnalysisList& list) {
  const std::int32_t measure = SummaryOptions.abcItem;
  if (measure < amStockAmount || measure > amLoss) return false;

  std::vector<Line> lines;
  if (!LoadLines(AbcStatement(measure, false), lines)) return false;
  if (measure >= amShippedAmount) {
    std::vector<Line> takeBacks;
    if (!LoadLines(AbcStatement(measure, true), takeBacks)) return false;
    AddTakeBacks(measure, lines, takeBacks);
  }

  std::vector<AbcAnalysisRow> rows;
  rows.reserve(lines.size());
  kv::MoneySum running;
  double total = 0;
  for (const Line& line : lines) {
    AbcAnalysisRow row;
    row.goodsName = line.goodsName;
    row.value = line.value;
    running.Add(row.value);
    total = running.Value();
    row.runningTotal = total;
    rows.push_back(row);
  }
  const double whole = std::fabs(total);
  for (AbcAnalysisRow& row : rows) {
    if (total == 0) {
      row.share = 0;
      row.cumulativeShare = 0;
    } else {
      row.share = std::fabs(row.value) * 100 / whole;
      row.cumulativeShare = std::fabs(row.runningTotal) * 100 / whole;
    }
  }
  list.Rows() = std::move(rows);
  return true;
}

QString AbcGroupLetter(const AbcAnalysisList& list, int index, std::int32_t aLimit, std::int32_t bLimit) {
  const double a = kv::IsUnsetInt(aLimit) ? 0 : aLimit;
  const double b = kv::IsUnsetInt(bLimit) ? 0 : bLimit;
  const double before = index > 0 && index <= list.Count() ? list.Row(index - 1).cumulativeShare : 0.0;
  if (before < a) return QStringLiteral("A");
  if (before < b) return QStringLiteral("B");
  return QStringLiteral("C");
}
