// Number texts: the three rounding types, stripping, separators, the unset
// markers and the re-formatting of typed number texts. The same tables run
// once more under a German locale, where printf-style output would write
// "2,34" into the windows, CSV files and SQL.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <clocale>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "NumberFormat.h"
#include "TextHelpers.h"
#include "UnsetMarkers.h"

namespace {

struct FormatCase {
  double value;
  int precision;
  int type;
  bool strip;
  const char* expected;
};

// 110 * 1.1 is 121.00000000000001 in binary, 0.285 * 100 is
// 28.499999999999996, 2.34 * 100 is 233.99999999999997.
const double kPriceTimesRate = 110 * 1.1;

const FormatCase kFormatCases[] = {
    {2.34, 2, 1, true, "2.34"},
    {12.5, 2, 1, false, "12.50"},
    {12.5, 2, 1, true, "12.5"},
    {3.0, 2, 1, true, "3"},
    {10.0, 2, 1, true, "10"},
    {0.0, 2, 1, true, "0"},
    {0.285, 2, 2, false, "0.29"},
    {2.344, 2, 2, false, "2.34"},
    {-2.345, 2, 2, false, "-2.35"},
    {2.301, 2, 0, false, "2.31"},
    {-2.309, 2, 0, false, "-2.30"},
    {1.1, 2, 0, false, "1.10"},
    {kPriceTimesRate, 0, 0, false, "121"},
    {2.5, 0, 2, false, "3"},
    {2.5, 0, 1, false, "2"},
    {-2.5, 0, 2, false, "-3"},
    {-2.7, 0, 0, false, "-2"},
    {100.0, 0, 1, true, "100"},
    // A zero has no sign, whatever was cut away.
    {-0.004, 2, 1, false, "0.00"},
    {-0.004, 2, 1, true, "0"},
    {-0.004, 2, 2, false, "0.00"},
    {-0.004, 2, 0, false, "0.00"},
    {-0.004, 0, 1, false, "0"},
    {-0.0, 2, 1, false, "0.00"},
    {-0.005, 2, 2, false, "-0.01"},
    // Stored amounts whose binary form times 100 lies below the decimal
    // (109889890109.99998, 7547901209.999999); sums of them; an amount
    // with two decimals that a binary product would show rounded up.
    {1098898901.1, 2, 1, true, "1098898901.1"},
    {1098898901.1, 2, 1, false, "1098898901.10"},
    {18480658901.1, 2, 1, true, "18480658901.1"},
    {75479012.1, 2, 1, true, "75479012.1"},
    {75479012.1, 2, 2, false, "75479012.10"},
    {71417331345.32, 2, 0, false, "71417331345.32"},
    {71417331345.32, 1, 0, false, "71417331345.4"},
    {0.1 * 3, 2, 0, false, "0.30"},
    {1098898901.1 * 17, 2, 1, true, "18681281318.7"},  // 18681281318.699997
    {999.999, 2, 0, true, "1000"},
    {-999.995, 2, 2, false, "-1000.00"},
    {0.0004, 2, 0, false, "0.01"},
    {2.345, 2, 9, false, "2.35"},  // 2.3450000000000002 in binary
    {2.344, 2, 9, false, "2.34"},
    {1234567.891, 2, 1, true, "1234567.89"},
    {1e20, 0, 1, false, "100000000000000000000"},
    // Whole numbers past 2^53 are written as the double is, not as its
    // shortest text (1e23 is 99999999999999991611392 in binary).
    {1e23, 2, 1, true, "99999999999999991611392"},
    {-1e23, 2, 0, false, "-99999999999999991611392.00"},
    {9007199254740993.0, 1, 2, false, "9007199254740992.0"},
    {kv::kUnsetDouble, 2, 1, true, ""},
    {kv::kUnsetDouble, 0, 2, false, ""},
    {kv::kUnsetDouble, 1, 9, false, ""},
};

struct RoundCase {
  double value;
  int type;
  double expected;
};

const RoundCase kRoundCases[] = {
    {2.7, 1, 2.0},
    {-2.7, 1, -2.0},
    {233.99999999999997, 1, 234.0},
    {2.1, 0, 3.0},
    {kPriceTimesRate, 0, 121.0},
    {-2.7, 0, -2.0},
    {2.5, 2, 3.0},
    {-2.5, 2, -3.0},
    {2.4, 2, 2.0},
    {-2.4, 2, -2.0},
    {28.499999999999996, 2, 29.0},
    {-28.999999999999996, 2, -29.0},
    {2.5, 7, 2.5},
};

struct TextCase {
  const char* source;
  const char* expected;
};

const TextCase kSeparatorCases[] = {
    {"999", "999"},
    {"1000", "1,000"},
    {"-100000.25", "-100,000.25"},
    {"", ""},
    {"-123", "-123"},
    {"-123456", "-123,456"},
    {"1234567.5", "1,234,567.5"},
};

struct IntCase {
  std::int32_t value;
  const char* expected;
};

const IntCase kIntCases[] = {
    {1000, "1,000"},
    {-999, "-999"},
    {0, "0"},
    {std::numeric_limits<std::int32_t>::min(), "-2,147,483,648"},
    {std::numeric_limits<std::int32_t>::max(), "2,147,483,647"},
    {kv::kUnsetInt, ""},
};

const TextCase kReformatIntCases[] = {
    {"1234567", "1,234,567"},
    {"1,234", "1,234"},
    {"-12", "-12"},
    {"1-2", ""},
    {"123456789012345678901234567890123", ""},  // 33 characters
    {"12345678901234567890123456789012", "2,147,483,647"},  // 32: held at the limit
    {"", ""},
    {" 12", ""},
    {"１２", ""},
    {"-2147483647", ""},  // the unset marker itself
};

const TextCase kReformatDecimalCases[] = {
    {"1234.5", "1,234.5"},
    {"1234.567", "1,234.56"},
    {"1,234.00", "1,234"},
    {"-1234567.891", "-1,234,567.89"},
    {" 7.25", "7.25"},
    {"12kg", "12"},
    {"abc", "0"},
    {"", ""},
    {"1e999", ""},
    {"12345678901234567890123456789012345678901234567890123456789012345", ""},  // 65
};

void CheckNumberTables() {
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(testing::Message() << c.value << " precision " << c.precision << " type "
                                    << c.type << (c.strip ? " strip" : ""));
    EXPECT_EQ(FormatNumber(c.value, c.precision, c.type, c.strip), c.expected);
  }
  for (const RoundCase& c : kRoundCases) {
    EXPECT_EQ(RoundByType(c.value, c.type), c.expected) << c.value << " type " << c.type;
  }
  for (const TextCase& c : kSeparatorCases) {
    EXPECT_EQ(AddThousandsSeparators(c.source), c.expected) << '"' << c.source << '"';
  }
  for (const IntCase& c : kIntCases) {
    EXPECT_EQ(FormatIntWithSeparators(c.value), c.expected) << c.value;
  }
  for (const TextCase& c : kReformatIntCases) {
    EXPECT_EQ(ReformatIntText(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected))
        << '"' << c.source << '"';
  }
  for (const TextCase& c : kReformatDecimalCases) {
    EXPECT_EQ(ReformatDecimalText(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected))
        << '"' << c.source << '"';
  }
}

// Switches the whole process to German the way a user's environment would,
// C library and Qt alike, and puts everything back afterwards.
class UnderGermanLocale : public testing::Test {
 protected:
  void SetUp() override {
    savedLocale_ = std::setlocale(LC_ALL, nullptr);
    hadLcAll_ = qEnvironmentVariableIsSet("LC_ALL");
    savedLcAll_ = qgetenv("LC_ALL");
    qputenv("LC_ALL", "de_DE.UTF-8");
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << "locale de_DE.UTF-8 missing (scripts/setup.sh)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
  void TearDown() override {
    QLocale::setDefault(savedQtLocale_);
    if (hadLcAll_) qputenv("LC_ALL", savedLcAll_);
    else qunsetenv("LC_ALL");
    std::setlocale(LC_ALL, savedLocale_.c_str());
  }

 private:
  std::string savedLocale_;
  bool hadLcAll_ = false;
  QByteArray savedLcAll_;
  QLocale savedQtLocale_;
};

}  // namespace

TEST(NumberFormat, TablesHold) { CheckNumberTables(); }

TEST_F(UnderGermanLocale, NumberTablesHoldUnchanged) { CheckNumberTables(); }

TEST(NumberFormat, RoundingHappensBeforeTheSeparators) {
  // The usual sequence of the windows: format, then separate.
  EXPECT_EQ(AddThousandsSeparators(FormatNumber(1234567.125, 2, 2, true)), "1,234,567.13");
  EXPECT_EQ(AddThousandsSeparators(FormatNumber(-1000.0, 2, 1, true)), "-1,000");
  EXPECT_EQ(AddThousandsSeparators(FormatNumber(kv::kUnsetDouble, 2, 1, true)), "");
}

TEST(NumberFormat, EveryDoubleFitsTheResult) {
  const double largest = std::numeric_limits<double>::max();
  const kv::NumberText plain = FormatNumber(largest, kv::kMaxDecimals, 1, false);
  EXPECT_EQ(plain.size(), 309u + 1u + kv::kMaxDecimals);
  EXPECT_EQ(plain.view().substr(0, 6), "179769");
  const kv::NumberText separated = AddThousandsSeparators(FormatNumber(-largest, 2, 1, true));
  EXPECT_EQ(separated.size(), 1u + 309u + 102u);
  EXPECT_EQ(separated.view().substr(0, 9), "-179,769,");
}

TEST(NumberFormat, ResultsAreIndependentValues) {
  const kv::NumberText first = FormatNumber(1.5, 2, 1, false);
  const kv::NumberText second = FormatNumber(2.5, 2, 1, false);
  const kv::NumberText third = FormatIntWithSeparators(12345);
  EXPECT_EQ(first, "1.50");
  EXPECT_EQ(second, "2.50");
  EXPECT_EQ(third, "12,345");
  EXPECT_EQ(first.toQString(), QStringLiteral("1.50"));
}

namespace {

// A decimal written as a whole number of units of 10^-decimals
// (-1234567 with 2 decimals is -12345.67).
struct WrittenDecimal {
  std::int64_t units;
  int decimals;
};

std::int64_t TenTo(int exponent) {
  std::int64_t p = 1;
  for (int i = 0; i < exponent; ++i) p *= 10;
  return p;
}

std::string DecimalText(std::int64_t units, int decimals) {
  const bool negative = units < 0;
  const std::int64_t magnitude = negative ? -units : units;
  std::string digits = std::to_string(magnitude);
  if (digits.size() <= static_cast<std::size_t>(decimals))
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  if (decimals > 0) digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
  return (negative ? "-" : "") + digits;
}

// What the rounding types make of a written decimal with `precision`
// decimals, worked out on its digits alone.
std::string ExpectedText(const WrittenDecimal& d, int precision, int type, bool strip) {
  const bool negative = d.units < 0;
  const std::int64_t magnitude = negative ? -d.units : d.units;
  std::int64_t kept = 0;
  if (precision >= d.decimals) {
    kept = magnitude * TenTo(precision - d.decimals);
  } else {
    const std::int64_t unit = TenTo(d.decimals - precision);
    kept = magnitude / unit;
    const std::int64_t dropped = magnitude % unit;
    bool up = false;
    switch (type) {
      case 0: up = !negative && dropped > 0; break;
      case 1: break;
      case 2: up = 2 * dropped >= unit; break;
      default: up = precision > 0 && 2 * dropped >= unit; break;
    }
    if (up) ++kept;
  }
  std::string text = DecimalText(negative ? -kept : kept, precision);
  if (strip && precision > 0) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

double ReadDouble(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// A fixed sequence of pseudo-random numbers, the same on every machine.
class SplitMix {
 public:
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::int64_t Below(std::int64_t bound) { return static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(bound)); }

 private:
  std::uint64_t state_ = 20240601;
};

// Values of one to four decimals from 0.01 up to 10^12, of either sign and
// at most 15 significant digits (so the double reads back as the decimal
// written), spread evenly over the decades.
std::vector<WrittenDecimal> WrittenDecimals(int count) {
  SplitMix random;
  std::vector<WrittenDecimal> values;
  for (int i = 0; i < count; ++i) {
    const int decimals = 1 + static_cast<int>(random.Below(4));
    const int lowest = std::max(-2, -decimals), highest = std::min(11, 14 - decimals);
    const int decade = lowest + static_cast<int>(random.Below(highest - lowest + 1));
    const std::int64_t from = TenTo(decade + decimals), to = TenTo(decade + decimals + 1);
    std::int64_t units = from + random.Below(to - from);
    if (random.Next() & 1) units = -units;
    values.push_back({units, decimals});
  }
  return values;
}

}  // namespace

TEST(NumberFormat, RoundsTheWrittenDecimalNotItsBinaryForm) {
  int failures = 0;
  for (const WrittenDecimal& d : WrittenDecimals(6000)) {
    const std::string written = DecimalText(d.units, d.decimals);
    const double value = ReadDouble(written);
    for (int precision = 0; precision <= 4; ++precision) {
      for (const int type : {0, 1, 2, 9}) {
        for (const bool strip : {false, true}) {
          const std::string expected = ExpectedText(d, precision, type, strip);
          const kv::NumberText shown = FormatNumber(value, precision, type, strip);
          if (shown.view() != expected && ++failures <= 20) {
            ADD_FAILURE() << written << " precision " << precision << " type " << type
                          << (strip ? " strip" : "") << ": " << shown.view() << ", expected " << expected;
          }
        }
        if (precision == 0 && type <= 2) {
          const double rounded = RoundByType(value, type);
          if (rounded != ReadDouble(ExpectedText(d, 0, type, false)) && ++failures <= 20)
            ADD_FAILURE() << "RoundByType(" << written << ", " << type << ") gave " << rounded;
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// ShownValue is the number FormatNumber's text shows: values whose binary
// form lies beside their decimal, fractions below what is shown, halves,
// negatives that round to zero, values beyond 2^53 and values without a
// decimal.
TEST(NumberFormat, ShownValueIsTheNumberTheTextShows) {
  const double unset = kv::kUnsetDouble;
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int precision, type;
    double shown;
  } cases[] = {
      {0.0035, 2, 1, 0},                  // below a cent: three such rows show 0
      {7733.3331, 2, 1, 7733.33},         //
      {-1757.6666, 2, 1, -1757.66},       // cut toward zero
      {-999.9999, 2, 1, -999.99},         //
      {0.49995, 2, 1, 0.49},              //
      {0.1 * 3, 2, 1, 0.3},               // 0.30000000000000004
      {2.34 * 100, 2, 1, 234},            // 233.99999999999997 is 234
      {1098898901.1, 2, 1, 1098898901.1},  // its binary form times 100 lies below .10
      {1098898901.1 * 17, 2, 1, 18681281318.7},
      {6360649691473.76, 2, 1, 6360649691473.76},
      {0.285, 2, 2, 0.29},
      {-2.345, 2, 2, -2.35},
      {2.301, 2, 0, 2.31},
      {-2.309, 2, 0, -2.3},
      {99.96, 1, 2, 100},
      {800 * 100 / 1220.01, 1, 2, 65.6},
      {200.0 / 3, 1, 2, 66.7},
      {2.5, 0, 9, 2},   // no rounding of our own, no decimals: cut
      {2.55, 1, 9, 2.6},
      {12.5, 0, 2, 13},
      {1e17 + 16, 2, 1, 1e17 + 16},  // whole already, written as it is
      {-0.0, 2, 1, 0},
      {-0.004, 2, 1, 0},
      {-0.004, 2, 2, 0},
      {unset, 2, 1, unset},
      {inf, 2, 1, inf},
      {-inf, 1, 2, -inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " precision " << c.precision << " type " << c.type);
    const double shown = ShownValue(c.value, c.precision, c.type);
    EXPECT_EQ(shown, c.shown);
    EXPECT_FALSE(shown == 0 && std::signbit(shown)) << "a zero has no sign";
    if (!kv::IsUnsetDouble(c.value) && std::isfinite(c.value)) {
      EXPECT_EQ(shown, ReadDouble(std::string(FormatNumber(c.value, c.precision, c.type, true).view())));
    }
  }
  EXPECT_TRUE(std::isnan(ShownValue(std::numeric_limits<double>::quiet_NaN(), 2, 1)));
}

// The two never disagree: written decimals and values worked out from them
// (a hair beside a decimal, or with more decimals than shown), at every
// precision a figure is shown with and every rounding type.
TEST(NumberFormat, ShownValueReadsAsFormatNumberWrites) {
  int failures = 0;
  for (const WrittenDecimal& d : WrittenDecimals(2000)) {
    const double written = ReadDouble(DecimalText(d.units, d.decimals));
    for (const double value : {written, written * 1.1, written / 3, written * 0.0001, written * 100, -written / 7}) {
      for (int precision = 0; precision <= 5; ++precision) {
        for (const int type : {0, 1, 2, 9}) {
          const double shown = ShownValue(value, precision, type);
          const double read = ReadDouble(std::string(FormatNumber(value, precision, type, false).view()));
          if ((shown != read || std::signbit(shown) != std::signbit(read)) && ++failures <= 20)
            ADD_FAILURE() << value << " precision " << precision << " type " << type << ": " << shown
                          << ", the text reads " << read;
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}
