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

struct FormatCase {
  const char* what;
  std::function<QString()> format;
  QString expected;
};

class MessageFormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MessageFormatTable, GivesTheText) {
  EXPECT_EQ(GetParam().format(), GetParam().expected) << GetParam().what;
}

using kv::FormatMessageText;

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

TEST(MessageFormat, CutsAt511WithoutSplittingASurrogatePair) {
  const QString longText(600, u'あ');
  EXPECT_EQ(FormatMessageText("%s", {longText}), QString(511, u'あ'));

  // The pair would straddle the cut: it goes as a whole.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  const QString straddling = QString(510, u'a') + emoji + QStringLiteral("tail");
  EXPECT_EQ(FormatMessageText("%s", {straddling}), QString(510, u'a'));
  // A pair that ends at the cut stays.
  const QString fitting = QString(509, u'a') + emoji + QStringLiteral("tail");
  EXPECT_EQ(FormatMessageText("%s", {fitting}), QString(509, u'a') + emoji);
}

QStringList* capturedWarnings = nullptr;

void CaptureWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (capturedWarnings && type == QtWarningMsg) capturedWarnings->append(text);
}

TEST(MessageFormat, AValueOfTheWrongKindIsReportedInDebugBuilds) {
  QStringList warnings;
  capturedWarnings = &warnings;
  const QtMessageHandler previous = qInstallMessageHandler(CaptureWarning);
  const QString text = FormatMessageText("件数 %d", {QStringLiteral("abc")});
  qInstallMessageHandler(previous);
  capturedWarnings = nullptr;
  EXPECT_EQ(text, QStringLiteral("件数 %d"));
#ifndef NDEBUG
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("%d"))) << warnings[0].toStdString();
#endif
}

}  // namespace
