/*
 * Moves the search condition held in the global SrchCond to and from a row of 検索条件マスタ, and builds
 * SQL range conditions from pairs of bounds. kStoredFields ties each column to a record member;
 * clearing, the emptiness test, reading and writing all walk it, with std::visit choosing the
 * treatment by member type. Table cells are text, so figures are converted on the way in and out.
 * Writing and renaming first look for the ID to choose between UPDATE and INSERT, then run the
 * statement in a transaction. The range builders share one template and use neither the table nor
 * SrchCond.
 */
#include "Srchconddef.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "MoneyAmount.h"
#include "NumberFormat.h"
#include "ProjectSettings.h"
#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "WriteTransaction.h"
#include "yxDAODataBase.h"

SrchCondRecord SrchCond;

namespace {

const QString kTable = QStringLiteral("検索条件マスタ");
const QString kIdColumn = QStringLiteral("検索ID");
// Part of neither kStoredFields nor kColumns, so the row built by WriteSearchCondition has no such
// cell; RenameSearchCondition and GetSearchConditionName handle the name on their own.
const QString kNameColumn = QStringLiteral("検索名称１５２１");

using R = SrchCondRecord;
using Member = std::variant<QString R::*, std::int32_t R::*, double R::*>;

// The stored fields in record order, each with its column.
struct StoredField {
  // UTF-8 text, turned into a QString with fromUtf8 wherever it is used.
  const char* column;
  Member member;
};

const StoredField kStoredFields[] = {
    {"棚卸", &R::stockTaking},
    {"通し番号下限", &R::serialFrom},
    {"通し番号上限", &R::serialTo},
    {"商品ID", &R::goodsId},
    {"品番", &R::goodsTurn},
    {"商品名", &R::goodsName},
    {"商品説明", &R::description},
    {"URL", &R::url},
    {"備考", &R::remarks},
    {"追加１", &R::extra1},
    {"追加２", &R::extra2},
    {"追加３", &R::extra3},
    {"追加４", &R::extra4},
    {"保管場所", &R::storagePlace},
    {"担当者", &R::chargePerson},
    {"仕入数下限", &R::purchaseCountFrom},
    {"仕入数上限", &R::purchaseCountTo},
    {"下限_仕入", &R::purchaseFrom},
    {"上限_仕入", &R::purchaseTo},
    {"仕入れ税下限", &R::purchaseTaxFrom},
    {"仕入れ税上限", &R::purchaseTaxTo},
    {"経費１下限", &R::expense1From},
    {"経費１上限", &R::expense1To},
    {"経費２下限", &R::expense2From},
    {"経費２上限", &R::expense2To},
    {"下限_原価", &R::costFrom},
    {"上限_原価", &R::costTo},
    {"下限_予定価格", &R::plannedPriceFrom},
    {"上限_予定価格", &R::plannedPriceTo},
    {"下限_仕入日", &R::purchaseDateFrom},
    {"上限_仕入日", &R::purchaseDateTo},
    {"下限_初回仕入日", &R::firstPurchaseDateFrom},
    {"上限_初回仕入日", &R::firstPurchaseDateTo},
    {"在庫数下限", &R::stockFrom},
    {"在庫数上限", &R::stockTo},
    {"出庫数下限", &R::shippedFrom},
    {"出庫数上限", &R::shippedTo},
    {"在庫金額下限", &R::stockValueFrom},
    {"在庫金額上限", &R::stockValueTo},
    {"振込金額下限", &R::transferFrom},
    {"振込金額上限", &R::transferTo},
    {"販売価格下限", &R::sellingPriceFrom},
    {"販売価格上限", &R::sellingPriceTo},
    {"手数料下限", &R::feeFrom},
    {"手数料上限", &R::feeTo},
    {"粗利下限", &R::grossProfitFrom},
    {"粗利上限", &R::grossProfitTo},
    {"出庫経費下限", &R::shippingExpenseFrom},
    {"出庫経費上限", &R::shippingExpenseTo},
    {"出庫先", &R::destination},
    {"販売日下限", &R::salesDateFrom},
    {"販売日上限", &R::salesDateTo},
    {"仕入先", &R::supplier},
    {"単位", &R::unit},
    {"発注点チェック", &R::reorderCheck},
    {"発注点下限", &R::reorderPointFrom},
    {"発注点上限", &R::reorderPointTo},
    {"発注量下限", &R::orderQuantityFrom},
    {"発注量上限", &R::orderQuantityTo},
};
// The 60 entries of kColumns less 検索ID, which is a parameter and not a member of the record. A new
// field needs an entry in both arrays and both counts raised; the arrays may differ in order,
// because cells are addressed by column name.
static_assert(std::size(kStoredFields) == 59);

// The table's columns in creation order.
// clang-format off
const char* const kColumns[] = {
    "検索ID", "棚卸", "品番", "通し番号下限", "通し番号上限", "商品ID", "商品名", "商品説明",
    "下限_仕入", "上限_仕入", "下限_原価", "上限_原価", "下限_予定価格", "上限_予定価格",
    "下限_仕入日", "上限_仕入日", "下限_初回仕入日", "上限_初回仕入日", "URL", "備考", "追加１",
    "追加２", "追加３", "追加４", "保管場所", "担当者", "仕入数下限", "仕入数上限", "仕入れ税下限",
    "仕入れ税上限", "経費１下限", "経費１上限", "経費２下限", "経費２上限", "在庫数下限",
    "在庫数上限", "出庫数下限", "出庫数上限", "在庫金額下限", "在庫金額上限", "販売価格下限",
    "販売価格上限", "手数料下限", "手数料上限", "振込金額下限", "振込金額上限", "粗利下限",
    "粗利上限", "出庫経費下限", "出庫経費上限", "出庫先", "販売日下限", "販売日上限",
    "発注点チェック", "発注点下限", "発注点上限", "発注量下限", "発注量上限", "仕入先", "単位"};
// clang-format on
static_assert(std::size(kColumns) == 60);

// One overload for each alternative of Member, so the same visitor serves all fields: text is
// unset when empty, a figure when it holds its unset marker.
bool IsSet(const QString& text) { return !text.isEmpty(); }
bool IsSet(std::int32_t value) { return !kv::IsUnsetInt(value); }
bool IsSet(double value) { return !kv::IsUnsetDouble(value); }

// Used both for stored cells and for the bounds of real ranges, so the two cut decimals alike:
// 12.349 becomes 12.34.
QString RealText(double value) { return FormatNumber(value, 2, 1, true).toQString(); }

// Leaves freeWord as it was, since that member is not in kStoredFields; SrchCondInit resets the
// whole record.
void ClearStoredFields(SrchCondRecord& cond) {
  const SrchCondRecord blank;
  for (const StoredField& f : kStoredFields)
    std::visit([&](auto m) { cond.*m = blank.*m; }, f.member);
}

// The ID is quoted as text because its column is declared VarChar(255) like the others.
QString WhereId(const QString& id) { return kIdColumn + QStringLiteral("=") + kv::SqlQuote(id); }

// Runs one statement that must change a row in a transaction of its own;
// the statements before it (deletions, which may find nothing) must only
// not be refused.
bool RunWrite(const std::vector<QString>& deletions, const QString& write) {
  return kv::RunWriteTransaction([&](yxDAODataBase& db) {
    for (const QString& sql : deletions)
      if (!db.ExecuteAccepted(sql)) return false;
    return db.Execute(write);
  });
}

}  // namespace

namespace kv {

// Accepts digits, commas at any place and a minus as the first character; anything else makes the
// whole text unset. "1,234" gives 1234 and "-5" gives -5, while "12a", "+5", an empty text and one
// longer than 32 characters give kUnsetInt.
std::int32_t ParseStoredInt(const QString& text) {
  if (text.isEmpty() || text.size() > 32) return kUnsetInt;
  bool negative = false;
  std::int64_t value = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (c == u',') continue;
    if (c == u'-' && i == 0) {
      negative = true;
      continue;
    }
    if (c < u'0' || c > u'9') return kUnsetInt;
    // Capping at 2^32 in each round keeps 32 digits from overflowing the 64-bit value, yet stays
    // outside the 32-bit range so that the clamp below still sees an excess: "9999999999" is
    // capped at 4294967296 and returned as 2147483647.
    value = std::min<std::int64_t>(value * 10 + (c - u'0'), std::int64_t(1) << 32);
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace kv

void SrchCondInit(SrchCondRecord& cond) { cond = SrchCondRecord(); }

// The members own their text, so assigning a blank record releases it; the record can be used
// again afterwards without SrchCondInit.
void SrchCondFree(SrchCondRecord& cond) { cond = SrchCondRecord(); }

bool IsSrchCondEmpty(const SrchCondRecord& cond) {
  // Tested apart from the loop because the free word is not a stored field.
  if (IsSet(cond.freeWord)) return false;
  for (const StoredField& f : kStoredFields) {
    const bool set = std::visit([&](auto m) { return IsSet(cond.*m); }, f.member);
    if (set) return false;
  }
  return true;
}

void SearchConditionColumns(QStringList& columns) {
  columns.clear();
  for (const char* c : kColumns) columns.append(QString::fromUtf8(c));
}

// Gives just the statement text; running it is left to the caller. Figures and dates become
// VarChar(255) too, which is why reading has to parse them and writing has to format them.
QString CreateSearchConditionTable() {
  QStringList columns;
  SearchConditionColumns(columns);
  QStringList declared;
  for (const QString& c : columns) declared.append(c + QStringLiteral(" VarChar(255)"));
  return QStringLiteral("CREATE TABLE ") + kTable + QStringLiteral(" (") +
         declared.join(QLatin1Char(',')) + QStringLiteral(")");
}

bool ReadSearchCondition(const QString& id) {
  TSLtabCL table;
  const bool loaded = table.LoadQueryW(
      kv::TheDatabase(),
      QStringLiteral("SELECT * FROM ") + kTable + QStringLiteral(" WHERE ") + WhereId(id), true);
  // A refused query, no row and several rows of one ID are treated alike: the stored fields become
  // unset and freeWord stays. The result is true here as well, so it does not tell the caller
  // whether a condition was found.
  if (!loaded || table.GetRowCount() != 1) {
    ClearStoredFields(SrchCond);
    return true;
  }
  for (const StoredField& f : kStoredFields) {
    const QString cell =
        QString::fromStdString(table.GetCellByNameW(1, QString::fromUtf8(f.column)));
    // Each alternative of Member gets its own instance of the lambda, and if constexpr drops the
    // branches that would not compile for it, such as assigning text to an int member.
    std::visit(
        [&](auto m) {
          using M = decltype(m);
          if constexpr (std::is_same_v<M, QString R::*>)
            SrchCond.*m = cell;
          else if constexpr (std::is_same_v<M, std::int32_t R::*>)
            SrchCond.*m = kv::ParseStoredInt(cell);
          else
            SrchCond.*m = kv::ParseTaxRatio(cell);  // the program's reading of stored decimals
        },
        f.member);
  }
  return true;
}

// Saves the current content of SrchCond under the ID. freeWord is not saved, as no column belongs
// to it.
bool WriteSearchCondition(const QString& id) {
  yxDAODataBase& db = kv::TheDatabase();
  TSLtabCL existing;
  const bool counted =
      existing.LoadQueryW(db,
                          QStringLiteral("SELECT ") + kIdColumn + QStringLiteral(" FROM ") +
                              kTable + QStringLiteral(" WHERE ") + WhereId(id),
                          true);
  // One existing row is updated; when the ID is not there yet, the row is inserted.
  const bool update = counted && existing.GetRowCount() == 1;

  QStringList columns;
  SearchConditionColumns(columns);
  TSLtabCL row;
  // Columns are numbered from 1 and must be named before the loop below can set cells by name.
  for (int c = 0; c < columns.size(); ++c) row.SetColumnName(c + 1, columns[c]);
  bool filled = row.SetCellByNameW(1, kIdColumn, id);
  for (const StoredField& f : kStoredFields) {
    const QString column = QString::fromUtf8(f.column);
    // An unset figure is written as an empty cell, not as its marker value, and ParseStoredInt
    // turns an empty cell back into kUnsetInt.
    const QString text = std::visit(
        [&](auto m) -> QString {
          using M = decltype(m);
          const auto& value = SrchCond.*m;
          if constexpr (std::is_same_v<M, QString R::*>)
            return value;
          else if constexpr (std::is_same_v<M, std::int32_t R::*>)
            return IsSet(value) ? QString::number(value) : QString();
          else
            return IsSet(value) ? RealText(value) : QString();
        },
        f.member);
    // The call stands before && so that it runs even after an earlier failure; filled remembers
    // whether any cell was refused, and then no SQL is built.
    filled = row.SetCellByNameW(1, column, text) && filled;
  }
  if (!filled) return false;

  QString sql;
  // 検索ID is handed over as the key column of the UPDATE, the other columns being the content.
  const bool built = update ? row.BuildUpdateSqlW(db, 1, kTable, {kIdColumn}, sql)
                            : row.BuildInsertSqlW(db, 1, kTable, sql);
  if (!built) return false;
  // No deletions come first; the statement itself must change a row, or the transaction fails and
  // false is returned.
  return RunWrite({}, sql);
}

// Uses ExecuteAccepted, so deleting an ID that has no row still succeeds; false means that the
// transaction failed.
bool DeleteSearchCondition(const QString& id) {
  return kv::RunWriteTransaction([&](yxDAODataBase& db) {
    return db.ExecuteAccepted(QStringLiteral("DELETE FROM ") + kTable + QStringLiteral(" WHERE ") +
                              WhereId(id));
  });
}

// Gives the condition a name, creating a row for the ID if there is none. SrchCond is neither read
// nor changed.
bool RenameSearchCondition(const QString& id, const QString& name) {
  yxDAODataBase& db = kv::TheDatabase();
  TSLtabCL existing;
  const bool loaded = existing.LoadQueryW(
      db,
      QStringLiteral("SELECT ") + kIdColumn + QStringLiteral(",") + kNameColumn +
          QStringLiteral(" FROM ") + kTable + QStringLiteral(" WHERE ") + WhereId(id),
      true);
  // A refused query counts as no row, which leads to the INSERT without a deletion before it.
  const int rows = loaded ? existing.GetRowCount() : 0;
  const bool update =
      rows == 1 &&
      !QString::fromStdString(existing.GetCellByNameW(1, kIdColumn)).trimmed().isEmpty();

  // Names just the ID and the name, so the stored search fields are not part of the statement.
  TSLtabCL row;
  row.SetColumnName(1, kIdColumn);
  row.SetColumnName(2, kNameColumn);
  if (!row.SetCellByNameW(1, kIdColumn, id) || !row.SetCellByNameW(1, kNameColumn, name))
    return false;
  QString sql;
  const bool built = update ? row.BuildUpdateSqlW(db, 1, kTable, {kIdColumn}, sql)
                            : row.BuildInsertSqlW(db, 1, kTable, sql);
  if (!built) return false;
  // Several rows of one ID are replaced by the new one in the same
  // transaction, so that a failed insert keeps them.
  std::vector<QString> deletions;
  // With several rows update is false, so sql is an INSERT. The new row carries ID and name alone;
  // the search fields of the deleted rows are not copied over.
  if (rows >= 2)
    deletions.push_back(QStringLiteral("DELETE FROM ") + kTable + QStringLiteral(" WHERE ") +
                        WhereId(id));
  return RunWrite(deletions, sql);
}

// An empty result can mean a refused query, no row, several rows of the ID or a blank name. Cell
// (1, 1) is the name, the one column selected.
QString GetSearchConditionName(const QString& id) {
  TSLtabCL table;
  const bool loaded =
      table.LoadQueryW(kv::TheDatabase(),
                       QStringLiteral("SELECT ") + kNameColumn + QStringLiteral(" FROM ") + kTable +
                           QStringLiteral(" WHERE ") + WhereId(id),
                       true);
  if (!loaded || table.GetRowCount() != 1) return QString();
  return QString::fromStdString(table.GetCell(1, 1)).trimmed();
}

namespace {

// Both ends are inclusive: bounds 5 and 10 give "column BETWEEN 5 AND 10", a lower bound alone
// "column >= 5", an upper bound alone "column <= 10". With neither, out is emptied and the result
// is false, so a caller can leave the condition out. The column goes into the SQL as it stands;
// text turns a bound into its SQL form and is called for set bounds only.
template <typename T, typename Text>
bool BuildRange(QString& out, const QString& column, const T& lower, const T& upper, Text text) {
  const bool hasLower = IsSet(lower);
  const bool hasUpper = IsSet(upper);
  if (hasLower && hasUpper)
    out =
        column + QStringLiteral(" BETWEEN ") + text(lower) + QStringLiteral(" AND ") + text(upper);
  else if (hasLower)
    out = column + QStringLiteral(" >= ") + text(lower);
  else if (hasUpper)
    out = column + QStringLiteral(" <= ") + text(upper);
  else
    out.clear();
  return hasLower || hasUpper;
}

}  // namespace

// A bound of kUnsetInt leaves its side open.
bool BuildNumberRangeCondition(QString& out, const QString& column, std::int32_t lower,
                               std::int32_t upper) {
  return BuildRange(out, column, lower, upper, [](std::int32_t v) { return QString::number(v); });
}

namespace {

// A real bound is a figure as the list shows it (two decimals, cut toward
// 0), while the stored amounts keep the currency's four decimals: the
// bound takes in every value the list shows as it, reaching 0.0099 past it
// away from 0 (an upper bound of 0 or more, a lower bound of 0 or less).
QString RealBoundText(double bound, bool upper) {
  if (!IsSet(bound)) return QString();
  const QString shown = RealText(bound);
  // Starts from the cut text, not from the bound itself: an upper bound of 12.349 is shown as
  // 12.34, becomes 123400 units, and with 99 added ends as 12.3499.
  const std::optional<std::int64_t> units = kv::MoneyUnits(shown.toDouble());
  // Bounds on the side nearer 0 need no widening. A lower bound of 12.5 already takes in 12.5000
  // to 12.5099, all shown as 12.50, and an upper bound of -3 takes in -3.0099 to -3.0000. A lower
  // bound of -3 does need it and becomes -3.0099. Without a unit figure the shown text is used
  // unchanged.
  if (!units || (upper ? *units < 0 : *units > 0)) return shown;
  return FormatNumber(kv::MoneyDouble(*units + (upper ? 99 : -99)), 4, 1, true).toQString();
}

}  // namespace

// The bounds are turned into text first, so BuildRange tests them with the text overload of IsSet;
// an unset bound arrives as empty text and leaves its side open. The lambda passes the finished
// figures through unquoted.
bool BuildRealRangeCondition(QString& out, const QString& column, double lower, double upper) {
  return BuildRange(out, column, RealBoundText(lower, false), RealBoundText(upper, true),
                    [](const QString& text) { return text; });
}

// Quoting takes place after the test for set bounds, so an empty bound leaves its side open
// instead of becoming a quoted empty text.
bool BuildTextRangeCondition(QString& out, const QString& column, const QString& lower,
                             const QString& upper) {
  return BuildRange(out, column, lower, upper, [](const QString& v) { return kv::SqlQuote(v); });
}
