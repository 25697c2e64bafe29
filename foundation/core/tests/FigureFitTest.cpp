// Which cell texts count as figures and dates, and what a cell too narrow
// for one draws: smaller, then "#" for a figure, but a date only smaller; a
// code smaller, then its start and its end around "…", never "#".
#include <gtest/gtest.h>

#include <QString>

#include "FigureFit.h"

namespace {

struct KindCase {
  const char* text;
  bool figure;
  bool date;
};

TEST(FigureFit, TellsFiguresAndDatesFromOtherText) {
  const KindCase cases[] = {
      {"1,280,000", true, false},   {"-13,887.5", true, false},  {"0", true, false},
      {"2025/01/31", true, true},   {"25/1/31", true, true},     {"1/31", true, true},
      {"9:05", true, true},         {"09:05:59", true, true},    {"2025/1/31 9:05", true, true},
      {"2025/01/31 09:05:59", true, true},                       {"12-34-56", true, false},
      {"2025/01/31 ", false, false}, {"2025/1/31  9:05", false, false},
      {"12345/1/1", true, false},   {"2025/123/1", true, false}, {"2025/1/1/1", true, false},
      {"9:5", true, false},         {"BP-2025-0001", false, false}, {"", false, false},
      {"1 2", false, false},        {"/", false, false},
  };
  for (const KindCase& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(kv::IsFigureText(text), c.figure) << c.text;
    EXPECT_EQ(kv::IsDateText(text), c.date) << c.text;
  }
}

// Ten units a character at full size, in proportion to the scale.
double Width(const QString& text, double scale) { return 10.0 * scale * text.size(); }

struct FitCase {
  const char* text;
  double room;
  const char* drawn;
  double scale;
};

TEST(FigureFit, ShrinksFiguresThenFillsWithHashButDatesOnlyShrink) {
  const FitCase cases[] = {
      {"1,234", 51, "1,234", 1.0},           // fits
      {"1,234", 50, "1,234", 0.99},          // as wide as the room: smaller
      {"1,234,567", 70, "1,234,567", 0.77},  // smaller, above the floor
      {"1,234,567", 60, "#####", 1.0},       // below 70 %: "#"
      {"1,234,567", 5, "#", 1.0},            // at least one "#"
      {"2025/01/31", 60, "2025/01/31", 0.59},
      {"2025/01/31", 30, "2025/01/31", 0.29},
      {"2025/01/31 09:05", 40, "2025/01/31 09:05", 0.24},
      {"2025/01/31", 0, "2025/01/31", 0.01},  // no room: smallest, never "#"
  };
  for (const FitCase& c : cases) {
    double scale = 0;
    EXPECT_EQ(kv::FitFigure(QString::fromUtf8(c.text), c.room, Width, scale), QString::fromUtf8(c.drawn))
        << c.text << " in " << c.room;
    EXPECT_DOUBLE_EQ(scale, c.scale) << c.text << " in " << c.room;
  }
}

// A code keeps its start and its end: codes that differ at the end (the
// serial part, the check digit) never print alike. Whole or smaller while
// that holds it; then at 70 % as many whole characters as fit beside the
// mark, the end taking the larger half, and the end alone when the room
// leaves fewer than four characters. Never "#".
TEST(FigureFit, ACodeShrinksThenKeepsItsStartAndItsEnd) {
  const FitCase cases[] = {
      {"4901234567894", 131, "4901234567894", 1.0},  // fits
      {"4901234567894", 100, "4901234567894", 0.76},
      {"4901234567894", 70, "4901…7894", 0.7},       // 9 characters at 7 each: 63
      {"4901234567894", 71, "4901…67894", 0.7},      // 10: 70, the end gets one more
      {"BP-2025-0001-ITEM-NUMBER-LONG1", 110, "BP-2025…R-LONG1", 0.7},
      {"123456789012345678901234567890", 50, "123…890", 0.7},
      {"123456789012345678901234567890", 30, "…890", 0.7},  // no room for both: the end
      {"123456789012345678901234567890", 8, "…", 0.7},       // not even one character
      {"AB 12345", 50, "AB…2345", 0.7},                       // no blank beside the mark
      {"", 5, "", 1.0},
  };
  for (const FitCase& c : cases) {
    double scale = 0;
    EXPECT_EQ(kv::FitCode(QString::fromUtf8(c.text), c.room, Width, scale), QString::fromUtf8(c.drawn))
        << c.text << " in " << c.room;
    EXPECT_DOUBLE_EQ(scale, c.scale) << c.text << " in " << c.room;
  }
}

// Codes that differ only at the end stay different in every room, down to
// the room of the mark and one character.
TEST(FigureFit, CodesThatDifferAtTheEndStayDifferent) {
  const QStringList groups[] = {
      {QStringLiteral("4901234567894"), QStringLiteral("4901234567890")},
      {QStringLiteral("BP-2025-0001-ITEM-NUMBER-LONG1"), QStringLiteral("BP-2025-0001-ITEM-NUMBER-LONG2"),
       QStringLiteral("BP-2025-0001-ITEM-NUMBER-LONG3")},
  };
  for (const QStringList& codes : groups) {
    for (double room = 15; room < 140; room += 1) {
      QStringList drawn;
      for (const QString& code : codes) {
        double scale = 0;
        const QString shown = kv::FitCode(code, room, Width, scale);
        EXPECT_LT(Width(shown, scale), room) << shown.toStdString();
        // What is drawn is the code's start and its end.
        const qsizetype mark = shown.indexOf(QChar(kv::kCodeMark));
        if (mark < 0) {
          EXPECT_EQ(shown, code);
        } else {
          EXPECT_TRUE(code.startsWith(shown.left(mark)) && code.endsWith(shown.mid(mark + 1)))
              << shown.toStdString();
        }
        drawn << shown;
      }
      drawn.removeDuplicates();
      EXPECT_EQ(drawn.size(), codes.size()) << "in " << room << ": " << drawn.join(' ').toStdString();
    }
  }
}

}  // namespace
