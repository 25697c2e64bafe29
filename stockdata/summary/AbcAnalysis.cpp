#include "AbcAnalysis.h"

#include <QHash>

#include <algorithm>
#include <cmath>

#include "ItemKeyFold.h"
#include "ItemMovementSums.h"
#include "MoneyAmount.h"
#include "MovementKind.h"
#include "NumberFormat.h"
#include "SqlQuote.h"
#include "TableColumns.h"
#include "TakeBackBounds.h"
#include "TakeBackShares.h"
#include "SummaryColumns.h"
#include "SummaryFigures.h"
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

// The rows a measure from 0 to 6 sums (after FROM): those of 在庫データ,
// or of the shipments joined with it, or, with `takeBacks`, of the
// take-backs of a shipment measure (2 to 6) joined with it, dated on the
// take-back; in the scope and the date range of the options. With
// `isSigned`, a profit measure's shipments only those of its sign.
QString AbcRows(std::int32_t measure, bool takeBacks, bool isSigned) {
  const SummaryOptionRecord& o = SummaryOptions;
  const bool shipments = measure >= amShippedAmount;
  const QString movements = takeBacks ? kReceiptTable : kSalesTable;
  const QString profit = Qualified(movements, ProfitColumn());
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
  if (isSigned && measure == amProfit) AppendCondition(where, profit + QStringLiteral(" >= 0"));
  if (isSigned && measure == amLoss) AppendCondition(where, profit + QStringLiteral(" < 0"));
  const QString tables = shipments ? kStockTable + QLatin1Char(',') + movements : kStockTable;
  return where.isEmpty() ? tables : tables + QStringLiteral(" WHERE ") + where;
}

// The statement of a measure from 0 to 6 over the shipments, or, with
// `takeBacks`, of the shipped quantity or the 振込金額 (3 or 4) over the
// take-backs: what a take-back returns of its shipment, to be taken off
// (AddTakeBacks). Its pieces (入庫数) of the shipped quantity; its 仕入
// (what it paid back) of the 振込金額. (What it returns of the shipped
// amount is its share of its shipment's: LoadCostTakeBacks.)
QString AbcStatement(std::int32_t measure, bool takeBacks) {
  const QString name = GoodsNameColumn();
  QString expression;
  switch (measure) {
    case amStockAmount: expression = StockAmountColumn(); break;
    case amStockQuantity: expression = StockQuantityColumn(); break;
    case amShippedAmount:
      expression = Qualified(kStockTable, CostColumn()) + QStringLiteral(" * ") +
                   Qualified(kSalesTable, ShippedQuantityColumn());
      break;
    case amShippedQuantity:
      expression = takeBacks ? Qualified(kReceiptTable, kReceivedQuantity)
                             : Qualified(kSalesTable, ShippedQuantityColumn());
      break;
    case amTransferAmount:
      expression = takeBacks ? Qualified(kReceiptTable, kPaidBack) : Qualified(kSalesTable, TransferAmountColumn());
      break;
    default: expression = Qualified(kSalesTable, ProfitColumn()); break;
  }
  return QStringLiteral("SELECT ") + name + QStringLiteral(",SUM(") + expression + QStringLiteral(") FROM ") +
         AbcRows(measure, takeBacks, true) + QStringLiteral(" GROUP BY ") + name + QStringLiteral(" ORDER BY SUM(") +
         expression + QStringLiteral(") ") + (measure == amLoss ? QStringLiteral("ASC") : QStringLiteral("DESC"));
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

// `adds` added to the lines of the same goods name (compared as the
// database groups them), the sums in exact amounts, a name without a line
// as a line of its own; then the lines in the measure's order again, equal
// sums in the order they had.
void MergeLines(std::int32_t measure, std::vector<Line>& lines, const std::vector<Line>& adds) {
  if (adds.empty()) return;
  QHash<QString, std::size_t> lineOf;
  for (std::size_t i = 0; i < lines.size(); ++i) lineOf.insert(kv::FoldLetterCase(lines[i].goodsName), i);
  for (const Line& add : adds) {
    const QString key = kv::FoldLetterCase(add.goodsName);
    const auto found = lineOf.constFind(key);
    if (found == lineOf.constEnd()) {
      lineOf.insert(key, lines.size());
      lines.push_back(add);
      continue;
    }
    double& value = lines[*found].value;
    const auto a = kv::MoneyUnits(value);
    const auto b = kv::MoneyUnits(add.value);
    value = a && b ? kv::MoneyDouble(*a + *b) : value + add.value;
  }
  std::stable_sort(lines.begin(), lines.end(), [measure](const Line& x, const Line& y) {
    return measure == amLoss ? x.value < y.value : x.value > y.value;
  });
}

// The take-backs' lines of a profit measure: each take-back's 粗利 share
// (the change of the profit, of the opposite sign already) under the
// measure its shipment's 粗利 falls under, 0 or more 粗利(黒字), below 0
// 粗利(赤字): it reverses what its shipment booked, which its 出庫経費 (that
// stays spent) may have turned into a loss. A take-back tied to none of
// its item's shipments (stored before the tie existed) by its own share: 0
// or less reverses a profit. The lines, one per goods name, in the
// measure's order. False when a read fails.
bool LoadProfitTakeBacks(std::int32_t measure, std::vector<Line>& lines) {
  struct TakeBack {
    QString goodsName, item, id;
    std::int32_t serial;
    double share;
  };
  std::vector<TakeBack> takeBacks;
  const QString profit = Qualified(kReceiptTable, ProfitColumn());
  if (!kv::ReadQueryRows(kv::TheDatabase(),
                         QStringLiteral("SELECT ") + GoodsNameColumn() + QLatin1Char(',') +
                             Qualified(kReceiptTable, GoodsTurnColumn()) + QLatin1Char(',') +
                             Qualified(kReceiptTable, QStringLiteral("ID")) + QLatin1Char(',') +
                             Qualified(kReceiptTable, QStringLiteral("通し番号")) + QLatin1Char(',') + profit +
                             QStringLiteral(" FROM ") + AbcRows(measure, true, false) + QStringLiteral(" AND ") +
                             profit + QStringLiteral(" IS NOT NULL"),
                         [&](const kv::RowCells& row) {
                           takeBacks.push_back({row.Text(0, 1), kv::FoldLetterCase(row.Text(0, 2)), row.Text(0, 3),
                                                row.Int(0, 4), row.Number(0, 5)});
                         }))
    return false;
  if (takeBacks.empty()) return true;
  // The shipments (kind 出庫) of the items with a take-back that may be
  // tied to one: ID and 粗利, read by the item numbers the take-backs gave
  // (not by a second scan of the take-backs).
  QHash<QString, std::vector<std::pair<QString, double>>> shipmentsOf;
  for (const TakeBack& t : takeBacks)
    if (kv::MayBeTakenBackFromAShipment(t.id)) shipmentsOf.insert(t.item, {});
  const QString columns = GoodsTurnColumn() + QStringLiteral(",ID,") + ProfitColumn() + QStringLiteral(",種別");
  const auto take = [&](const kv::RowCells& row) {
    if (!kv::IsKind(kv::ShipmentKindAsRead(row.Int(0, 4)), kv::MovementKind::Shipment)) return;
    // When most items are asked, the rows of every item come.
    const auto of = shipmentsOf.find(kv::FoldLetterCase(row.Text(0, 1)));
    if (of != shipmentsOf.end()) of->emplace_back(row.Text(0, 2), row.Number(0, 3));
  };
  if (!shipmentsOf.isEmpty() && !kv::ReadRowsOfItems(kSalesTable, columns, shipmentsOf.keys(), take)) return false;
  std::vector<Line> shares;
  for (const TakeBack& t : takeBacks) {
    bool reversesProfit = t.share <= 0;
    const auto shipments = shipmentsOf.constFind(t.item);
    if (shipments != shipmentsOf.cend())
      for (const auto& [id, booked] : *shipments)
        if (kv::TakenBackFrom(t.id, t.serial, id)) {
          reversesProfit = kv::IsUnsetDouble(booked) ? reversesProfit : booked >= 0;
          break;
        }
    if (reversesProfit == (measure == amProfit)) shares.push_back({t.goodsName, t.share});
  }
  MergeLines(measure, lines, shares);
  return true;
}

// The take-backs' lines of the shipped amount: each take-back's share of
// its shipment's 出庫金額 (kv::ReadTakeBackCosts: a shipment taken back
// whole leaves nothing of it), under its goods name; one tied to no
// shipment by its pieces at the item's 原価. False when a read fails.
bool LoadCostTakeBacks(std::vector<Line>& lines) {
  std::vector<Line> shares;
  if (!kv::ReadTakeBackCosts(GoodsNameColumn(), AbcRows(amShippedAmount, true, false),
                             [&](const QString& name, double amount) { shares.push_back({name, amount}); }))
    return false;
  MergeLines(amShippedAmount, lines, shares);
  return true;
}

// The take-backs' lines taken off the shipments' lines of the same goods
// name. A gross-profit line's share is added as it is (it is of the
// opposite sign already).
void AddTakeBacks(std::int32_t measure, std::vector<Line>& lines, std::vector<Line> takeBacks) {
  if (takeBacks.empty()) return;
  if (measure != amProfit && measure != amLoss)
    for (Line& t : takeBacks) t.value = -t.value;
  MergeLines(measure, lines, takeBacks);
}

// A share as the table shows it: one decimal, rounded half up.
constexpr int kShareDecimals = 1, kShareRounding = 2;

double ShownShare(double share) { return ShownValue(share, kShareDecimals, kShareRounding); }

}  // namespace

void FillAbcRunningTotalsAndShares(std::vector<AbcAnalysisRow>& rows) {
  // Each value as the table shows it before anything is worked out from it,
  // so that the running totals are the sums of the shown values.
  kv::MoneySum running;
  bool anyAbove = false, anyBelow = false;
  for (AbcAnalysisRow& row : rows) {
    row.value = kv::ShownSummaryFigure(row.value);
    running.Add(row.value);
    row.runningTotal = running.Value();
    anyAbove = anyAbove || row.value > 0;
    anyBelow = anyBelow || row.value < 0;
  }
  const double total = running.Value();
  const double whole = std::fabs(total);
  // With every value of one sign the cumulative shares only rise, and each
  // line's share is the step of the shown cumulative shares it makes: the
  // shown shares add up to the shown cumulative share, 100.0 at the last
  // line. Values of both signs let the cumulative share fall back; a
  // share is then its value's own.
  const bool oneSign = !(anyAbove && anyBelow);
  std::int64_t tenthsBefore = 0;
  for (AbcAnalysisRow& row : rows) {
    if (total == 0) {
      row.share = 0;
      row.cumulativeShare = 0;
      continue;
    }
    row.cumulativeShare = ShownShare(std::fabs(row.runningTotal) * 100 / whole);
    if (oneSign) {
      const std::int64_t tenths = std::llround(row.cumulativeShare * 10);
      row.share = static_cast<double>(tenths - tenthsBefore) / 10;
      tenthsBefore = tenths;
    } else {
      row.share = ShownShare(std::fabs(row.value) * 100 / whole);
    }
  }
}

bool ComputeAbcAnalysis(AbcAnalysisList& list) {
  const std::int32_t measure = SummaryOptions.abcItem;
  if (measure < amStockAmount || measure > amLoss) return false;

  std::vector<Line> lines;
  if (!LoadLines(AbcStatement(measure, false), lines)) return false;
  if (measure >= amShippedAmount) {
    std::vector<Line> takeBacks;
    const bool read = measure == amProfit || measure == amLoss ? LoadProfitTakeBacks(measure, takeBacks)
                      : measure == amShippedAmount                 ? LoadCostTakeBacks(takeBacks)
                                                                   : LoadLines(AbcStatement(measure, true), takeBacks);
    if (!read) return false;
    AddTakeBacks(measure, lines, takeBacks);
  }

  std::vector<AbcAnalysisRow> rows;
  rows.reserve(lines.size());
  for (const Line& line : lines) {
    AbcAnalysisRow row;
    row.goodsName = line.goodsName;
    row.value = line.value;
    rows.push_back(row);
  }
  FillAbcRunningTotalsAndShares(rows);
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
