// Statement-by-statement checks of the translation of the program's SQL and
// of the value rules behind it.
#include <gtest/gtest.h>

#include <QString>

#include "AccessDialect.h"
#include "SqlQuote.h"

using namespace kv::dialect;

namespace {

// A schema of one table with one column of each kind.
std::vector<ColumnInfo> Schema(const std::string& table) {
  if (!SameName(table, "t")) return {};
  return {{"名", "VARCHAR(64)", ColumnKind::Text},
          {"数", "INTEGER", ColumnKind::Integer},
          {"額", "MONEY", ColumnKind::Money},
          {"説明", "LONGTEXT", ColumnKind::Memo}};
}

Translation Tr(const std::string& sql) { return Translate(sql, Schema); }

}  // namespace

TEST(AccessDialect, TranslatesEachStatementForm) {
  struct Case {
    const char* access;
    const char* sqlite;
  };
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
  };
  for (const auto& c : cases) {
    const auto t = Tr(c.access);
    ASSERT_EQ(t.action, Translation::Action::Run) << c.access;
    EXPECT_EQ(t.sql, c.sqlite) << c.access;
  }
}

TEST(AccessDialect, AlterColumnBecomesARebuildRequest) {
  const auto t = Tr("ALTER TABLE 在庫データ ALTER COLUMN 品番 VARCHAR(32)");
  ASSERT_EQ(t.action, Translation::Action::AlterColumn);
  EXPECT_EQ(t.table, "在庫データ");
  EXPECT_EQ(t.column, "品番");
  EXPECT_EQ(t.newKind, ColumnKind::Text);
  EXPECT_EQ(t.declaration, "VARCHAR(32) COLLATE KVTEXT CHECK(length(\"品番\")<=32)");

  const auto m = Tr("ALTER TABLE t ALTER COLUMN 数 MONEY");
  ASSERT_EQ(m.action, Translation::Action::AlterColumn);
  EXPECT_EQ(m.newKind, ColumnKind::Money);
}

TEST(AccessDialect, RefusesMoreThanOneStatementAndBrokenText) {
  for (const char* sql : {"SELECT 1; SELECT 2", "DELETE FROM t; DROP TABLE t", "SELECT 1;;",
                          "SELECT * FROM t WHERE 名='a", "SELECT [a FROM t", "", " ; ",
                          "SELECT 1 /* open"}) {
    const auto t = Tr(sql);
    EXPECT_EQ(t.action, Translation::Action::Refuse) << sql;
    EXPECT_FALSE(t.error.empty()) << sql;
  }
  // A semicolon inside a text or a name is data.
  EXPECT_EQ(Tr("SELECT * FROM t WHERE 名='a;b'").action, Translation::Action::Run);
  EXPECT_EQ(Tr("SELECT [a;b] FROM t").action, Translation::Action::Run);
}

TEST(AccessDialect, TypeCodesOfDeclaredTypes) {
  struct Case {
    const char* decl;
    int code;
  };
  for (const auto& c : {Case{"VARCHAR(32)", 10}, Case{"LONGTEXT", 12}, Case{"INTEGER", 4},
                        Case{"MONEY", 5}}) {
    EXPECT_EQ(TypeCodeOf(KindOfDeclType(c.decl)), c.code) << c.decl;
  }
}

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

TEST(AccessDialect, TextCollationFoldsLatinLetterCaseOnly) {
  EXPECT_EQ(CompareText("a1", "A1"), 0);
  EXPECT_EQ(CompareText("ｚ", "Ｚ"), 0);
  EXPECT_NE(CompareText("ｚ", "z"), 0);
  EXPECT_NE(CompareText("あ", "ア"), 0);
  EXPECT_LT(CompareText("a", "B"), 0);
  EXPECT_LT(CompareText("ab", "abc"), 0);
  EXPECT_GT(CompareText("い", "あ"), 0);
}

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
  auto money = [](const RawValue& v) {
    const auto c = ToMoney(v);
    if (c.kind == Converted::Kind::Error) return std::string("error");
    if (c.kind == Converted::Kind::Null) return std::string("null");
    return c.kind == Converted::Kind::Integer ? std::to_string(c.integer) : FormatReal(c.real, true);
  };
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
      {text("922337203685477.5807"), "922337203685477.5807", "error"},
      {text("922337203685477.5808"), "error", "error"},
      {text("-922337203685477.5808"), "-922337203685477.5808", "error"},
  };
  for (const auto& c : cases) {
    const std::string label = c.in.kind == RawValue::Kind::Text ? c.in.text : std::to_string(c.in.real);
    // Values beyond 2^53 units are not exact as doubles; compare what fits.
    if (std::string(c.asMoney).size() > 17)
      EXPECT_EQ(ToMoney(c.in).kind, Converted::Kind::Real) << label;
    else
      EXPECT_EQ(money(c.in), c.asMoney) << label;
    EXPECT_EQ(lng(c.in), c.asLong) << label;
  }
  EXPECT_EQ(ToMoney(RawValue{}).kind, Converted::Kind::Null);
  EXPECT_EQ(ToLong(RawValue{}).kind, Converted::Kind::Null);
}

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

TEST(SqlQuote, DoublesEverySingleQuote) {
  EXPECT_EQ(kv::SqlQuote(std::string_view("O'Neil")), "'O''Neil'");
  EXPECT_EQ(kv::SqlQuote(std::string_view("")), "''");
  EXPECT_EQ(kv::SqlQuote(std::string_view("'; DROP TABLE t; --")), "'''; DROP TABLE t; --'");
  EXPECT_EQ(kv::SqlQuote(QStringLiteral("在'庫")), QStringLiteral("'在''庫'"));
  // The quoted text is one literal to the translator: no second statement.
  const auto t = Translate("SELECT * FROM t WHERE 名=" + kv::SqlQuote(std::string_view("x'; DROP TABLE t; --")), Schema);
  EXPECT_EQ(t.action, Translation::Action::Run);
}
