// Date texts, splitting, wrapping to a pixel width, reading CP932 files and
// the font list.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QTemporaryDir>

#include "DisplayFonts.h"
#include "SystemProbes.h"
#include "TextHelpers.h"

namespace {

// One expected answer serves both IsValidDateText and ParseDateText. That works because the empty
// text, where the two differ, is kept out of this table and has a test of its own.
struct DateCase {
  const char* text;
  bool valid;
  int year, month, day;  // when valid and not empty
};

// A row with ok false expects an empty text, since a failed shift must clear the result.
struct ShiftCase {
  const char* text;
  int days;
  const char* format;
  bool ok;
  const char* expected;
};

struct SplitCase {
  QString text;
  QString separator;
  bool ok;
  QStringList pieces;
};

// The size is set in pixels, not points, so that widths do not change with the screen's
// resolution. The tests measure with the same metrics they pass in, so a substituted font does not
// upset them.
QFont TestFont() {
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(16);
  return font;
}

}  // namespace

TEST(DateText, ValidatesAndSplitsYearMonthDay) {
  // 2024 is a leap year, so 02/29 passes there and fails in 2023. Single-digit months and days and
  // outer blanks are accepted. A blank inside, a two-digit year, other separators and a trailing
  // slash are not. Blanks alone are invalid, although an empty text is valid.
  const DateCase cases[] = {
      {"2024/02/29", true, 2024, 2, 29},
      {"2024/2/3", true, 2024, 2, 3},
      {" 2024/12/31 ", true, 2024, 12, 31},
      {"2024/02/30", false, 0, 0, 0},
      {"2023/02/29", false, 0, 0, 0},
      {"2024/13/01", false, 0, 0, 0},
      {"24/02/01", false, 0, 0, 0},
      {"2024-02-01", false, 0, 0, 0},
      {"2024/02/01/", false, 0, 0, 0},
      {"2024/ 2/01", false, 0, 0, 0},
      {"abc", false, 0, 0, 0},
      {"   ", false, 0, 0, 0},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(IsValidDateText(text), c.valid);
    // -1 matches no expected part, so a parse that reports success without writing its outputs is
    // noticed.
    int y = -1, m = -1, d = -1;
    EXPECT_EQ(ParseDateText(text, y, m, d), c.valid);
    if (c.valid) {
      EXPECT_EQ(y, c.year);
      EXPECT_EQ(m, c.month);
      EXPECT_EQ(d, c.day);
    }
  }
}

// An empty date field is acceptable input, so callers cannot take a positive validity check as
// proof that there is a date to parse.
TEST(DateText, EmptyIsValidButHasNoParts) {
  int y = 0, m = 0, d = 0;
  EXPECT_TRUE(IsValidDateText(QString()));
  EXPECT_FALSE(ParseDateText(QString(), y, m, d));
}

TEST(DateText, MonthAndDayMeanTheCurrentYear) {
  int y = 0, m = 0, d = 0;
  ASSERT_TRUE(ParseDateText(QStringLiteral("3/15"), y, m, d));
  EXPECT_EQ(y, QDate::currentDate().year());
  EXPECT_EQ(m, 3);
  EXPECT_EQ(d, 15);
}

TEST(DateText, ShiftMovesAndReformats) {
  // Two days after 2024/02/28 is 03/01 because 02/29 lies between. The format decides the padding:
  // yy/m/d gives 24/3/1. An empty text succeeds and stays empty whatever the days, while a step
  // past 9999/12/31 is refused.
  const ShiftCase cases[] = {
      {"2024/02/28", 2, "yyyy/mm/dd", true, "2024/03/01"},
      {"2024/2/8", 0, "yyyy/mm/dd", true, "2024/02/08"},
      {"2024/12/31", 1, "yyyy/mm/dd", true, "2025/01/01"},
      {"2024/03/01", -1, "yyyy/mm/dd", true, "2024/02/29"},
      {"2024/02/28", 2, "yy/m/d", true, "24/3/1"},
      {"2024/02/28", 0, "YYYY年MM月DD日", true, "2024年02月28日"},
      {"", 5, "yyyy/mm/dd", true, ""},
      {"2024/02/30", 0, "yyyy/mm/dd", false, ""},
      {"abc", 1, "yyyy/mm/dd", false, ""},
      {"9999/12/31", 1, "yyyy/mm/dd", false, ""},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " + " << c.days);
    // The old content shows that the result is overwritten on failure and for an empty input too.
    QString result = QStringLiteral("left over");
    EXPECT_EQ(ShiftDateText(result, QString::fromUtf8(c.text), QString::fromUtf8(c.format), c.days),
              c.ok);
    EXPECT_EQ(result, QString::fromUtf8(c.expected));
  }
}

TEST(SplitText, KeepsInnerPiecesAndTrimsTheRest) {
  // Only the last piece is trimmed, and it is dropped when nothing remains: " a , b \t" gives " a
  // " and "b", while "a, \r\n" gives just "a". Leading and inner empty pieces stay, because their
  // position counts. The separator is case-sensitive, and an empty text or separator is refused
  // with an empty list.
  const SplitCase cases[] = {
      {"a,,b", ",", true, {"a", "", "b"}},
      {"a,", ",", true, {"a"}},
      {",a", ",", true, {"", "a"}},
      {" a , b \t", ",", true, {" a ", "b"}},
      {"a, \r\n", ",", true, {"a"}},
      {"abc", ",", true, {"abc"}},
      {"x\r\ny\r\n", "\r\n", true, {"x", "y"}},
      {"aXbxc", "X", true, {"a", "bxc"}},
      {"", ",", false, {}},
      {"a,b", "", false, {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    QStringList pieces{QStringLiteral("stale")};
    EXPECT_EQ(SplitText(pieces, c.text, c.separator), c.ok);
    EXPECT_EQ(pieces, c.pieces);
  }
}

TEST(WrapTextToWidth, TextThatFitsIsOneLineEmptyTextNone) {
  const QFontMetrics fm(TestFont());
  const QString text = QStringLiteral("在庫 stock");
  QStringList lines{QStringLiteral("stale")};
  // The extra pixel is needed because a line has to be strictly narrower than the width.
  EXPECT_TRUE(WrapTextToWidth(lines, text, fm, fm.horizontalAdvance(text) + 1));
  EXPECT_EQ(lines, QStringList{text});

  // Blanks at the end of the text do not reach the last line.
  EXPECT_TRUE(WrapTextToWidth(lines, QStringLiteral("ab   "), fm, 1000));
  EXPECT_EQ(lines, QStringList{QStringLiteral("ab")});

  // The list still holds "ab" here, so an empty result proves that it was cleared.
  EXPECT_TRUE(WrapTextToWidth(lines, QString(), fm, 100));
  EXPECT_TRUE(lines.isEmpty());
}

TEST(WrapTextToWidth, BreaksGreedilyIntoLinesNarrowerThanTheWidth) {
  const QFontMetrics fm(TestFont());
  const QString text = QStringLiteral("商品の説明 が長い場合は cut into lines");
  // One pixel more than the first four characters need, so the fifth has to start a new line.
  const int width = fm.horizontalAdvance(QStringLiteral("商品の説")) + 1;
  QStringList lines;
  ASSERT_TRUE(WrapTextToWidth(lines, text, fm, width));
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines.first(), QStringLiteral("商品の説"));
  // Blanks at the inner breaks are kept, so joining the lines gives the text back.
  EXPECT_EQ(lines.join(QString()), text);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].toStdString());
    EXPECT_LT(fm.horizontalAdvance(lines[i]), width);
    // Greedy: the next character would not have fitted.
    if (i + 1 < lines.size()) {
      EXPECT_GE(fm.horizontalAdvance(lines[i] + lines[i + 1].front()), width);
    }
  }
}

TEST(WrapTextToWidth, TooNarrowWidthStillMovesOnOneCharacterPerLine) {
  const QFontMetrics fm(TestFont());
  QStringList lines;
  // One pixel holds no character, yet each line must take one or the wrapping would make no
  // progress.
  EXPECT_TRUE(WrapTextToWidth(lines, QStringLiteral("在庫abc"), fm, 1));
  EXPECT_EQ(lines, (QStringList{"在", "庫", "a", "b", "c"}));

  // A character outside the basic plane is two UTF-16 units: never cut.
  EXPECT_TRUE(WrapTextToWidth(lines, QStringLiteral("𠮷野𠮷"), fm, 1));
  EXPECT_EQ(lines, (QStringList{"𠮷", "野", "𠮷"}));
}

TEST(ReadTextFileAnsi, ReadsCp932Files) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("在庫.csv"));
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // Raw bytes keep the source file's own encoding out of the test. The comma also ends the hex
  // escape before it, and without the Text flag the CRLF is written as it stands.
  out.write("\x8D\xDD\x8C\xC9,12\r\n\x87\x40");  // 在庫,12 CRLF ①
  // Closing flushes the buffered bytes before the file is read through another handle.
  out.close();

  QString content;
  ASSERT_TRUE(ReadTextFileAnsi(path, content));
  EXPECT_EQ(content, QStringLiteral("在庫,12\r\n①"));

  const QString emptyPath = dir.filePath(QStringLiteral("empty.csv"));
  QFile empty(emptyPath);
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  // An empty file is a success that clears the old text, unlike an unreadable path, which leaves
  // it alone.
  ASSERT_TRUE(ReadTextFileAnsi(emptyPath, content));
  EXPECT_TRUE(content.isEmpty());
}

TEST(ReadTextFileAnsi, UnreadablePathLeavesTheTextAlone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString content = QStringLiteral("kept");
  EXPECT_FALSE(ReadTextFileAnsi(dir.filePath(QStringLiteral("missing.csv")), content));
  // A directory exists but cannot be read as a file.
  EXPECT_FALSE(ReadTextFileAnsi(dir.path(), content));
  EXPECT_EQ(content, QStringLiteral("kept"));
}

TEST(ListFontNames, ListsJapaneseFontsWithoutVerticalVariants) {
  QStringList enumerated;
  EnumJapaneseFonts(enumerated, false);
  QStringList names{QStringLiteral("stale")};
  EXPECT_TRUE(ListFontNames(names));
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) EXPECT_FALSE(name.startsWith(u'@')) << name.toStdString();
  // Without any Japanese font the list falls back to one fixed name, so the result depends on the
  // machine. Otherwise each listed name must be among the enumerated ones.
  if (enumerated.isEmpty()) {
    EXPECT_EQ(names, QStringList{QStringLiteral("ＭＳ ゴシック")});
  } else {
    for (const QString& name : names) EXPECT_TRUE(enumerated.contains(name)) << name.toStdString();
  }
}
