// Encoder tables: human-readable text, check value and, where the layout is
// fixed by the symbology's printed tables, the module string itself.
#include <gtest/gtest.h>

#include "BarSymbologies.h"

namespace {

struct EncodeCase {
  const char* name;
  TBarTypes type;
  const char* code;
  bool cd;
  char start;
  char stop;
  const char* symbol;  // nullptr: not encodable
  int cdn;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class EncodeTable : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTable, SymbolAndCheckValue) {
  const EncodeCase& c = GetParam();
  QChar start = QLatin1Char(c.start);
  const kv::BarEncoding e =
      kv::EncodeBarcode(c.type, QString::fromUtf8(c.code), c.cd, start, QLatin1Char(c.stop));
  if (!c.symbol) {
    EXPECT_FALSE(e.ok());
    EXPECT_TRUE(e.modules.empty());
    EXPECT_TRUE(e.symbol.isEmpty());
    EXPECT_EQ(e.cdn, -1);
    return;
  }
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(e.symbol, QString::fromUtf8(c.symbol));
  EXPECT_EQ(e.cdn, c.cdn);
  for (char m : e.modules) EXPECT_TRUE(m >= '0' && m <= '7') << e.modules;
}

const EncodeCase kCases[] = {
    // EAN / UPC: the check digit is always computed; a given one must match.
    {"JanThirteen", cbarJAN, "490123456789", false, 'A', 'A', "4901234567894", 4},
    {"JanThirteenGivenCheck", cbarJAN, "4901234567894", false, 'A', 'A', "4901234567894", 4},
    {"JanWrongCheck", cbarJAN, "4901234567890", false, 'A', 'A', nullptr, -1},
    {"JanLetterAsCheck", cbarJAN, "49012345678A", false, 'A', 'A', nullptr, -1},
    {"JanLetterInBody", cbarJAN, "4901234567A94", false, 'A', 'A', nullptr, -1},
    {"JanNineDigits", cbarJAN, "490123456", false, 'A', 'A', nullptr, -1},
    {"JanEight", cbarJAN, "4901234", false, 'A', 'A', "49012347", 7},
    {"JanEightCdIgnored", cbarJAN, "4901234", true, 'A', 'A', "49012347", 7},
    {"UpcA", cbarUPC, "03600029145", false, 'A', 'A', "036000291452", 2},
    {"UpcE", cbarUPC, "0123456", false, 'A', 'A', "01234565", 5},
    {"UpcENumberSystemOne", cbarUPC, "1123456", false, 'A', 'A', nullptr, -1},
    {"UpcENoExpansion", cbarUPC, "0000003", false, 'A', 'A', nullptr, -1},
    {"UpcTwelveDigits", cbarUPC, "036000291452", false, 'A', 'A', nullptr, -1},
    // Code 39
    {"Code39Check", cbarCODE39, "CODE39", true, 'A', 'A', "*CODE39W*", 32},
    {"Code39NoCheck", cbarCODE39, "CODE39", false, 'A', 'A', "*CODE39*", -1},
    {"Code39LowerCase", cbarCODE39, "code39", false, 'A', 'A', nullptr, -1},
    {"Code39Star", cbarCODE39, "A*B", false, 'A', 'A', nullptr, -1},
    // Codabar
    {"Nw7Check", cbarNW7, "1234", true, 'A', 'A', "A12346A", 6},
    {"Nw7NoCheck", cbarNW7, "1234", false, 'A', 'A', "A1234A", -1},
    {"Nw7StartStop", cbarNW7, "40156", false, 'B', 'D', "B40156D", -1},
    {"Nw7CheckZero", cbarNW7, "0", true, 'A', 'A', "A00A", 0},
    {"Nw7InnerStopLetter", cbarNW7, "12B34", false, 'A', 'A', nullptr, -1},
    {"Nw7OtherStartBecomesA", cbarNW7, "1", false, 'x', 'A', "A1A", -1},
    // 2 of 5 family
    {"ItfPadded", cbarITF, "123", false, 'A', 'A', "0123", -1},
    {"ItfCheckNoPad", cbarITF, "123", true, 'A', 'A', "1236", 6},
    {"ItfCheckPadded", cbarITF, "1234", true, 'A', 'A', "012348", 8},
    {"ItfLetter", cbarITF, "12a4", false, 'A', 'A', nullptr, -1},
    {"IataCheckAlways", cbarIATA, "123", false, 'A', 'A', "1236", 6},
    {"IataCheckWithCd", cbarIATA, "123", true, 'A', 'A', "1236", 6},
    {"CtfNoCheck", cbarCTF, "123", false, 'A', 'A', "123", -1},
    {"MatrixCheck", cbarMATRIX, "123", true, 'A', 'A', "1236", 6},
    {"NecLetter", cbarNEC, "12-3", true, 'A', 'A', nullptr, -1},
    // Code 128
    {"Code128SetB", cbarCODE128, "AB", false, 'B', 'A', "BAB<FNC1>", 102},
    {"Code128SetCPairs", cbarCODE128, "<12><34>", false, 'C', 'A', "C<12><34><82>", 82},
    {"Code128SetCSingleDigits", cbarCODE128, "1234", false, 'C', 'A', nullptr, -1},
    {"Code128StartDIsA", cbarCODE128, "AB", false, 'D', 'A', "AAB<FNC4>", 101},
    {"Code128EscapedBrackets", cbarCODE128, "<<>>", false, 'B', 'A', "B<<>>y", 89},
    {"Code128UnknownName", cbarCODE128, "<NOPE>", false, 'B', 'A', nullptr, -1},
    {"Code128LoneBracketAtEnd", cbarCODE128, "AB<", false, 'B', 'A', nullptr, -1},
    {"Code128LoneCloseAtEnd", cbarCODE128, "AB>", false, 'B', 'A', nullptr, -1},
    {"Code128LowerCaseInSetA", cbarCODE128, "ab", false, 'A', 'A', nullptr, -1},
    {"Code128NameUpperCased", cbarCODE128, "<fnc1>1", false, 'B', 'A', "B<fnc1>1B", 34},
    // Code 93
    {"Code93", cbarCODE93, "TEST93", false, 'A', 'A', "(TEST93+6)", 641},
    {"Code93Shift", cbarCODE93, "A<$>", false, 'A', 'A', "(A<$>G )", 3816},
    {"Code93BadShift", cbarCODE93, "<*>", false, 'A', 'A', nullptr, -1},
    {"Code93UnclosedShift", cbarCODE93, "A<$", false, 'A', 'A', nullptr, -1},
    {"Code93LowerCase", cbarCODE93, "abc", false, 'A', 'A', nullptr, -1},
    // Empty code: no symbology encodes it.
    {"EmptyCode39", cbarCODE39, "", true, 'A', 'A', nullptr, -1},
    {"EmptyCustomer", cbarCUSTOMER, "", false, 'A', 'A', nullptr, -1},
};

INSTANTIATE_TEST_SUITE_P(Encoders, EncodeTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Code 93 with more than 20 characters: the C weights run 1..20 and start
// again, the K weights 1..15.
TEST(Code93, WeightsRepeatOnLongCodes) {
  const QString code = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  std::vector<int> values;
  for (QChar ch : code) values.push_back(ch.isDigit() ? ch.digitValue() : ch.unicode() - 'A' + 10);
  int c = 0, w = 1;
  for (auto it = values.rbegin(); it != values.rend(); ++it, w = w == 20 ? 1 : w + 1) c += *it * w;
  c %= 47;
  values.push_back(c);
  int k = 0;
  w = 1;
  for (auto it = values.rbegin(); it != values.rend(); ++it, w = w == 15 ? 1 : w + 1) k += *it * w;
  k %= 47;
  EXPECT_EQ(Make_CODE93(code).cdn, k * 100 + c);
}

// Code 128 start set and rewrite of an unknown start character.
TEST(Code128, StartCharRewrittenToA) {
  QChar start = QLatin1Char('D');
  const kv::BarEncoding e = Make_CODE128(QStringLiteral("AB"), start);
  EXPECT_EQ(start, QLatin1Char('A'));
  EXPECT_EQ(e.modules.substr(0, 6), "301612");
  QChar b = QLatin1Char('B');
  EXPECT_EQ(Make_CODE128(QStringLiteral("AB"), b).modules.substr(0, 6), "301216");
  EXPECT_EQ(b, QLatin1Char('B'));
}

// SHIFT switches between sets A and B for one token only: "a" after SHIFT
// in set A is value 65; the next "a" is back in set A and not encodable.
TEST(Code128, ShiftAppliesToOneToken) {
  QChar start = QLatin1Char('A');
  const kv::BarEncoding one = Make_CODE128(QStringLiteral("<SHIFT>aA"), start);
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one.cdn, (103 + 98 * 1 + 65 * 2 + 33 * 3) % 103);
  EXPECT_FALSE(Make_CODE128(QStringLiteral("<SHIFT>aa"), start).ok());
  // CODEB switches for good.
  EXPECT_TRUE(Make_CODE128(QStringLiteral("<CODEB>aa"), start).ok());
}

TEST(Code128, EscapeKeepsDataCharacterForCharacter) {
  const QString data = QStringLiteral("A<B>C>>D<<");
  const QString escaped = kv::EscapeCode128(data);
  EXPECT_EQ(escaped, QStringLiteral("A<<B>>C>>>>D<<<<"));
  // The escaped text encodes exactly the data characters: the same
  // checksum as the data written with literal '>' prefixes.
  QString literal;
  for (QChar c : data) literal += QStringLiteral(">") + c;
  QChar s1 = QLatin1Char('B'), s2 = QLatin1Char('B');
  const kv::BarEncoding a = Make_CODE128(escaped, s1);
  const kv::BarEncoding b = Make_CODE128(literal, s2);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.modules, b.modules);
  // Unescaped, "<B>" is read as a name and ">>" as one '>': another code.
  QChar s3 = QLatin1Char('B');
  EXPECT_NE(Make_CODE128(data, s3).modules, a.modules);
}

// The module strings of the fixed-table symbologies, assembled by hand from
// the start, digit and stop patterns.
TEST(TwoOfFive, ModuleStringsFollowTheTables) {
  // "19" and, with check digit, 19 -> 3*9 + 1 = 28 -> 2.
  EXPECT_EQ(Make_CTF(QStringLiteral("19"), true).modules,
            "303010" "3010101030" "1030103010" "1030101030" "30103");
  EXPECT_EQ(Make_IATA(QStringLiteral("19")).modules,
            "1010" "3010101030" "1030103010" "1030101030" "301");
  EXPECT_EQ(Make_MATRIX(QStringLiteral("19"), true).modules,
            "301010" "301030" "121210" "121030" "30101");
  EXPECT_EQ(Make_NEC(QStringLiteral("19"), false).modules, "3030" "101230" "303010" "123");
  // ITF: pair (1,9): bars of 1 = wnnnw, spaces of 9 = nwnwn.
  EXPECT_EQ(Make_ITF(QStringLiteral("19"), false).modules, "1010" "3012101230" "301");
}

TEST(Upc, ExpansionAndCompressionRules) {
  struct Row {
    const char* e;
    const char* a;
  };
  const Row rows[] = {
      {"0123456", "01234500006"},  // X6 5..9
      {"0123454", "01234000005"},  // X6 4
      {"0124563", "01240000056"},  // X6 3, X3 >= 3
      {"0123450", "01200000345"},  // X6 0..2
      {"0123452", "01220000345"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(UPCE2A(QLatin1String(r.e)), QLatin1String(r.a)) << r.e;
    EXPECT_EQ(UPCA2E(QLatin1String(r.a)), QLatin1String(r.e)) << r.a;
  }
  EXPECT_TRUE(UPCE2A(QStringLiteral("1123456")).isEmpty());
  EXPECT_TRUE(UPCE2A(QStringLiteral("0000003")).isEmpty());  // X3 below 3
  EXPECT_TRUE(UPCE2A(QStringLiteral("012345")).isEmpty());
  EXPECT_TRUE(UPCA2E(QStringLiteral("03600029145")).isEmpty());
  EXPECT_TRUE(UPCA2E(QStringLiteral("11234500006")).isEmpty());
}

// UPC-E parity by check digit: 5 -> even odd odd even even odd; 0 -> even
// even even odd odd odd. Read back from the module string: an L pattern has
// an odd number of bar modules, a G pattern an even number.
TEST(Upc, UpcEParityFollowsCheckDigit) {
  auto parity = [](const std::string& m) {
    std::string p;
    for (int i = 0; i < 6; ++i) {
      const std::string d = m.substr(3 + 7 * i, 7);
      int ones = 0;
      for (char c : d) ones += c == '1';
      p += ones % 2 ? 'O' : 'E';
    }
    return p;
  };
  const kv::BarEncoding five = Make_UPC(QStringLiteral("0123456"));
  ASSERT_EQ(five.cdn, 5);
  EXPECT_EQ(parity(five.modules), "EOOEEO");
  EXPECT_EQ(five.modules.substr(45), "0101010");
  // 0100900 expands to 01000000090: 1 + 9 = 10, check digit 0.
  const kv::BarEncoding zero = Make_UPC(QStringLiteral("0100900"));
  ASSERT_EQ(zero.cdn, 0);
  EXPECT_EQ(parity(zero.modules), "EEEOOO");
}

TEST(Jan, EanThirteenLayout) {
  const kv::BarEncoding e = Make_JAN(QStringLiteral("4901234567894"));
  ASSERT_EQ(e.modules.size(), 3u + 42 + 5 + 42 + 4);
  EXPECT_EQ(e.modules.substr(0, 3), "101");
  EXPECT_EQ(e.modules.substr(45, 5), "01010");
  EXPECT_EQ(e.modules.substr(92), "1010");
  // First digit 4: parity L G L L G G of digits 2..7. Digit 9 in L.
  EXPECT_EQ(e.modules.substr(3, 7), "0001011");
  // Last digit 4 in R.
  EXPECT_EQ(e.modules.substr(85, 7), "1011100");
  const kv::BarEncoding eight = Make_JAN(QStringLiteral("4901234"));
  EXPECT_EQ(eight.modules.size(), 3u + 28 + 5 + 28 + 4);
}

// Customer barcode: 20 positions, letters as a control code plus a digit,
// blanks as CC4, check by modulus 19.
TEST(Customer, PositionsAndCheckCharacter) {
  const kv::BarEncoding e = Make_CUSTOMER(QStringLiteral("1000001A1"));
  // 1000001 (7) + A -> CC1,0 (2) + 1 (1) = 10 positions, 10 CC4.
  // Sum 2 + 11 + 1 + 140 = 154; 154 mod 19 = 2; check 17 (CC7).
  EXPECT_EQ(e.cdn, 17);
  EXPECT_EQ(e.symbol, QStringLiteral("1000001A1") + QString(11, QLatin1Char(' ')) + QLatin1Char(' '));
  // start 6 + 21 characters * 6 columns + stop 6
  EXPECT_EQ(e.modules.size(), 6u + 21 * 6 + 6);

  // 19 positions filled before a letter: the letter becomes CC4.
  const QString nineteen = QStringLiteral("1234567890123456789");
  const kv::BarEncoding cut = Make_CUSTOMER(nineteen + QLatin1Char('Z'));
  const kv::BarEncoding blank = Make_CUSTOMER(nineteen + QLatin1Char(' '));
  EXPECT_EQ(cut.modules, blank.modules);
  EXPECT_EQ(cut.cdn, blank.cdn);
  // Unknown characters take no position; the symbol still has 20.
  EXPECT_EQ(Make_CUSTOMER(QStringLiteral("1#2")).modules, Make_CUSTOMER(QStringLiteral("12")).modules);
  EXPECT_EQ(Make_CUSTOMER(QStringLiteral("1#2")).cdn, Make_CUSTOMER(QStringLiteral("12")).cdn);
}

// The postal service's own example: 100-0013 with 1-3-2-503 has check digit 9.
TEST(Customer, PublishedCheckDigitExample) {
  const kv::BarEncoding e = Make_CUSTOMER(QStringLiteral("10000131-3-2-503"));
  EXPECT_EQ(e.cdn, 9);
  EXPECT_EQ(e.symbol.right(1), QStringLiteral("9"));
}

// Hand-checked against the published bar table: "0-9A" is
// 0, -, 9, CC1, 0 and fifteen CC4; sum 240, 240 mod 19 = 12, check 7.
TEST(Customer, HandCheckedColumns) {
  const kv::BarEncoding e = Make_CUSTOMER(QStringLiteral("0-9A"));
  EXPECT_EQ(e.cdn, 7);
  std::string expected = "007030";  // start: long, lower semi-long
  expected += "702020";             // 0: long, timing, timing
  expected += "207020";             // -: timing, long, timing
  expected += "207070";             // 9: timing, long, long
  expected += "306020";             // CC1: lower, upper, timing
  expected += "702020";             // 0
  for (int i = 0; i < 15; ++i) expected += "203060";  // CC4: timing, lower, upper
  expected += "607030";             // 7: upper, long, lower
  expected += "307000";             // stop: lower semi-long, long
  EXPECT_EQ(e.modules, expected);
  EXPECT_EQ(e.symbol, QStringLiteral("0-9A") + QString(16, QLatin1Char(' ')) + QLatin1Char('7'));
}

}  // namespace
