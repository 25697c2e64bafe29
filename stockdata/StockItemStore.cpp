#include "StockItemStore.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QHash>

#include "ClsStockDataList.h"
#include "GoodsPictureFiles.h"
#include "ItemKeyFold.h"
#include "ItemMovementRecords.h"
#include "ItemMovementSums.h"
#include "MoneyAmount.h"
#include "NumberFormat.h"
#include "ProjectRecord.h"
#include "ProjectSchema.h"
#include "RowStatements.h"
#include "RegistrySettings.h"
#include "SalesDataList.h"
#include "ShipSummaryList.h"
#include "SqlQuote.h"
#include "StockListLoad.h"
#include "StockRecord.h"
#include "TakeBackShares.h"
#include "TableColumns.h"
#include "Stockfolderdef.h"
#include "TSLtabCL.h"
#include "Waresummarylistdef.h"
#include "WriteBegin.h"
#include "yxDAODataBase.h"

namespace {

yxDAODataBase& Db() { return kv::TheDatabase(); }

QString Q(const QString& text) { return kv::SqlQuote(text); }

// Begins the own transaction when asked; false when it cannot begin.
bool BeginOwn(bool own) {
  if (!own) return true;
  return kv::BeginWrite(Db());
}
void RollbackOwn(bool own) {
  if (own) Db().Rollback();
}
bool CommitOwn(bool own) { return !own || Db().CommitTrans(); }


// A stored total as the currency columns keep it: the amount of four
// decimals the value stands for (kv::MoneyUnits), trailing zeros stripped;
// "null" for none. A total of nothing is "0", whatever sign it had (a
// shipment valued at a cost of 0 gives -0).
QString TotalText(double value) {
  if (kv::IsUnsetDouble(value)) return QStringLiteral("null");
  const QString text = FormatNumber(kv::MoneyRounded(value), 4, 1, true).toQString();
  if (text == u"-0") return QStringLiteral("0");
  return text.isEmpty() ? QStringLiteral("null") : text;
}

// Replaces the item's set rows by the record's parts; false when the old
// rows' delete or a part is refused.
bool WriteSetRows(const StockRecord& record, kv::PreparedRows* prepared = nullptr) {
  if (prepared ? !prepared->ExecuteAccepted("DELETE FROM 群体マスタ WHERE 親品番=?", {DbValue::Text(record.品番)})
               : !Db().ExecuteAccepted(QStringLiteral("DELETE FROM 群体マスタ WHERE 親品番=%1").arg(Q(record.品番))))
    return false;
  for (const StockSetPart& part : record.setParts) {
    const QString sql =
        QStringLiteral("INSERT INTO 群体マスタ (親品番,子品番,個数,順位) VALUES (%1,%2,%3,%4)")
            .arg(Q(part.親品番), Q(part.子品番), QString::number(part.個数, 'f', 6),
                 QString::number(part.順位));
    if (!Db().Execute(sql)) return false;
  }
  return true;
}

// Prefix and numeric tail (the longest ending run of '0'-'9').
bool SplitTail(const QString& goodsTurn, QString& prefix, QString& tail) {
  qsizetype start = goodsTurn.size();
  while (start > 0 && goodsTurn[start - 1] >= u'0' && goodsTurn[start - 1] <= u'9') --start;
  if (start == goodsTurn.size()) return false;
  prefix = goodsTurn.left(start);
  tail = goodsTurn.mid(start);
  return true;
}

// The item number with its tail moved by `step`; empty when it cannot be.
QString StepGoodsTurn(const QString& goodsTurn, int step) {
  QString prefix, tail;
  if (!SplitTail(goodsTurn, prefix, tail)) return {};
  bool ok = false;
  const std::int32_t value = tail.toInt(&ok);
  if (!ok) return {};
  if (step < 0 && value == 0) return {};
  if (step > 0 && value == INT32_MAX) return {};
  const QString next = QString::asprintf("%0*d", static_cast<int>(tail.size()), value + step);
  if (next.size() > tail.size()) return {};
  return prefix + next;
}

QString LastGoodsTurnName() { return CurrentProject.Symbol + QStringLiteral("-最終品番"); }

bool ItemExists(const QString& goodsTurn) {
  TSLtabCL table;
  return table.LoadQueryW(
             Db(), QStringLiteral("SELECT 品番 FROM 在庫データ WHERE 品番=%1").arg(Q(goodsTurn)),
             true) &&
         table.GetRowCount() > 0;
}

}  // namespace

namespace {

// The columns of the stored totals, in the order TotalsOf gives them; the
// last, 仕入個数, only for an item with receipts.
constexpr const char* kTotalColumns[] = {"在庫数", "出庫数",   "在庫金額", "販売価格", "手数料",
                                         "粗利",   "振込金額", "出庫経費", "仕入個数"};
constexpr std::size_t kAlwaysStored = std::size(kTotalColumns) - 1;

// The stored totals, column name and stored text, of an item with these
// sums and this 原価: what the stock list shows for it, so that the
// searches on the stored columns find what the list shows. 仕入個数 is the
// received quantity the list shows for an item with receipts; of an item
// without, the list shows the stored 仕入個数, which stays.
std::vector<std::pair<QString, QString>> TotalsOf(const kv::ItemMovementTotals& totals,
                                                  double cost) {
  const kv::ItemMovementSums& sums = totals.sums;
  const double stock = kv::StockOfSums(totals.anyReceipt, sums.received, totals.anyShipment, sums.shipped);
  // The shipped quantity counts from the last stock-taking on; none since
  // is stored as 0.
  const double shipped = totals.anyShipment && !kv::IsUnsetDouble(sums.shipped) ? sums.shipped : 0;
  // The stock at today's 原価, as the list values it.
  const double amount = kv::IsUnsetDouble(stock) || kv::IsUnsetDouble(cost) ? kv::kUnsetDouble : kv::MoneyProduct(cost, stock);
  // The money sums cover every shipment, a stock-taking or not.
  double price = kv::kUnsetDouble, transfer = kv::kUnsetDouble, profit = kv::kUnsetDouble;
  double fee = kv::kUnsetDouble, expense = kv::kUnsetDouble;
  if (totals.anyShipment) {
    price = sums.販売価格;
    transfer = sums.振込金額;
    profit = sums.粗利;
    fee = sums.手数料;
    expense = sums.出庫経費;
  }

  // The columns 手数料 and 振込金額 hold each other's totals.
  const QString texts[] = {TotalText(stock),    shipped == 0 ? QStringLiteral("0") : TotalText(shipped),
                           TotalText(amount),   TotalText(price),
                           TotalText(transfer), TotalText(profit),
                           TotalText(fee),      TotalText(expense),
                           TotalText(sums.received)};
  static_assert(std::size(texts) == std::size(kTotalColumns));
  static const QStringList names = [] {
    QStringList n;
    for (const char* column : kTotalColumns) n << QString::fromUtf8(column);
    return n;
  }();
  const std::size_t columns = totals.anyReceipt ? std::size(kTotalColumns) : kAlwaysStored;
  std::vector<std::pair<QString, QString>> out;
  out.reserve(columns);
  for (std::size_t i = 0; i < columns; ++i) out.emplace_back(names[static_cast<qsizetype>(i)], texts[i]);
  return out;
}

// The stored totals of the item; false when its rows cannot be read.
bool ComputeTotals(const QString& goodsTurn, std::vector<std::pair<QString, QString>>& out) {
  // The item's 原価 from its row alone; an item without a row has none.
  bool found = false;
  double cost = kv::kUnsetDouble;
  {
    TSLtabCL table;
    if (!table.LoadQueryW(
            Db(), QStringLiteral("SELECT 品番,原価 FROM 在庫データ WHERE 品番=%1").arg(Q(goodsTurn)),
            true))
      return false;
    // A later row of the item number replaces an earlier one, as in a loaded list.
    for (int r = 1; r <= table.GetRowCount(); ++r) {
      found = true;
      cost = table.GetDoubleByNameW(r, QStringLiteral("原価"));
    }
  }

  // One read of the item's rows gives every sum; the global sum lists get
  // them as a re-read of the item would set them.
  kv::ItemMovementTotals totals;
  if (found) {
    if (!kv::RefillItemSums(goodsTurn, &totals)) return false;
  } else {
    GlobalWareSummaryList.ReplaceItem(goodsTurn, nullptr);
  }
  out = TotalsOf(totals, cost);
  return true;
}

}  // namespace

namespace kv {

std::vector<std::pair<QString, QString>> ComputeStockTotals(const QString& goodsTurn) {
  // Computed from a read of its own, never from rows kept from an earlier one.
  ForgetItemMovements();
  std::vector<std::pair<QString, QString>> totals;
  ComputeTotals(goodsTurn, totals);
  return totals;
}

}  // namespace kv

namespace {

// Stores an item's totals through one statement prepared for all items
// (the same values as the statement with the totals written into it); a
// total that is no plain number is written into the statement as it
// stands. False when the update is refused.
bool WriteTotals(kv::PreparedRows& prepared, const QString& goodsTurn,
                 const std::vector<std::pair<QString, QString>>& totals) {
  // The statement of the first `columns` totals.
  const auto statement = [](std::size_t columns) {
    std::string text = "UPDATE 在庫データ SET ";
    for (std::size_t i = 0; i < columns; ++i) text += std::string(i ? "," : "") + kTotalColumns[i] + "=?";
    return text + " WHERE 品番=?";
  };
  static const std::string all = statement(std::size(kTotalColumns)), some = statement(kAlwaysStored);
  const std::string& sql = totals.size() == std::size(kTotalColumns) ? all : some;
  std::vector<DbValue> values;
  values.reserve(totals.size() + 1);
  for (const auto& [column, text] : totals) {
    if (text == u"null") {
      values.emplace_back();
    } else if (const auto number = DbValue::FromNumberLiteral(text.toStdString())) {
      values.push_back(*number);
    } else {
      QString assignments;
      for (const auto& [name, total] : totals)
        assignments += (assignments.isEmpty() ? QString() : QStringLiteral(",")) + name + QLatin1Char('=') + total;
      return Db().ExecuteAccepted(
          QStringLiteral("UPDATE 在庫データ SET %1 WHERE 品番=%2").arg(assignments, Q(goodsTurn)));
    }
  }
  values.push_back(DbValue::Text(goodsTurn));
  return prepared.ExecuteAccepted(sql, values);
}

}  // namespace

bool UpdateStockTotals(const StockRecord& record, bool ownTransaction) {
  const QString goodsTurn = record.品番;
  if (!BeginOwn(ownTransaction)) return false;
  std::vector<std::pair<QString, QString>> totals;
  // The take-backs' stored shares first, as the rows stand (a 粗利 share
  // follows the item's 原価): the totals sum them.
  if (!kv::StoreTakeBackShares(goodsTurn) || !ComputeTotals(goodsTurn, totals)) {
    RollbackOwn(ownTransaction);
    return false;
  }
  QString assignments;
  for (const auto& [column, text] : totals)
    assignments += (assignments.isEmpty() ? QString() : QStringLiteral(",")) + column +
                   QLatin1Char('=') + text;
  // The totals are no cell of the item's in/out rows: the rows just summed
  // stay valid for the re-read and the history that follow the write.
  const bool rowsCurrent = kv::ItemMovementsCurrent(goodsTurn);
  if (!Db().ExecuteAccepted(QStringLiteral("UPDATE 在庫データ SET %1 WHERE 品番=%2").arg(assignments, Q(goodsTurn)))) {
    RollbackOwn(ownTransaction);
    return false;
  }
  if (rowsCurrent) kv::KeepItemMovements(goodsTurn);
  return CommitOwn(ownTransaction);
}

namespace {

// Each item's 原価 and spelling from its row, keyed by the folded item
// number; a later row of an item number replaces an earlier one, as in a
// loaded list. The rows of every item at once when most items are asked,
// else a few hundred items per statement. False when a read fails.
bool ReadCostsOfItems(const QStringList& goodsTurns,
                      QHash<QString, std::pair<QString, double>>& rowOf) {
  return kv::ReadStockRowsOfItems(QStringLiteral("品番,原価"), goodsTurns, [&](const kv::RowCells& row) {
    const QString stored = row.Text(0, "品番");
    rowOf[kv::FoldLetterCase(stored)] = {stored, row.Number(0, "原価")};
  });
}

}  // namespace

namespace {

// The totals as stored in 在庫データ, per item number (letter case folded):
// each column's value as a number (unset for none), and how many rows
// hold the item number.
struct StoredTotals {
  int rows = 0;
  double values[std::size(kTotalColumns)] = {};
};

// A stored or computed total as the number it stands for; unset for none.
double TotalValue(const std::string& text) {
  return text.empty() || text == "null" ? kv::kUnsetDouble : TSLtabCL::CellDouble(text);
}

// Whether two totals are the same number to the four decimals stored.
bool SameTotal(double a, double b) {
  if (kv::IsUnsetDouble(a) || kv::IsUnsetDouble(b)) return kv::IsUnsetDouble(a) && kv::IsUnsetDouble(b);
  const std::optional<std::int64_t> x = kv::MoneyUnits(a), y = kv::MoneyUnits(b);
  return x && y ? *x == *y : a == b;
}

// Every item number of 在庫データ in code-unit order, and the totals stored
// for each. False when the query fails.
bool ReadStoredTotals(QStringList& goodsTurns, QHash<QString, StoredTotals>& stored) {
  QString sql = QStringLiteral("SELECT 品番");
  for (const char* column : kTotalColumns) sql += QLatin1Char(',') + QString::fromUtf8(column);
  sql += QStringLiteral(" FROM 在庫データ");
  if (!kv::ReadQueryRows(Db(), sql, [&](const kv::RowCells& row) {
        const QString goodsTurn = row.Text(0, 1);
        goodsTurns.append(goodsTurn);
        StoredTotals& totals = stored[kv::FoldLetterCase(goodsTurn)];
        ++totals.rows;
        for (std::size_t c = 0; c < std::size(kTotalColumns); ++c)
          totals.values[c] = row.Number(0, static_cast<int>(c) + 2);
      }))
    return false;
  std::sort(goodsTurns.begin(), goodsTurns.end(),
            [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
  return true;
}

// Whether the item's one stored row already holds these totals.
bool AlreadyStored(const QHash<QString, StoredTotals>& stored, const QString& goodsTurn,
                   const std::vector<std::pair<QString, QString>>& totals) {
  const auto it = stored.constFind(kv::FoldLetterCase(goodsTurn));
  if (it == stored.constEnd() || it->rows != 1) return false;
  for (std::size_t c = 0; c < totals.size(); ++c)
    if (!SameTotal(it->values[c], TotalValue(totals[c].second.toStdString()))) return false;
  return true;
}

// The totals pass of many items inside the caller's transaction: each
// item's totals as UpdateStockTotals computes them, written unless
// `stored` is given and holds them already. `progress`, when given, is told
// the share of the items done now and then. False when a read fails or an
// update is refused.
bool StoreTotalsOfItems(const QStringList& goodsTurns, const QHash<QString, StoredTotals>* stored,
                        const std::function<void(double)>& progress) {
  QHash<QString, std::pair<QString, double>> rowOf;  // folded -> spelling, 原価
  std::vector<kv::ItemMovementTotals> totals;
  // Reading the rows takes most of the pass: the bar goes through its first
  // part as the rows come, through the rest as the totals are stored.
  constexpr double kReadPart = 0.8;
  const auto tellRead = [&](std::size_t done, std::size_t all) {
    progress(all > 0 ? kReadPart * static_cast<double>(done) / static_cast<double>(all) : kReadPart);
  };
  if (!kv::SumItemMovementsOfItems(goodsTurns, totals,
                                   progress ? tellRead : std::function<void(std::size_t, std::size_t)>()))
    return false;
  // The spelling and 原価 of an item whose rows all joined one stored row
  // came with its rows; the other items' are read.
  QStringList unread;
  for (const kv::ItemMovementTotals& t : totals)
    if (!t.stockRowRead) unread.append(t.goodsTurn);
  if (!unread.isEmpty() && !ReadCostsOfItems(unread, rowOf)) return false;
  constexpr std::size_t kProgressStep = 1024;
  kv::PreparedRows prepared;
  for (std::size_t i = 0; i < totals.size(); ++i) {
    const kv::ItemMovementTotals& t = totals[i];
    if (progress && i % kProgressStep == 0)
      progress(kReadPart + (1 - kReadPart) * static_cast<double>(i) / static_cast<double>(totals.size()));
    std::pair<QString, double> row;
    if (t.stockRowRead) {
      row = {t.stored, t.itemCost};
    } else if (const auto read = rowOf.constFind(kv::FoldLetterCase(t.goodsTurn)); read != rowOf.constEnd()) {
      row = *read;
    } else {
      GlobalWareSummaryList.ReplaceItem(t.goodsTurn, nullptr);
      continue;
    }
    kv::ReplaceItemSums(t.goodsTurn, row.first, t);
    const std::vector<std::pair<QString, QString>> texts = TotalsOf(t, row.second);
    if (stored && AlreadyStored(*stored, t.goodsTurn, texts)) continue;
    if (!WriteTotals(prepared, t.goodsTurn, texts)) return false;
  }
  if (progress) progress(1);
  return true;
}

}  // namespace

bool UpdateStockTotalsOfItems(const QStringList& goodsTurns, bool ownTransaction) {
  if (!BeginOwn(ownTransaction)) return false;
  if (!kv::StoreTakeBackSharesOfItems(goodsTurns) || !StoreTotalsOfItems(goodsTurns, nullptr, {})) {
    RollbackOwn(ownTransaction);
    return false;
  }
  return CommitOwn(ownTransaction);
}

namespace {

// The rules the stored totals are computed by: a project refreshed by an
// earlier set records a lower number. 4: a take-back's shares of its
// shipment worked out from the pieces its shipment's take-backs returned
// (TakeBackShares.h), stored in its row. 5: those shares in whole yen, and
// a worked-out amount (在庫金額 = 原価 × 在庫数) rounded a half away from
// zero (kv::MoneyProduct). 6: every amount of a shipment shared among its
// take-backs by one rule, each share held within the shipment's amount; a
// take-back's 粗利 from its own shares (the last piece's the rest of its
// shipment's), and 販売価格 and 手数料 less the take-backs' shares.
constexpr int kStoredTotalsRules = 6;

// The rules of the project's stored totals as its file records them (0 for
// none); nothing when the file has no place for them, cannot be read, or is
// a newer program's (left as it is).
std::optional<int> StoredTotalsRules() {
  if (kv::ReadProjectSchemaVersion(Db()) > kv::kProjectSchemaVersion) return std::nullopt;
  std::optional<int> rules;
  if (!kv::ReadQueryRows(Db(), QStringLiteral("SELECT %1 FROM VERSION").arg(QString::fromUtf8(kv::kStoredTotalsRulesColumn)),
                         [&](const kv::RowCells& row) {
                           // The first row counts, as for the schema version.
                           if (rules) return;
                           const std::int32_t value = row.Int(0, 1);
                           rules = kv::IsUnsetInt(value) ? 0 : value;
                         }))
    return std::nullopt;
  return rules.value_or(0);
}

}  // namespace

bool kv::StoredTotalsRefreshDue() {
  if (!Db().IsOpen() || Db().IsReadOnly() || Db().IsDamaged()) return false;
  const std::optional<int> rules = StoredTotalsRules();
  return rules && *rules < kStoredTotalsRules;
}

bool kv::RefreshStoredTotals(const std::function<void(double)>& progress) {
  if (!Db().IsOpen() || Db().IsReadOnly() || Db().IsDamaged()) return false;
  const std::optional<int> rules = StoredTotalsRules();
  if (!rules) return false;
  if (*rules >= kStoredTotalsRules) return true;
  if (!BeginOwn(true)) return false;
  // Asked again under the write lock: another copy may have refreshed the
  // project meanwhile.
  const std::optional<int> now = StoredTotalsRules();
  bool ok = now.has_value();
  if (ok && *now < kStoredTotalsRules) {
    QStringList items;
    QHash<QString, StoredTotals> stored;
    // The bar goes through the items with a take-back, then through every
    // item, each item one step of its pass; so the stored totals are read
    // first (the shares change none of them).
    double sharesPart = 0;
    const auto tellShares = [&](std::size_t done, std::size_t all) {
      const double every = static_cast<double>(all) + static_cast<double>(items.size());
      sharesPart = every > 0 ? static_cast<double>(all) / every : 0;
      if (all > 0) progress(sharesPart * (static_cast<double>(done) / static_cast<double>(all)));
    };
    const auto tellTotals = [&](double done) { progress(done < 1 ? sharesPart + (1 - sharesPart) * done : 1); };
    // The take-backs' shares first: the totals sum them.
    ok = ReadStoredTotals(items, stored) &&
         kv::StoreEveryTakeBackShare(progress ? tellShares : std::function<void(std::size_t, std::size_t)>()) &&
         StoreTotalsOfItems(items, &stored, progress ? tellTotals : std::function<void(double)>()) &&
         Db().Execute(QStringLiteral("UPDATE VERSION SET %1=%2")
                          .arg(QString::fromUtf8(kStoredTotalsRulesColumn), QString::number(kStoredTotalsRules)));
  }
  if (!ok) {
    RollbackOwn(true);
    return false;
  }
  return CommitOwn(true);
}

bool InsertStockRecord(ClsStockDataList& list, StockRecord& record, const StockInsertOptions& options) {
  const bool ownTransaction = options.ownTransaction;
  if (kv::PreparedRows* prepared = options.prepared) {
    if (!prepared->Insert(StockRecordRow(record), QStringLiteral("在庫データ")) ||
        !WriteSetRows(record, prepared))
      return false;
  } else {
    TSLtabCL table;
    if (!WriteStockRecordFields(record, table)) return false;
    QString insert;
    if (!table.BuildInsertSqlW(Db(), 1, QStringLiteral("在庫データ"), insert)) return false;
    if (!BeginOwn(ownTransaction)) return false;
    if (!Db().Execute(insert) || !WriteSetRows(record)) {
      RollbackOwn(ownTransaction);
      return false;
    }
    if (!CommitOwn(ownTransaction)) return false;
  }

  record.setPartsKnown = true;
  if (options.keepInList) {
    list.SetItem(record);
    // A view shows the new item at once; the callers' next search lays the
    // rows out again.
    if (kv::StockListView* view = list.View()) view->ItemInserted(record.品番);
  }
  if (options.recomputeTotals) UpdateStockTotals(record, true);
  if (options.reloadRecord) {
    StockRecord copy;
    if (FindStockInList(list, record.品番, copy) && ReloadStockRecord(copy, true)) record = copy;
  }
  return true;
}

bool UpdateStockRecord(ClsStockDataList& list, const StockRecord& record, const StockUpdateOptions& options) {
  const bool ownTransaction = options.ownTransaction;
  if (!options.totalsOnly) {
    // The composition is rewritten only from a record that holds it; one
    // read from its row alone would erase it.
    if (kv::PreparedRows* prepared = options.prepared) {
      if (!prepared->Update(StockRecordRow(record), QStringLiteral("在庫データ"),
                            {QStringLiteral("品番")}) ||
          (record.setPartsKnown && !WriteSetRows(record, prepared)))
        return false;
    } else {
      TSLtabCL table;
      if (!WriteStockRecordFields(record, table)) return false;
      QString update;
      if (!table.BuildUpdateSqlW(Db(), 1, QStringLiteral("在庫データ"), {QStringLiteral("品番")},
                                 update))
        return false;
      if (!BeginOwn(ownTransaction)) return false;
      if (!Db().Execute(update) || (record.setPartsKnown && !WriteSetRows(record))) {
        RollbackOwn(ownTransaction);
        return false;
      }
      if (!CommitOwn(ownTransaction)) return false;
    }
  }
  if (options.recomputeTotals) {
    UpdateStockTotals(record, true);
    StockRecord copy;
    if (FindStockInList(list, record.品番, copy) && ReloadStockRecord(copy, true))
      list.SetItem(copy);
  }
  return true;
}

bool DeleteStockRecords(ClsStockDataList& list, const QString& goodsTurn, int folderId) {
  const bool hadSales = GlobalSalesDataList.HasGoodsTurn(goodsTurn);
  const bool forGood = folderId == TRASH_FOLDER_ID;
  if (!BeginOwn(true)) return false;
  QStringList pictures;
  bool written = true;
  if (!forGood) {
    written = Db().ExecuteAccepted(QStringLiteral("UPDATE 在庫データ SET フォルダＩＤ=%1 WHERE 品番 = %2")
                               .arg(QString::number(TRASH_FOLDER_ID), Q(goodsTurn)));
  } else {
    ClsStockDataList temporary;
    if (ReloadStockItem(temporary, goodsTurn, false)) {
      StockRecord item;
      if (!FindStockInList(temporary, goodsTurn, item)) {
        RollbackOwn(true);
        return false;
      }
      pictures = {item.写真１, item.写真２, item.写真３};
    }
    const QString id = Q(goodsTurn);
    written = Db().ExecuteAccepted(QStringLiteral("DELETE FROM 在庫データ WHERE 品番 = %1").arg(id)) &&
              Db().ExecuteAccepted(QStringLiteral("DELETE FROM 販売データ WHERE 品番 = %1").arg(id)) &&
              Db().ExecuteAccepted(QStringLiteral("DELETE FROM 入庫履歴 WHERE 品番 = %1").arg(id)) &&
              Db().ExecuteAccepted(QStringLiteral("DELETE FROM 群体マスタ WHERE 親品番 = %1").arg(id));
  }
  // A refused statement undoes the others: the item stays as it was, in
  // the database and in the list.
  if (!written) {
    RollbackOwn(true);
    return false;
  }
  if (!CommitOwn(true)) return false;
  // The pictures go only once the rows are gone for good.
  kv::DeleteGoodsPictureFiles(pictures);
  list.RemoveItem(goodsTurn);
  if (forGood && hadSales) GlobalSalesDataList.RemoveGoodsTurn(goodsTurn);
  return true;
}

bool RenameGoodsTurn(ClsStockDataList& list, const QString& oldGoodsTurn,
                     const QString& newGoodsTurn) {
  if (!BeginOwn(true)) return false;
  const QString from = Q(oldGoodsTurn), to = Q(newGoodsTurn);
  bool written = true;
  for (const char* table : {"在庫データ", "販売データ", "入庫履歴"})
    written = written && Db().ExecuteAccepted(QStringLiteral("UPDATE %1 SET 品番=%2 WHERE 品番=%3")
                                                   .arg(QString::fromUtf8(table), to, from));
  written = written &&
            Db().ExecuteAccepted(QStringLiteral("UPDATE 群体マスタ SET 親品番=%1 WHERE 親品番=%2").arg(to, from)) &&
            // Sets that use the item keep it as their component.
            Db().ExecuteAccepted(QStringLiteral("UPDATE 群体マスタ SET 子品番=%1 WHERE 子品番=%2").arg(to, from));
  // A refused statement undoes the others: half a rename would part the
  // item from its history.
  if (!written) {
    RollbackOwn(true);
    return false;
  }
  if (!CommitOwn(true)) return false;
  ReloadStockItem(list, newGoodsTurn, true);
  return true;
}

bool ReloadStockRecord(StockRecord& record, bool recompute) {
  TSLtabCL table;
  if (!table.LoadQueryW(
          Db(), QStringLiteral("SELECT * FROM 在庫データ WHERE 品番=%1").arg(Q(record.品番)),
          true) ||
      table.GetRowCount() == 0)
    return false;
  ReadStockRow(table, 1, record);
  if (recompute) {
    if (record.品番.trimmed().isEmpty() || !kv::RefillItemSums(record.品番)) {
      GlobalShipSummaryList.SumShipmentsByGoods(record.品番);
      GlobalWareSummaryList.Load(record.品番);
    }
    ApplyStockTotals(record);
  }
  record.loaded = true;
  return true;
}

bool LoadAllStock(ClsStockDataList& list) {
  list.ClearItems();
  LoadStockList(list, QStringLiteral("SELECT * FROM 在庫データ"), true);
  return true;
}

bool LoadStockFieldValues(QStringList& values) {
  values.clear();
  TSLtabCL table;
  if (!table.LoadQueryW(Db(), QStringLiteral("SELECT 品番 FROM 在庫データ"), true)) return false;
  for (int r = 1; r <= table.GetRowCount(); ++r)
    values.append(QString::fromStdString(table.GetCell(r, 1)));
  std::sort(values.begin(), values.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
  });
  return true;
}

QString IncrementGoodsTurn(const QString& goodsTurn) { return StepGoodsTurn(goodsTurn, 1); }

QString DecrementGoodsTurn(const QString& goodsTurn) { return StepGoodsTurn(goodsTurn, -1); }

void LoadLastGoodsTurn(ClsStockDataList& list) {
  list.LastGoodsTurn = ReadSystemSetting(LastGoodsTurnName(), QString());
}

void SaveLastGoodsTurn(const ClsStockDataList& list) {
  WriteSystemSetting(LastGoodsTurnName(), list.LastGoodsTurn);
}

void SetLastGoodsTurn(ClsStockDataList& list, const QString& goodsTurn) {
  list.LastGoodsTurn = goodsTurn;
  SaveLastGoodsTurn(list);
}

void NextGoodsTurn(ClsStockDataList& list, QString& result) {
  result.clear();
  while (!list.LastGoodsTurn.isEmpty()) {
    const QString candidate = IncrementGoodsTurn(list.LastGoodsTurn);
    if (candidate.isEmpty()) return;  // no free number within the digits
    if (!ItemExists(candidate)) {
      result = candidate;
      return;
    }
    list.LastGoodsTurn = candidate;
  }
}

bool ChooseStockRecord(const ClsStockDataList& list, const QStringList& goodsTurns,
                       StockRecord& record, const QString& caption, kv::StockRecordChooser& chooser) {
  if (goodsTurns.size() == 1) {
    FindStockInList(list, goodsTurns.front(), record);
    return StockRecordHasGoodsTurn(record);
  }
  if (goodsTurns.size() >= 2) {
    std::vector<kv::StockRecordChooser::Candidate> candidates;
    for (const QString& goodsTurn : goodsTurns) {
      const StockRecord* item = list.FindItem(goodsTurn);
      candidates.push_back({goodsTurn, item ? item->商品名 : QString()});
    }
    const QString chosen = chooser.Choose(candidates, caption);
    if (!chosen.isEmpty()) {
      // A candidate that is not loaded is never a valid choice.
      FindStockInList(list, chosen, record);
      return StockRecordHasGoodsTurn(record);
    }
  }
  StockRecordClearGoodsTurn(record);
  return false;
}

bool ReadSetComposition(StockRecord& record) {
  record.setParts.clear();
  TSLtabCL table;
  if (!table.LoadQueryW(Db(),
                        QStringLiteral("SELECT * FROM 群体マスタ WHERE 親品番=%1 ORDER BY 順位")
                            .arg(Q(record.品番)),
                        true))
    return false;
  for (int r = 1; r <= table.GetRowCount(); ++r) {
    StockSetPart part;
    part.親品番 = QString::fromStdString(table.GetCellByNameW(r, QStringLiteral("親品番")));
    part.子品番 = QString::fromStdString(table.GetCellByNameW(r, QStringLiteral("子品番")));
    const double count = table.GetDoubleByNameW(r, QStringLiteral("個数"));
    part.個数 = kv::IsUnsetDouble(count) ? 0 : count;
    const std::int32_t rank = table.GetIntByNameW(r, QStringLiteral("順位"));
    part.順位 = kv::IsUnsetInt(rank) ? 0 : rank;
    ClsStockDataList component;
    ReloadStockItem(component, part.子品番, false);
    if (component.Count() > 0) part.componentName = component.Items().begin()->second.商品名;
    record.setParts.push_back(std::move(part));
  }
  record.setPartsKnown = true;
  return true;
}
