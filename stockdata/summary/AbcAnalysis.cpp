#include "AbcAnalysis.h"

#include <cmath>

#include "MoneyAmount.h"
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

// The statement of a measure from 0 to 6.
QString AbcStatement(std::int32_t measure) {
  const SummaryOptionRecord& o = SummaryOptions;
  const bool shipments = measure >= amShippedAmount;
  const QString name = GoodsNameColumn();

  QString expression;
  switch (measure) {
    case amStockAmount: expression = StockAmountColumn(); break;
    case amStockQuantity: expression = StockQuantityColumn(); break;
    case amShippedAmount:
      expression = Qualified(kStockTable, CostColumn()) + QStringLiteral(" * ") +
                   Qualified(kSalesTable, ShippedQuantityColumn());
      break;
    case amShippedQuantity: expression = Qualified(kSalesTable, ShippedQuantityColumn()); break;
    case amTransferAmount: expression = Qualified(kSalesTable, TransferAmountColumn()); break;
    default: expression = Qualified(kSalesTable, ProfitColumn()); break;
  }

  QString where;
  if (shipments) {
    where = Qualified(kStockTable, GoodsTurnColumn()) + QStringLiteral(" = ") +
            Qualified(kSalesTable, GoodsTurnColumn());
  }
  if (!o.abcWholeProject) AppendCondition(where, kFolderId + QLatin1Char('=') + ScopeFolderText());
  if (shipments && o.abcDayRange) {
    const QString date = Qualified(kSalesTable, SalesDateColumn());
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
  if (measure == amProfit) AppendCondition(where, Qualified(kSalesTable, ProfitColumn()) + QStringLiteral(" >= 0"));
  if (measure == amLoss) AppendCondition(where, Qualified(kSalesTable, ProfitColumn()) + QStringLiteral(" < 0"));

  const QString select = QStringLiteral("SELECT ") + name + QStringLiteral(",SUM(") + expression +
                         QStringLiteral(") FROM ");
  const QString tail = QStringLiteral(" GROUP BY ") + name + QStringLiteral(" ORDER BY SUM(") +
                       expression + QStringLiteral(") ");
  if (!shipments) {
    return select + kStockTable + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) +
           tail + QStringLiteral("DESC");
  }
  return select + kStockTable + QLatin1Char(',') + kSalesTable + QStringLiteral(" WHERE ") + where +
         tail + (measure == amLoss ? QStringLiteral("ASC") : QStringLiteral("DESC"));
}

}  // namespace

bool ComputeAbcAnalysis(AbcAnalysisList& list) {
  const std::int32_t measure = SummaryOptions.abcItem;
  if (measure < amStockAmount || measure > amLoss) return false;

  TSLtabCL table;
  if (!table.LoadQueryW(kv::TheDatabase(), AbcStatement(measure), true)) return false;

  std::vector<AbcAnalysisRow> rows;
  kv::MoneySum running;
  double total = 0;
  for (int r = 1; r <= table.GetRowCount(); ++r) {
    if (table.GetCell(r, 2).empty()) continue;  // every summed value of the line was empty
    AbcAnalysisRow row;
    row.goodsName = QString::fromStdString(table.GetCell(r, 1));
    row.value = table.GetDouble(r, 2);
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
