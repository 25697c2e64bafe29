/*
 * Checks how one line is cut into fields at commas or at tabs, with double quotes protecting a
 * separator and a doubled quote standing for one. Tables of lines and expected fields go through
 * CheckAllForms, which runs each line through two Unicode functions and one byte function and
 * wants the same fields and count from all. A last test takes characters that only the Unicode
 * functions can carry.
 */
#include <gtest/gtest.h>

#include "AnsiCodec.h"
#include "LineSplit.h"

namespace {

struct SplitCase {
  const char* line;  // UTF-8
  std::vector<const char*> fields;
};

QStringList ToList(const std::vector<const char*>& fields) {
  QStringList out;
  for (const char* f : fields) out.append(QString::fromUtf8(f));
  return out;
}

std::vector<std::string> ToBytes(const QStringList& fields, bool cp932) {
  std::vector<std::string> out;
  for (const QString& f : fields) out.push_back(cp932 ? WideToAnsi(f) : f.toStdString());
  return out;
}

// Every case runs through the Unicode form and through the byte form on the
// UTF-8 and on the CP932 bytes of the same line.
void CheckAllForms(const SplitCase& c, char sep) {
  const QString line = QString::fromUtf8(c.line);
  const QStringList expected = ToList(c.fields);
  const int expectedCount = static_cast<int>(expected.size());

  // The stale entry shows whether a splitter replaces the caller's list or adds to it; the empty
  // line must leave it empty.
  QStringList got{QStringLiteral("left over")};
  const int n = sep == ',' ? SplitCsvLine(line, got) : SplitTsvLine(line, got);
  EXPECT_EQ(n, expectedCount) << c.line;
  EXPECT_EQ(got, expected) << c.line;

  QStringList listed{QStringLiteral("left over")};
  EXPECT_EQ(sep == ',' ? SplitCsvLineToList(listed, line) : SplitTsvLineToList(listed, line),
            expectedCount)
      << c.line;
  EXPECT_EQ(listed, expected) << c.line;

  // In CP932 the second byte of ソ, 能 and 表 is 0x5C, the ASCII backslash, so a byte splitter must
  // not act on that value.
  for (const bool cp932 : {false, true}) {
    const std::string bytes = cp932 ? WideToAnsi(line) : line.toStdString();
    std::vector<std::string> fields{"left over"};
    const int m = sep == ',' ? SplitCsvLineA(bytes, fields) : SplitTsvLineA(bytes, fields);
    EXPECT_EQ(m, expectedCount) << c.line << (cp932 ? " (CP932)" : " (UTF-8)");
    EXPECT_EQ(fields, ToBytes(expected, cp932)) << c.line << (cp932 ? " (CP932)" : " (UTF-8)");
  }
}

}  // namespace

// An empty line has no fields, a lone pair of quotes has one empty field and a lone comma has two.
TEST(LineSplit, CommaSeparatedLines) {
  const SplitCase cases[] = {
      {"", {}},
      {"a,b,c", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {",", {"", ""}},
      {"a,b,", {"a", "b", ""}},
      {R"("a,b",c)", {"a,b", "c"}},
      {R"("a""b")", {"a\"b"}},
      {R"("")", {""}},
      {R"("",x)", {"", "x"}},
      // The closing quote is not followed by the comma: it is dropped and the
      // quoted state runs on through the comma.
      {R"("abc" ,x)", {"abc ,x"}},
      {R"(ab"c,d"e)", {"abc,de"}},
      {R"(a,"b,c)", {"a", "b,c"}},
      {" a , b", {" a ", " b"}},
      {"a,b\r", {"a", "b\r"}},
      {R"("x""",y)", {"x\"", "y"}},
      {"a\tb,c", {"a\tb", "c"}},
      {R"(在庫,"品番,１","ｱｲ""表")", {"在庫", "品番,１", "ｱｲ\"表"}},
      {"ソ,能,表", {"ソ", "能", "表"}},
  };
  for (const auto& c : cases) CheckAllForms(c, ',');
}

TEST(LineSplit, TabSeparatedLinesSplitOnlyAtTabs) {
  const SplitCase cases[] = {
      {"", {}},
      {"a,b", {"a,b"}},
      {"a\tb\t", {"a", "b", ""}},
      {"\"a\tb\"\tc", {"a\tb", "c"}},
      {"在庫\t\"１,２\"\t", {"在庫", "１,２", ""}},
  };
  for (const auto& c : cases) CheckAllForms(c, '\t');
}

// The euro sign and the emoji have no CP932 bytes, so a Unicode form that went through the byte
// form would lose them. For the same reason this line cannot use CheckAllForms.
TEST(LineSplit, UnicodeFormsKeepCharactersOutsideCp932) {
  QStringList fields;
  const QString line = QString::fromUtf8("€,髙\xF0\x9F\x98\x80,x");
  ASSERT_EQ(SplitCsvLineToList(fields, line), 3);
  EXPECT_EQ(fields, (QStringList{QString::fromUtf8("€"), QString::fromUtf8("髙\xF0\x9F\x98\x80"),
                                 QStringLiteral("x")}));
}
