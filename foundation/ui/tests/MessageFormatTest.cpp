// Formatting of message texts: conversions the windows use, values that
// look like placeholders, values of the wrong kind, and the length cut.
#include <gtest/gtest.h>

#include <QStringList>
#include <QtGlobal>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "MessageFormat.h"

namespace {

// Checks the printf-like formatting of message texts. A table of cases, run through a
// parameterized test, covers the conversions, widths and precisions, and values that are missing
// or of the wrong kind, which leave their placeholder in the text. Separate tests cover the limit
// of 511 UTF-16 units, where the longest value loses its middle before anything is cut from the
// end, and the warning given in debug builds, caught by a temporary Qt message handler.
struct FormatCase {
  const char* what;
  std::function<QString()> format;
  QString expected;
};

class MessageFormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MessageFormatTable, GivesTheText) {
  // The generated tests are numbered rather than named, so the row's description is added to the
  // failure text.
  EXPECT_EQ(GetParam().format(), GetParam().expected) << GetParam().what;
}

using kv::FormatMessageText;

// Each row formats inside its lambda, so the call happens when the test runs and not while the
// table is built. Widths count the sign: -42 with %05d gives -0042, and -2.26 with %7.1f gives
// -2.3 after three blanks. A width never shortens, so "abcd" with %3s stays whole.
const FormatCase kCases[] = {
    {"text and integer", [] { return FormatMessageText("%s[%d]件", {QStringLiteral("品番"), 12}); },
     QStringLiteral("品番[12]件")},
    {"wide and UTF-8 text", [] { return FormatMessageText("%ls/%s/%s", {u"ｱ", "イ", std::string("ウ")}); },
     QStringLiteral("ｱ/イ/ウ")},
    {"a value holding placeholders shows literally",
     [] { return FormatMessageText("%s[%s]", {QStringLiteral("%s%d"), QStringLiteral("100%")}); },
     QStringLiteral("%s%d[100%]")},
    {"percent sign", [] { return FormatMessageText("%d%%", {50}); }, QStringLiteral("50%")},
    {"width, zero padding and left alignment",
     [] { return FormatMessageText("[%5d][%05d][%-4d][%-4s][%3s]", {42, -42, 7, "ab", "abcd"}); },
     QStringLiteral("[   42][-0042][7   ][ab  ][abcd]")},
    {"64-bit and unsigned values",
     [] { return FormatMessageText("%lld %lu %u %i", {std::int64_t(1) << 40, ULONG_MAX, 7u, INT_MIN}); },
     QStringLiteral("1099511627776 18446744073709551615 7 -2147483648")},
    {"%u of a negative int is its 32-bit two's complement",
     [] { return FormatMessageText("%u %X", {-1, -1}); }, QStringLiteral("4294967295 FFFFFFFF")},
    {"hexadecimal", [] { return FormatMessageText("%08X.TMP %x %#x", {0x1A2Bu, 255, 255}); },
     QStringLiteral("00001A2B.TMP ff 0xff")},
    {"fixed decimals", [] { return FormatMessageText("%f|%.2f|%.0f|%7.1f|%.1f", {1.5, 3.14159, 2.7, -2.26, 5}); },
     QStringLiteral("1.500000|3.14|3|   -2.3|5.0")},
    {"text precision", [] { return FormatMessageText("%.3s", {"abcdef"}); }, QStringLiteral("abc")},
    {"a text for %d keeps the placeholder and the value is used up",
     [] { return FormatMessageText("%d-%s", {"12", "x"}); }, QStringLiteral("%d-x")},
    {"a number for %s keeps the placeholder", [] { return FormatMessageText("[%s]", {12}); },
     QStringLiteral("[%s]")},
    {"a floating value for %d keeps the placeholder", [] { return FormatMessageText("[%d]", {1.5}); },
     QStringLiteral("[%d]")},
    {"a missing value keeps the placeholder", [] { return FormatMessageText("%s and %s", {"one"}); },
     QStringLiteral("one and %s")},
    {"unsupported conversions stay as they are",
     [] { return FormatMessageText("%n%p%*d|%", {1, 2, 3}); }, QStringLiteral("%n%p%*d|%")},
    {"a null text is empty", [] { return FormatMessageText("[%s]", {static_cast<const char*>(nullptr)}); },
     QStringLiteral("[]")},
};

INSTANTIATE_TEST_SUITE_P(Conversions, MessageFormatTable, ::testing::ValuesIn(kCases));

// True when a high surrogate is not followed by a low one or a low one is not preceded by a high
// one. The index tests come first in each condition, so a half at either end of the text counts as
// lone without reading past it.
bool HasLoneSurrogate(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c) && (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode())))
      return true;
    if (QChar::isLowSurrogate(c) && (i == 0 || !QChar::isHighSurrogate(text.at(i - 1).unicode()))) return true;
  }
  return false;
}

// Too long a text loses the middle of its longest value, so the words
// around it (the question asked) stay whole.
TEST(MessageFormat, ALongValueLosesItsMiddleAndKeepsTheWordsAroundIt) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  const QString ellipsis(QChar(0x2026));
  // The limit of 511 splits as 255 + 1 + 255 around the ellipsis. For values of 400 and 300 with a
  // slash, the longer one gets 511 - 300 - 1 = 210 units: 105 in front, the ellipsis and 104
  // behind. In the last row a head of 255 would end between the halves of the emoji, so the whole
  // pair goes and the head is 254 long.
  struct Case {
    const char* name;
    QString text;
    QString head;
    QString tail;
  } cases[] = {
      {"one value", FormatMessageText("%s", {QString(600, u'あ')}), QString(255, u'あ') + ellipsis,
       ellipsis + QString(255, u'あ')},
      {"a pasted name in a question",
       FormatMessageText("品番[%s] 商品名[%s]を入庫してもよろしいですか", {QStringLiteral("K1"), QString(10000, u'a')}),
       QStringLiteral("品番[K1] 商品名[aaaa"), QStringLiteral("aaaa]を入庫してもよろしいですか")},
      {"the longest of two values", FormatMessageText("%s/%s", {QString(400, u'a'), QString(300, u'b')}),
       QString(105, u'a') + ellipsis + QString(104, u'a') + QStringLiteral("/"), QString(300, u'b')},
      {"a pair at the shortening", FormatMessageText("%s", {QString(254, u'a') + emoji + QString(400, u'b')}),
       QString(254, u'a') + ellipsis + QString(4, u'b'), QString(255, u'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Not an exact length, because dropping a whole pair leaves the last case at 254 + 1 + 255 =
    // 510.
    EXPECT_LE(c.text.size(), 511);
    EXPECT_TRUE(c.text.startsWith(c.head)) << c.text.left(40).toStdString();
    EXPECT_TRUE(c.text.endsWith(c.tail)) << c.text.right(40).toStdString();
    EXPECT_TRUE(c.text.contains(ellipsis));
    EXPECT_FALSE(HasLoneSurrogate(c.text));
  }
  // A text of exactly 511 units is within the limit and stays as it is, without an ellipsis.
  EXPECT_EQ(FormatMessageText("%s", {QString(511, u'x')}), QString(511, u'x'));
}

// What no value can give back is cut at 511, never inside a surrogate pair.
TEST(MessageFormat, CutsAt511WithoutSplittingASurrogatePair) {
  // The pair would straddle the cut: it goes as a whole.
  EXPECT_EQ(FormatMessageText("%510d😀tail", {1}), QString(509, u' ') + QStringLiteral("1"));
  // A pair that ends at the cut stays.
  EXPECT_EQ(FormatMessageText("%509d😀tail", {1}), QString(508, u' ') + QStringLiteral("1") +
                                                       QString::fromUtf8("\xF0\x9F\x98\x80"));
}

// Qt takes a plain function as its message handler, which cannot capture a local list, so the list
// is reached through this pointer. While it is null, nothing is collected.
QStringList* capturedWarnings = nullptr;

void CaptureWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // Other kinds of message are dropped and not passed on to the previous handler, so this one
  // should be installed just around the call under test.
  if (capturedWarnings && type == QtWarningMsg) capturedWarnings->append(text);
}

TEST(MessageFormat, AValueOfTheWrongKindIsReportedInDebugBuilds) {
  QStringList warnings;
  capturedWarnings = &warnings;
  const QtMessageHandler previous = qInstallMessageHandler(CaptureWarning);
  const QString text = FormatMessageText("件数 %d", {QStringLiteral("abc")});
  // The former handler and the null pointer are put back before the checks, so a failing ASSERT
  // cannot leave the handler installed or the pointer aimed at a list that is gone.
  qInstallMessageHandler(previous);
  capturedWarnings = nullptr;
  EXPECT_EQ(text, QStringLiteral("件数 %d"));
#ifndef NDEBUG
  // An ASSERT, because the next line reads the first element. With NDEBUG defined only the text is
  // checked, which keeps its %d in either build.
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("%d"))) << warnings[0].toStdString();
#endif
}

}  // namespace
