// The database object against real files: statement results, stored
// values, queries, column changes, transactions and keys.
#include "DatabaseTestSupport.h"

#include <sqlcipher/sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <random>

using testdb::DbFixture;
using testdb::kKey;
using testdb::Query;
using testdb::Scalar;

namespace {

// Equal hashes before and after a step show that the file's bytes did not change, which neither
// its size nor its time stamp would prove. The whole file is read into memory, which is fine for
// the small files made here.
QByteArray FileHash(const std::string& path) {
  QFile f(QString::fromStdString(path));
  f.open(QIODevice::ReadOnly);
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A second connection of its own, as another running copy would hold.
struct OtherConnection {
  // Opens the file through the plain SQLite calls, so statements given to Exec reach the engine as
  // written, without the translation the database object does. Without the create flag a wrong
  // path makes no new file, and the key has to be set before the first statement touches the file.
  explicit OtherConnection(const std::string& path, const std::string& key = kKey) {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(db, key.data(), static_cast<int>(key.size()));
  }
  // Closing also rolls back whatever this connection left open and drops its locks. Tests put the
  // object in a block of its own where the lock has to be gone by the next step.
  ~OtherConnection() { sqlite3_close(db); }
  // Returns the SQLite result code, so success is SQLITE_OK, which is 0. That is the reverse of
  // the bool that the database object's Execute gives, hence the explicit comparison in the tests.
  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  sqlite3* db = nullptr;
};

}  // namespace

// Gives each test the tables it works on, created anew before the test body runs. 検査 has one
// column of each kind whose rules are tested: a text of at most 8 characters, a memo, an integer
// and a currency amount. The other three serve the joins, searches, transactions and recordsets.
class Statements : public DbFixture {
 protected:
  void SetUp() override {
    DbFixture::SetUp();
    // Execute answers whether a row changed, not whether the statement ran, so a CREATE TABLE that
    // works gives false as well.
    for (const char* sql : {
             "CREATE TABLE 在庫データ (品番 VarChar(32),商品名 VarChar(255),原価 MONEY,在庫数 MONEY,"
             "発注点 MONEY,仕入日 VarChar(50),商品説明 Memo,フォルダＩＤ INTEGER,追加１ VarChar(255))",
             "CREATE TABLE 入庫履歴 (ID VarChar(50),品番 VarChar(50),入庫数 MONEY,日付 VarChar(50),"
             "時刻 VarChar(50),原価 MONEY)",
             "CREATE TABLE 群体マスタ (親品番 VarChar(50),子品番 VarChar(50),個数 MONEY,順位 INTEGER)",
             "CREATE TABLE 検査 (文 VarChar(8),長文 Memo,整数 INTEGER,金額 MONEY)"})
      ASSERT_FALSE(db.Execute(sql));
  }
};

TEST_F(Statements, EachFormReportsWhetherItChangedARow) {
  struct Case {
    const char* sql;
    bool result;
    // Tells a statement that could not run from one that ran and changed no row; Execute returns
    // false for both.
    bool refused;
  };
  // The cases run in order on the same table and build on each other. After the two inserts, 's1'
  // and 'p1' find the row S1/P1 because letter case does not count. The DELETE for P2 leaves one
  // row, the next DELETE removes it and answers true, and the same text once more finds nothing
  // and answers false without being refused.
  const Case cases[] = {
      {"DELETE FROM 群体マスタ", false, false},
      {"INSERT INTO 群体マスタ VALUES('S1','P1',2,1)", true, false},
      {"INSERT INTO 群体マスタ (親品番,子品番,個数,順位) VALUES ('S1','P2','1.5','2')", true, false},
      {"UPDATE 群体マスタ SET 個数=3 WHERE 親品番='s1' AND 子品番='p1'", true, false},
      {"UPDATE 群体マスタ SET 個数=3 WHERE 親品番='無い'", false, false},
      {"UPDATE 群体マスタ SET 順位 = 5", true, false},
      {"UPDATE 群体マスタ SET 個数=null WHERE 子品番='P2'", true, false},
      {"SELECT * FROM 群体マスタ", false, false},
      {"DELETE * FROM 群体マスタ WHERE 親品番='S1' AND 子品番='P2'", true, false},
      {"DELETE * FROM 群体マスタ", true, false},
      {"DELETE * FROM 群体マスタ", false, false},
      {"SELEC * FROM 群体マスタ", false, true},
      {"INSERT INTO 群体マスタ (順位) VALUES ('abc')", false, true},
      {"INSERT INTO 無い表 VALUES (1)", false, true},
      {"SELECT 1; SELECT 2", false, true},
      {"CREATE TABLE 一時 (a INTEGER)", false, false},
      {"CREATE TABLE 一時 (a INTEGER)", false, true},
      {"ALTER TABLE 一時 ADD COLUMN b VarChar(10)", false, false},
      {"ALTER TABLE 一時 ADD COLUMN b VarChar(10)", false, true},
      {"DROP TABLE 一時", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(db.Execute(c.sql), c.result) << c.sql;
    EXPECT_EQ(db.LastExecuteRefused(), c.refused) << c.sql;
  }
}

TEST_F(Statements, ASecondStatementInTheTextRunsNeitherPart) {
  ASSERT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S1','P1',2,1)"));
  EXPECT_FALSE(db.Execute("DELETE FROM 群体マスタ; DROP TABLE 群体マスタ"));
  EXPECT_TRUE(db.LastExecuteRefused());
  // Here the first part would be valid on its own, yet it must not run either. The count below
  // stays 1: S1 was not deleted and S2 was not added.
  EXPECT_FALSE(db.Execute("INSERT INTO 群体マスタ VALUES('S2','P1',2,1);DELETE FROM 群体マスタ"));
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 群体マスタ"), "1");
  // One trailing semicolon is accepted.
  EXPECT_TRUE(db.Execute("DELETE FROM 群体マスタ WHERE 親品番='S1';"));
}

// The first texts are ones that a numeric conversion or a trim would alter: 0123 would lose its
// zero, 1.50 its last digit, 1e5 would turn into 100000 and the blanks around a would go. After
// them come the conversions that each column kind makes on the way in, and the values it refuses.
TEST_F(Statements, StoredValuesKeepEveryCharacterAndNumber) {
  // Texts in text and memo columns are stored byte for byte.
  for (const char* text : {"0123", "1.50", "1e5", " a ", "'", "ｱ①髙\\r\\n"}) {
    (void)db.Execute("DELETE FROM 検査");
    // Quoting matters for the case that is a single apostrophe, which would otherwise end the
    // literal early.
    const std::string quoted = kv::SqlQuote(std::string_view(text));
    ASSERT_TRUE(db.Execute("INSERT INTO 検査 (文,長文) VALUES (" + quoted + "," + quoted + ")")) << text;
    yxDAORecordset rs;
    db.OpenRecordset("SELECT 文,長文 FROM 検査", rs);
    EXPECT_EQ(rs.GetValue(0), DbValue::Text(text)) << text;
    EXPECT_EQ(rs.GetValue(1), DbValue::Text(text)) << text;
  }

  struct Case {
    const char* sql;  // writes one row into 検査
    bool ok;
    const char* column;
    const char* text;  // as read back
  };
  // The length limit counts characters, not bytes: nine digits are refused, while eight kana fit
  // although they take 24 bytes in UTF-8. Currency is rounded to four decimals, so 0.33335 becomes
  // 0.3334 and 12.34567 becomes 12.3457. An integer column takes 2.5 as 2, since a half goes to
  // the even neighbour, and refuses 3000000000, which is beyond 32 bits.
  const Case cases[] = {
      {"INSERT INTO 検査 (文) VALUES ('123456789')", false, "文", ""},
      {"INSERT INTO 検査 (文) VALUES ('あいうえおかきく')", true, "文", "あいうえおかきく"},
      {"INSERT INTO 検査 (整数) VALUES ('abc')", false, "整数", ""},
      {"INSERT INTO 検査 (金額) VALUES ('abc')", false, "金額", ""},
      {"INSERT INTO 検査 (金額) VALUES ('0.33335')", true, "金額", "0.3334"},
      {"INSERT INTO 検査 (金額) VALUES ('12.34567')", true, "金額", "12.3457"},
      {"INSERT INTO 検査 (金額) VALUES (1000)", true, "金額", "1000"},
      {"INSERT INTO 検査 (金額) VALUES (1000.0)", true, "金額", "1000"},
      {"INSERT INTO 検査 (金額) VALUES ('-0.5')", true, "金額", "-0.5"},
      {"INSERT INTO 検査 (整数) VALUES ('12')", true, "整数", "12"},
      {"INSERT INTO 検査 (整数) VALUES (2.5)", true, "整数", "2"},
      {"INSERT INTO 検査 (整数) VALUES (3000000000)", false, "整数", ""},
      {"INSERT INTO 検査 VALUES ('x','y','7','8.25')", true, "金額", "8.25"},
  };
  for (const auto& c : cases) {
    (void)db.Execute("DELETE FROM 検査");
    EXPECT_EQ(db.Execute(c.sql), c.ok) << c.sql;
    // The value is read back as cell text, so 1000.0 has to appear as 1000. For a refused
    // statement the text of the case is not used; the table must simply still be empty.
    if (c.ok) EXPECT_EQ(Scalar(db, std::string("SELECT ") + c.column + " FROM 検査"), c.text) << c.sql;
    else EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 検査"), "0") << c.sql;
  }
  // An UPDATE is converted the same way and fails as a whole.
  (void)db.Execute("DELETE FROM 検査");
  ASSERT_TRUE(db.Execute("INSERT INTO 検査 (文,金額) VALUES ('a','1')"));
  // The text for 文 would be fine by itself; the bad amount beside it must keep both columns as
  // they were.
  EXPECT_FALSE(db.Execute("UPDATE 検査 SET 金額='x', 文='b'"));
  EXPECT_EQ(Scalar(db, "SELECT 文 & '/' & 金額 FROM 検査"), "a/1");
}

TEST_F(Statements, MoneyKeepsFourDecimalsExactlyAndSumsReadCleanly) {
  // Added up as doubles, ten times 0.1 gives 0.9999999999999999, so reading 1 shows that the sum
  // is brought back to a currency amount.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(db.Execute("INSERT INTO 検査 (金額) VALUES (0.1)"));
  EXPECT_EQ(Scalar(db, "SELECT SUM(金額) FROM 検査"), "1");

  // Values sampled densely below 5 * 10^11, written as text and as number.
  const std::int64_t top = 5'000'000'000'000'000;  // 5 * 10^11 in 1/10000
  // Amounts are counted in units of 1/10000 so that the test's own arithmetic stays exact. The
  // first 300 go down from the top in steps of 7919 units, the last 100 go up from zero in steps
  // of 123457 units, which is 12.3457.
  for (std::int64_t k = 0; k < 400; ++k) {
    const std::int64_t units = k < 300 ? top - k * 7919 : (k - 300) * 123457;
    // The remainder is padded to four digits, or the decimals would shift: 370371 units give 37,
    // then one zero, then 371, which is 37.0371.
    std::string text = std::to_string(units / 10000) + "." +
                       std::string(4 - std::to_string(units % 10000).size(), '0') +
                       std::to_string(units % 10000);
    // The expected cell text has no trailing zeros. The point stops the loop, so zeros of the
    // whole part stay: 500000000000.0000 is cut to 500000000000. and then loses its point, and
    // 0.0000 ends as 0.
    std::string canonical = text;
    while (canonical.back() == '0') canonical.pop_back();
    if (canonical.back() == '.') canonical.pop_back();
    (void)db.Execute("DELETE FROM 検査");
    ASSERT_TRUE(db.Execute("INSERT INTO 検査 (金額,整数) VALUES ('" + text + "',1)"));
    ASSERT_TRUE(db.Execute("INSERT INTO 検査 (金額,整数) VALUES (" + text + ",2)"));
    const auto rows = Query(db, "SELECT 金額 FROM 検査 ORDER BY 整数");
    // Query puts the column names in front as a row of their own, so two stored rows make three.
    // Ordering by 整数 puts the amount written as text in row 1 and the one written as a number in
    // row 2.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], canonical) << text;
    EXPECT_EQ(rows[2][0], canonical) << text;
  }
}

TEST_F(Statements, CurrencySumsReadAsTheExactAmount) {
  // Neither the cell text nor the value read may drift: 100 × 0.1 is 10,
  // 3 × 333333333333.3333 is 999999999999.9999 (15 digits would print 1E+12).
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(db.Execute("INSERT INTO 検査 (金額,文) VALUES ('0.1','a')"));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(db.Execute("INSERT INTO 検査 (金額,文) VALUES ('333333333333.3333','b')"));
  ASSERT_TRUE(db.Execute("INSERT INTO 検査 (金額,文) VALUES ('0.7','c')"));
  ASSERT_TRUE(db.Execute("INSERT INTO 検査 (金額,文) VALUES ('0.2','c')"));
  yxDAORecordset rs;
  ASSERT_TRUE(db.OpenRecordset("SELECT 文, SUM(金額) AS 合計, AVG(金額) FROM 検査 GROUP BY 文 ORDER BY 文", rs));
  struct Row {
    const char* group;
    const char* sum;
    double value;
    const char* average;
  };
  // The third group is there because 0.7 + 0.2 as doubles gives 0.8999999999999999; the sum must
  // read 0.9 and the average over its two rows 0.45.
  for (const Row& r : {Row{"a", "10", 10.0, "0.1"}, Row{"b", "999999999999.9999", 999999999999.9999, "333333333333.3333"},
                       Row{"c", "0.9", 0.9, "0.45"}}) {
    SCOPED_TRACE(r.group);
    std::vector<DbValue> row;
    ASSERT_TRUE(rs.FetchRow(row, 3));
    EXPECT_EQ(row[0].ToText(), r.group);
    EXPECT_EQ(row[1].ToText(), r.sum);
    // A sum may arrive as an integer or as a real, so the number is taken from whichever kind the
    // value has before it is compared.
    EXPECT_EQ(row[1].kind() == DbValue::Kind::Integer ? static_cast<double>(row[1].AsInteger()) : row[1].AsReal(),
              r.value);
    EXPECT_EQ(row[2].ToText(), r.average);
  }

  // A fractional amount whose double would read back as another amount is
  // refused; whole amounts up to the currency limit are exact.
  ASSERT_TRUE(db.Execute("DELETE FROM 検査"));
  EXPECT_FALSE(db.Execute("INSERT INTO 検査 (金額) VALUES ('922337203685477.5807')"));
  EXPECT_TRUE(db.LastExecuteRefused());
  EXPECT_FALSE(db.Execute("INSERT INTO 検査 (金額) VALUES (922337203685477.5807)"));
  EXPECT_TRUE(db.LastExecuteRefused());
  // The nearest double of this one stands for .0002: written in or bound,
  // the amount is judged as written, never stored as another.
  EXPECT_FALSE(db.Execute("INSERT INTO 検査 (金額) VALUES (549755813888.0003)"));
  EXPECT_TRUE(db.LastExecuteRefused());
  EXPECT_FALSE(db.Execute("UPDATE 検査 SET 金額=-549755813888.0003"));
  yxDAOStatement bound;
  ASSERT_TRUE(db.Prepare("INSERT INTO 検査 (金額) VALUES (?)", bound));
  // FromNumberLiteral keeps the text beside the double when the double stands for another number,
  // so the bound amount can still be judged by its written digits.
  EXPECT_FALSE(bound.Execute({*DbValue::FromNumberLiteral("549755813888.0003")}));
  EXPECT_TRUE(bound.LastExecuteRefused());
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 検査"), "0");
  // 549755813888 is 2 to the 39th. From there on neighbouring doubles lie about 0.00012 apart,
  // wider than the 0.0001 step of a currency amount, so not each amount has a double of its own.
  // Just below it the distance is about 0.00006, which is why this amount is accepted and the one
  // ending in .0003 is not.
  ASSERT_TRUE(bound.Execute({*DbValue::FromNumberLiteral("549755813887.9999")}));
  ASSERT_TRUE(db.Execute("DELETE FROM 検査"));
  // Whole amounts are not held to that border, because a double holds each whole number up to 2 to
  // the 53rd exactly, and this one lies well below that.
  ASSERT_TRUE(db.Execute("INSERT INTO 検査 (金額) VALUES ('922337203685477')"));
  ASSERT_TRUE(db.Execute("INSERT INTO 検査 (金額) VALUES (-922337203685477)"));
  EXPECT_EQ(Query(db, "SELECT 金額 FROM 検査 ORDER BY 金額"),
            (std::vector<std::vector<std::string>>{{"金額"}, {"-922337203685477"}, {"922337203685477"}}));
  EXPECT_EQ(Scalar(db, "SELECT SUM(金額) FROM 検査"), "0");
}

// A currency amount no double keeps, written into a statement or bound,
// inside parentheses, after a sign or in an expression: the statement is
// refused and the stored amount stays; amounts a double keeps are stored
// as written.
TEST_F(Statements, ACurrencyValueNoDoubleKeepsIsRefusedWhateverTheExpressionAroundIt) {
  ASSERT_TRUE(db.Execute("INSERT INTO 検査 (文,金額) VALUES ('k',1)"));
  // Reads only the row k, so the check after each refused statement is not disturbed by a row n
  // that an INSERT might have added.
  const auto stored = [this] { return Scalar(db, "SELECT 金額 FROM 検査 WHERE 文='k'"); };
  // 281474976710656 is 2 to the 48th, where doubles are 0.0625 apart, so the .0001 would vanish
  // altogether. The statements hide such amounts behind parentheses, a sign, an addition and a
  // quoted text, since a check that looks only at a bare literal would let them through.
  for (const char* sql : {
           "UPDATE 検査 SET 金額 = (549755813888.0003) WHERE 文='k'",
           "UPDATE 検査 SET 金額 = (281474976710656.0001) WHERE 文='k'",
           "UPDATE 検査 SET 金額 = -(549755813888.0003) WHERE 文='k'",
           "UPDATE 検査 SET 金額 = 金額 + 549755813888.0003 - 1 WHERE 文='k'",
           "UPDATE 検査 SET 金額 = 金額 * 1 + '281474976710656.0001' WHERE 文='k'",
           "INSERT INTO 検査 (文,金額) VALUES ('n', (549755813888.0003))",
           "INSERT INTO 検査 (文,金額) VALUES ('n', 0 + 281474976710656.0001)",
       }) {
    EXPECT_FALSE(db.Execute(sql)) << sql;
    EXPECT_TRUE(db.LastExecuteRefused()) << sql;
    EXPECT_EQ(stored(), "1") << sql;
  }
  yxDAOStatement bound;
  ASSERT_TRUE(db.Prepare("UPDATE 検査 SET 金額 = 金額 + ? WHERE 文='k'", bound));
  // The same kind of amount is bound once as a number with its written digits and once as text;
  // inside an expression both must be refused.
  for (const DbValue& value : {*DbValue::FromNumberLiteral("549755813888.0003"), DbValue::Text("281474976710656.0001")}) {
    EXPECT_FALSE(bound.Execute({value})) << value.ToText();
    EXPECT_TRUE(bound.LastExecuteRefused()) << value.ToText();
  }
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 検査"), "1");
  EXPECT_EQ(stored(), "1");
  // The same prepared statement runs after two refusals, so a refusal does not use it up: 1 + 0.5
  // is stored as 1.5.
  ASSERT_TRUE(bound.Execute({*DbValue::FromNumberLiteral("0.5")}));
  EXPECT_EQ(stored(), "1.5");
  ASSERT_TRUE(db.Execute("UPDATE 検査 SET 金額 = (549755813887.9999) WHERE 文='k'"));
  EXPECT_EQ(stored(), "549755813887.9999");
  // Two signs and two pairs of parentheses around a whole amount that a double holds exactly must
  // not lead to a refusal.
  ASSERT_TRUE(db.Execute("UPDATE 検査 SET 金額 = -(-(281474976710656)) WHERE 文='k'"));
  EXPECT_EQ(stored(), "281474976710656");
}

TEST_F(Statements, TextsTheEngineWouldReadOtherwiseAreRefused) {
  ASSERT_TRUE(db.Execute("INSERT INTO 検査 (文) VALUES ('keep')"));
  // A reader that takes a zero character for the end of the text would lose the rest of the
  // statement. The DELETE below would then run without its WHERE and empty the table, and the
  // UPDATE would overwrite each row, instead of matching nothing.
  const QString nul = QString(QChar(0));
  // The first and the second half of a UTF-16 surrogate pair. Alone, neither is a character, and
  // the usual conversion to UTF-8 would put a replacement in its place.
  const QString lone = QString(QChar(0xD800));
  const QString lowAlone = QString(QChar(0xDC00));
  for (const QString& sql : {
           QStringLiteral("INSERT INTO 検査 (文) VALUES ('s") + lone + QStringLiteral("t')"),
           QStringLiteral("INSERT INTO 検査 (文) VALUES ('s") + lowAlone + QStringLiteral("t')"),
           QStringLiteral("INSERT INTO 検査 (文) VALUES ('s") + lone + QStringLiteral("')"),
           QStringLiteral("INSERT INTO 検査 (文) VALUES ('s") + nul + QStringLiteral("t')"),
           QStringLiteral("DELETE FROM 検査") + nul + QStringLiteral(" WHERE 文='none'"),
           QStringLiteral("UPDATE 検査 SET 文='x'") + nul + QStringLiteral(" WHERE 文='none'"),
       }) {
    EXPECT_FALSE(db.Execute(sql)) << sql.toStdString();
    EXPECT_TRUE(db.LastExecuteRefused()) << sql.toStdString();
  }
  // The same lone half, already encoded as the three bytes ED A0 80. Valid UTF-8 does not allow
  // them, so the overload that takes bytes must check for them too.
  EXPECT_FALSE(db.Execute(std::string("INSERT INTO 検査 (文) VALUES ('s\xED\xA0\x80t')")));
  EXPECT_TRUE(db.LastExecuteRefused());
  EXPECT_EQ(Query(db, "SELECT 文 FROM 検査"), (std::vector<std::vector<std::string>>{{"文"}, {"keep"}}));
  yxDAORecordset rs;
  // A query has no result that could say refused, so OpenRecordset throws for such a text where
  // Execute returns false.
  EXPECT_THROW(db.OpenRecordset(QStringLiteral("SELECT * FROM 検査 WHERE 文='") + lone + QStringLiteral("'"), rs),
               DbError);
  // A pair is one character and is kept.
  const QString pair = QString::fromUtf8("s\xF0\x9F\x98\x80t");
  ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO 検査 (長文) VALUES ('") + pair + QStringLiteral("')")));
  EXPECT_EQ(Scalar(db, "SELECT 長文 FROM 検査 WHERE 長文 IS NOT NULL"), pair.toStdString());
}

// The same texts bound to a statement, or written into it, through every
// writer of the database object: nothing is stored (never "s?t" for half a
// pair), the statement is not run, and the refusal names the column the
// text was for.
TEST_F(Statements, UnstorableTextsAreRefusedBoundOrWrittenInAndNameTheirColumn) {
  ASSERT_TRUE(db.Execute("INSERT INTO 検査 (文) VALUES ('keep')"));
  // Takes the whole content of the three columns, so that comparing with the copy in kept shows a
  // changed value as well as an added or deleted row.
  const auto stored = [&] { return Query(db, "SELECT 文,長文,整数 FROM 検査"); };
  const auto kept = stored();
  // Gives false both when the preparation is refused and when the run is. The caller then asks the
  // database object, which has to know of the refusal in either case.
  const auto bound = [&](const char* sql, const std::vector<DbValue>& values) {
    yxDAOStatement st;
    return db.Prepare(sql, st) && st.Execute(values);
  };
  // Puts the text between two pieces of SQL as UTF-16, so a lone half reaches Execute unchanged
  // instead of being replaced while the statement is built.
  const auto q = [](const char* sql, const QString& text, const char* rest) {
    return QString::fromUtf8(sql) + text + QString::fromUtf8(rest);
  };
  struct Way {
    const char* what;
    // The column that the refusal has to name: the one the text would be stored in or, in a
    // condition, the one it is compared with.
    const char* column;
    std::function<bool(const QString&)> write;
  };
  // The ways differ in how the text has to be traced to its column: by the column list, by the
  // order of the table's columns when no list is given, by an assignment, by a comparison with the
  // literal on the left, by LIKE, by a parameter's number rather than its position, and by the
  // field name of an appended row.
  const Way ways[] = {
      {"INSERT literal", "長文",
       [&](const QString& t) { return db.Execute(q("INSERT INTO 検査 (文,長文) VALUES ('a','", t, "')")); }},
      {"UPDATE literal", "長文",
       [&](const QString& t) { return db.Execute(q("UPDATE 検査 SET 長文='", t, "' WHERE 文='keep'")); }},
      {"condition literal", "文", [&](const QString& t) { return db.Execute(q("DELETE FROM 検査 WHERE '", t, "'=文")); }},
      {"bound INSERT", "長文",
       [&](const QString& t) {
         return bound("INSERT INTO 検査 (文,長文) VALUES (?,?)", {DbValue::Text("a"), DbValue::Text(t)});
       }},
      {"bound INSERT of every column", "長文",
       [&](const QString& t) { return bound("INSERT INTO 検査 VALUES (?,?,?,?)", {DbValue::Text("a"), DbValue::Text(t)}); }},
      {"bound UPDATE", "長文",
       [&](const QString& t) {
         return bound("UPDATE 検査 SET 整数=1, 長文=? WHERE 文=?", {DbValue::Text(t), DbValue::Text("keep")});
       }},
      {"bound condition", "文",
       [&](const QString& t) {
         return bound("UPDATE 検査 SET 長文=? WHERE 文 LIKE ?", {DbValue::Text("x"), DbValue::Text(t)});
       }},
      {"numbered parameters", "長文",
       [&](const QString& t) {
         // The parameters appear in reverse order: ?2 stands first in the statement but takes the
         // second value. Counting question marks from the left would blame 文 instead of 長文.
         return bound("UPDATE 検査 SET 長文=?2 WHERE 文=?1", {DbValue::Text("keep"), DbValue::Text(t)});
       }},
      {"appended row", "長文",
       [&](const QString& t) {
         yxDAORecordset rs;
         if (!db.OpenRecordset("SELECT 文,長文 FROM 検査", rs) || !rs.AddNew()) return false;
         rs.SetValueByName("文", DbValue::Text("a"));
         rs.SetValueByName("長文", DbValue::Text(t));
         return rs.Update();
       }},
  };
  const QString texts[] = {
      QStringLiteral("s") + QChar(0xD800) + QStringLiteral("t"),
      QStringLiteral("s") + QChar(0xDC00) + QStringLiteral("t"),
      QStringLiteral("s") + QChar(0xDBFF),
      QString(QChar(0xDC00)) + QChar(0xD800),  // two halves in the wrong order
      QStringLiteral("s") + QChar(0) + QStringLiteral("t"),
  };
  for (const Way& way : ways) {
    for (const QString& text : texts) {
      // The trace uses the stored form because it keeps a lone half as bytes, so a failure message
      // can still tell the texts apart.
      SCOPED_TRACE(std::string(way.what) + " " + kv::StoredUtf8(text));
      EXPECT_FALSE(way.write(text));
      EXPECT_TRUE(db.LastExecuteRefused());
      EXPECT_EQ(db.TakeRefusedTextColumn(), std::optional<std::string>(way.column));
      EXPECT_EQ(stored(), kept);
    }
  }
  // StoredUtf8 writes a lone half as its three bytes instead of replacing it, and FromStoredUtf8
  // turns them back, so the pair loses nothing on texts that strict UTF-8 could not carry. The
  // length is given for the last text because a plain literal would end at its zero character.
  EXPECT_EQ(kv::StoredUtf8(texts[0]), std::string("s\xED\xA0\x80t"));
  for (const QString& text : texts) EXPECT_EQ(kv::FromStoredUtf8(kv::StoredUtf8(text)), text);
  EXPECT_EQ(kv::StoredUtf8(texts[4]), std::string("s\0t", 3));

  // A write that runs, or a new transaction, ends what a refusal told.
  EXPECT_FALSE(db.Execute(q("UPDATE 検査 SET 長文='", texts[0], "'")));
  EXPECT_EQ(db.RefusedTextColumn(), std::optional<std::string>("長文"));
  ASSERT_TRUE(db.Execute("UPDATE 検査 SET 長文='x' WHERE 文='keep'"));
  EXPECT_FALSE(db.RefusedTextColumn());
  // Causes a second refusal, so that BeginTrans below has a column name to clear; the write before
  // it has already cleared the first.
  EXPECT_FALSE(bound("UPDATE 検査 SET 長文=?", {DbValue::Text(texts[4])}));
  ASSERT_TRUE(db.BeginTrans());
  EXPECT_FALSE(db.RefusedTextColumn());
  db.Rollback();

  // A pair is one character, bound as written in.
  const QString pair = QString::fromUtf8("s\xF0\x9F\x98\x80t");
  ASSERT_TRUE(bound("UPDATE 検査 SET 長文=? WHERE 文='keep'", {DbValue::Text(pair)}));
  EXPECT_EQ(Scalar(db, "SELECT 長文 FROM 検査 WHERE 文='keep'"), pair.toStdString());
}

TEST_F(Statements, ColumnTypesOfEverySpellingKeepTheirRulesAndInvalidOnesChangeNothing) {
  ASSERT_TRUE(db.Execute("INSERT INTO 検査 (文,金額) VALUES ('abc','1.5')"));
  const auto before = Query(db, "SELECT * FROM 検査");
  // Names and types are kept besides the rows, because a half-done column change could leave the
  // rows readable and still alter the table's definition.
  std::vector<TableFieldInfo> fieldsBefore;
  ASSERT_TRUE(db.GetTableFields("検査", fieldsBefore));
  for (const char* sql : {"ALTER TABLE 検査 ALTER COLUMN 文 VarChar(0)", "ALTER TABLE 検査 ALTER COLUMN 文 VarChar(-1)",
                          "ALTER TABLE 検査 ALTER COLUMN 文 VarChar(5.5)", "ALTER TABLE 検査 ALTER COLUMN 金額 DateTime",
                          "ALTER TABLE 検査 ADD COLUMN 新 VarChar(0)", "ALTER TABLE 検査 ADD COLUMN 新 Blob"}) {
    EXPECT_FALSE(db.Execute(sql)) << sql;
    EXPECT_TRUE(db.LastExecuteRefused()) << sql;
    std::vector<TableFieldInfo> fields;
    ASSERT_TRUE(db.GetTableFields("検査", fields));
    ASSERT_EQ(fields.size(), fieldsBefore.size()) << sql;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(fields[i].name, fieldsBefore[i].name) << sql;
      EXPECT_EQ(fields[i].type, fieldsBefore[i].type) << sql;
    }
    EXPECT_EQ(Query(db, "SELECT * FROM 検査"), before) << sql;
  }
  // The length check and the collation still hold after a refused change.
  EXPECT_FALSE(db.Execute("INSERT INTO 検査 (文) VALUES ('123456789')"));
  // Finds abc under ABC, which works only while the column still has its collation that ignores
  // letter case.
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 検査 WHERE 文='ABC'"), "1");

  // Text(n), Currency and Long are the text, currency and long kinds.
  ASSERT_FALSE(db.Execute("ALTER TABLE 検査 ALTER COLUMN 文 Text(4)"));
  // A column change that works gives false from Execute too, so this line is the one that tells it
  // from a refusal.
  ASSERT_FALSE(db.LastExecuteRefused());
  ASSERT_FALSE(db.Execute("ALTER TABLE 検査 ADD COLUMN 額2 Currency"));
  ASSERT_FALSE(db.Execute("ALTER TABLE 検査 ADD COLUMN 数2 Long"));
  std::vector<TableFieldInfo> fields;
  ASSERT_TRUE(db.GetTableFields("検査", fields));
  ASSERT_EQ(fields.size(), 6u);
  // The type numbers are 10 for text, 5 for currency and 4 for a long integer. Added columns go to
  // the end, so 額2 and 数2 are found at 4 and 5 after the four of the fixture.
  EXPECT_EQ(fields[0].type, 10);
  EXPECT_EQ(fields[4].type, 5);
  EXPECT_EQ(fields[5].type, 4);
  // The limit is now the 4 of the new type: five digits are refused, although the former limit of
  // 8 would have let them in, and the four letters of the next line fit.
  EXPECT_FALSE(db.Execute("INSERT INTO 検査 (文) VALUES ('12345')"));
  EXPECT_TRUE(db.Execute("INSERT INTO 検査 (文,額2,数2) VALUES ('aBcD','0.33335','2.5')"));
  EXPECT_EQ(Scalar(db, "SELECT 額2 & '/' & 数2 FROM 検査 WHERE 文='ABCD'"), "0.3334/2");
  EXPECT_FALSE(db.Execute("UPDATE 検査 SET 額2='x' WHERE 文='abcd'"));
}

TEST_F(Statements, JoinedColumnsOfTheSameNameAreToldApartByTable) {
  ASSERT_TRUE(db.Execute("INSERT INTO 在庫データ (品番,商品名,原価) VALUES ('A-001','りんご','100')"));
  ASSERT_TRUE(db.Execute(
      "INSERT INTO 入庫履歴 (ID,品番,入庫数,日付,時刻,原価) VALUES ('G1','A-001',3,'2024/01/05','0900','95.5')"));
  const auto rows = Query(
      db,
      "SELECT 入庫履歴.*,[在庫データ].[商品名],[在庫データ].[原価] FROM 在庫データ INNER JOIN 入庫履歴 "
      "ON [在庫データ].[品番]=[入庫履歴].[品番] ORDER BY [入庫履歴].[日付], [入庫履歴].[時刻];");
  ASSERT_EQ(rows.size(), 2u);
  // Only a name that occurs twice in the result gets its table in front: 原価 comes from both
  // tables, whereas 品番 is selected from one of them and stays bare.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"ID", "品番", "入庫数", "日付", "時刻",
                                               "入庫履歴.原価", "商品名", "在庫データ.原価"}));
  EXPECT_EQ(rows[1][5], "95.5");
  EXPECT_EQ(rows[1][7], "100");
  yxDAORecordset rs;
  db.OpenRecordset("SELECT 入庫履歴.*,[在庫データ].[原価] FROM 在庫データ,入庫履歴 WHERE "
                   "在庫データ.品番=入庫履歴.品番",
                   rs);
  EXPECT_EQ(rs.GetValueByName("入庫履歴.原価").ToText(), "95.5");
  EXPECT_EQ(rs.GetValueByName("在庫データ.原価").ToText(), "100");
  // Field names are compared exactly, so the trailing blank makes this an unknown name. An unknown
  // name reads as null and does not throw.
  EXPECT_TRUE(rs.GetValueByName("在庫データ.原価 ").IsNull());
}

TEST_F(Statements, FreeWordSearchJoinsNullAndNumericColumns) {
  ASSERT_TRUE(db.Execute("INSERT INTO 在庫データ (品番,商品名,原価,在庫数,追加１) VALUES ('A-1',NULL,'12.5',3,'赤い箱')"));
  ASSERT_TRUE(db.Execute("INSERT INTO 在庫データ (品番,商品名,原価,在庫数,追加１) VALUES ('B-2','青',7,NULL,NULL)"));
  // Joins the columns into one text and looks for the word anywhere in it. A null column counts as
  // an empty text, so the first row becomes "A-1  12.5 3 赤い箱" with two blanks where 商品名 is null; a
  // join that turned null as a whole would lose the row.
  auto find = [&](const std::string& word) {
    const auto rows = Query(db,
                            "SELECT 品番 FROM 在庫データ WHERE (品番 & ' ' & 商品名 & ' ' & 原価 & ' ' & "
                            "在庫数 & ' ' & 追加１) LIKE '*" + word + "*' ORDER BY 品番");
    std::string found;
    for (std::size_t r = 1; r < rows.size(); ++r) found += rows[r][0] + ";";
    return found;
  };
  EXPECT_EQ(find("赤い"), "A-1;");  // after a NULL column
  EXPECT_EQ(find("12.5 3"), "A-1;");  // numbers as their cell text
  EXPECT_EQ(find("青 7"), "B-2;");
  EXPECT_EQ(find("a-"), "A-1;");
  // An empty word leaves the pattern with two stars, which matches each joined text, even though
  // both rows have null columns.
  EXPECT_EQ(find(""), "A-1;B-2;");
}

TEST_F(Statements, LikeAndLookupsFoldLatinCase) {
  for (const char* v : {"A1", "ab", "b*c", "bxc", "Ｚ9", "あ", "ア", "c5"})
    ASSERT_TRUE(db.Execute("INSERT INTO 在庫データ (品番) VALUES (" + kv::SqlQuote(std::string_view(v)) + ")"));
  auto match = [&](const std::string& where) {
    const auto rows = Query(db, "SELECT 品番 FROM 在庫データ WHERE " + where + " ORDER BY 品番");
    std::string found;
    for (std::size_t r = 1; r < rows.size(); ++r) found += rows[r][0] + " ";
    return found;
  };
  struct Case {
    const char* where;
    const char* found;
  };
  // A star stands for any run of characters, a question mark for one character and # for one
  // digit; brackets list characters, with ! for the opposite, and a star inside them is an
  // ordinary star. Letter case is ignored for full-width Latin letters as well, but hiragana and
  // katakana stay apart: あ does not find ア. A bracket that is not closed matches nothing.
  const Case cases[] = {
      {"品番='a1'", "A1 "},
      {"品番 LIKE 'a*'", "A1 ab "},
      {"品番 LIKE '?#'", "A1 c5 Ｚ9 "},
      {"品番 LIKE '[abc]*'", "A1 ab b*c bxc c5 "},
      {"品番 LIKE '[!abc]*'", "あ ア Ｚ9 "},
      {"品番 LIKE '[a-b]?'", "A1 ab "},
      {"品番 LIKE 'b[*]c'", "b*c "},
      {"品番 LIKE 'ｚ*'", "Ｚ9 "},
      {"品番 LIKE 'あ'", "あ "},
      {"品番 LIKE '[a-'", ""},
      {"品番 NOT LIKE '*'", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(match(c.where), c.found) << c.where;
  // Null is not even like a lone star, so the rows without 商品名 are not counted.
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 在庫データ WHERE 商品名 LIKE '*'"), "0");  // NULL
}

TEST_F(Statements, AlterColumnKeepsRowsPositionAndRefusesWhatDoesNotFit) {
  ASSERT_FALSE(db.Execute("CREATE TABLE 変更 (a VarChar(50),n INTEGER,z VarChar(50))"));
  // The index is made before the column changes, so that a change which rebuilds the table has an
  // index to lose.
  ASSERT_FALSE(db.Execute("CREATE unique INDEX [GUID] ON 変更 (a)"));
  ASSERT_TRUE(db.Execute("INSERT INTO 変更 VALUES ('x',1,'一')"));
  ASSERT_TRUE(db.Execute("INSERT INTO 変更 VALUES ('" + std::string(40, 'y') + "',NULL,'二')"));

  EXPECT_FALSE(db.Execute("ALTER TABLE 変更 ALTER COLUMN n MONEY"));
  // False above only says that no row was changed in the sense of Execute; this shows that the
  // column change itself went through.
  EXPECT_FALSE(db.LastExecuteRefused());
  std::vector<TableFieldInfo> f;
  ASSERT_TRUE(db.GetTableFields("変更", f));
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[1].name, "n");
  EXPECT_EQ(f[1].type, 5);
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 変更 WHERE z IS NOT NULL"), "2");
  // Before the change n was an integer column and would have rounded 1.25, so reading 1.25 back
  // shows that the new type governs writes as well.
  EXPECT_TRUE(db.Execute("UPDATE 変更 SET n='1.25' WHERE a='X'"));
  EXPECT_EQ(Scalar(db, "SELECT n FROM 変更 WHERE a='x'"), "1.25");
  // The unique index came back with the table.
  EXPECT_FALSE(db.Execute("INSERT INTO 変更 (a) VALUES ('x')"));

  const auto before = Query(db, "SELECT * FROM 変更");
  // One row holds 40 characters in this column, so 32 is too short. The change is refused as a
  // whole rather than cutting the value.
  EXPECT_FALSE(db.Execute("ALTER TABLE 変更 ALTER COLUMN a VarChar(32)"));
  EXPECT_TRUE(db.LastExecuteRefused());
  EXPECT_EQ(Query(db, "SELECT * FROM 変更"), before);
  ASSERT_TRUE(db.GetTableFields("変更", f));
  EXPECT_EQ(f[0].name, "a");
  // The limit of 50 from before the refused change still applies, so 51 characters do not fit.
  EXPECT_FALSE(db.Execute("INSERT INTO 変更 (a) VALUES ('" + std::string(51, 'z') + "')"));
  EXPECT_FALSE(db.Execute("ALTER TABLE 無い表 ALTER COLUMN a MONEY"));
  EXPECT_TRUE(db.LastExecuteRefused());
}

TEST_F(Statements, FieldListingOfAMissingTableIsEmpty) {
  // Starts with an entry in the list, since a caller must not take the columns of an earlier call
  // for those of a table that is not there.
  std::vector<TableFieldInfo> f{{1, "stale", 10}};
  EXPECT_FALSE(db.GetTableFields("無い表", f));
  EXPECT_TRUE(f.empty());
  // The quote in this text must not end the table name. It is looked up as a name that no table
  // has, and the lines below still find 検査 with its four columns.
  EXPECT_FALSE(db.GetTableFields("x\"); DROP TABLE 検査; --", f));
  EXPECT_TRUE(db.GetTableFields(QStringLiteral("検査"), f));
  EXPECT_EQ(f.size(), 4u);
}

TEST_F(Statements, RecordsetMovesReadsAndAppends) {
  ASSERT_FALSE(db.Execute("CREATE unique INDEX [GUID] ON 群体マスタ (子品番)"));
  yxDAORecordset rs;
  ASSERT_TRUE(db.OpenRecordset("群体マスタ", rs));
  // Without rows the recordset is before the first and after the last row at once, and reading a
  // value throws because there is no current row.
  EXPECT_TRUE(rs.IsEOF());
  EXPECT_TRUE(rs.IsBOF());
  EXPECT_FALSE(rs.MoveFirst());
  EXPECT_THROW(rs.GetValue(0), DbError);

  ASSERT_TRUE(rs.AddNew());
  rs.SetValueByName("親品番", DbValue::Text("S1"));
  rs.SetValueByName("子品番", DbValue::Text("P1"));
  rs.SetValueByName("個数", DbValue::Real(1.5));
  rs.SetValue(3, DbValue::Integer(1));
  // Assigning null by name throws. A column that is to stay null is left out instead, as 親品番 is
  // for the second row below.
  EXPECT_THROW(rs.SetValueByName("順位", DbValue()), DbError);
  rs.SetValueByName("順 位", DbValue::Integer(9));  // unknown name: nothing
  EXPECT_TRUE(rs.Update());
  ASSERT_TRUE(rs.AddNew());
  rs.SetValueByName("子品番", DbValue::Text("p1"));  // same key in other case
  // Update fails on the unique index, where p1 and P1 are the same key. The new row stays open
  // after a failure, so the test corrects one value at a time and calls Update again without
  // another AddNew: first the key, then the amount.
  EXPECT_FALSE(rs.Update());
  rs.SetValueByName("子品番", DbValue::Text("P2"));
  rs.SetValueByName("個数", DbValue::Text("abc"));
  EXPECT_FALSE(rs.Update());
  rs.SetValueByName("個数", DbValue::Text("2"));
  EXPECT_TRUE(rs.Update());

  ASSERT_TRUE(db.OpenRecordset("SELECT * FROM 群体マスタ ORDER BY 子品番", rs));
  std::vector<std::string> names;
  rs.LoadFieldNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"親品番", "子品番", "個数", "順位"}));
  EXPECT_EQ(rs.GetValueByName("個数").ToText(), "1.5");
  EXPECT_TRUE(rs.GetValueByName("個数").IsMoney());
  EXPECT_TRUE(rs.GetValueByName("ko").IsNull());
  EXPECT_TRUE(rs.GetValueByName("親品番 ").IsNull());
  // The two ends differ: a negative index reads as null, while an index past the last column
  // throws.
  EXPECT_TRUE(rs.GetValue(-1).IsNull());
  EXPECT_THROW(rs.GetValue(4), DbError);
  std::vector<DbValue> row;
  // FetchRow hands out the current row and then moves on. The number limits how many columns are
  // read, so the first call gives two of the four values.
  ASSERT_TRUE(rs.FetchRow(row, 2));
  EXPECT_EQ(row, (std::vector<DbValue>{DbValue::Text("S1"), DbValue::Text("P1")}));
  ASSERT_TRUE(rs.FetchRow(row, 4));
  EXPECT_EQ(row[2].ToText(), "2");
  EXPECT_FALSE(rs.FetchRow(row, 4));
  EXPECT_TRUE(rs.IsEOF());
  // After the failed fetch the position is behind the last row, so one step back lands on P2 and
  // not on P1.
  EXPECT_TRUE(rs.MovePrevious());
  EXPECT_EQ(rs.GetValue(1).ToText(), "P2");
  // From P2 the first step reaches P1 and succeeds; the second leaves the rows and fails, which
  // puts the position before the first row. MoveLast and MoveFirst must work from there.
  EXPECT_FALSE(rs.MovePrevious() && rs.MovePrevious());
  EXPECT_TRUE(rs.IsBOF());
  EXPECT_TRUE(rs.MoveLast());
  EXPECT_EQ(rs.GetValue(1).ToText(), "P2");
  EXPECT_TRUE(rs.MoveFirst());
  EXPECT_EQ(rs.GetValue(1).ToText(), "P1");

  EXPECT_THROW(db.OpenRecordset("SELECT * FROM 無い表", rs), DbError);
  EXPECT_THROW(db.OpenRecordset("SELECT 1; SELECT 2", rs), DbError);
  try {
    db.OpenRecordset("SELEKT 1", rs);
    ADD_FAILURE();
  } catch (const DbError& e) {
    // The low byte of an SQLite result code is the basic code; extended codes keep their detail in
    // the bits above it.
    EXPECT_EQ(e.code() & 0xFF, SQLITE_ERROR);
    EXPECT_NE(std::string(e.what()).find("SELEKT"), std::string::npos);
  }
}

// Statements are translated with the columns of the table they write; a
// column added or changed after statements on its table ran must be seen by
// the next statements, the very same statement text included. A change may
// leave a transaction open: the statements after it then run inside it.
TEST_F(Statements, TheNextStatementsSeeAChangedTableWhoeverChangedIt) {
  using Change = std::function<void(yxDAODataBase&, OtherConnection&, const std::string&)>;
  struct Case {
    const char* label;
    const char* columns;  // the table before the change
    Change change;
  };
  const Case cases[] = {
      {"added through this connection", "(k VarChar(10), n INTEGER)",
       [](yxDAODataBase& d, OtherConnection&, const std::string& t) {
         ASSERT_FALSE(d.Execute("ALTER TABLE " + t + " ADD COLUMN c INTEGER"));
         ASSERT_FALSE(d.LastExecuteRefused());
       }},
      {"added through this connection inside the open transaction", "(k VarChar(10), n INTEGER)",
       [](yxDAODataBase& d, OtherConnection&, const std::string& t) {
         // This transaction is left open on purpose. The statements after the change run inside
         // it, and the loop at the end of the case commits it.
         ASSERT_TRUE(d.BeginTrans());
         ASSERT_FALSE(d.Execute("ALTER TABLE " + t + " ADD COLUMN c INTEGER"));
         ASSERT_FALSE(d.LastExecuteRefused());
       }},
      {"added by another program", "(k VarChar(10), n INTEGER)",
       [](yxDAODataBase&, OtherConnection& o, const std::string& t) {
         ASSERT_EQ(o.Exec(("ALTER TABLE " + t + " ADD COLUMN c INTEGER").c_str()), SQLITE_OK);
       }},
      {"added by another program before a transaction began", "(k VarChar(10), n INTEGER)",
       [](yxDAODataBase& d, OtherConnection& o, const std::string& t) {
         // The order matters: the other program changes the table first and the transaction begins
         // afterwards, so its first statement must already see the new column.
         ASSERT_EQ(o.Exec(("ALTER TABLE " + t + " ADD COLUMN c INTEGER").c_str()), SQLITE_OK);
         ASSERT_TRUE(d.BeginTrans());
       }},
      {"changed in an inner transaction that was rolled back",
       "(k VarChar(10), n INTEGER, c INTEGER)",
       [](yxDAODataBase& d, OtherConnection&, const std::string& t) {
         // Inside the inner transaction c is a text column and statements run against it as such.
         // The rollback makes it an integer column again, so anything remembered from the inner
         // transaction would store 2.6 and 7.5 unrounded. The outer level stays open, which the
         // depth of 1 confirms.
         ASSERT_TRUE(d.BeginTrans());
         ASSERT_TRUE(d.BeginTrans());
         ASSERT_FALSE(d.Execute("DROP TABLE " + t));
         ASSERT_FALSE(d.Execute("CREATE TABLE " + t + " (k VarChar(10), n INTEGER, c VarChar(10))"));
         ASSERT_TRUE(d.Execute("INSERT INTO " + t + " VALUES ('a','2.6','x')"));
         ASSERT_TRUE(d.Execute("INSERT INTO " + t + " VALUES ('b','1.4','7.5')"));
         ASSERT_TRUE(d.Execute("UPDATE " + t + " SET c='2.6' WHERE k='a'"));
         ASSERT_TRUE(d.Rollback());
         ASSERT_EQ(d.TransactionDepth(), 1);
       }},
  };
  OtherConnection other(path);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets a table name of its own, so nothing remembered about the table of an earlier
    // case can help or disturb it.
    const std::string t = "変更後" + std::to_string(++n);
    ASSERT_FALSE(db.Execute("CREATE TABLE " + t + " " + c.columns));
    // Statements on the table before the change; the update may be refused.
    ASSERT_TRUE(db.Execute("INSERT INTO " + t + " (k,n) VALUES ('a','2.6')"));
    (void)db.Execute("UPDATE " + t + " SET c='2.6' WHERE k='a'");
    EXPECT_EQ(Scalar(db, "SELECT n FROM " + t + " WHERE k='a'"), "3");
    std::vector<TableFieldInfo> fields;
    // Reads the columns before the change as well, so that a list kept from this call would be
    // noticed below.
    ASSERT_TRUE(db.GetTableFields(t, fields));

    c.change(db, other, t);

    ASSERT_TRUE(db.GetTableFields(t, fields));
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[2].name, "c");
    EXPECT_EQ(fields[2].type, 4);

    // The new column is an integer column: its values are rounded on the
    // way in, not stored as written.
    EXPECT_TRUE(db.Execute("UPDATE " + t + " SET c='2.6' WHERE k='a'"));
    EXPECT_TRUE(db.Execute("INSERT INTO " + t + " VALUES ('b','1.4','7.5')"));
    // Expected values by the integer rule: 2.6 gives 3 and 1.4 gives 1, while 7.5 gives 8, the
    // even neighbour.
    EXPECT_EQ(Query(db, "SELECT k, n, c FROM " + t + " ORDER BY k"),
              (std::vector<std::vector<std::string>>{{"k", "n", "c"}, {"a", "3", "3"}, {"b", "1", "8"}}));
    while (db.TransactionDepth() > 0) EXPECT_TRUE(db.CommitTrans());
  }
}

// ------------------------------------------------------------------ transactions

TEST_F(Statements, NestedTransactionsRollBackOnlyTheirOwnRows) {
  ASSERT_TRUE(db.BeginTrans());
  ASSERT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','outer',1,1)"));
  ASSERT_TRUE(db.BeginTrans());
  ASSERT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','inner',1,2)"));
  // Undoes only the level that is open innermost: the row inner goes, the row outer stays, and a
  // new inner level can begin within the same outer transaction.
  EXPECT_TRUE(db.Rollback());
  ASSERT_TRUE(db.BeginTrans());
  ASSERT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','kept',1,3)"));
  EXPECT_TRUE(db.CommitTrans());
  EXPECT_TRUE(db.CommitTrans());
  // With nothing open the two calls differ: CommitTrans reports false, because nothing was
  // committed, whereas Rollback reports true, since there is nothing left to undo.
  EXPECT_FALSE(db.CommitTrans());  // nothing open
  EXPECT_TRUE(db.Rollback());      // nothing open: does nothing
  EXPECT_EQ(Scalar(db, "SELECT 子品番 & ',' FROM 群体マスタ ORDER BY 順位"), "outer,");
  EXPECT_EQ(Query(db, "SELECT 子品番 FROM 群体マスタ ORDER BY 順位").size(), 3u);
}

TEST_F(Statements, CloseRollsBackAnOpenTransaction) {
  ASSERT_TRUE(db.BeginTrans());
  ASSERT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','lost',1,1)"));
  EXPECT_TRUE(db.Close());
  // Closing twice is allowed and gives true again. Until the next Open, statements and
  // transactions give false.
  EXPECT_TRUE(db.Close());
  EXPECT_FALSE(db.BeginTrans());
  EXPECT_FALSE(db.Execute("DELETE FROM 群体マスタ"));
  ASSERT_TRUE(db.Open(path, false, false, kKey));
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 群体マスタ"), "0");
}

TEST_F(Statements, ARefusedBeginWritesNothingUntilItsEnd) {
  {
    OtherConnection other(path);
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, so the database
    // object finds the file locked as soon as it begins.
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    EXPECT_FALSE(db.BeginTrans());
    EXPECT_FALSE(db.BeginTrans());  // nested inside the refused one
    ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
  }
  // The lock is gone, but this transaction never started.
  EXPECT_FALSE(db.Execute("INSERT INTO 群体マスタ VALUES('S','x',1,1)"));
  EXPECT_TRUE(db.LastExecuteRefused());
  // Two begins were refused, so two ends are needed. After the first one the outer level is still
  // open and still refused, which is why the next INSERT fails although the lock is gone.
  EXPECT_FALSE(db.CommitTrans());
  EXPECT_FALSE(db.Execute("INSERT INTO 群体マスタ VALUES('S','y',1,1)"));
  EXPECT_FALSE(db.CommitTrans());
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 群体マスタ"), "0");
  // Afterwards a new transaction starts normally.
  ASSERT_TRUE(db.BeginTrans());
  EXPECT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','z',1,1)"));
  EXPECT_TRUE(db.CommitTrans());
}

TEST_F(Statements, ACommitBlockedByAReaderEndsTheTransactionAndLosesNothingCommitted) {
  ASSERT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','before',1,1)"));
  {
    OtherConnection reader(path);
    ASSERT_EQ(reader.Exec("BEGIN"), SQLITE_OK);
    // BEGIN alone takes no lock on the file. The SELECT takes the read lock, and the open
    // transaction holds it until COMMIT, so both statements are needed to block the other side's
    // commit.
    ASSERT_EQ(reader.Exec("SELECT count(*) FROM 群体マスタ"), SQLITE_OK);
    ASSERT_TRUE(db.BeginTrans());
    ASSERT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','blocked',1,2)"));
    // The insert above succeeds beside a reader; it is the commit that needs the file for itself.
    // When it fails, the row blocked is given up rather than kept for a later attempt.
    EXPECT_FALSE(db.CommitTrans());
    reader.Exec("COMMIT");
  }
  // No transaction is left open: the next one is a new outermost one.
  ASSERT_TRUE(db.BeginTrans());
  ASSERT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','after',1,3)"));
  ASSERT_TRUE(db.CommitTrans());
  // Closing and opening again reads the rows from the file, so the result does not depend on
  // anything this connection still had in memory.
  ASSERT_TRUE(db.Close());
  ASSERT_TRUE(db.Open(path, false, false, kKey));
  const auto rows = Query(db, "SELECT 子品番 FROM 群体マスタ ORDER BY 順位");
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"子品番"}, {"before"}, {"after"}}));
}

TEST_F(Statements, AWriterWaitsForAnotherConnectionAndThenReportsFalse) {
  OtherConnection other(path);
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
  EXPECT_FALSE(db.Execute("INSERT INTO 群体マスタ VALUES('S','x',1,1)"));
  // A lock that does not go away in time counts as a refusal, so a caller can tell it from a
  // statement that merely found no row. The same statement works below once the lock is released.
  EXPECT_TRUE(db.LastExecuteRefused());
  other.Exec("ROLLBACK");
  EXPECT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','x',1,1)"));
}

TEST_F(Statements, TheObserverSeesChangedRowsAndOutermostCommitsInOrder) {
  using Event = yxDAODataBase::StatementEvent;
  std::vector<Event> seen;
  std::chrono::steady_clock::time_point last{};
  bool ordered = true;
  // Keeps the events in order and checks that the time given never runs backwards; equal times are
  // allowed, since two events can fall into one tick of the clock.
  db.SetStatementObserver([&](Event e, std::chrono::steady_clock::time_point at) {
    ordered = ordered && at >= last;
    last = at;
    seen.push_back(e);
  });
  EXPECT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','a',1,1)"));
  EXPECT_FALSE(db.Execute("UPDATE 群体マスタ SET 個数=2 WHERE 子品番='none'"));  // no row
  EXPECT_FALSE(db.Execute("INSERT INTO 群体マスタ VALUES('S')"));               // refused
  ASSERT_TRUE(db.BeginTrans());
  ASSERT_TRUE(db.BeginTrans());
  EXPECT_TRUE(db.Execute("DELETE FROM 群体マスタ"));
  EXPECT_TRUE(db.CommitTrans());  // a save point: not a commit of the file
  EXPECT_TRUE(db.CommitTrans());
  ASSERT_TRUE(db.BeginTrans());
  EXPECT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','b',1,1)"));
  EXPECT_TRUE(db.Rollback());
  yxDAORecordset rs;
  db.OpenRecordset("SELECT * FROM 群体マスタ", rs);
  rs.AddNew();
  rs.SetValueByName("子品番", DbValue::Text("c"));
  EXPECT_TRUE(rs.Update());
  // The five events are the insert of a, the DELETE inside the transaction, the outermost commit,
  // the insert of b and the appended row c. The insert of b is told although it is rolled back
  // later, because an event comes with the statement. Writes outside a transaction give no
  // Committed event.
  EXPECT_EQ(seen, (std::vector<Event>{Event::RowsChanged, Event::RowsChanged, Event::Committed,
                                      Event::RowsChanged, Event::RowsChanged}));
  EXPECT_TRUE(ordered);
  EXPECT_EQ(db.TransactionDepth(), 0);

  // An empty function turns the observer off. The one set above refers to local variables of this
  // test, and the database object outlives them.
  db.SetStatementObserver({});
  seen.clear();
  EXPECT_TRUE(db.Execute("DELETE FROM 群体マスタ"));
  EXPECT_TRUE(seen.empty());
}

TEST_F(Statements, ContentMarksTellWhichRowsChangedOrThatAnythingMayHave) {
  // From a mark taken after two rows were stored, each change either lists
  // exactly the rows this connection changed, or says that anything may
  // have changed.
  using Kind = yxDAODataBase::ChangedRow::Kind;
  // Leaves out the row id that ChangedRow also carries, so a case need not know which ids the
  // engine gives out.
  struct Listed {
    Kind kind;
    std::string table;
    bool operator==(const Listed&) const = default;
  };
  // The cases that give no list are those where the connection's own record of rows would mislead:
  // a table emptied by a DELETE without WHERE, which SQLite can clear without visiting the rows,
  // work undone by a rollback, a commit by another connection and a change of the schema.
  const struct {
    const char* what;
    std::function<void()> change;
    // False means that no list can be given and the caller must assume that anything changed; the
    // rows must then be empty too, so that nobody takes them for the full answer.
    bool told;
    std::vector<Listed> rows;
  } cases[] = {
      {"a query",
       [&] {
         yxDAORecordset rs;
         db.OpenRecordset("SELECT * FROM 群体マスタ", rs);
       },
       true,
       {}},
      {"an insert and an update",
       [&] {
         ASSERT_TRUE(db.Execute("INSERT INTO 入庫履歴 (ID,品番) VALUES ('x','A')"));
         ASSERT_TRUE(db.Execute("UPDATE 群体マスタ SET 個数=5 WHERE 子品番='a'"));
       },
       true,
       {{Kind::Inserted, "入庫履歴"}, {Kind::Updated, "群体マスタ"}}},
      {"a delete of one row", [&] { ASSERT_TRUE(db.Execute("DELETE FROM 群体マスタ WHERE 子品番='b'")); }, true,
       {{Kind::Deleted, "群体マスタ"}}},
      {"a committed transaction",
       [&] {
         ASSERT_TRUE(db.BeginTrans());
         ASSERT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','c',1,1)"));
         ASSERT_TRUE(db.CommitTrans());
       },
       true,
       {{Kind::Inserted, "群体マスタ"}}},
      {"a whole table emptied at once", [&] { ASSERT_TRUE(db.Execute("DELETE FROM 群体マスタ")); }, false, {}},
      {"a rolled back insert",
       [&] {
         ASSERT_TRUE(db.BeginTrans());
         ASSERT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','d',1,1)"));
         ASSERT_TRUE(db.Rollback());
       },
       false,
       {}},
      {"another connection's commit",
       [&] {
         OtherConnection other(path);
         ASSERT_EQ(other.Exec("INSERT INTO 群体マスタ VALUES('S','e',1,1)"), SQLITE_OK);
       },
       false,
       {}},
      {"a table defined", [&] { ASSERT_FALSE(db.Execute("CREATE TABLE 追加表 (a INTEGER)")); }, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Whatever the case before left.
    static_cast<void>(db.Execute("DELETE FROM 群体マスタ WHERE 子品番<>''"));
    ASSERT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','a',1,1)"));
    ASSERT_TRUE(db.Execute("INSERT INTO 群体マスタ VALUES('S','b',1,1)"));
    // The mark is taken after both rows are stored, so the rows of the preparation do not appear
    // in the list of the case.
    const yxDAODataBase::ContentMark mark = db.CurrentContentMark();
    ASSERT_TRUE(mark.valid);
    c.change();
    std::vector<yxDAODataBase::ChangedRow> rows;
    ASSERT_EQ(db.RowsChangedSince(mark, rows), c.told);
    std::vector<Listed> listed;
    for (const auto& r : rows) listed.push_back({r.kind, r.table});
    EXPECT_EQ(listed, c.rows);
    // Marks are equal only when nothing at all happened in between, which here is the plain query;
    // a change that could be listed still moves the mark.
    EXPECT_EQ(db.CurrentContentMark() == mark, c.told && c.rows.empty());
  }
  // An inserted row is found again by its row id.
  const yxDAODataBase::ContentMark mark = db.CurrentContentMark();
  ASSERT_TRUE(db.Execute("INSERT INTO 入庫履歴 (ID,品番) VALUES ('y','品-1')"));
  std::vector<yxDAODataBase::ChangedRow> rows;
  ASSERT_TRUE(db.RowsChangedSince(mark, rows));
  ASSERT_EQ(rows.size(), 1u);
  std::string goodsTurn;
  ASSERT_TRUE(db.ReadCellOfRow(rows[0].table, rows[0].rowId, "品番", goodsTurn));
  EXPECT_EQ(goodsTurn, "品-1");
  // A row id that no row has gives false, so a caller can see that a row is no longer there
  // instead of reading an empty cell.
  EXPECT_FALSE(db.ReadCellOfRow(rows[0].table, rows[0].rowId + 1000, "品番", goodsTurn));
}

TEST_F(Statements, TransactionDepthCountsRefusedLevelsToo) {
  ASSERT_TRUE(db.BeginTrans());
  ASSERT_TRUE(db.BeginTrans());
  EXPECT_EQ(db.TransactionDepth(), 2);
  EXPECT_FALSE(db.TransactionRefused());
  db.Rollback();
  db.Rollback();
  {
    OtherConnection other(path);
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    db.SetBusyTimeout(50);
    EXPECT_FALSE(db.BeginTrans());
    // A refused begin still counts as a level, so the caller can pair each BeginTrans with one
    // Rollback or CommitTrans whatever it answered. The refusal lasts until that level ends, even
    // though the lock is released before.
    EXPECT_EQ(db.TransactionDepth(), 1);
    EXPECT_TRUE(db.TransactionRefused());
    other.Exec("ROLLBACK");
  }
  EXPECT_TRUE(db.Rollback());
  EXPECT_EQ(db.TransactionDepth(), 0);
  EXPECT_FALSE(db.TransactionRefused());
}

// ------------------------------------------------------------------ opening and keys

TEST(DatabaseFiles, OpensOnlyExistingFilesWithTheRightKey) {
  QTemporaryDir dir;
  yxDAODataBase db;
  const std::string path = testdb::NewFile(dir);
  EXPECT_FALSE(db.Open(path, false, false, kKey));  // no engine yet
  ASSERT_TRUE(db.CreateEngine());
  db.SetBusyTimeout(50);

  const std::string missing = dir.filePath("無い.mdb").toStdString();
  EXPECT_FALSE(db.Open(missing, false, false, kKey));
  EXPECT_FALSE(db.IsOpen());
  // SQLite can create a file that is not there when it opens one; a mistyped path must not leave
  // an empty database behind.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(missing)));

  ASSERT_TRUE(db.Open(path, false, false, kKey));
  ASSERT_FALSE(db.Execute("CREATE TABLE t (v VarChar(10))"));
  ASSERT_TRUE(db.Execute("INSERT INTO t VALUES ('在庫')"));
  ASSERT_TRUE(db.Close());

  EXPECT_FALSE(db.Open(path, false, false, std::string("wrong")));
  EXPECT_FALSE(db.Open(path, false, false));
  EXPECT_FALSE(db.Open(path, false, false, std::string()));
  EXPECT_FALSE(db.IsOpen());
  // The third argument asks for reading only: the query below works and the INSERT is refused.
  // This call also goes through the QString overload, while the others pass std::string.
  ASSERT_TRUE(db.Open(QString::fromStdString(path), false, true, QString::fromStdString(kKey)));
  EXPECT_EQ(Scalar(db, "SELECT v FROM t"), "在庫");
  EXPECT_FALSE(db.Execute("INSERT INTO t VALUES ('x')"));  // read-only
  EXPECT_TRUE(db.ReleaseEngine());
  // ReleaseEngine also closes the open file, without a call of Close before it.
  EXPECT_FALSE(db.IsOpen());

  // A damaged file is refused.
  const std::string junk = dir.filePath("junk.mdb").toStdString();
  QFile f(QString::fromStdString(junk));
  f.open(QIODevice::WriteOnly);
  // 4096 equal bytes form neither a plain nor a keyed database, so opening must fail with a key
  // and without one.
  f.write(QByteArray(4096, 'x'));
  f.close();
  ASSERT_TRUE(db.CreateEngine());
  EXPECT_FALSE(db.Open(junk, false, false));
  EXPECT_FALSE(db.Open(junk, false, false, kKey));
}

TEST(DatabaseFiles, TheCheckedInKeyedFileStillOpens) {
  // Written with page size 1024 and 64000 key iterations; guards the pinned
  // cipher parameters.
  QTemporaryDir dir;
  // Works on a copy in the temporary folder, so the checked-in file stays as it is whatever
  // opening does.
  const QString copy = dir.filePath(QStringLiteral("fixture.mdb"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(MORVANE_TEST_DATA_DIR "/keyed-1024-64000.db"), copy));
  yxDAODataBase db;
  ASSERT_TRUE(db.CreateEngine());
  ASSERT_TRUE(db.Open(copy, false, true, QStringLiteral("fixture-key")));
  EXPECT_EQ(Scalar(db, "SELECT 品番 & '/' & 数量 FROM 固定"), "A-001/12.5");
}

TEST(DatabaseFiles, ExclusiveOpenHoldsTheFileAgainstOthers) {
  QTemporaryDir dir;
  const std::string path = testdb::NewFile(dir);
  yxDAODataBase first, second;
  ASSERT_TRUE(first.CreateEngine());
  ASSERT_TRUE(second.CreateEngine());
  first.SetBusyTimeout(50);
  second.SetBusyTimeout(50);
  // The second argument asks for the file exclusively. While it is held, another object gets in
  // neither shared nor exclusively, and closing lets the next one in.
  ASSERT_TRUE(first.Open(path, true, false));
  ASSERT_FALSE(first.Execute("CREATE TABLE t (v INTEGER)"));
  EXPECT_FALSE(second.Open(path, false, false));
  EXPECT_FALSE(second.Open(path, true, false));
  ASSERT_TRUE(first.Close());
  EXPECT_TRUE(second.Open(path, false, false));
}

TEST(DatabaseFiles, APlainFileGetsItsPasswordAndThenOpensOnlyWithIt) {
  QTemporaryDir dir;
  const std::string path = testdb::NewFile(dir);
  yxDAODataBase db;
  ASSERT_TRUE(db.CreateEngine());
  ASSERT_TRUE(db.Open(path, true, false, std::string()));  // empty password: plain
  ASSERT_FALSE(db.Execute("CREATE TABLE t (v VarChar(10),n MONEY)"));
  ASSERT_FALSE(db.Execute("CREATE unique INDEX [GUID] ON t (v)"));
  ASSERT_TRUE(db.Execute("INSERT INTO t VALUES ('Ab','1.5')"));
  ASSERT_TRUE(db.SetPassword(kKey));
  EXPECT_TRUE(db.IsOpen());
  // Finds Ab under ab right after the password is set, without opening again: the object goes on
  // working with the file, and comparisons still ignore letter case.
  EXPECT_EQ(Scalar(db, "SELECT v & n FROM t WHERE v='ab'"), "Ab1.5");
  ASSERT_TRUE(db.Close());

  EXPECT_FALSE(db.Open(path, false, false));
  ASSERT_TRUE(db.Open(path, false, false, kKey));
  EXPECT_FALSE(db.Execute("INSERT INTO t VALUES ('AB','1')"));  // index and collation kept
  // No temporary file is left beside the project file.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

  // A keyed file is re-keyed.
  ASSERT_TRUE(db.SetPassword(std::string("another")));
  ASSERT_TRUE(db.Close());
  EXPECT_FALSE(db.Open(path, false, false, kKey));
  EXPECT_TRUE(db.Open(path, false, false, std::string("another")));
}

// A plain file reached through a link (a project folder whose file lies
// elsewhere) is keyed where it lies: the link stays a link, and nothing is
// left beside either.
TEST(DatabaseFiles, APlainFileBehindALinkIsKeyedWhereItLies) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
  const std::string target = testdb::NewFile(dir, "elsewhere/kvpro.mdb");
  const QString link = dir.filePath(QStringLiteral("kvpro.mdb"));
  // The database is opened through the link. Replacing the file under the link's own name would
  // leave the plain data in the other folder and turn the link into a file.
  ASSERT_TRUE(QFile::link(QString::fromStdString(target), link));
  yxDAODataBase db;
  ASSERT_TRUE(db.CreateEngine());
  ASSERT_TRUE(db.Open(link, true, false));
  ASSERT_FALSE(db.Execute("CREATE TABLE t (v VarChar(10))"));
  ASSERT_TRUE(db.Execute("INSERT INTO t VALUES ('a')"));
  ASSERT_TRUE(db.SetPassword(kKey));
  EXPECT_EQ(Scalar(db, "SELECT v FROM t"), "a");
  ASSERT_TRUE(db.Close());

  EXPECT_TRUE(QFileInfo(link).isSymLink());
  // Listing both folders with hidden entries shows that no working file was left beside the link
  // or beside the file it points to.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("elsewhere"), QStringLiteral("kvpro.mdb")}));
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("elsewhere"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("kvpro.mdb")});
  // Opening by the real path without the key fails, so the file itself was keyed and not a copy of
  // it.
  EXPECT_FALSE(db.Open(target, false, false));
  ASSERT_TRUE(db.Open(target, false, false, kKey));
  EXPECT_EQ(Scalar(db, "SELECT v FROM t"), "a");
}

TEST(DatabaseFiles, CompactIsAtomicAndFailsWhileAnotherConnectionHoldsTheFile) {
  QTemporaryDir dir;
  const std::string path = testdb::NewFile(dir);
  yxDAODataBase db;
  ASSERT_TRUE(db.CreateEngine());
  db.SetBusyTimeout(50);
  ASSERT_TRUE(db.Open(path, false, false, kKey));
  ASSERT_FALSE(db.Execute("CREATE TABLE t (v Memo)"));
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(db.Execute("INSERT INTO t VALUES ('" + std::string(500, 'x') + "')"));
  // Removing 40 of the 50 long rows leaves unused pages in the file; without them Compact would
  // have nothing to give back and the size check below would say nothing.
  ASSERT_TRUE(db.Execute("DELETE FROM t WHERE rowid > 10"));
  ASSERT_TRUE(db.Close());

  const QByteArray before = FileHash(path);
  {
    OtherConnection reader(path);
    ASSERT_EQ(reader.Exec("BEGIN"), SQLITE_OK);
    ASSERT_EQ(reader.Exec("SELECT count(*) FROM t"), SQLITE_OK);
    // The database object is closed here, so it is the reader's lock alone that stands in the way.
    // The file must stay the same byte for byte, and no journal may be left beside it.
    EXPECT_FALSE(db.Compact(path, kKey));
    reader.Exec("COMMIT");
  }
  EXPECT_EQ(FileHash(path), before);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path + "-journal")));

  const qint64 size = QFileInfo(QString::fromStdString(path)).size();
  // A wrong key and a path without a file are refused as well. Compact works on a closed file and
  // so needs path and key itself.
  EXPECT_FALSE(db.Compact(path, std::string("wrong")));
  EXPECT_FALSE(db.Compact(dir.filePath("無い.mdb").toStdString(), kKey));
  ASSERT_TRUE(db.Compact(QString::fromStdString(path), QString::fromStdString(kKey)));
  EXPECT_LT(QFileInfo(QString::fromStdString(path)).size(), size);
  ASSERT_TRUE(db.Open(path, false, false, kKey));
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM t"), "10");
}

TEST(DatabaseFiles, TheKeyAppearsInNoErrorText) {
  QTemporaryDir dir;
  const std::string path = testdb::NewFile(dir);
  const std::string key = "SECRET-KEY-7364";
  yxDAODataBase db;
  ASSERT_TRUE(db.CreateEngine());
  ASSERT_TRUE(db.Open(path, false, false, key));
  std::vector<std::string> messages;
  yxDAORecordset rs;
  for (const char* sql : {"SELEKT 1", "SELECT * FROM 無い表", "SELECT 1; SELECT 2",
                          "SELECT sqlcipher_export('nothing')"}) {
    try {
      db.OpenRecordset(sql, rs);
    } catch (const DbError& e) {
      messages.push_back(e.what());
    }
  }
  // Requires at least three of the four statements to fail with a message; with an empty list the
  // search below would pass without looking at anything.
  EXPECT_GE(messages.size(), 3u);
  for (const auto& m : messages) EXPECT_EQ(m.find(key), std::string::npos) << m;
}

namespace {

// A keyed file of a few hundred KiB whose middle is overwritten with 8 KiB
// of random bytes; its first pages (the schema) stay sound.
std::string DamagedFile(const QTemporaryDir& dir) {
  const std::string path = testdb::NewFile(dir);
  {
    // The inner block closes the database before the file is overwritten, so that no open
    // connection still holds pages or locks.
    yxDAODataBase db;
    EXPECT_TRUE(db.CreateEngine());
    EXPECT_TRUE(db.Open(path, false, false, kKey));
    EXPECT_FALSE(db.Execute("CREATE TABLE t (k VarChar(10), v Memo)"));
    EXPECT_TRUE(db.BeginTrans());
    for (int i = 0; i < 1500; ++i)
      EXPECT_TRUE(db.Execute("INSERT INTO t VALUES ('" + std::to_string(i) + "','" + std::string(200, 'x') + "')"));
    EXPECT_TRUE(db.CommitTrans());
    // Shows that the file is sound to begin with, so what the tests find later comes from the
    // bytes written below.
    EXPECT_TRUE(db.CheckIntegrity());
    EXPECT_FALSE(db.IsDamaged());
  }
  QFile f(QString::fromStdString(path));
  EXPECT_TRUE(f.open(QIODevice::ReadWrite));
  // A fixed seed gives the same damage on each run.
  std::mt19937 random(64);
  QByteArray noise(8192, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // 1500 rows of 200 characters make up well over 300,000 bytes, so the middle lies among the
  // pages of the rows. The file therefore still opens, and the damage shows only when those rows
  // are read.
  EXPECT_TRUE(f.seek(f.size() / 2));
  f.write(noise);
  f.close();
  return path;
}

}  // namespace

TEST(DatabaseFiles, ADamagedFileIsReadButNeverWrittenAndToldOnce) {
  QTemporaryDir dir;
  const std::string path = DamagedFile(dir);
  int told = 0;
  std::string toldFile;
  // The handler is set for the whole program and not for one object, and it refers to local
  // variables, so it is removed at the end of the test.
  kv::SetDatabaseDamageHandler([&](const std::string& file) {
    ++told;
    toldFile = file;
  });
  yxDAODataBase db;
  ASSERT_TRUE(db.CreateEngine());
  ASSERT_TRUE(db.Open(path, false, false, kKey));
  const QByteArray before = FileHash(path);

  // Not known yet inside a transaction: the read fails, the handler waits
  // for the transaction's end, and nothing of it is kept.
  ASSERT_TRUE(db.BeginTrans());
  (void)db.Execute("INSERT INTO t VALUES ('new','y')");
  yxDAORecordset rs;
  try {
    db.OpenRecordset("SELECT k, v FROM t", rs);
    ADD_FAILURE() << "the damaged pages were read";
  } catch (const DbError& e) {
    // Damaged pages may be reported as corrupt or as not a database, so both basic codes count.
    EXPECT_TRUE((e.code() & 0xFF) == SQLITE_CORRUPT || (e.code() & 0xFF) == SQLITE_NOTADB) << e.code();
  }
  EXPECT_TRUE(db.IsDamaged());
  // The damage is known to the object by now, but the handler has not been called yet, because the
  // transaction is still open. It is called once, when CommitTrans below fails and ends the
  // transaction.
  EXPECT_EQ(told, 0);
  EXPECT_FALSE(db.Execute("INSERT INTO t VALUES ('more','y')"));
  EXPECT_TRUE(db.LastExecuteRefused());
  EXPECT_FALSE(db.CommitTrans());
  EXPECT_EQ(told, 1);
  EXPECT_EQ(toldFile, path);
  EXPECT_EQ(db.TransactionDepth(), 0);

  // Every later write is refused; the handler is not told again.
  EXPECT_THROW(db.OpenRecordset("SELECT count(*) FROM t WHERE v LIKE '*z*'", rs), DbError);
  EXPECT_FALSE(db.Execute("INSERT INTO t VALUES ('later','y')"));
  EXPECT_TRUE(db.LastExecuteRefused());
  EXPECT_FALSE(db.Execute("DELETE FROM t"));
  EXPECT_FALSE(db.BeginTrans());
  // The begin that was just refused still counts as a level and has to be ended like any other.
  db.Rollback();
  EXPECT_FALSE(db.SetPassword(std::string("other")));
  EXPECT_FALSE(db.CheckIntegrity());
  EXPECT_EQ(told, 1);
  // Compared once while the file is open and again after closing, since closing could still write
  // something. The row inserted before the damage was found must not have reached the file either.
  EXPECT_EQ(FileHash(path), before);
  ASSERT_TRUE(db.Close());
  EXPECT_EQ(FileHash(path), before);

  // A new opening starts unknowing; the check finds the damage at once.
  ASSERT_TRUE(db.Open(path, false, false, kKey));
  EXPECT_FALSE(db.IsDamaged());
  EXPECT_FALSE(db.CheckIntegrity());
  // What is known about damage belongs to one opening, so the handler is called a second time for
  // the same file after it was opened again.
  EXPECT_EQ(told, 2);
  EXPECT_FALSE(db.Execute("INSERT INTO t VALUES ('new','y')"));
  EXPECT_TRUE(db.LastExecuteRefused());
  ASSERT_TRUE(db.Close());
  EXPECT_EQ(FileHash(path), before);
  kv::SetDatabaseDamageHandler({});
}

TEST(DatabaseFiles, TheGlobalObjectIsOneInstance) {
  EXPECT_EQ(&kv::TheDatabase(), &kv::TheDatabase());
  EXPECT_FALSE(kv::TheDatabase().IsOpen());
}

// A prepared statement with bound values stores exactly what the same
// statement with the values written into it stores, and fails where it fails.
TEST_F(Statements, PreparedStatementsStoreWhatTheLiteralStatementStores) {
  struct Case {
    const char* literal;   // values written into the statement
    const char* prepared;  // the same with ? for each value
    std::vector<DbValue> values;
  };
  // The texts cover quotes, line ends, leading zeros, nulls, rounding and negative zero. Cases
  // that are refused or that match no row are included too, since the prepared form must give the
  // same answer in each of them and not only store the same values.
  const Case cases[] = {
      {"INSERT INTO 検査 VALUES ('あいう','a''b\r\nc','12','1200.5')", "INSERT INTO 検査 VALUES (?,?,?,?)",
       {DbValue::Text("あいう"), DbValue::Text("a'b\r\nc"), DbValue::Text("12"), DbValue::Text("1200.5")}},
      {"INSERT INTO 検査 VALUES ('0123',NULL,NULL,'0.33335')", "INSERT INTO 検査 VALUES (?,?,?,?)",
       {DbValue::Text("0123"), DbValue(), DbValue(), DbValue::Text("0.33335")}},
      {"INSERT INTO 検査 (整数,金額) VALUES (2.5,-0)", "INSERT INTO 検査 (整数,金額) VALUES (?,?)",
       {*DbValue::FromNumberLiteral("2.5"), *DbValue::FromNumberLiteral("-0")}},
      // Refused alike: too long, no number, beyond 32 bits.
      {"INSERT INTO 検査 (文) VALUES ('123456789')", "INSERT INTO 検査 (文) VALUES (?)", {DbValue::Text("123456789")}},
      {"INSERT INTO 検査 (金額) VALUES ('abc')", "INSERT INTO 検査 (金額) VALUES (?)", {DbValue::Text("abc")}},
      {"INSERT INTO 検査 (整数) VALUES (3000000000)", "INSERT INTO 検査 (整数) VALUES (?)",
       {*DbValue::FromNumberLiteral("3000000000")}},
      {"UPDATE 検査 SET 金額=12.34567, 文='b' WHERE 文='k'", "UPDATE 検査 SET 金額=?, 文=? WHERE 文=?",
       {*DbValue::FromNumberLiteral("12.34567"), DbValue::Text("b"), DbValue::Text("k")}},
      {"UPDATE 検査 SET 金額='x' WHERE 文='k'", "UPDATE 検査 SET 金額=? WHERE 文=?",
       {DbValue::Text("x"), DbValue::Text("k")}},
      {"UPDATE 検査 SET 金額=1 WHERE 文='none'", "UPDATE 検査 SET 金額=? WHERE 文=?",
       {DbValue::Integer(1), DbValue::Text("none")}},
      // More digits than a double keeps: judged as written, refused alike.
      {"UPDATE 検査 SET 金額=549755813888.0003 WHERE 文='k'", "UPDATE 検査 SET 金額=? WHERE 文=?",
       {*DbValue::FromNumberLiteral("549755813888.0003"), DbValue::Text("k")}},
      {"INSERT INTO 検査 (文,整数) VALUES ('r',2.5000000000000001)", "INSERT INTO 検査 (文,整数) VALUES (?,?)",
       {DbValue::Text("r"), *DbValue::FromNumberLiteral("2.5000000000000001")}},
      {"DELETE FROM 検査 WHERE 文='k'", "DELETE FROM 検査 WHERE 文=?", {DbValue::Text("k")}},
  };
  const auto stored = [&] { return Query(db, "SELECT 文,長文,整数,金額 FROM 検査 ORDER BY 文,整数"); };
  for (const auto& c : cases) {
    std::vector<std::vector<std::string>> results[2];
    bool answers[2];
    bool refusals[2];
    // Both ways start from the same single row k, first with the literal statement and then with
    // the prepared one, so that answers, refusals and the stored rows can be compared pairwise.
    for (int way = 0; way < 2; ++way) {
      (void)db.Execute("DELETE FROM 検査");
      ASSERT_TRUE(db.Execute("INSERT INTO 検査 (文,整数,金額) VALUES ('k',1,'5')"));
      if (way == 0) {
        answers[0] = db.Execute(c.literal);
        refusals[0] = db.LastExecuteRefused();
      } else {
        yxDAOStatement st;
        ASSERT_TRUE(db.Prepare(c.prepared, st)) << c.prepared;
        answers[1] = st.Execute(c.values);
        refusals[1] = st.LastExecuteRefused();
        // The database object must report a refusal of a prepared statement as its own, since a
        // caller may ask either of the two.
        EXPECT_EQ(db.LastExecuteRefused(), refusals[1]) << c.prepared;
      }
      results[way] = stored();
    }
    EXPECT_EQ(answers[1], answers[0]) << c.literal;
    EXPECT_EQ(refusals[1], refusals[0]) << c.literal;
    EXPECT_EQ(results[1], results[0]) << c.literal;
  }

  // One preparation serves many runs with other values.
  (void)db.Execute("DELETE FROM 検査");
  yxDAOStatement insert;
  ASSERT_TRUE(db.Prepare("INSERT INTO 検査 (文,金額) VALUES (?,?)", insert));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(insert.Execute({DbValue::Text(std::to_string(i)), DbValue::Text(std::to_string(i) + ".25")}));
  // 0.25, 1.25 and 2.25 add up to 3.75, so each run stored its own values and none was kept from
  // the run before.
  EXPECT_EQ(Scalar(db, "SELECT SUM(金額) FROM 検査"), "3.75");
}

TEST_F(Statements, OnlyOneWritingStatementOnItsOwnConnectionIsPrepared) {
  yxDAOStatement st;
  for (const char* sql : {"SELECT * FROM 検査", "CREATE TABLE 別 (a Long)", "DROP TABLE 検査",
                          "DELETE FROM 検査; DROP TABLE 検査", "INSERT INTO 無い表 VALUES (?)", "UPDATE 検査 SET"}) {
    EXPECT_FALSE(db.Prepare(sql, st)) << sql;
    // The same object is used for each text. A failed preparation leaves it unprepared, and
    // running it then counts as a refusal rather than as a run that found no row.
    EXPECT_FALSE(st.IsPrepared()) << sql;
    EXPECT_FALSE(st.Execute({})) << sql;
    EXPECT_TRUE(st.LastExecuteRefused()) << sql;
  }
  EXPECT_FALSE(db.Prepare(QStringLiteral("DELETE FROM 検査 WHERE 文='") + QChar(0xD800) + QStringLiteral("'"), st));
  // The table still exists and is empty, so neither DROP TABLE was carried out while the text was
  // examined.
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 検査"), "0");

  // More values than parameters are refused; a missing value is null.
  ASSERT_TRUE(db.Prepare("INSERT INTO 検査 (文,整数) VALUES (?,?)", st));
  EXPECT_FALSE(st.Execute({DbValue::Text("a"), DbValue::Integer(1), DbValue::Integer(2)}));
  EXPECT_TRUE(st.LastExecuteRefused());
  // One value for two parameters: 整数 has no value and becomes null instead of keeping the 1 from
  // the refused run before.
  EXPECT_TRUE(st.Execute({DbValue::Text("b")}));
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 検査 WHERE 文='b' AND 整数 IS NULL"), "1");

  // After the file is closed, and with another file open, it never runs.
  db.Close();
  EXPECT_FALSE(st.Execute({DbValue::Text("c")}));
  EXPECT_TRUE(st.LastExecuteRefused());
  ASSERT_TRUE(db.Open(path, false, false, kKey));
  // A prepared statement belongs to the opening it was prepared on. The same file opened again by
  // the same object does not bring it back; it has to be prepared anew.
  EXPECT_FALSE(st.Execute({DbValue::Text("c")}));
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 検査"), "1");
}

// A prepared read gives, for each set of values, the rows and column names
// the same query with the values written into it gives, currency included.
TEST_F(Statements, APreparedReadGivesWhatTheLiteralQueryGives) {
  ASSERT_TRUE(db.Execute("INSERT INTO 検査 (文,長文,整数,金額) VALUES ('a','x',1,'1.5')"));
  ASSERT_TRUE(db.Execute("INSERT INTO 検査 (文,整数,金額) VALUES ('B',2,'0.0001')"));
  ASSERT_TRUE(db.Execute("INSERT INTO 検査 (文,整数) VALUES ('c',3)"));
  yxDAOStatement st;
  ASSERT_TRUE(db.PrepareRead("SELECT 文,長文,整数,金額 FROM 検査 WHERE 文=? ORDER BY 整数", st));
  EXPECT_FALSE(st.Execute({DbValue::Text("a")}));  // a read is no write
  // The key b finds the row stored as B, and none finds no row, for which the column names must be
  // there all the same. The three rows between them have null in the memo and in the currency
  // column.
  for (const char* key : {"a", "b", "c", "none"}) {
    std::vector<std::string> names;
    std::vector<std::vector<DbValue>> literal, prepared;
    ASSERT_TRUE(db.ReadRecords(std::string("SELECT 文,長文,整数,金額 FROM 検査 WHERE 文='") + key + "' ORDER BY 整数",
                               names, [&](const std::vector<DbValue>& row) { literal.push_back(row); }));
    ASSERT_TRUE(st.Read({DbValue::Text(key)}, [&](const std::vector<DbValue>& row) { prepared.push_back(row); }));
    EXPECT_EQ(st.Names(), names) << key;
    EXPECT_EQ(prepared, literal) << key;
  }
  for (const char* sql : {"INSERT INTO 検査 (文) VALUES (?)", "SELECT * FROM 無い表 WHERE 文=?", "SELECT 1; SELECT 2"}) {
    EXPECT_FALSE(db.PrepareRead(sql, st)) << sql;
    // After a refused preparation a read gives false and does not throw, unlike OpenRecordset with
    // such a text.
    EXPECT_FALSE(st.Read({}, [](const std::vector<DbValue>&) {})) << sql;
  }
  ASSERT_TRUE(db.PrepareRead("SELECT count(*) FROM 検査 WHERE 整数>?", st));
  db.Close();
  // Closing the file ends prepared reads as well; the next read gives false.
  EXPECT_FALSE(st.Read({DbValue::Integer(0)}, [](const std::vector<DbValue>&) {}));
}

// A row read after another reuses the values of the one before: a column
// whose values change kind from row to row keeps nothing of the value
// before (no tail of a longer text, no text behind a real that a write
// would bind in its place).
TEST_F(Statements, RowsReadOneAfterAnotherKeepNothingOfTheRowBefore) {
  {
    OtherConnection other(path);
    // The column 値 is declared without a type, so SQLite keeps each value in the kind it was
    // written with, and one column can hold texts, numbers and null.
    ASSERT_EQ(other.Exec("CREATE TABLE 混在 (番 INTEGER, 値)"), SQLITE_OK);
    ASSERT_EQ(other.Exec("INSERT INTO 混在 VALUES (1,'長い長い文字列'),(2,2.5),(3,'短'),(4,NULL),(5,7),(6,''),"
                         "(7,'549755813888.0003')"),
              SQLITE_OK);
  }
  const std::vector<DbValue> expected = {DbValue::Text("長い長い文字列"), DbValue::Real(2.5), DbValue::Text("短"),
                                         DbValue(), DbValue::Integer(7), DbValue::Text(""),
                                         DbValue::Text("549755813888.0003")};
  std::vector<std::string> names;
  std::vector<DbValue> read;
  ASSERT_TRUE(db.ReadRecords("SELECT 値 FROM 混在 ORDER BY 番", names, [&](const std::vector<DbValue>& row) {
    ASSERT_EQ(row.size(), 1u);
    // The value is copied out at once, because the row handed to the function is used again for
    // the next one.
    read.push_back(row[0]);
    // Literal is filled only for numbers made from written digits. A value read from a table has
    // none, even the last one, which is a text that looks like such a number.
    EXPECT_EQ(row[0].Literal(), "") << read.size();
    if (row[0].kind() != DbValue::Kind::Text) {
      EXPECT_EQ(row[0].AsStoredText(), "") << read.size();
    }
  }));
  EXPECT_EQ(read, expected);
  // Written back through a prepared write, each is stored as it was read.
  yxDAOStatement st;
  ASSERT_TRUE(db.Prepare("UPDATE 混在 SET 値=? WHERE 番=?", st));
  for (std::size_t i = 0; i < read.size(); ++i)
    ASSERT_TRUE(st.Execute({read[i], DbValue::Integer(std::int64_t(i) + 1)})) << i;
  // If the long text of row 1 were still behind the 2.5 of row 2, the write would have stored a
  // text here; the type real shows that the number itself was bound.
  EXPECT_EQ(Scalar(db, "SELECT typeof(値) FROM 混在 WHERE 番=2"), "real");
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 混在 WHERE 番=3 AND 値='短'"), "1");
}

TEST_F(Statements, APreparedWriteInsideARefusedTransactionWritesNothing) {
  yxDAOStatement st;
  ASSERT_TRUE(db.Prepare("INSERT INTO 検査 (文) VALUES (?)", st));
  ASSERT_TRUE(db.BeginTrans());
  // This run works and is undone by the rollback, so the statement takes part in whatever
  // transaction is open on its connection.
  ASSERT_TRUE(st.Execute({DbValue::Text("a")}));
  ASSERT_TRUE(db.Rollback());
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 検査"), "0");
  {
    OtherConnection other(path);
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    db.SetBusyTimeout(0);
    EXPECT_FALSE(db.BeginTrans());
    // The statement was prepared before the refused begin and must obey it all the same, or its
    // row would be stored at once, outside the transaction the caller believes in.
    EXPECT_FALSE(st.Execute({DbValue::Text("b")}));
    EXPECT_TRUE(st.LastExecuteRefused());
    db.Rollback();
    other.Exec("ROLLBACK");
  }
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM 検査"), "0");
}

TEST(NumberLiterals, ReadAsTheEngineReadsThem) {
  struct Case {
    const char* text;
    std::optional<DbValue> value;
    // True where the value must carry its written text along, so that a later write can judge the
    // digits and not the rounded double.
    bool bindsAsWritten = false;  // its double stands for another number
  };
  // 9223372036854775808 is 2 to the 63rd, one more than a 64-bit integer holds, so it becomes a
  // real; as a power of two it is exact and needs no text. The next number up rounds to the same
  // double and therefore keeps its text, as does 1e400, which overflows to infinity. Blanks,
  // thousands separators, hexadecimal forms and an exponent without digits are no numbers.
  const Case cases[] = {
      {"12", DbValue::Integer(12)},
      {"+5", DbValue::Integer(5)},
      {"-0", DbValue::Integer(0)},
      {"-9223372036854775808", DbValue::Integer(INT64_MIN)},
      {"9223372036854775808", DbValue::Real(9223372036854775808.0)},
      {"9223372036854775809", DbValue::Real(9223372036854775808.0), true},
      {"549755813888.0003", DbValue::Real(549755813888.0003), true},
      {"549755813888.0002", DbValue::Real(549755813888.0002)},
      {"1e400", DbValue::Real(std::numeric_limits<double>::infinity()), true},
      {"2.50", DbValue::Real(2.5)},
      {".5", DbValue::Real(0.5)},
      {"1.", DbValue::Real(1.0)},
      {"1e3", DbValue::Real(1000.0)},
      {"-1.5E-2", DbValue::Real(-0.015)},
      {"", std::nullopt},
      {"1,200", std::nullopt},
      {"1e", std::nullopt},
      {" 1", std::nullopt},
      {"0x10", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<DbValue> value = DbValue::FromNumberLiteral(c.text);
    EXPECT_EQ(value, c.value) << c.text;
    if (value) {
      EXPECT_EQ(value->Literal(), c.bindsAsWritten ? c.text : "") << c.text;
      // The written digits are found under Literal only. AsStoredText stays empty for a number, so
      // it cannot be mistaken for a text value.
      EXPECT_EQ(value->AsStoredText(), "") << c.text;
    }
  }
}
