// Which cell texts count as figures and dates, and what a cell too narrow
// for one draws: smaller, then "#" for a figure, but a date only smaller.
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

}  // namespace
