// Statement-by-statement checks of the translation of the program's SQL and
// of the value rules behind it.
#include <gtest/gtest.h>

#include <QString>

#include <sqlcipher/sqlite3.h>

#include <algorithm>

#include "AccessDialect.h"
#include "MoneyAmount.h"
#include "SqlQuote.h"
#include "SqlStatement.h"

using namespace kv::dialect;

namespace {

// A schema of one table with one column of each kind.
std::vector<ColumnInfo> Schema(const std::string& table) {
  // An empty column list is how a table is reported as unknown, so statements on any other table
  // show what happens without column information.
  if (!SameName(table, "t")) return {};
  return {{"名", "VARCHAR(64)", ColumnKind::Text},
          {"数", "INTEGER", ColumnKind::Integer},
          {"額", "MONEY", ColumnKind::Money},
          {"説明", "LONGTEXT", ColumnKind::Memo}};
}

// Translates against the fixed schema without opening a database, so these tests compare text and
// actions only.
Translation Tr(const std::string& sql) { return Translate(sql, Schema); }

}  // namespace

// Compares the translated text character for character, spaces included, so a change in how the
// translator copies its input shows up here even when the meaning stays the same. The groups run
// from untouched statements through write conversions and text joining to column definitions.
TEST(AccessDialect, TranslatesEachStatementForm) {
  struct Case {
    const char* access;
    const char* sqlite;
  };
  // The number 549755813888.0003 is just above 2^39, where doubles lie 1/8192 apart: the nearest
  // one ends in about .000244 and would read as .0002. That is why it has to reach acc_money as
  // text, while 1.5 may stay a number. Near 2^48 the step is 0.0625, so the .0001 of
  // 281474976710656.0001 would vanish altogether.
  const Case cases[] = {
      // Native forms pass unchanged.
      {"SELECT * FROM t WHERE 名='a' ORDER BY 数", "SELECT * FROM t WHERE 名='a' ORDER BY 数"},
      {"SELECT t.*, [u].[c] FROM t INNER JOIN u ON [t].[名]=[u].[名]",
       "SELECT t.*, [u].[c] FROM t INNER JOIN u ON [t].[名]=[u].[名]"},
      {"DELETE FROM t WHERE 名='a'", "DELETE FROM t WHERE 名='a'"},
      // Access-only forms.
      {"DELETE * FROM t WHERE 名='x'", "DELETE FROM t WHERE 名='x'"},
      {"DELETE * FROM t", "DELETE FROM t"},
      {"t", "SELECT * FROM \"t\""},
      {"[在庫 データ]", "SELECT * FROM \"在庫 データ\""},
      {"SELECT * FROM t ORDER BY [t].[名];", "SELECT * FROM t ORDER BY [t].[名]"},
      // Write conversions by position, by name and on SET targets.
      {"INSERT INTO t VALUES('a','12',1.5,'x')",
       "INSERT INTO t VALUES('a',acc_long('12'),acc_money(1.5),'x')"},
      {"INSERT INTO t (額,名) VALUES ('3', 'b')", "INSERT INTO t (額,名) VALUES (acc_money('3'), 'b')"},
      {"UPDATE t SET 数 = 数 - 1, 名='c', 額=null WHERE 数 IS NULL",
       "UPDATE t SET 数 = acc_long(数 - 1), 名='c', 額=acc_money(null) WHERE 数 IS NULL"},
      {"UPDATE t SET t.額=(SELECT 1 WHERE 1=1)", "UPDATE t SET t.額=acc_money((SELECT 1 WHERE 1=1))"},
      {"UPDATE u SET 数=1", "UPDATE u SET 数=1"},  // unknown table: left to the engine
      // A number no double keeps goes to its conversion as written; one a
      // double keeps, and every expression, as the engine reads it.
      {"INSERT INTO t (額,数) VALUES (549755813888.0003, - 2.5000000000000001)",
       "INSERT INTO t (額,数) VALUES (acc_money('549755813888.0003'), acc_long('-2.5000000000000001'))"},
      {"UPDATE t SET 額=549755813888.0003 WHERE 額=549755813888.0003",
       "UPDATE t SET 額=acc_money('549755813888.0003') WHERE 額=549755813888.0003"},
      {"UPDATE t SET 額=-0.1, 数=1e3", "UPDATE t SET 額=acc_money(-0.1), 数=acc_long(1e3)"},
      // ... inside parentheses and signs too.
      {"UPDATE t SET 額 = (549755813888.0003)", "UPDATE t SET 額 = acc_money('549755813888.0003')"},
      {"UPDATE t SET 額=(281474976710656.0001)", "UPDATE t SET 額=acc_money('281474976710656.0001')"},
      {"UPDATE t SET 額=-( +(549755813888.0003))", "UPDATE t SET 額=acc_money('-549755813888.0003')"},
      {"INSERT INTO t (額,数) VALUES ((-(-549755813888.0003)), 2)",
       "INSERT INTO t (額,数) VALUES (acc_money('549755813888.0003'), acc_long(2))"},
      {"UPDATE t SET 額=(1.5), 数=-(3)", "UPDATE t SET 額=acc_money((1.5)), 数=acc_long(-(3))"},
      // A parameter inside an expression of a currency value is checked when
      // it is bound; alone it reaches the conversion as it is.
      {"UPDATE t SET 額=額*1.08+?, 数=数+? WHERE 名=?",
       "UPDATE t SET 額=acc_money(額*1.08+acc_moperand(?)), 数=acc_long(数+?) WHERE 名=?"},
      {"INSERT INTO t (額,数) VALUES ((?), -?3)", "INSERT INTO t (額,数) VALUES (acc_money((?)), acc_long(-?3))"},
      {"INSERT INTO t (額) VALUES (-?)", "INSERT INTO t (額) VALUES (acc_money(-acc_moperand(?)))"},
      // "&" joins texts, NULL counting as empty.
      {"SELECT * FROM t WHERE (名 & ' ' & 数) LIKE '*a*'",
       "SELECT * FROM t WHERE ((acc_text(名 )||acc_text( ' ' )||acc_text( 数))) LIKE '*a*'"},
      {"SELECT 数+1 & 名 FROM t", "SELECT (acc_text(数+1 )||acc_text( 名)) FROM t"},
      {"SELECT * FROM t WHERE 名 & 'x' = 'ax' AND 数=1",
       "SELECT * FROM t WHERE (acc_text(名 )||acc_text( 'x')) = 'ax' AND 数=1"},
      // Definitions.
      {"CREATE TABLE v (a VarChar (64),b Memo,c INTEGER,d MONEY,[e f] Integer)",
       "CREATE TABLE v (a VARCHAR(64) COLLATE KVTEXT CHECK(length(\"a\")<=64),b LONGTEXT COLLATE "
       "KVTEXT,c INTEGER,d MONEY,[e f] INTEGER)"},
      {"ALTER TABLE t ADD COLUMN  単位 VarChar(16)",
       "ALTER TABLE t ADD COLUMN  単位 VARCHAR(16) COLLATE KVTEXT CHECK(length(\"単位\")<=16)"},
      {"ALTER TABLE t ADD COLUMN x MONEY", "ALTER TABLE t ADD COLUMN x MONEY"},
      {"CREATE unique INDEX [GUID] ON 受注 ([GUID])",
       "CREATE unique INDEX \"受注__GUID\" ON 受注 ([GUID])"},
      {"DROP TABLE t", "DROP TABLE t"},
      // Every spelling of a kind is stored as that kind.
      {"CREATE TABLE v (a Text(5),b Char,c Currency,d Long,e Int,f LongText,g Note)",
       "CREATE TABLE v (a VARCHAR(5) COLLATE KVTEXT CHECK(length(\"a\")<=5),b VARCHAR(255) COLLATE "
       "KVTEXT CHECK(length(\"b\")<=255),c MONEY,d INTEGER,e INTEGER,f LONGTEXT COLLATE KVTEXT,"
       "g LONGTEXT COLLATE KVTEXT)"},
      {"ALTER TABLE t ADD COLUMN x Alphanumeric (20)",
       "ALTER TABLE t ADD COLUMN x VARCHAR(20) COLLATE KVTEXT CHECK(length(\"x\")<=20)"},
      {"CREATE TABLE w (a Short,b Byte,c Single,d Double,e YesNo,f SmallInt,g Float,h Bit)",
       "CREATE TABLE w (a SMALLINT,b TINYINT,c REAL,d DOUBLE,e BIT,f SMALLINT,g DOUBLE,h BIT)"},
      {"ALTER TABLE t ADD COLUMN y CURRENCY", "ALTER TABLE t ADD COLUMN y MONEY"},
  };
  for (const auto& c : cases) {
    const auto t = Tr(c.access);
    // A refused statement has no translation worth comparing, so the test ends at the first one.
    ASSERT_EQ(t.action, Translation::Action::Run) << c.access;
    EXPECT_EQ(t.sql, c.sqlite) << c.access;
  }
}

// Inside an expression the engine turns each number into a double before
// the conversion sees the result: a currency value holding a number no
// double keeps, written as a number or as a text, is refused whole, with
// the reason a stored amount gets.
TEST(AccessDialect, CurrencyExpressionsWithANumberNoDoubleKeepsAreRefused) {
  struct Case {
    const char* sql;
    const char* error;
  };
  // The offending number sits at a different depth in each case: beside an operator, in
  // parentheses, in a second row, in a CASE branch, or as quoted text with blanks around it. The
  // last case, 1e400, is beyond what a double can hold and so gets the range message instead.
  const Case cases[] = {
      {"UPDATE t SET 額=1+549755813888.0003", kMoneyTooPreciseMessage},
      {"UPDATE t SET 名='a', 額=額 + 281474976710656.0001 WHERE 数=1", kMoneyTooPreciseMessage},
      {"INSERT INTO t (名,額) VALUES ('b', 0 + (549755813888.0003))", kMoneyTooPreciseMessage},
      {"INSERT INTO t (名,額) VALUES ('c', 1), ('d', 2 * 549755813888.0003)", kMoneyTooPreciseMessage},
      {"UPDATE t SET 額=CASE WHEN 数=1 THEN 549755813888.0003 ELSE 0 END", kMoneyTooPreciseMessage},
      {"UPDATE t SET 額=-'549755813888.0003'", kMoneyTooPreciseMessage},
      {"UPDATE t SET 額=額+' 549755813888.0003 '", kMoneyTooPreciseMessage},
      {"UPDATE t SET 額=額*1e400", kMoneyRangeMessage},
  };
  // The exact message is compared as well as the action, because a refusal for another reason
  // would otherwise pass.
  for (const Case& c : cases) {
    const auto t = Tr(c.sql);
    EXPECT_EQ(t.action, Translation::Action::Refuse) << c.sql;
    EXPECT_EQ(t.error, c.error) << c.sql;
  }
  // Numbers a double keeps, texts that are no number, and other columns are
  // left to the engine as before.
  for (const char* sql : {"UPDATE t SET 額=額*1.08+0.0001", "UPDATE t SET 額=CASE WHEN 名='549755813888.0003x' THEN 1 END",
                          "UPDATE t SET 数=1+2.5000000000000001",
                          "UPDATE t SET 額=1 WHERE 数=1+549755813888.0003"})
    EXPECT_EQ(Tr(sql).action, Translation::Action::Run) << sql;
}

// SQLite's ALTER TABLE cannot change the type of a column, so the translator gives back the parts
// a rebuild needs: table, column, new kind and the full declaration.
TEST(AccessDialect, AlterColumnBecomesARebuildRequest) {
  const auto t = Tr("ALTER TABLE 在庫データ ALTER COLUMN 品番 VARCHAR(32)");
  ASSERT_EQ(t.action, Translation::Action::AlterColumn);
  EXPECT_EQ(t.table, "在庫データ");
  EXPECT_EQ(t.column, "品番");
  EXPECT_EQ(t.newKind, ColumnKind::Text);
  // The length limit is stored as a CHECK, since SQLite does not enforce the number in
  // VARCHAR(32). Its length() counts characters of a text, not bytes.
  EXPECT_EQ(t.declaration, "VARCHAR(32) COLLATE KVTEXT CHECK(length(\"品番\")<=32)");

  const auto m = Tr("ALTER TABLE t ALTER COLUMN 数 MONEY");
  ASSERT_EQ(m.action, Translation::Action::AlterColumn);
  EXPECT_EQ(m.newKind, ColumnKind::Money);
}

TEST(AccessDialect, RefusesMoreThanOneStatementAndBrokenText) {
  // "SELECT 1;;" is refused although nothing follows the second semicolon, whereas a single
  // closing semicolon is accepted and dropped. The other cases leave a quote, bracket or comment
  // open, or hold no statement at all.
  for (const char* sql : {"SELECT 1; SELECT 2", "DELETE FROM t; DROP TABLE t", "SELECT 1;;",
                          "SELECT * FROM t WHERE 名='a", "SELECT [a FROM t", "", " ; ",
                          "SELECT 1 /* open"}) {
    const auto t = Tr(sql);
    EXPECT_EQ(t.action, Translation::Action::Refuse) << sql;
    EXPECT_FALSE(t.error.empty()) << sql;
  }
  // A semicolon inside a text or a name is data.
  EXPECT_EQ(Tr("SELECT * FROM t WHERE 名='a;b'").action, Translation::Action::Run);
  // The same holds for a bracketed name, so the search for the statement's end has to know both
  // kinds of quoting.
  EXPECT_EQ(Tr("SELECT [a;b] FROM t").action, Translation::Action::Run);
}

// The cases cover lengths outside 1 to 255, lengths that are no whole number, a length on a type
// that takes none, and type names that are not supported. In the CREATE TABLE with two columns the
// first is valid, which shows that one bad column is enough to refuse the table.
TEST(AccessDialect, RefusesColumnTypesThatAreNotTheProgramsOrCannotBeStored) {
  // Each refused with a reason; a table definition is refused as a whole.
  for (const char* sql : {
           "ALTER TABLE t ALTER COLUMN 名 VarChar(0)",
           "ALTER TABLE t ALTER COLUMN 名 VarChar(-1)",
           "ALTER TABLE t ALTER COLUMN 名 VarChar(5.5)",
           "ALTER TABLE t ALTER COLUMN 名 VarChar(256)",
           "ALTER TABLE t ALTER COLUMN 名 VarChar()",
           "ALTER TABLE t ALTER COLUMN 名 Text(abc)",
           "ALTER TABLE t ALTER COLUMN 名 Text(5,2)",
           "ALTER TABLE t ALTER COLUMN 数 Integer(4)",
           "ALTER TABLE t ALTER COLUMN 額 Money(10)",
           "ALTER TABLE t ALTER COLUMN 額 Blob",
           "ALTER TABLE t ADD COLUMN x VarChar(0)",
           "ALTER TABLE t ADD COLUMN x Varchar2(10)",
           "ALTER TABLE t ADD COLUMN x DateTime",
           "ALTER TABLE t ADD COLUMN x Counter",
           "ALTER TABLE t ADD COLUMN x Guid",
           "ALTER TABLE t ADD COLUMN x Decimal(10,2)",
           "CREATE TABLE v (a VarChar(10),b VarChar(0))",
           "CREATE TABLE v (a Memo(10))",
       }) {
    const auto t = Tr(sql);
    EXPECT_EQ(t.action, Translation::Action::Refuse) << sql;
    EXPECT_FALSE(t.error.empty()) << sql;
  }
  // The reason has to quote the type as it was written, so that the user can find it in the
  // statement.
  EXPECT_NE(Tr("ALTER TABLE t ALTER COLUMN 名 VarChar(0)").error.find("VarChar(0)"), std::string::npos);
  // The bounds themselves are valid.
  EXPECT_EQ(Tr("ALTER TABLE t ALTER COLUMN 名 VarChar(255)").action, Translation::Action::AlterColumn);
  EXPECT_EQ(Tr("ALTER TABLE t ALTER COLUMN 名 Text(1)").action, Translation::Action::AlterColumn);
}

// Pins the numeric code for each kind, starting from the declared type as text. A declaration that
// matches no known kind, such as BLOB, gets 10, the same code as text.
TEST(AccessDialect, TypeCodesOfDeclaredTypes) {
  struct Case {
    const char* decl;
    int code;
  };
  for (const auto& c : {Case{"VARCHAR(32)", 10}, Case{"LONGTEXT", 12}, Case{"INTEGER", 4},
                        Case{"MONEY", 5}, Case{"SMALLINT", 3}, Case{"TINYINT", 2},
                        Case{"REAL", 6}, Case{"DOUBLE", 7}, Case{"BIT", 1},
                        Case{"Text(5)", 10}, Case{"BLOB", 10}}) {
    EXPECT_EQ(TypeCodeOf(KindOfDeclType(c.decl)), c.code) << c.decl;
  }
  // What a declaration stores is read back as the same kind.
  for (const char* type : {"Text(5)", "Memo", "Long", "Currency", "Short", "Byte", "Single",
                           "Double", "YesNo"}) {
    // Starts as Other, which none of the listed types should give, so a kind that was not filled
    // in cannot pass for the expected one.
    ColumnKind kind = ColumnKind::Other;
    const auto decl = ColumnDeclaration("\"c\"", type, &kind);
    ASSERT_TRUE(decl) << type;
    // Keeps only the type in front of the first blank: the COLLATE and CHECK parts of a text
    // column are cut off. A declaration without a blank is taken whole, because substr accepts
    // npos as a length.
    const std::string stored = decl->substr(0, decl->find(' '));
    EXPECT_EQ(KindOfDeclType(stored), kind) << type;
  }
}

// Each wildcard is tried with a match and a miss, then in brackets, where it stands for itself. An
// unclosed bracket matches nothing, a pattern must cover the whole text, and the SQL wildcards %
// and _ are ordinary characters here.
TEST(AccessDialect, LikeFollowsAccessWildcards) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"赤いりんご", "*りんご*", true},  {"赤いりんご", "りんご*", false},
      {"abc", "a?c", true},              {"abc", "a?", false},
      {"在1", "在#", true},              {"在x", "在#", false},
      {"b", "[abc]", true},              {"d", "[abc]", false},
      {"d", "[!abc]", true},             {"a", "[!abc]", false},
      {"m", "[a-z]", true},              {"5", "[a-z]", false},
      {"a*b", "a[*]b", true},            {"axb", "a[*]b", false},
      {"a?b", "a[?]b", true},            {"a#", "a[#]", true},
      {"A1", "a1", true},                {"ａｂｃ", "ＡＢＣ", true},
      {"M", "[a-z]", true},              {"あ", "ア", false},
      {"ab", "a[bc", false},             {"", "*", true},
      {"x", "", false},                  {"aaa", "*a*a*a*", true},
      {"aa", "*a*a*a*", false},          {"50%", "50%", true},
      {"a_c", "a_c", true},              {"abc", "a_c", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LikeMatch(c.text, c.pattern), c.match) << c.text << " LIKE " << c.pattern;
}

// Case is folded for ASCII and for full-width Latin letters, each within its own width: a
// full-width z equals its capital but not the ASCII z. Hiragana and katakana stay different.
TEST(AccessDialect, TextCollationFoldsLatinLetterCaseOnly) {
  EXPECT_EQ(CompareText("a1", "A1"), 0);
  EXPECT_EQ(CompareText("ｚ", "Ｚ"), 0);
  EXPECT_NE(CompareText("ｚ", "z"), 0);
  EXPECT_NE(CompareText("あ", "ア"), 0);
  EXPECT_LT(CompareText("a", "B"), 0);
  EXPECT_LT(CompareText("ab", "abc"), 0);
  EXPECT_GT(CompareText("い", "あ"), 0);

  // Against the rule spelled out on code points, for texts that share a
  // start or not, in both orders.
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  // A slow second implementation that serves as the reference. It works on whole code points,
  // because UTF-16 units would order differently: 𠮷 starts with a surrogate, which is a lower unit
  // than the full-width letters, although its code point is higher.
  const auto expected = [&](const std::string& a, const std::string& b) {
    const auto folded = [](const std::string& t) {
      std::u32string out;
      for (char32_t c : QString::fromStdString(t).toUcs4()) {
        // Small letters lie 32 after the capitals in both ranges: U+0041 goes to U+0061, and
        // U+FF21 to U+FF41.
        if ((c >= U'A' && c <= U'Z') || (c >= 0xFF21 && c <= 0xFF3A)) c += 32;
        out.push_back(c);
      }
      return out;
    };
    return sign(folded(a).compare(folded(b)));
  };
  // The pieces include characters on either side of the letters and digits, where an error at the
  // edge of a range would show, and the empty text for prefixes of different length.
  const std::vector<std::string> pieces = {"", "A", "a", "Z", "z", "0", "9", "/", "Ａ", "ａ", "あ", "ア", "𠮷", "~"};
  std::vector<std::string> texts;
  for (const auto& x : pieces)
    for (const auto& y : pieces) {
      texts.push_back(x + y);
      // The long common start makes differences appear late in the text, the case in which a
      // shortcut over equal bytes could go wrong.
      texts.push_back("2026/12/" + x + y);
    }
  // The 14 pieces give 392 texts and so 153,664 ordered pairs. The first mismatch ends the test,
  // which keeps a broken rule from flooding the output.
  for (const auto& a : texts)
    for (const auto& b : texts) ASSERT_EQ(sign(CompareText(a, b)), expected(a, b)) << a << " / " << b;
}

// Runs each input through both conversions, so that one table shows where they differ: 2147483648
// is a valid amount but too large for a long integer. Halves go to the even neighbour: 0.33335 and
// 0.33345 both become 0.3334, and 2.5 becomes 2 while 3.5 becomes 4.
TEST(AccessDialect, WriteConversionsRoundHalfToEvenAndRefuseNonNumbers) {
  auto text = [](const char* t) {
    RawValue v;
    v.kind = RawValue::Kind::Text;
    v.text = t;
    return v;
  };
  auto real = [](double d) {
    RawValue v;
    v.kind = RawValue::Kind::Real;
    v.real = d;
    return v;
  };
  // A converted amount arrives as an integer when it is whole and as a double otherwise, so both
  // kinds are brought to one text form for the table.
  auto money = [](const RawValue& v) {
    const auto c = ToMoney(v);
    if (c.kind == Converted::Kind::Error) return std::string("error");
    if (c.kind == Converted::Kind::Null) return std::string("null");
    return c.kind == Converted::Kind::Integer ? std::to_string(c.integer) : FormatReal(c.real, true);
  };
  // There is no branch for null here; the null inputs are checked on their own at the end of the
  // test.
  auto lng = [](const RawValue& v) {
    const auto c = ToLong(v);
    if (c.kind == Converted::Kind::Error) return std::string("error");
    return std::to_string(c.integer);
  };
  struct Case {
    RawValue in;
    const char* asMoney;
    const char* asLong;
  };
  // Which decimals survive depends on the size of the amount. 9999999999999.5 is a double exactly,
  // but the nearest double to 9999999999999.999 ends in about .998 and is refused. 2.00005 is
  // halfway between two amounts and goes down to 2, since 20000 ten-thousandths is the even side.
  // The small negative value becomes 0 without a sign.
  const Case cases[] = {
      {text("0.33335"), "0.3334", "0"},
      {text("0.33345"), "0.3334", "0"},
      {text("12.34567"), "12.3457", "12"},
      {text("2.5"), "2.5", "2"},
      {text("3.5"), "3.5", "4"},
      {text("-2.5"), "-2.5", "-2"},
      {text(" 12 "), "12", "12"},
      {text("1e5"), "100000", "100000"},
      {text("1000.0"), "1000", "1000"},
      {real(0.33335), "0.3334", "0"},
      {real(2.00005), "2", "2"},
      {real(-0.00005), "0", "0"},
      {text("abc"), "error", "error"},
      {text(""), "error", "error"},
      {text("1,000"), "error", "error"},
      {text("2147483647"), "2147483647", "2147483647"},
      {text("2147483648"), "2147483648", "error"},
      // Whole amounts are exact up to the currency limit; an amount with
      // decimals only when the double read back is the same amount.
      {text("922337203685477"), "922337203685477", "error"},
      {text("-922337203685477"), "-922337203685477", "error"},
      {text("922337203685478"), "error", "error"},
      {text("922337203685477.5807"), "error", "error"},
      {text("922337203685477.5808"), "error", "error"},
      {text("-922337203685477.5808"), "error", "error"},
      {text("333333333333.3333"), "333333333333.3333", "error"},
      {text("999999999999.9999"), "999999999999.9999", "error"},
      {text("9999999999999.5"), "9999999999999.5", "error"},
      {text("9999999999999.999"), "error", "error"},
  };
  for (const auto& c : cases) {
    const std::string label = c.in.kind == RawValue::Kind::Text ? c.in.text : std::to_string(c.in.real);
    EXPECT_EQ(money(c.in), c.asMoney) << label;
    EXPECT_EQ(lng(c.in), c.asLong) << label;
  }
  // Every amount that is stored reads back as itself, text and value.
  for (const char* amount : {"0.1", "0.0001", "-12.3456", "333333333333.3333", "999999999999.9999"}) {
    const auto c = ToMoney(text(amount));
    // These amounts all have decimals, so they must come back as doubles; MoneyUnits then has to
    // give units from which MoneyDouble makes the very same double.
    ASSERT_EQ(c.kind, Converted::Kind::Real) << amount;
    EXPECT_EQ(FormatReal(c.real, true), amount);
    EXPECT_EQ(MoneyDouble(*MoneyUnits(c.real)), c.real) << amount;
  }
  EXPECT_EQ(ToMoney(text("922337203685478")).error, kMoneyRangeMessage);
  // A value without a kind set counts as null and stays null, in contrast to the empty text in the
  // table, which is an error.
  EXPECT_EQ(ToMoney(RawValue{}).kind, Converted::Kind::Null);
  EXPECT_EQ(ToLong(RawValue{}).kind, Converted::Kind::Null);
}

// The double for 0.1 * 3 is slightly above 0.3 and must still print as 0.3. A negative zero prints
// without its sign, and a small number takes an exponent of at least two digits.
TEST(AccessDialect, RealNumbersPrintWithoutNoise) {
  struct Case {
    double value;
    bool money;
    const char* text;
  };
  const Case cases[] = {
      {1000.0, true, "1000"},      {12.5, true, "12.5"},          {0.1 * 3, false, "0.3"},
      {0.99999999999999989, false, "1"}, {-0.0, false, "0"},        {1234567.125, false, "1234567.125"},
      {0.00001234, false, "1.234E-05"},  {499999999999.9999, true, "499999999999.9999"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatReal(c.value, c.money), c.text) << c.value;
}

// Shows one input in each of the remaining number kinds. The limits differ: 32768 is too large for
// a short, a byte takes no negative value, and 1e39 is beyond a single but fits a double. A bit is
// -1 for every number but zero, and is the one kind that also accepts the words True and false.
TEST(AccessDialect, OtherNumberKindsConvertTheirValues) {
  auto text = [](const char* t) {
    RawValue v;
    v.kind = RawValue::Kind::Text;
    v.text = t;
    return v;
  };
  auto shown = [](const Converted& c) {
    switch (c.kind) {
      case Converted::Kind::Error: return std::string("error");
      case Converted::Kind::Null: return std::string("null");
      case Converted::Kind::Integer: return std::to_string(c.integer);
      case Converted::Kind::Real: return FormatReal(c.real, false);
    }
    // Reached only for a value outside the enumeration; the lambda has to return something on that
    // path too.
    return std::string();
  };
  struct Case {
    const char* in;
    const char* asShort;
    const char* asByte;
    const char* asSingle;
    const char* asDouble;
    const char* asBit;
  };
  // Fractions are rounded to even for the whole-number kinds, so 12.5 gives 12. The single column
  // shows 1.23456789 cut down to the digits a float keeps.
  const Case cases[] = {
      {"12.5", "12", "12", "12.5", "12.5", "-1"},
      {"0.1", "0", "0", "0.1", "0.1", "-1"},
      {"0", "0", "0", "0", "0", "0"},
      {"-1", "-1", "error", "-1", "-1", "-1"},
      {"32767", "32767", "error", "32767", "32767", "-1"},
      {"32768", "error", "error", "32768", "32768", "-1"},
      {"255", "255", "255", "255", "255", "-1"},
      {"1.23456789", "1", "1", "1.2345679", "1.23456789", "-1"},
      {"1e39", "error", "error", "error", "1E+39", "-1"},
      {"True", "error", "error", "error", "error", "-1"},
      {"false", "error", "error", "error", "error", "0"},
      {"abc", "error", "error", "error", "error", "error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(ToShort(text(c.in))), c.asShort) << c.in;
    EXPECT_EQ(shown(ToByte(text(c.in))), c.asByte) << c.in;
    EXPECT_EQ(shown(ToSingle(text(c.in))), c.asSingle) << c.in;
    EXPECT_EQ(shown(ToDouble(text(c.in))), c.asDouble) << c.in;
    EXPECT_EQ(shown(ToBit(text(c.in))), c.asBit) << c.in;
  }
}

// A sum is rewritten when its argument is a currency column or a product that contains one, with
// the factors passed as separate arguments so that the function can multiply them exactly. Aliases
// are resolved for this: [x].[額] is recognised through "t x".
TEST(AccessDialect, SumsOverCurrencyColumnsBecomeExactSums) {
  struct Case {
    const char* access;
    const char* sqlite;
    std::vector<int> moneyResults;
  };
  // The last value lists the zero-based result columns that are currency sums as a whole. A sum
  // divided by 2 is rewritten but not listed, and neither is a sum that appears in ORDER BY. After
  // "*" the list stays empty, since the text alone does not tell how many columns come before.
  const Case cases[] = {
      {"SELECT SUM(額) FROM t", "SELECT acc_msum(額) FROM t", {0}},
      {"SELECT 名, sum( t.額 * 数 ) AS s FROM t GROUP BY 名 ORDER BY SUM(額) DESC",
       "SELECT 名, acc_msum(t.額,数) AS s FROM t GROUP BY 名 ORDER BY acc_msum(額) DESC", {1}},
      {"SELECT AVG([x].[額]) total, COUNT(*) FROM t x", "SELECT acc_mavg([x].[額]) total, COUNT(*) FROM t x", {0}},
      {"SELECT SUM(1.5*額) FROM u, t WHERE u.k=t.名", "SELECT acc_msum(1.5,額) FROM u, t WHERE u.k=t.名", {0}},
      {"SELECT SUM(額)/2 FROM t", "SELECT acc_msum(額)/2 FROM t", {}},
      // Not a currency column, or not a product of operands: as written.
      {"SELECT SUM(数) FROM t", "SELECT SUM(数) FROM t", {}},
      {"SELECT SUM(額+1) FROM t", "SELECT SUM(額+1) FROM t", {}},
      {"SELECT SUM(DISTINCT 額) FROM t", "SELECT SUM(DISTINCT 額) FROM t", {}},
      {"SELECT SUM(額) FROM u", "SELECT SUM(額) FROM u", {}},
      {"SELECT *, SUM(額) FROM t", "SELECT *, acc_msum(額) FROM t", {}},
  };
  for (const auto& c : cases) {
    const auto t = Tr(c.access);
    ASSERT_EQ(t.action, Translation::Action::Run) << c.access;
    EXPECT_EQ(t.sql, c.sqlite) << c.access;
    // Rows relies on these positions to print a result as currency, so a wrong index would show as
    // wrong text further down.
    EXPECT_EQ(t.moneyResults, c.moneyResults) << c.access;
  }
}

namespace {

// A connection of its own with the dialect's functions, running translated
// statements against the tables they create.
class DialectDb {
 public:
  // An in-memory database lives as long as its connection, so each object starts empty. The
  // functions are registered before any statement runs, because the translated SQL calls them.
  DialectDb() {
    sqlite3_open(":memory:", &db_);
    RegisterFunctions(db_);
  }
  // sqlite3_close fails while a prepared statement is still open on the connection, so statements
  // stay local to the methods below.
  ~DialectDb() { sqlite3_close(db_); }
  DialectDb(const DialectDb&) = delete;
  DialectDb& operator=(const DialectDb&) = delete;

  std::vector<ColumnInfo> Columns(const std::string& table) {
    std::vector<ColumnInfo> cols;
    kv::SqlStatement statement;
    statement.Prepare(db_, ("PRAGMA table_info(" + QuoteIdent(table) + ")").c_str());
    sqlite3_stmt* st = statement.get();
    while (sqlite3_step(st) == SQLITE_ROW) {
      ColumnInfo c;
      c.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      c.declType = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      c.kind = KindOfDeclType(c.declType);
      cols.push_back(c);
    }
    return cols;
  }
  // Runs the statement translated; false when it is refused.
  bool Run(const std::string& sql) {
    // The schema is read anew for each statement, so a table created by an earlier Run is known to
    // the next.
    const auto t = Translate(sql, [this](const std::string& table) { return Columns(table); });
    // A refused translation stops here and does not reach the engine, so sqlite3_errmsg then tells
    // nothing about it. After a failure in the engine the message has to be read before the
    // connection is used again.
    return t.action == Translation::Action::Run &&
           sqlite3_exec(db_, t.sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // The rows of a query, each cell as its type and text ("int 10",
  // "real 0.3", "text ...", "null"; a currency result printed as such), or
  // "error".
  std::vector<std::string> Rows(const std::string& sql, std::vector<double>* reals = nullptr) {
    const auto t = Translate(sql, [this](const std::string& table) { return Columns(table); });
    kv::SqlStatement statement;
    if (statement.Prepare(db_, t.sql.c_str()) != SQLITE_OK) return {"error"};
    sqlite3_stmt* st = statement.get();
    std::vector<std::string> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        if (i) row += " | ";
        // The position decides how a double is printed; the engine's own value carries no mark
        // that it is an amount.
        const bool money = std::find(t.moneyResults.begin(), t.moneyResults.end(), i) != t.moneyResults.end();
        switch (sqlite3_column_type(st, i)) {
          case SQLITE_INTEGER: row += "int " + std::to_string(sqlite3_column_int64(st, i)); break;
          case SQLITE_FLOAT:
            row += "real " + FormatReal(sqlite3_column_double(st, i), money);
            // The unprinted doubles are handed out as well, because the formatted text can hide a
            // difference in the last bits.
            if (reals) reals->push_back(sqlite3_column_double(st, i));
            break;
          case SQLITE_NULL: row += "null"; break;
          default: row += std::string("text ") + reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        }
      }
      rows.push_back(row);
    }
    // A failure halfway discards the rows already collected, so a sum that fails is seen as one
    // "error" and not as a short result.
    if (rc != SQLITE_DONE) return {"error"};
    return rows;
  }
  sqlite3* db_ = nullptr;
};

}  // namespace

// An amount a currency column cannot hold is refused with what is wrong with
// it: beyond the range, or decimals the stored amount could not keep (the
// import and the windows say the same, through FitOfMoney).
TEST(AccessDialect, CurrencyRefusalsSayWhatIsWrong) {
  struct Case {
    const char* amount;
    kv::MoneyFit fit;
  };
  // The limits depend on the position of the amount: 549755813887.9999 lies just below 2^39, where
  // doubles are twice as dense as above it, and still fits. An amount with too many decimals but
  // within the range, such as 0.00001, is rounded and accepted.
  const Case cases[] = {
      {"12345678901234.5678", kv::MoneyFit::TooPrecise},
      {"-12345678901234.5678", kv::MoneyFit::TooPrecise},
      {"922337203685477.5807", kv::MoneyFit::TooPrecise},
      // The nearest double stands for .0002: as a number it would be stored
      // so, without a word.
      {"549755813888.0003", kv::MoneyFit::TooPrecise},
      {"549755813887.9999", kv::MoneyFit::Fits},
      {"12345678901234", kv::MoneyFit::Fits},
      {"12345678901234.5", kv::MoneyFit::Fits},
      {"922337203685477", kv::MoneyFit::Fits},
      {"0.00001", kv::MoneyFit::Fits},
      {"922337203685478", kv::MoneyFit::OutOfRange},
      {"-922337203685478", kv::MoneyFit::OutOfRange},
      {"1e20", kv::MoneyFit::OutOfRange},
  };
  DialectDb d;
  ASSERT_TRUE(d.Run("CREATE TABLE 額表 (額 MONEY)"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    // The empty text stands for "no refusal" in each of the comparisons below, so one expected
    // value covers the success and both failures.
    const std::string message = c.fit == kv::MoneyFit::TooPrecise   ? kMoneyTooPreciseMessage
                                : c.fit == kv::MoneyFit::OutOfRange ? kMoneyRangeMessage
                                                                    : "";
    EXPECT_EQ(kv::FitOfMoneyText(c.amount), c.fit);
    EXPECT_EQ(kv::MoneyFitMessage(kv::FitOfMoneyText(c.amount)).toStdString(), message);
    // The statement's refusal.
    const int rc = sqlite3_exec(d.db_, ("SELECT acc_money('" + std::string(c.amount) + "')").c_str(), nullptr,
                                nullptr, nullptr);
    EXPECT_EQ(rc == SQLITE_OK ? std::string() : std::string(sqlite3_errmsg(d.db_)), message);
    // Written into the statement as a number: judged before the engine
    // makes a double of it.
    ASSERT_TRUE(d.Run("DELETE FROM 額表"));
    // Here the amount is an unquoted number. The translator quotes those a double cannot keep, so
    // the refusal comes from acc_money in the engine and its message can be read from the
    // connection.
    const bool stored = d.Run("INSERT INTO 額表 (額) VALUES (" + std::string(c.amount) + ")");
    EXPECT_EQ(stored ? std::string() : std::string(sqlite3_errmsg(d.db_)), message);
    // The table was emptied just before, so the count shows that a refused amount leaves no row
    // behind.
    EXPECT_EQ(d.Rows("SELECT count(*) FROM 額表"), std::vector<std::string>{stored ? "int 1" : "int 0"});
  }
  // A number already read into a double: what it stands for.
  EXPECT_EQ(kv::FitOfMoney(12345678901234.5678), kv::MoneyFit::TooPrecise);
  EXPECT_EQ(kv::FitOfMoney(1e20), kv::MoneyFit::OutOfRange);
  EXPECT_EQ(kv::FitOfMoney(-0.5), kv::MoneyFit::Fits);
  // Run is bypassed on purpose: the engine makes a double of the literal first, and acc_money has
  // to refuse on the strength of that double alone.
  EXPECT_EQ(sqlite3_exec(d.db_, "SELECT acc_money(12345678901234.5678)", nullptr, nullptr, nullptr), SQLITE_ERROR);
  EXPECT_EQ(std::string(sqlite3_errmsg(d.db_)), kMoneyTooPreciseMessage);
}

// Checks the whole path from stored amounts through the translated query to the printed result.
// The tables are created through the translator, so their declared types are those that Columns
// later recognises as currency.
TEST(AccessDialect, CurrencySumsAreExact) {
  DialectDb d;
  ASSERT_TRUE(d.Run("CREATE TABLE 在庫データ (品番 VarChar(10), 原価 MONEY, 数 INTEGER, 群 VarChar(4))"));
  ASSERT_TRUE(d.Run("CREATE TABLE 販売データ (品番 VarChar(10), 出庫数 MONEY)"));
  // Rows in groups: each group's statement fills 在庫データ with it.
  auto fill = [&](const std::string& group, int count, const std::string& cost) {
    // Goes straight to the engine, so acc_money is written out by hand. The cost is inserted as
    // SQL text and must bring its own quotes: "'0.1'" is a text, while "NULL" and "1" are taken as
    // they are. The recursive query counts up to the number of rows wanted.
    return sqlite3_exec(d.db_,
                        ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
                         std::to_string(count) + ") INSERT INTO 在庫データ (品番,原価,数,群) SELECT '" +
                         group + "'||i, acc_money(" + cost + "), 1, '" + group + "' FROM n")
                            .c_str(),
                        nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  struct Case {
    const char* label;
    std::vector<std::pair<int, const char*>> rows;  // count, cost
    const char* select;
    std::vector<std::string> expected;
  };
  // An average is rounded half to even: 0.0001 and 0.0002 give 0.00015 and so 0.0002. Twice
  // 500000000000000 is beyond the currency limit and fails. The most negative amount has too many
  // digits for a double and is returned as text. Empty values are left out of both the sum and the
  // divisor, though COUNT(*) still counts their rows.
  const Case cases[] = {
      {"100 × 0.1", {{100, "'0.1'"}}, "SELECT SUM(原価) FROM 在庫データ", {"int 10"}},
      {"1,000,000 × 0.01", {{1000000, "'0.01'"}}, "SELECT SUM(原価) FROM 在庫データ", {"int 10000"}},
      {"3 × 333333333333.3333", {{3, "'333333333333.3333'"}}, "SELECT SUM(原価) FROM 在庫データ",
       {"real 999999999999.9999"}},
      {"the largest whole amount", {{1, "'922337203685477'"}}, "SELECT SUM(原価) FROM 在庫データ",
       {"int 922337203685477"}},
      {"the most negative amount, only as text",
       {{1, "'-922337203685477'"}, {1, "'-0.5808'"}}, "SELECT SUM(原価) FROM 在庫データ",
       {"text -922337203685477.5808"}},
      {"beyond the currency range", {{2, "'500000000000000'"}}, "SELECT SUM(原価) FROM 在庫データ",
       {"error"}},
      {"no rows", {}, "SELECT SUM(原価), AVG(原価) FROM 在庫データ", {"null | null"}},
      {"empty values count for nothing", {{2, "NULL"}, {1, "'0.25'"}},
       "SELECT SUM(原価), AVG(原価), COUNT(*) FROM 在庫データ", {"real 0.25 | real 0.25 | int 3"}},
      {"average rounded half to even", {{1, "'0.0001'"}, {1, "'0.0002'"}},
       "SELECT AVG(原価) FROM 在庫データ", {"real 0.0002"}},
      {"average of a third", {{1, "1"}, {2, "2"}}, "SELECT AVG(原価) FROM 在庫データ", {"real 1.6667"}},
      {"products with an integer column", {{10, "'0.1'"}}, "SELECT SUM(数*原価) FROM 在庫データ",
       {"int 1"}},
      {"grouped and ordered by the sums",
       {{100, "'0.1'"}, {3, "'0.7'"}},
       "SELECT 群, SUM(原価) FROM 在庫データ GROUP BY 群 ORDER BY SUM(原価) DESC",
       {"text 1 | int 10", "text 2 | real 2.1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(sqlite3_exec(d.db_, "DELETE FROM 在庫データ", nullptr, nullptr, nullptr), SQLITE_OK);
    int group = 0;
    // The table must be empty and the numbering must restart for each case, because the expected
    // rows name the groups "1" and "2".
    for (const auto& [count, cost] : c.rows) ASSERT_TRUE(fill(std::to_string(++group), count, cost));
    // The groups are named by their numbers.
    EXPECT_EQ(d.Rows(c.select), c.expected);
  }

  // What a caller reads is the double nearest to the exact sum.
  ASSERT_EQ(sqlite3_exec(d.db_, "DELETE FROM 在庫データ", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_TRUE(fill("1", 3, "'333333333333.3333'"));
  std::vector<double> reals;
  d.Rows("SELECT SUM(原価) FROM 在庫データ", &reals);
  ASSERT_EQ(reals.size(), 1u);
  // Compared for equality without a tolerance: a sum built by adding doubles could land on a
  // neighbour and still print the same.
  EXPECT_EQ(reals[0], 999999999999.9999);

  // Currency × currency, each product worked out exactly and rounded to
  // four decimals a half away from zero, as kv::MoneyProduct rounds:
  // 0.00005 → 0.0001, 0.00015 → 0.0002, 0.000375 → 0.0004 (a plain sum
  // gives 0.000575).
  ASSERT_EQ(sqlite3_exec(d.db_, "DELETE FROM 在庫データ", nullptr, nullptr, nullptr), SQLITE_OK);
  // Item A matches two rows of 0.5, giving 0.0001 twice. Item B gives 0.0002 and 0.0004. The total
  // is therefore 0.0008, and the groups 0.0002 and 0.0006.
  ASSERT_TRUE(d.Run("INSERT INTO 在庫データ (品番,原価) VALUES ('A','0.0001')"));
  ASSERT_TRUE(d.Run("INSERT INTO 在庫データ (品番,原価) VALUES ('B','0.0003')"));
  for (const char* row : {"('A','0.5')", "('A','0.5')", "('B','0.5')", "('B','1.25')"})
    ASSERT_TRUE(d.Run(std::string("INSERT INTO 販売データ (品番,出庫数) VALUES ") + row));
  EXPECT_EQ(d.Rows("SELECT SUM(在庫データ.原価*販売データ.出庫数) FROM 在庫データ,販売データ "
                   "WHERE 在庫データ.品番=販売データ.品番"),
            (std::vector<std::string>{"real 0.0008"}));
  EXPECT_EQ(d.Rows("SELECT 在庫データ.品番, SUM(在庫データ.原価*販売データ.出庫数) FROM 在庫データ "
                   "INNER JOIN 販売データ ON 在庫データ.品番=販売データ.品番 GROUP BY 在庫データ.品番"),
            (std::vector<std::string>{"text A | real 0.0002", "text B | real 0.0006"}));
  // A value that is no number fails the sum.
  ASSERT_EQ(sqlite3_exec(d.db_, "INSERT INTO 販売データ VALUES ('A','x')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The text 'x' got into the column because the insert above went past the translator; SQLite
  // keeps a text it cannot convert even in a column declared MONEY.
  EXPECT_EQ(d.Rows("SELECT SUM(出庫数) FROM 販売データ"), (std::vector<std::string>{"error"}));
}

// Both overloads are covered, for byte strings and for QString. The empty text still gets its pair
// of quotes, so that it stays a valid literal in a statement.
TEST(SqlQuote, DoublesEverySingleQuote) {
  EXPECT_EQ(kv::SqlQuote(std::string_view("O'Neil")), "'O''Neil'");
  EXPECT_EQ(kv::SqlQuote(std::string_view("")), "''");
  EXPECT_EQ(kv::SqlQuote(std::string_view("'; DROP TABLE t; --")), "'''; DROP TABLE t; --'");
  EXPECT_EQ(kv::SqlQuote(QStringLiteral("在'庫")), QStringLiteral("'在''庫'"));
  // The quoted text is one literal to the translator: no second statement.
  const auto t = Translate("SELECT * FROM t WHERE 名=" + kv::SqlQuote(std::string_view("x'; DROP TABLE t; --")), Schema);
  // An unescaped quote would end the literal early and leave a second statement, which the
  // translator refuses; running shows that the text stayed whole.
  EXPECT_EQ(t.action, Translation::Action::Run);
}
