/*
 * Loads, searches, saves and deletes goods master rows, and copies chosen fields of a master into
 * the stock rows with the same goods ID. Columns are addressed by one numbering, 0 to 20, which
 * GoodsMasterColumnKey turns into a column name and ColumnText into the record's text; Save relies
 * on the two agreeing. Save and ReflectToStock do their database work inside a WriteTransaction,
 * so a failed statement leaves nothing half written. Amounts that are not set travel as
 * kUnsetDouble and show as empty text.
 */
#include "GoodsMasterRecord.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

#include "BlankTrim.h"
#include "EditNumbers.h"
#include "Kvsetsdef.h"
#include "NumberFormat.h"
#include "ProjectSettings.h"
#include "SortSettings.h"
#include "SqlQuote.h"
#include "StockListQuery.h"
#include "StockRecord.h"
#include "TSLtabCL.h"
#include "WriteTransaction.h"
#include "yxDAODataBase.h"

namespace {

const QString kGoodsTable = QStringLiteral("商品マスタ");
const QString kStockTable = QStringLiteral("在庫データ");
const QString kIdColumn = QStringLiteral("商品ID");

yxDAODataBase& Db() { return kv::TheDatabase(); }

// The database's transaction for one write: rolled back unless committed.
// A refused begin still counts a level, which the rollback ends: left open,
// it would refuse every later write of this run.
class WriteTransaction {
 public:
  WriteTransaction() : begun_(Db().BeginTrans()) {}
  // Covers each return that reached neither Commit nor Rollback, the one after a refused begin
  // included.
  ~WriteTransaction() {
    if (!done_) Db().Rollback();
  }
  bool Begun() const { return begun_; }
  bool Commit() {
    // Set before the commit is tried, so the destructor adds no rollback of its own whatever
    // CommitTrans answers.
    done_ = true;
    return Db().CommitTrans();
  }
  void Rollback() {
    done_ = true;
    Db().Rollback();
  }

 private:
  bool begun_;
  bool done_ = false;
};

// False when no row matches and also when the query itself fails. It opens no transaction, so Save
// can call it inside its own.
bool ExistsInOpenDatabase(const QString& id) {
  TSLtabCL table;
  const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = %3")
                          .arg(kGoodsTable, kIdColumn, kv::SqlQuote(id));
  return table.LoadQueryW(Db(), sql, true) && table.GetRowCount() > 0;
}

}  // namespace

// ---- money texts

QString kv::GoodsMasterMoneyText(double value) {
  if (kv::IsUnsetDouble(value)) return QString();
  return FormatNumber(value, 2, 1, true).toQString();
}

QString kv::GoodsMasterGridMoneyText(double value) {
  const QString plain = GoodsMasterMoneyText(value);
  // An unset amount stays blank here and never reaches the separator step.
  if (plain.isEmpty()) return plain;
  return AddThousandsSeparators(plain.toStdString()).toQString();
}

QString kv::GoodsMasterColumnKey(int index) {
  if (index < 0 || index >= kGoodsMasterListItemCount) return QString();
  return GoodsMasterListItemDefaults[std::size_t(index)].key;
}

// ---- construction and copy

void GoodsMasterRecordInit(GoodsMasterRecord& record) { record = GoodsMasterRecord{}; }

// Assigning a fresh record lets go of the old texts; the record can be used again afterwards.
void GoodsMasterRecordFree(GoodsMasterRecord& record) { record = GoodsMasterRecord{}; }

GoodsMasterRecord& GoodsMasterRecordAssign(GoodsMasterRecord& target,
                                           const GoodsMasterRecord& source) {
  target = source;
  return target;
}

// The goods ID must not be a reference to this record's own 商品ID: the reset would empty it before
// it is copied.
void GoodsMasterRecordFromID(GoodsMasterRecord& record, const QString& goodsId) {
  GoodsMasterRecordInit(record);
  record.商品ID = goodsId;
}

void GoodsMasterRecord::ResetRow() { RowNo = 0; }
bool GoodsMasterRecord::SameID(const GoodsMasterRecord& other) const { return 商品ID == other.商品ID; }
bool GoodsMasterRecord::HasID() const { return !商品ID.isEmpty(); }

bool GoodsMasterRecord::ClearID() {
  商品ID.clear();
  return true;
}

// The case numbers must keep the order of GoodsMasterColumnKey, because Save stores text i under
// key i. A number above 20 gives an empty text, and the result is still true.
bool GoodsMasterRecord::ColumnText(unsigned index, QString& text) const {
  switch (index) {
    case 0: text = 商品ID; break;
    case 1: text = 商品名; break;
    case 2: text = 商品説明; break;
    case 3: text = URL; break;
    case 4: text = 備考; break;
    case 5: text = kv::GoodsMasterMoneyText(仕入); break;
    case 6: text = kv::GoodsMasterMoneyText(仕入税); break;
    case 7: text = kv::GoodsMasterMoneyText(予定価格); break;
    case 8: text = kv::GoodsMasterMoneyText(経費１); break;
    case 9: text = kv::GoodsMasterMoneyText(経費２); break;
    case 10: text = 追加１; break;
    case 11: text = 追加２; break;
    case 12: text = 追加３; break;
    case 13: text = 追加４; break;
    case 14: text = 保管場所; break;
    case 15: text = 仕入先; break;
    case 16: text = 担当者; break;
    case 17: text = 単位; break;
    case 18: text = 写真１; break;
    case 19: text = 写真２; break;
    case 20: text = 写真３; break;
    default: text.clear(); break;
  }
  return true;
}

// Cells are found by column name, so the order of the columns in the query does not matter. The
// row number is kept in RowNo; SearchGoodsMasters counts it from 1.
void kv::ReadGoodsMasterRow(const TSLtabCL& table, int row, GoodsMasterRecord& r) {
  const auto text = [&](const char16_t* name) {
    return QString::fromStdString(table.GetCellByNameW(row, QString::fromUtf16(name)));
  };
  const auto money = [&](const char16_t* name) {
    return table.GetDoubleByNameW(row, QString::fromUtf16(name));
  };
  r.商品ID = text(u"商品ID");
  r.商品名 = text(u"商品名");
  r.商品説明 = text(u"商品説明");
  r.URL = text(u"URL");
  r.備考 = text(u"備考");
  r.仕入 = money(u"仕入");
  r.仕入税 = money(u"仕入税");
  r.予定価格 = money(u"予定価格");
  r.経費１ = money(u"経費１");
  r.経費２ = money(u"経費２");
  r.写真１ = text(u"写真１");
  r.写真２ = text(u"写真２");
  r.写真３ = text(u"写真３");
  r.追加１ = text(u"追加１");
  r.追加２ = text(u"追加２");
  r.追加３ = text(u"追加３");
  r.追加４ = text(u"追加４");
  r.保管場所 = text(u"保管場所");
  r.仕入先 = text(u"仕入先");
  r.担当者 = text(u"担当者");
  r.単位 = text(u"単位");
  r.RowNo = row;
}

bool kv::LoadGoodsMasterRows(const QString& sql, std::vector<GoodsMasterRecord>& records) {
  // The rows are taken as the engine hands them out; the column numbers are
  // found at the first.
  std::vector<std::string> names;
  int texts[16] = {};
  int money[5] = {};
  std::vector<GoodsMasterRecord> loaded;
  const std::vector<DbValue>* row = nullptr;
  // The position of a column in the result, or -1 when the query does not return it; text then
  // gives an empty string and number the unset value.
  const auto column = [&](const char16_t* name) {
    const std::string wanted = QString::fromUtf16(name).toStdString();
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == wanted) return int(i);
    return -1;
  };
  // The fields in record order.
  const auto findColumns = [&] {
    // This order must match the fields array in take, and the amounts below must match values5:
    // the two sides are paired by index alone.
    const int t[16] = {column(u"商品ID"), column(u"商品名"), column(u"商品説明"), column(u"URL"),
                       column(u"備考"),   column(u"写真１"), column(u"写真２"),   column(u"写真３"),
                       column(u"追加１"), column(u"追加２"), column(u"追加３"),   column(u"追加４"),
                       column(u"保管場所"), column(u"仕入先"), column(u"担当者"), column(u"単位")};
    const int m[5] = {column(u"仕入"), column(u"仕入税"), column(u"予定価格"), column(u"経費１"), column(u"経費２")};
    std::copy(std::begin(t), std::end(t), texts);
    std::copy(std::begin(m), std::end(m), money);
  };
  // As the query tables read them: NULL and a single blank are empty. A
  // text the row before held in the same field (a unit, a supplier, a
  // description copied from master to master) is shared, not decoded again.
  struct Last {
    std::string stored;
    QString text;
  };
  Last last[16];
  const auto text = [&](int field) {
    const int c = texts[field];
    if (c < 0) return QString();
    const DbValue& v = (*row)[std::size_t(c)];
    if (v.kind() != DbValue::Kind::Text) return v.ToQString();
    const std::string& stored = v.AsStoredText();
    if (stored == " ") return QString();
    Last& before = last[field];
    // The isNull test forces decoding at the first use of a field. Without it an empty stored text
    // in the first row would equal the fresh Last and come back as a null string.
    if (stored != before.stored || before.text.isNull()) {
      before.stored = stored;
      before.text = QString::fromStdString(stored);
    }
    return before.text;
  };
  // NULL, a missing column and a blank text give the unset value, but a text that cannot be read
  // as a number gives 0.0, which counts as a set amount.
  const auto number = [&](int c) {
    if (c < 0) return kv::kUnsetDouble;
    const DbValue& v = (*row)[std::size_t(c)];
    switch (v.kind()) {
      case DbValue::Kind::Null: return kv::kUnsetDouble;
      case DbValue::Kind::Integer: return double(v.AsInteger());
      case DbValue::Kind::Real: return v.AsReal();
      case DbValue::Kind::Text: break;
    }
    const std::string& cell = v.AsStoredText();
    if (cell.empty() || cell == " ") return kv::kUnsetDouble;
    return kv::ReadDisplayReal(QString::fromStdString(cell)).value_or(0.0);
  };
  const auto take = [&](const std::vector<DbValue>& values) {
    // The names are there once the first row arrives. The test has to come before emplace_back,
    // which ends the empty state that marks the first row.
    if (loaded.empty()) findColumns();
    // text and number read through this pointer, so it must be set before they are called; it is
    // used just while this row is being taken.
    row = &values;
    GoodsMasterRecord& r = loaded.emplace_back();
    QString* fields[16] = {&r.商品ID, &r.商品名, &r.商品説明, &r.URL,    &r.備考,     &r.写真１, &r.写真２, &r.写真３,
                           &r.追加１, &r.追加２, &r.追加３,   &r.追加４, &r.保管場所, &r.仕入先, &r.担当者, &r.単位};
    for (int i = 0; i < 16; ++i) *fields[i] = text(i);
    double* values5[5] = {&r.仕入, &r.仕入税, &r.予定価格, &r.経費１, &r.経費２};
    for (int i = 0; i < 5; ++i) *values5[i] = number(money[i]);
    // Taken after the record was added, so the first row gets 1.
    r.RowNo = int(loaded.size());
  };
  try {
    if (!Db().ReadRecords(kv::StoredUtf8(sql), names, take)) return false;
  } catch (const DbError&) {
    return false;
  }
  // The caller's records are replaced only after a complete read; on a failure they keep what they
  // held.
  records = std::move(loaded);
  return true;
}

// ---- save

bool GoodsMasterRecord::Save() const {
  // The trimmed ID is used for the existence test and for the stored cell, so both speak of the
  // same row. A blank ID writes nothing and still counts as success.
  const QString id = kv::TrimBlanks(商品ID);
  if (id.isEmpty()) return true;

  // The row's columns: definitions 0-9, the three pictures, definitions 10-17.
  TSLtabCL table;
  // Table columns count from 1: definitions 0-9 take columns 1-10, the pictures 18-20 take 11-13,
  // and definitions 10-17 take 14-21. The cells are then filled by name, so that loop can run in
  // plain definition order.
  int col = 1;
  for (int i = 0; i <= 9; ++i) table.SetColumnName(col++, kv::GoodsMasterColumnKey(i));
  for (int i = 18; i <= 20; ++i) table.SetColumnName(col++, kv::GoodsMasterColumnKey(i));
  for (int i = 10; i <= 17; ++i) table.SetColumnName(col++, kv::GoodsMasterColumnKey(i));
  for (int i = 0; i < kv::kGoodsMasterColumnCount; ++i) {
    const QString key = kv::GoodsMasterColumnKey(i);
    // Amounts are handed over as numbers instead of the formatted text of ColumnText. Index 7, for
    // example, picks values[2], which is 予定価格.
    if (i >= 5 && i <= 9) {
      const double values[] = {仕入, 仕入税, 予定価格, 経費１, 経費２};
      table.SetDoubleByNameW(1, key, values[i - 5], -1);
    } else if (i == 0) {
      table.SetCellByNameW(1, key, id);
    } else {
      QString text;
      ColumnText(unsigned(i), text);
      table.SetCellByNameW(1, key, text);
    }
  }

  // The existence test runs inside the transaction: the outermost begin
  // takes the write lock, so two running copies adding one goods ID cannot
  // both insert it.
  WriteTransaction trans;
  if (!trans.Begun()) return false;
  QString sql;
  // An existing row is updated with the goods ID as its key, otherwise a new one is inserted. If
  // the statement cannot be built, the test below stops before Execute.
  const bool built = ExistsInOpenDatabase(id)
                         ? table.BuildUpdateSqlW(Db(), 1, kGoodsTable, QStringList{kIdColumn}, sql)
                         : table.BuildInsertSqlW(Db(), 1, kGoodsTable, sql);
  if (!built || !Db().Execute(sql)) {
    trans.Rollback();
    return false;
  }
  return trans.Commit();
}

// ---- reflect into the stock rows

bool GoodsMasterRecord::ReflectToStock() const {
  const ProjectSettingsRecord& s = ProjectSettings;
  struct TextField {
    bool on;
    const char16_t* column;
    const QString* value;
  };
  struct MoneyField {
    bool on;
    const char16_t* column;
    double value;
  };
  // Appended to each statement, hence the leading blank. It compares with 商品ID as the record holds
  // it, without the trimming Save does.
  const QString where = QStringLiteral(" WHERE %1=%2").arg(kIdColumn, kv::SqlQuote(商品ID));
  std::vector<QString> statements;
  // One UPDATE for each field switched on in the settings. An empty text is written as well and
  // replaces what the stock row holds, whereas money leaves out an unset amount. With only 商品名 and
  // 仕入 switched on and 仕入 unset, a single statement results.
  const auto text = [&](const TextField& f) {
    if (f.on)
      statements.push_back(QStringLiteral("UPDATE %1 SET %2=%3")
                               .arg(kStockTable, QString::fromUtf16(f.column), kv::SqlQuote(*f.value)) +
                           where);
  };
  const auto money = [&](const MoneyField& f) {
    if (!f.on || kv::IsUnsetDouble(f.value)) return;
    // The amount stands unquoted in the statement, so it takes the plain money text and not the
    // grid form with its thousands separators.
    statements.push_back(QStringLiteral("UPDATE %1 SET %2=%3")
                             .arg(kStockTable, QString::fromUtf16(f.column),
                                  kv::GoodsMasterMoneyText(f.value)) +
                         where);
  };
  text({s.GMREFLECT_TRADENAME, u"商品名", &商品名});
  text({s.GMREFLECT_PRDEXPLAN, u"商品説明", &商品説明});
  text({s.GMREFLECT_URL, u"URL", &URL});
  text({s.GMREFLECT_NOTE, u"備考", &備考});
  money({s.GMREFLECT_STOCKINGFEE, u"仕入", 仕入});
  money({s.GMREFLECT_STOCKINGTAX, u"仕入税", 仕入税});
  money({s.GMREFLECT_PLANNEDPRICE, u"予定価格", 予定価格});
  money({s.GMREFLECT_COST1, u"経費１", 経費１});
  money({s.GMREFLECT_COST2, u"経費２", 経費２});
  text({s.GMREFLECT_EXSTR1, u"追加１", &追加１});
  text({s.GMREFLECT_EXSTR2, u"追加２", &追加２});
  text({s.GMREFLECT_EXSTR3, u"追加３", &追加３});
  text({s.GMREFLECT_EXSTR4, u"追加４", &追加４});
  text({s.GMREFLECT_STOCKPLACE, u"保管場所", &保管場所});
  text({s.GMREFLECT_CHARGEPERSON, u"担当者", &担当者});
  text({s.GMREFLECT_SUPPLIERNAME, u"仕入先", &仕入先});
  text({s.GMREFLECT_UNIT, u"単位", &単位});

  // The statements are complete before the transaction begins, so the database is held just for
  // the writes. With no field switched on, an empty transaction is committed and the result is
  // true.
  WriteTransaction trans;
  if (!trans.Begun()) return false;
  for (const QString& sql : statements) {
    // A statement that reaches no stock row is accepted; one the database
    // refuses undoes the whole reflect.
    if (!Db().ExecuteAccepted(sql)) {
      trans.Rollback();
      return false;
    }
  }
  return trans.Commit();
}

// ---- lookups

bool GoodsMasterExists(const QString& goodsId) {
  return ExistsInOpenDatabase(kv::TrimBlanks(goodsId));
}

bool DeleteGoodsMaster(const QString& goodsId) {
  // A goods ID without a master gives false before any write is started.
  if (!GoodsMasterExists(goodsId)) return false;
  const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = %3")
                          .arg(kGoodsTable, kIdColumn, kv::SqlQuote(goodsId));
  return kv::RunWriteTransaction([&](yxDAODataBase& db) { return db.Execute(sql); });
}

namespace {

// The comparison is exact: a key that differs in letter case from the defined column name is
// refused.
bool IsGoodsMasterKey(const QString& key) {
  return std::any_of(GoodsMasterListItemDefaults.begin(), GoodsMasterListItemDefaults.end(),
                     [&](const ItemDef& d) { return d.key == key; });
}

}  // namespace

QString kv::GoodsMasterLoadSql(const SortSetting& keys) {
  // Terms follow the order of the sort keys, so the first one accepted sorts foremost. When none
  // is accepted, ORDER BY is left out and the rows come in whatever order the engine gives.
  QString sql = QStringLiteral("SELECT * FROM %1").arg(kGoodsTable);
  QStringList terms;
  for (const SortKey& key : keys.keys) {
    // The column names come from the settings file: only goods-master
    // columns may stand in the statement.
    if (!SortKeyIsSet(key) || !IsGoodsMasterKey(key.columnName)) continue;
    terms << OrderTerm(key);
  }
  if (!terms.isEmpty()) sql += QLatin1Char(' ') + OrderByClause(terms);
  return sql;
}

bool SearchGoodsMasters(const QString& pattern, std::vector<GoodsMasterRecord>& records) {
  // Emptied first, so an empty pattern or a failed query leaves no earlier results behind, unlike
  // LoadGoodsMasterRows. False also means that nothing matched.
  records.clear();
  if (pattern.isEmpty()) return false;
  const QString quoted = kv::SqlQuote(pattern);
  // The pattern goes to LIKE as given, so any wildcards must come from the caller. The arg call
  // with several arguments replaces its markers in one pass, so a pattern that contains %1 is not
  // filled in again.
  const QString sql = QStringLiteral("SELECT * FROM %1 WHERE (%2 LIKE %3) or (%4 LIKE %3)")
                          .arg(kGoodsTable, kIdColumn, quoted, QStringLiteral("商品名"));
  TSLtabCL table;
  if (!table.LoadQueryW(Db(), sql, true)) return false;
  const int rows = table.GetRowCount();
  // A negative count would turn into a huge size when cast, so it is reserved as 0.
  records.reserve(std::size_t(rows > 0 ? rows : 0));
  for (int row = 1; row <= rows; ++row) {
    GoodsMasterRecord record;
    kv::ReadGoodsMasterRow(table, row, record);
    records.push_back(std::move(record));
  }
  return !records.empty();
}

// Going through Save, this overwrites an existing master of the same goods ID in its columns,
// empty texts included, or adds a new one. A stock record with a blank goods ID stores nothing and
// still gives true.
bool StockRecordSaveToGoodsMaster(const StockRecord& stock) {
  GoodsMasterRecord r;
  r.商品ID = stock.商品ID;
  r.商品名 = stock.商品名;
  r.商品説明 = stock.商品説明;
  r.URL = stock.URL;
  r.備考 = stock.備考;
  r.仕入 = stock.仕入;
  r.仕入税 = stock.仕入税;
  r.予定価格 = stock.予定価格;
  r.経費１ = stock.経費１;
  r.経費２ = stock.経費２;
  r.写真１ = stock.写真１;
  r.写真２ = stock.写真２;
  r.写真３ = stock.写真３;
  r.追加１ = stock.追加１;
  r.追加２ = stock.追加２;
  r.追加３ = stock.追加３;
  r.追加４ = stock.追加４;
  r.保管場所 = stock.保管場所;
  r.仕入先 = stock.仕入先;
  r.担当者 = stock.担当者;
  r.単位 = stock.単位;
  return r.Save();
}
