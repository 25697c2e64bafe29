// A record's row written three ways against a real project database: bound
// straight from the record's cells (what the imports use), through a query
// table's prepared statement and through the literal statement the single
// writes use. Every way must store the same cells with the same types.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "../../foundation/core/tests/DatabaseTestSupport.h"
#include "ProjectDataTestSupport.h"
#include "RowStatements.h"
#include "SalesDataList.h"
#include "SqlQuote.h"
#include "StockRecord.h"
#include "TSLtabCL.h"
#include "WarehousingHistoryList.h"
#include "yxDAODataBase.h"

namespace {

// Writes the same record row to a project database in three ways and checks that each leaves an
// identical stored row. The tests fill a record, turn it into a kv::RecordRow and hand it to
// ExpectSameStoredRows, which clears the key, writes, and reads the cells back for each way in
// turn. The ways share one database and one key, so clearing between writes is what keeps their
// results apart. Comparison is on storage type as well as value.
QString U(const char* text) { return QString::fromUtf8(text); }
yxDAODataBase& Db() { return kv::TheDatabase(); }

using Rows = std::vector<std::vector<std::string>>;

// The helpers are static because the only state they share is the database behind Db(); rows left
// there would be visible to the next write with the same key.
class RecordRowBindingTest : public kvtest::ProjectDbTest {
 protected:
  // The stored rows of `key` in the table: each cell as its type and its
  // quoted form (exact for reals), in the table's column order.
  static Rows Stored(const QString& table, const QString& keyColumn, const QString& key) {
    std::vector<TableFieldInfo> fields;
    EXPECT_TRUE(Db().GetTableFields(table, fields));
    QString select;
    for (const TableFieldInfo& f : fields) {
      const QString name = QString::fromStdString(f.name);
      // Asking for typeof beside the value separates cells that look alike, such as the text 1 and
      // the integer 1.
      select += (select.isEmpty() ? QString() : QStringLiteral(",")) +
                QStringLiteral("typeof(%1),quote(%1)").arg(name);
    }
    // The key goes through SqlQuote because the test keys hold quotes themselves, as in S'1, which
    // would otherwise end the literal early.
    const std::string sql =
        (QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + table +
         QStringLiteral(" WHERE ") + keyColumn + QStringLiteral("=") + kv::SqlQuote(key))
            .toStdString();
    Rows rows = testdb::Query(Db(), sql);
    rows.erase(rows.begin());  // the names
    return rows;
  }

  static void Clear(const QString& table, const QString& keyColumn, const QString& key) {
    // ASSERT needs a void function and returns only from Clear; the caller carries on with the
    // test after a failure.
    ASSERT_TRUE(Db().ExecuteAccepted(
        QStringLiteral("DELETE FROM %1 WHERE %2=").arg(table, keyColumn) + kv::SqlQuote(key)));
  }

  // Writes the row each way (after `before`, which lays down what an update
  // finds) and expects the same stored rows from every way.
  static void ExpectSameStoredRows(const std::string& label, const QString& table,
                                   const QString& keyColumn, const QString& key,
                                   const kv::RecordRow& row, const QStringList& updateKeys,
                                   const std::function<void()>& before = {}) {
    SCOPED_TRACE(label);
    // An empty key list selects an insert, so an update must name at least one key column.
    const bool update = !updateKeys.isEmpty();
    // The order matters: Clear removes what the previous way stored, then before() lays down the
    // row an update needs, then the write runs. A failed write is reported, but the rows are still
    // read and returned.
    const auto writeOneWay = [&](const std::function<bool()>& write) {
      Clear(table, keyColumn, key);
      if (before) before();
      EXPECT_TRUE(write());
      return Stored(table, keyColumn, key);
    };

    kv::PreparedRows direct;
    const Rows bound = writeOneWay(
        [&] { return update ? direct.Update(row, table, updateKeys) : direct.Insert(row, table); });

    kv::PreparedRows viaTable;
    const Rows fromTable = writeOneWay([&] {
      TSLtabCL t;
      // The row is placed at index 1 of a fresh table, and the statement builders below are given
      // the same index.
      if (!row.WriteTo(t, 1)) return false;
      std::vector<std::string> keys;
      for (const QString& k : updateKeys) keys.push_back(k.toStdString());
      std::string sql;
      std::vector<DbValue> values;
      const bool built =
          update ? t.BuildUpdateStatement(Db(), 1, table.toStdString(), keys, sql, values)
                 : t.BuildInsertStatement(Db(), 1, table.toStdString(), sql, values);
      return built && viaTable.Execute(sql, values);
    });

    const Rows literal = writeOneWay([&] {
      TSLtabCL t;
      if (!row.WriteTo(t, 1)) return false;
      QString sql;
      const bool built = update ? t.BuildUpdateSqlW(Db(), 1, table, updateKeys, sql)
                                : t.BuildInsertSqlW(Db(), 1, table, sql);
      return built && Db().Execute(sql);
    });

    // Without this check three ways that stored nothing would compare equal, for example updates
    // whose key matched no row.
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound, fromTable);
    EXPECT_EQ(bound, literal);
    Clear(table, keyColumn, key);
  }
};

TEST_F(RecordRowBindingTest, StockRowsStoreTheSameCellsInsertedOrUpdated) {
  struct Case {
    const char* label;
    std::function<void(StockRecord&)> fill;
  };
  const Case cases[] = {
      {"quotes, line breaks, digits in text columns",
       [](StockRecord& r) {
         r.品番 = U("Q'1\"x");
         r.商品名 = U("It's \"quoted\" 'twice''");
         // Text made of digits shows whether a way turns it into a number: 00123 would lose its
         // zeros, and 1e5 below would become 100000.
         r.商品ID = U("00123");
         r.備考 = U("1e5");
         r.商品説明 = U("一行目\r\n二行目 'x'");
         r.仕入日 = U("2026/12/14");
         r.仕入 = 1200;
         r.仕入個数 = 3;
       }},
      {"unset and zero numbers, empty texts",
       [](StockRecord& r) {
         r.品番 = U("EMPTY-1");
         r.仕入 = 0;
         r.仕入税 = kv::kUnsetDouble;
         r.通し番号 = kv::kUnsetInt;
         r.商品名 = QString();
         r.仕入日 = QString();
       }},
      {"money to four decimals, fractions in integer columns",
       [](StockRecord& r) {
         r.品番 = U("MONEY-1");
         r.仕入 = 1234.5678;
         r.仕入税 = 0.0001;
         r.経費１ = -98765.4321;
         // As a double this sum is 0.30000000000000004, not 0.3, so ways that carry a different
         // number of digits can be told apart.
         r.原価 = 0.1 + 0.2;
         r.仕入個数 = 2.5;
         r.棚卸 = 1;
         r.フォルダＩＤ = -1;
       }},
      {"big numbers",
       [](StockRecord& r) {
         r.品番 = U("BIG-1");
         r.通し番号 = INT_MAX;
         // The ends of the currency range, and a fraction the money column
         // still stores exactly.
         r.仕入 = 922337203685477;
         // Counted in ten-thousandths this is -9223372036854770000, just inside the signed 64-bit
         // limit of 9223372036854775807; one whole unit further out would pass it.
         r.経費２ = -922337203685477;
         r.経費１ = 99999999.9999;
         r.仕入個数 = 12345678901234.0;
         // Far smaller than the fourth decimal, so rounding to four places would leave zero.
         r.原価 = -1e-7;
         r.isSet = true;
       }},
  };
  const QString table = U("在庫データ"), key = U("品番");
  for (const Case& c : cases) {
    // A new record for each case keeps values set by one fill out of the next.
    StockRecord r;
    c.fill(r);
    const kv::RecordRow row = StockRecordRow(r);
    ExpectSameStoredRows(std::string(c.label) + " (insert)", table, key, r.品番, row, {});
    // Over a row that holds other values in every column, totals included.
    ExpectSameStoredRows(std::string(c.label) + " (update)", table, key, r.品番, row, {key}, [&] {
      // Runs before each of the three updates, since Clear has just deleted the row. It uses the
      // record's own 品番, so the update finds it by key. A failing ASSERT here leaves only this
      // lambda.
      ASSERT_TRUE(Db().Execute(
          QStringLiteral(
              "INSERT INTO 在庫データ (品番,商品名,仕入,原価,仕入個数,在庫数,販売価格,商品説明) "
              "VALUES (%1,'old',9,9.99,9,7,5.5,'old')")
              .arg(kv::SqlQuote(r.品番))));
    });
  }
}

TEST_F(RecordRowBindingTest, HistoryRowsStoreTheSameCells) {
  // Both history tables are looked up by ID, not by 品番, so one id serves the sale and the receipt.
  const QString id = U("{00000000-0000-0000-0000-000000000001}");
  SalesDataRecord sale;
  sale.品番 = U("S'1");
  sale.ID = id;
  sale.出庫数 = 2.5;
  sale.出庫経費 = 0.0001;
  sale.販売価格 = 1234.5678;
  sale.手数料 = kv::kUnsetDouble;
  sale.振込金額 = 0;
  // A double still holds the half exactly at this size, and in ten-thousandths the value is
  // -9223372036854775000, within the signed 64-bit range.
  sale.粗利 = -922337203685477.5;
  sale.販売日 = U("2026/12/14");
  sale.時刻 = U("09:05:00");
  sale.出庫先 = U("O'Brien \"商店\"");
  sale.出庫情報 = U("一行目\r\n二行目");
  sale.住所 = QString();
  sale.電話番号 = U("0123");
  sale.種別 = 2;
  sale.通し番号 = kv::kUnsetInt;
  ExpectSameStoredRows("sale", U("販売データ"), U("ID"), id, SalesRecordRow(sale), {});
  // The same record and ID can be inserted again because the helper clears the key before each
  // write. Only the serial and the now empty text differ from the first pass.
  sale.通し番号 = INT_MAX;
  sale.出庫情報.clear();
  ExpectSameStoredRows("sale, big serial", U("販売データ"), U("ID"), id, SalesRecordRow(sale), {});

  WarehousingHistoryRecord receipt;
  receipt.ID = id;
  receipt.品番 = U("R'1");
  receipt.入庫先 = U("It's \"here\"");
  receipt.入庫数 = -3;
  receipt.日付 = U("2026/12/14");
  receipt.種別 = 4;
  receipt.通し番号 = kv::kUnsetInt;  // written 0
  receipt.仕入 = 0.0001;
  receipt.仕入税 = kv::kUnsetDouble;
  receipt.原価 = 1234567890.5678;
  receipt.粗利 = 0;
  ExpectSameStoredRows("receipt", U("入庫履歴"), U("ID"), id, WarehousingHistoryRow(receipt), {});
}

}  // namespace
