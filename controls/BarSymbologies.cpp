/*
 * Turns a code text into the bar pattern of one symbology, the text printed with it and its check
 * value. EncodeBarcode picks the Make_ function, which validates the text, adds a check character
 * where the symbology or the caller asks for it, and joins start, data and stop patterns from the
 * constant tables. In the module string an odd digit is a bar and an even one a space, digit / 2 +
 * 1 modules wide; the customer barcode uses its digits for column shapes instead. Text that cannot
 * be encoded gives a result whose modules were not filled in.
 */
#include "BarSymbologies.h"

#include <array>
#include <vector>

namespace {

using kv::BarEncoding;

// An empty string passes, so callers test emptiness or length themselves. Only ASCII digits are
// accepted, which is what lets DigitAt subtract '0' and the result index the ten-entry tables.
bool AllDigits(const QString& s) {
  for (QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

int DigitAt(const QString& s, int i) { return s.at(i).unicode() - '0'; }

// Modulus 10 with weights 3 and 1, weight 3 on the rightmost digit.
int Mod10W31(const QString& digits) {
  int sum = 0;
  int weight = 3;
  for (int i = int(digits.size()) - 1; i >= 0; --i) {
    sum += DigitAt(digits, i) * weight;
    weight = weight == 3 ? 1 : 3;
  }
  // "4901234" sums to 43, so its check digit is 7. The outer remainder turns 10 into 0 when the
  // sum is already a multiple of 10.
  return (10 - sum % 10) % 10;
}

QChar DigitChar(int d) { return QChar(char16_t(u'0' + d)); }

// Turns a pattern of narrow/wide flags ('0' narrow, '1' wide), bar first,
// into module digits: bar 1/3, space 0/2.
std::string TwoWidth(const char* wideFlags) {
  // The flags "010010100" give "121030301". Code 39 and Codabar patterns have an odd number of
  // elements and so end in a bar, which is why their callers append '0' as the gap between
  // characters.
  std::string out;
  for (int i = 0; wideFlags[i]; ++i) {
    const bool bar = i % 2 == 0;
    const bool wide = wideFlags[i] == '1';
    out += bar ? (wide ? '3' : '1') : (wide ? '2' : '0');
  }
  return out;
}

// Turns element widths 1..4, bar first, into module digits.
std::string Widths(const char* widths) {
  std::string out;
  for (int i = 0; widths[i]; ++i) {
    const int w = widths[i] - '0';
    // The width goes into the upper part of the digit and the colour into its lowest bit: "212222"
    // becomes "303232". Patterns of six widths end in a space and need no added gap.
    out += char('0' + 2 * (w - 1) + (i % 2 == 0 ? 1 : 0));
  }
  return out;
}

// ---- EAN / UPC --------------------------------------------------------

// Odd-parity (L) patterns; R is the complement of L, G the mirror of R.
constexpr std::array<const char*, 10> kEanL = {"0001101", "0011001", "0010011", "0111101",
                                               "0100011", "0110001", "0101111", "0111011",
                                               "0110111", "0001011"};

// For digit 0 the forms are L 0001101, R 1110010 and G 0100111. L and G begin with a space and end
// with a bar, R the other way round, so they meet the guard patterns without two bars merging.
std::string EanL(int d) { return kEanL[d]; }
std::string EanR(int d) {
  std::string s = kEanL[d];
  for (char& c : s) c = c == '0' ? '1' : '0';
  return s;
}
std::string EanG(int d) {
  std::string s = EanR(d);
  return {s.rbegin(), s.rend()};
}

// Parity of the six left digits of an EAN-13 by its first digit ('0' odd/L,
// '1' even/G).
constexpr std::array<const char*, 10> kEan13Parity = {"000000", "001011", "001101", "001110",
                                                      "010011", "011001", "011100", "010101",
                                                      "010110", "011010"};

// Parity of the six UPC-E digits (number system 0) by the check digit.
constexpr std::array<const char*, 10> kUpcEParity = {"111000", "110100", "110010", "110001",
                                                     "101100", "100110", "100011", "101010",
                                                     "101001", "100101"};

// ---- Code 39 ------------------------------------------------------------

const QString kCode39Alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");

// Nine elements per character, bar first, '1' wide. Index as the alphabet.
constexpr std::array<const char*, 43> kCode39 = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000",
    "000100101", "100100100", "001100100",  // 0-9
    "100001001", "001001001", "101001000", "000011001", "100011000", "001011000", "000001101",
    "100001100", "001001100", "000011100",  // A-J
    "100000011", "001000011", "101000010", "000010011", "100010010", "001010010", "000000111",
    "100000110", "001000110", "000010110",  // K-T
    "110000001", "011000001", "111000000", "010010001", "110010000", "011010000",  // U-Z
    "010000101", "110000100", "011000100", "010101000", "010100010", "010001010",
    "000101010"};  // - . space $ / + %
// The star is not in kCode39Alphabet, so a '*' in the data is refused; inside the bars it would
// read as the end of the symbol.
constexpr const char* kCode39Star = "010010100";

// ---- Codabar -------------------------------------------------------------

const QString kNw7Alphabet = QStringLiteral("0123456789-$:/.+ABCD");
// The order must match kNw7Alphabet. Entries 16 to 19 are the start and stop characters A to D,
// and Make_NW7 uses that boundary to refuse them as data.
constexpr std::array<const char*, 20> kNw7 = {
    "0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001",
    "0100100", "0110000", "1001000", "0001100", "0011000", "1000101", "1010001",
    "1010100", "0010101", "0011010", "0101001", "0001011", "0001110"};

// ---- 2 of 5 family ----------------------------------------------------------

// Five narrow/wide flags per digit (two wide).
constexpr std::array<const char*, 10> k2of5 = {"00110", "10001", "01001", "11000", "00101",
                                               "10100", "01100", "00011", "10010", "01010"};

// These strings are finished module digits and do not go through TwoWidth. Start and digit
// patterns end in a narrow space, so they can be joined directly; the stop pattern ends in a bar.
struct TwoOfFive {
  const char* start;
  const char* stop;
  std::array<const char*, 10> digits;
};

constexpr TwoOfFive kCtf = {"303010",
                            "30103",
                            {"1010303010", "3010101030", "1030101030", "3030101010", "1010301030",
                             "3010301010", "1030301010", "1010103030", "3010103010", "1030103010"}};
constexpr TwoOfFive kIata = {"1010", "301", kCtf.digits};
constexpr TwoOfFive kMatrix = {"301010",
                               "30101",
                               {"103210", "301030", "121030", "321010", "103030", "303010",
                                "123010", "101230", "301210", "121210"}};
constexpr TwoOfFive kNec = {"3030",
                            "123",
                            {"321010", "101230", "103030", "103210", "121030", "121210",
                             "123010", "301030", "301210", "303010"}};

// The check digit is computed from the data digits before it is appended, then appears in both the
// bars and the symbol: "123" sums to 14 and becomes "1236". Without a check digit cdn is -1.
BarEncoding Make2of5(const TwoOfFive& t, const QString& code, bool withCheck) {
  BarEncoding r;
  if (code.isEmpty() || !AllDigits(code)) return r;
  QString digits = code;
  int check = -1;
  if (withCheck) {
    check = Mod10W31(digits);
    digits += DigitChar(check);
  }
  std::string m = t.start;
  for (int i = 0; i < digits.size(); ++i) m += t.digits[DigitAt(digits, i)];
  m += t.stop;
  r.modules = std::move(m);
  r.symbol = digits;
  r.cdn = check;
  return r;
}

// ---- Customer barcode ------------------------------------------------------

// Bars of each value: 1 long, 2 upper semi-long, 3 lower semi-long,
// 4 timing. Values 0-9 digits, 10 '-', 11-18 control codes CC1-CC8.
constexpr std::array<const char*, 19> kCustomer = {
    "144", "114", "132", "312", "123", "141", "321", "213", "231", "411",  // 0-9
    "414",                                                                 // -
    "324", "342", "234", "432", "243", "423", "441", "111"};               // CC1-CC8

// These digits are column shapes, not the odd-bar, even-space widths used elsewhere: '6' and '2'
// are bars here, and just '0' is blank. The values share bits: 7 is 6 | 3, and 2 is the part
// common to the four shapes.
char CustomerColumn(char bar) {
  switch (bar) {
    case '1': return '7';  // long
    case '2': return '6';  // upper semi-long
    case '3': return '3';  // lower semi-long
    default: return '2';   // timing
  }
}

// ---- Code 128 --------------------------------------------------------------

// Element widths of values 0..102, bar first.
constexpr std::array<const char*, 103> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131"};

constexpr std::array<const char*, 32> kAsciiControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// The numeric values are used in arithmetic: Make_CODE128 starts its check sum with 103 + set,
// giving 103, 104 and 105 for A, B and C.
enum Code128Set { kSetA = 0, kSetB = 1, kSetC = 2 };

// Name of a value in a code set; empty where the set has none.
QString Code128Name(int set, int v) {
  if (set == kSetC) {
    // Set C names its digit pairs with two characters, while a plain character makes a
    // one-character token. Digits for this set must therefore be written as "<12><34>"; a bare
    // "1234" finds no value and fails.
    if (v < 100) return QString::asprintf("%02d", v);
    if (v == 100) return QStringLiteral("CODEB");
    if (v == 101) return QStringLiteral("CODEA");
    return QStringLiteral("FNC1");
  }
  if (set == kSetA && v < 64) return QChar(char16_t(0x20 + v));
  if (set == kSetA && v < 96) return QLatin1String(kAsciiControlNames[v - 64]);
  if (set == kSetB && v < 95) return QChar(char16_t(0x20 + v));
  if (set == kSetB && v == 95) return QStringLiteral("DEL");
  switch (v) {
    case 96: return QStringLiteral("FNC3");
    case 97: return QStringLiteral("FNC2");
    case 98: return QStringLiteral("SHIFT");
    case 99: return QStringLiteral("CODEC");
    case 100: return set == kSetA ? QStringLiteral("CODEB") : QStringLiteral("FNC4");
    case 101: return set == kSetA ? QStringLiteral("FNC4") : QStringLiteral("CODEA");
    default: return QStringLiteral("FNC1");
  }
}

// Names are distinct within a set, so the first match is the only one. The same text can have
// different values in different sets: "CODEB" is 100 in sets A and C but has no value in set B.
int Code128Lookup(int set, const QString& token) {
  for (int v = 0; v <= 102; ++v)
    if (Code128Name(set, v) == token) return v;
  return -1;
}

// ---- Code 93 ----------------------------------------------------------------

const QString kCode93Alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
const QString kCode93Shifts = QStringLiteral("$%/+");

// Element widths of values 0..46, bar first.
constexpr std::array<const char*, 47> kCode93 = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211",
    "141111", "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212",
    "112311", "122112", "132111", "111123", "111222", "111321", "121122", "131121", "212112",
    "212211", "211122", "211221", "221121", "222111", "112122", "112221", "122121", "123111",
    "121131", "311112", "311211", "321111", "112131", "113121", "211131", "121221", "312111",
    "311121", "122211"};

// Values 43 to 46 are written in the "<$>" notation that Make_CODE93 also reads. The value must
// not exceed 46, the last one with a shift character.
QString Code93Text(int v) {
  if (v < 43) return kCode93Alphabet.at(v);
  return QStringLiteral("<") + kCode93Shifts.at(v - 43) + QStringLiteral(">");
}

// Weights count up from 1 at the rightmost value and restart at 1 after maxWeight. For "TEST93"
// with limit 20 the sum is 464, and 464 % 47 = 41, which is '+'.
int Code93Check(const std::vector<int>& values, int maxWeight) {
  int sum = 0;
  int weight = 1;
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    sum += *it * weight;
    weight = weight == maxWeight ? 1 : weight + 1;
  }
  return sum % 47;
}

}  // namespace

namespace kv {

// Relies on the declaration order of TBarTypes: a type placed between these two enumerators is
// treated as two-width, and BarElementWidths then applies the ratio to its wide elements.
bool IsTwoWidthSymbology(TBarTypes type) { return type >= cbarCODE39 && type <= cbarNEC; }

// Lower-case letters also become 'A'. The result is one of four characters present in
// kNw7Alphabet, so Make_NW7 can use its index without testing for -1.
QChar NormalizeStartStopChar(QChar c) {
  return c >= QLatin1Char('A') && c <= QLatin1Char('D') ? c : QLatin1Char('A');
}

QString EscapeCode128(const QString& data) {
  QString out;
  out.reserve(data.size() * 2);
  for (QChar c : data) {
    // Doubling makes Make_CODE128 read the bracket as a plain character: "<FNC1>" becomes
    // "<<FNC1>>" and is encoded as six characters, not as one function code.
    if (c == QLatin1Char('<') || c == QLatin1Char('>')) out += c;
    out += c;
  }
  return out;
}

// startChar is a reference because Make_CODE128 writes back the set it really used; Make_NW7 takes
// a copy and leaves the caller's character alone. cd has no effect for the types whose call does
// not pass it on. An empty code returns before startChar can change.
BarEncoding EncodeBarcode(TBarTypes type, const QString& code, bool cd, QChar& startChar,
                          QChar stopChar) {
  if (code.isEmpty()) return {};
  switch (type) {
    case cbarJAN: return Make_JAN(code);
    case cbarUPC: return Make_UPC(code);
    case cbarCODE39: return Make_CODE39(code, cd);
    case cbarNW7: return Make_NW7(code, cd, startChar, stopChar);
    case cbarITF: return Make_ITF(code, cd);
    case cbarCTF: return Make_CTF(code, cd);
    case cbarIATA: return Make_IATA(code);
    case cbarMATRIX: return Make_MATRIX(code, cd);
    case cbarNEC: return Make_NEC(code, cd);
    case cbarCUSTOMER: return Make_CUSTOMER(code);
    case cbarCODE128: return Make_CODE128(code, startChar);
    case cbarCODE93: return Make_CODE93(code);
  }
  return {};
}

}  // namespace kv

BarEncoding Make_JAN(const QString& code) {
  BarEncoding r;
  const auto len = code.size();
  if (len != 7 && len != 8 && len != 12 && len != 13) return r;
  // Lengths 8 and 13 already carry their check digit, while 7 and 12 get one added, so both forms
  // lead to the same bars.
  const bool given = len == 8 || len == 13;
  const QString body = given ? code.left(len - 1) : code;
  if (!AllDigits(body)) return r;
  const int check = Mod10W31(body);
  if (given) {
    const QChar last = code.at(len - 1);
    if (last < QLatin1Char('0') || last > QLatin1Char('9')) return r;
    // A wrong check digit rejects the code instead of being corrected: "4901234567894" passes
    // because its first twelve digits sum to 126, and any other last digit fails.
    if (last.unicode() - '0' != check) return r;
  }
  const QString digits = body + DigitChar(check);

  std::string m = "101";
  if (digits.size() == 13) {
    // The first of the 13 digits has no bars of its own; the mix of L and G patterns conveys it. A
    // leading 4 selects "010011", so the second digit is drawn as L and the third as G.
    const char* parity = kEan13Parity[DigitAt(digits, 0)];
    for (int i = 1; i <= 6; ++i)
      m += parity[i - 1] == '1' ? EanG(DigitAt(digits, i)) : EanL(DigitAt(digits, i));
    m += "01010";
    for (int i = 7; i <= 12; ++i) m += EanR(DigitAt(digits, i));
  } else {
    for (int i = 0; i < 4; ++i) m += EanL(DigitAt(digits, i));
    m += "01010";
    for (int i = 4; i < 8; ++i) m += EanR(DigitAt(digits, i));
  }
  // The closing guard 101 plus one space module.
  m += "1010";
  r.modules = std::move(m);
  r.symbol = digits;
  r.cdn = check;
  return r;
}

BarEncoding Make_UPC(const QString& code) {
  BarEncoding r;
  if ((code.size() != 11 && code.size() != 7) || !AllDigits(code)) return r;
  const bool upce = code.size() == 7;
  // The check digit of the short form is that of its expanded number, so the code is expanded
  // first. A short code that does not start with 0 or has no expansion ends here without bars.
  const QString upca = upce ? UPCE2A(code) : code;
  if (upca.isEmpty()) return r;
  const int check = Mod10W31(upca);

  std::string m = "101";
  if (upce) {
    // Neither the leading 0 nor the check digit gets bars; the parity pattern conveys the check
    // digit. "0123456" expands to "01234500006" with check 5, so "100110" draws digits 1, 4 and 5
    // as G and the rest as L.
    const char* parity = kUpcEParity[check];
    for (int i = 1; i <= 6; ++i)
      m += parity[i - 1] == '1' ? EanG(DigitAt(code, i)) : EanL(DigitAt(code, i));
    m += "0101010";
  } else {
    for (int i = 0; i < 6; ++i) m += EanL(DigitAt(upca, i));
    m += "01010";
    for (int i = 6; i < 11; ++i) m += EanR(DigitAt(upca, i));
    m += EanR(check);
    m += "1010";
  }
  r.modules = std::move(m);
  r.symbol = code + DigitChar(check);
  r.cdn = check;
  return r;
}

// The last digit tells where the zeros were dropped: "0123451" ends in 1 and expands to
// "01210000345". The extra conditions on x3, x4 and x5 refuse forms that UPCA2E would not produce,
// so the two functions undo each other. The result has 11 digits and no check digit, or is empty.
QString UPCE2A(const QString& e) {
  if (e.size() != 7 || e.at(0) != QLatin1Char('0') || !AllDigits(e)) return {};
  const QString x = e.mid(1);  // X1..X6 at 0..5
  const int x3 = DigitAt(x, 2), x4 = DigitAt(x, 3), x5 = DigitAt(x, 4), x6 = DigitAt(x, 5);
  const QString z = QStringLiteral("0");
  if (x6 >= 5 && x5 != 0) return z + x.left(5) + QStringLiteral("0000") + x.at(5);
  if (x6 == 4 && x4 != 0) return z + x.left(4) + QStringLiteral("00000") + x.at(4);
  if (x6 == 3 && x3 >= 3) return z + x.left(3) + QStringLiteral("00000") + x.mid(3, 2);
  if (x6 <= 2) return z + x.left(2) + x.at(5) + QStringLiteral("0000") + x.mid(2, 3);
  return {};
}

// Takes 11 digits without a check digit. The branches exclude one another through m3, m4 and m5,
// so their order does not affect the result. "01210000345" has m3 = 1 and m4 = m5 = 0, reaches the
// last branch and gives "0123451". A number without enough zeros in the right places returns an
// empty string.
QString UPCA2E(const QString& a) {
  if (a.size() != 11 || a.at(0) != QLatin1Char('0') || !AllDigits(a)) return {};
  const QString m = a.mid(1, 5);  // M1..M5
  const QString p = a.mid(6, 5);  // P1..P5
  const int m3 = DigitAt(m, 2), m4 = DigitAt(m, 3), m5 = DigitAt(m, 4), p5 = DigitAt(p, 4);
  const QString z = QStringLiteral("0");
  if (p.left(4) == QLatin1String("0000") && m5 != 0 && p5 >= 5) return z + m + p.at(4);
  if (m5 == 0 && p.left(4) == QLatin1String("0000") && m4 != 0)
    return z + m.left(4) + p.at(4) + QLatin1Char('4');
  if (m4 == 0 && m5 == 0 && p.left(3) == QLatin1String("000") && m3 >= 3)
    return z + m.left(3) + p.mid(3, 2) + QLatin1Char('3');
  if (m4 == 0 && m5 == 0 && p.left(2) == QLatin1String("00") && m3 <= 2)
    return z + m.left(2) + p.mid(2, 3) + m.at(2);
  return {};
}

BarEncoding Make_CODE39(const QString& code, bool cd) {
  BarEncoding r;
  if (code.isEmpty()) return r;
  std::string m = TwoWidth(kCode39Star) + '0';
  int sum = 0;
  for (QChar c : code) {
    // The index doubles as the check value. Lower-case letters are not in the alphabet, so one of
    // them rejects the whole code.
    const auto v = kCode39Alphabet.indexOf(c);
    if (v < 0) return r;
    sum += int(v);
    m += TwoWidth(kCode39[v]) + '0';
  }
  QString symbol = QStringLiteral("*") + code;
  if (cd) {
    // "CODE39" sums to 12 + 24 + 13 + 14 + 3 + 9 = 75, and 75 % 43 = 32 is 'W'.
    r.cdn = sum % 43;
    m += TwoWidth(kCode39[r.cdn]) + '0';
    symbol += kCode39Alphabet.at(r.cdn);
  }
  m += TwoWidth(kCode39Star) + '0';
  r.modules = std::move(m);
  r.symbol = symbol + QLatin1Char('*');
  return r;
}

BarEncoding Make_NW7(const QString& code, bool cd, QChar startChar, QChar stopChar) {
  BarEncoding r;
  if (code.isEmpty()) return r;
  startChar = kv::NormalizeStartStopChar(startChar);
  stopChar = kv::NormalizeStartStopChar(stopChar);
  const auto startV = kNw7Alphabet.indexOf(startChar);
  const auto stopV = kNw7Alphabet.indexOf(stopChar);
  std::string m = TwoWidth(kNw7[startV]) + '0';
  // The start and stop characters count in the check sum too, so changing either one can change
  // the check character.
  int sum = int(startV + stopV);
  for (QChar c : code) {
    // A to D inside the data would be read as a stop character and cut the
    // code short, so only the sixteen data characters are accepted.
    const auto v = kNw7Alphabet.indexOf(c);
    if (v < 0 || v >= 16) return r;
    sum += int(v);
    m += TwoWidth(kNw7[v]) + '0';
  }
  QString symbol = startChar + code;
  if (cd) {
    const int rem = sum % 16;
    // Brings the total up to a multiple of 16. With A at both ends, "123" sums to 16 + 16 + 6 =
    // 38, the remainder is 6 and the check value 10 is '-'.
    r.cdn = rem == 0 ? 0 : 16 - rem;
    m += TwoWidth(kNw7[r.cdn]) + '0';
    symbol += kNw7Alphabet.at(r.cdn);
  }
  m += TwoWidth(kNw7[stopV]) + '0';
  r.modules = std::move(m);
  r.symbol = symbol + stopChar;
  return r;
}

BarEncoding Make_ITF(const QString& code, bool cd) {
  BarEncoding r;
  if (code.isEmpty() || !AllDigits(code)) return r;
  QString digits = code;
  // Digits are drawn in pairs, so the count including the check digit must be even. "12" with a
  // check digit becomes "012" and then "0123". The added zero does not alter the check digit,
  // because the weights count from the right.
  if ((digits.size() + (cd ? 1 : 0)) % 2 == 1) digits.prepend(QLatin1Char('0'));
  if (cd) {
    r.cdn = Mod10W31(digits);
    digits += DigitChar(r.cdn);
  }
  std::string m = "1010";
  for (int i = 0; i + 1 < digits.size(); i += 2) {
    // The first digit of a pair sets the bars and the second the spaces between them: "12"
    // interleaves 10001 and 01001 into "3012101032".
    const char* bars = k2of5[DigitAt(digits, i)];
    const char* spaces = k2of5[DigitAt(digits, i + 1)];
    for (int k = 0; k < 5; ++k) {
      m += bars[k] == '1' ? '3' : '1';
      m += spaces[k] == '1' ? '2' : '0';
    }
  }
  m += "301";
  r.modules = std::move(m);
  r.symbol = digits;
  return r;
}

BarEncoding Make_CTF(const QString& code, bool cd) { return Make2of5(kCtf, code, cd); }
// This type has no cd parameter; its check digit is added in every case.
BarEncoding Make_IATA(const QString& code) { return Make2of5(kIata, code, true); }
BarEncoding Make_MATRIX(const QString& code, bool cd) { return Make2of5(kMatrix, code, cd); }
BarEncoding Make_NEC(const QString& code, bool cd) { return Make2of5(kNec, code, cd); }

BarEncoding Make_CUSTOMER(const QString& code) {
  constexpr int kPositions = 20;
  constexpr int kFiller = 14;  // CC4
  QString padded = code;
  // Pads by characters, though a letter takes two positions. Once the 20 positions are full, the
  // loop below ignores the remaining characters, but they still appear in the symbol.
  if (padded.size() < kPositions) padded += QString(kPositions - padded.size(), QLatin1Char(' '));

  std::vector<int> values;
  for (QChar c : padded) {
    if (int(values.size()) >= kPositions) break;
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
      values.push_back(u - u'0');
    } else if (u == u'-') {
      values.push_back(10);
    } else if (u == u' ') {
      values.push_back(kFiller);
    } else if (u >= u'A' && u <= u'Z') {
      // A letter needs two positions, so with one left a filler takes its place. This keeps the
      // count at 20 at most. 'K' is number 10 and becomes the values 12 and 0.
      if (int(values.size()) == kPositions - 1) {
        values.push_back(kFiller);
      } else {
        const int n = u - u'A';
        values.push_back(11 + n / 10);
        values.push_back(n % 10);
      }
    }
  }

  // Skipped characters leave positions open; the symbol always carries 20
  // positions, so the rest is filled like blanks.
  while (int(values.size()) < kPositions) values.push_back(kFiller);

  int sum = 0;
  for (int v : values) sum += v;
  // Makes the sum of all 21 values a multiple of 19. The code "1" is one 1 and nineteen fillers of
  // 14, together 267, which leaves 1 and gives check value 18.
  const int check = sum % 19 == 0 ? 0 : 19 - sum % 19;
  values.push_back(check);

  BarEncoding r;
  std::string m = "007030";
  for (int v : values) {
    // Three bars per value, each followed by a blank column, so every bar starts two columns after
    // the previous one. The blank columns at both ends of the string are trimmed by
    // CustomerBarWidth.
    for (const char* b = kCustomer[v]; *b; ++b) {
      m += CustomerColumn(*b);
      m += '0';
    }
  }
  m += "307000";
  r.modules = std::move(m);
  // Check values 11 to 18 are control codes without a printable character and show as a blank.
  QChar checkChar = check < 10 ? DigitChar(check) : check == 10 ? QLatin1Char('-') : QLatin1Char(' ');
  r.symbol = padded + checkChar;
  r.cdn = check;
  return r;
}

BarEncoding Make_CODE128(const QString& code, QChar& startChar) {
  BarEncoding r;
  if (code.isEmpty()) return r;
  int set = kSetA;
  // An unknown start character is replaced by 'A' in the caller's variable as well, even when the
  // code is refused later.
  if (startChar == QLatin1Char('B')) set = kSetB;
  else if (startChar == QLatin1Char('C')) set = kSetC;
  else startChar = QLatin1Char('A');
  // The start symbol enters the sum with weight 1, as does the first data symbol. In set B the
  // code "A" has value 33, so the sum is 137 and the check value 34.
  int sum = 103 + set;
  std::string m = set == kSetA ? "301612" : set == kSetB ? "301216" : "301252";

  int shiftedFrom = -1;
  int position = 0;
  const auto n = code.size();
  for (qsizetype i = 0; i < n;) {
    QString token;
    const QChar c = code.at(i);
    if (c == QLatin1Char('<')) {
      if (i + 1 >= n) return {};
      if (code.at(i + 1) == QLatin1Char('<')) {
        token = QStringLiteral("<");
        i += 2;
      } else {
        const auto close = code.indexOf(QLatin1Char('>'), i + 1);
        // A name without its closing '>' runs to the end of the text, so a trailing "<FNC1" is
        // accepted.
        const auto end = close < 0 ? n : close;
        token = code.mid(i + 1, end - i - 1).toUpper();
        i = close < 0 ? n : close + 1;
        if (token.isEmpty()) return {};
      }
    } else if (c == QLatin1Char('>')) {
      // A '>' outside a name takes the next character literally, which makes ">>" a single '>'. At
      // the end of the text nothing follows, and the code is refused.
      if (i + 1 >= n) return {};
      token = code.at(i + 1);
      i += 2;
    } else {
      token = c;
      ++i;
    }

    const int v = Code128Lookup(set, token);
    if (v < 0) return {};
    ++position;
    sum += v * position;
    m += Widths(kCode128[v]);

    // Looked up before the set changes, since a value has its meaning in the set it was encoded
    // in.
    const QString name = Code128Name(set, v);
    if (name == QLatin1String("CODEA")) {
      set = kSetA;
      shiftedFrom = -1;
    } else if (name == QLatin1String("CODEB")) {
      set = kSetB;
      shiftedFrom = -1;
    } else if (name == QLatin1String("CODEC")) {
      set = kSetC;
      shiftedFrom = -1;
    } else if (name == QLatin1String("SHIFT")) {
      // A shift lasts for one symbol: in set B, "<SHIFT><ESC>x" takes ESC from set A and x from
      // set B again. Set C has no shift, so swapping A and B is enough.
      shiftedFrom = set;
      set = set == kSetA ? kSetB : kSetA;
    } else if (shiftedFrom >= 0) {
      set = shiftedFrom;
      shiftedFrom = -1;
    }
  }

  const int check = sum % 103;
  m += Widths(kCode128[check]);
  m += "3450103";
  // The check value is named in the set in force at the end and written in the input notation,
  // with brackets doubled and longer names enclosed. In set C a check value of 34 shows as "<34>".
  const QString name = Code128Name(set, check);
  QString shown;
  if (name == QLatin1String("<")) shown = QStringLiteral("<<");
  else if (name == QLatin1String(">")) shown = QStringLiteral(">>");
  else if (name.size() > 1) shown = QLatin1Char('<') + name + QLatin1Char('>');
  else shown = name;
  r.modules = std::move(m);
  r.symbol = startChar + code + shown;
  r.cdn = check;
  return r;
}

BarEncoding Make_CODE93(const QString& code) {
  BarEncoding r;
  std::vector<int> values;
  const auto n = code.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = code.at(i);
    if (c == QLatin1Char('<')) {
      // The length test must come first, as it keeps both at() calls inside the text. A shift is
      // exactly three characters, such as "<$>"; a lone '>' fails the alphabet lookup below.
      if (i + 2 >= n || code.at(i + 2) != QLatin1Char('>')) return r;
      const auto s = kCode93Shifts.indexOf(code.at(i + 1));
      if (s < 0) return r;
      values.push_back(43 + int(s));
      i += 2;
      continue;
    }
    const auto v = kCode93Alphabet.indexOf(c);
    if (v < 0) return r;
    values.push_back(int(v));
  }
  if (values.empty()) return r;

  // The order matters: the second check character also covers the first, so c is appended before k
  // is computed. "TEST93" gives c = 41 and then k = 617 % 47 = 6, shown as "(TEST93+6)".
  const int c = Code93Check(values, 20);
  values.push_back(c);
  const int k = Code93Check(values, 15);
  values.push_back(k);

  std::string m = "101070";
  for (int v : values) m += Widths(kCode93[v]);
  m += "1010701";
  r.modules = std::move(m);
  r.symbol = QStringLiteral("(") + code + Code93Text(c) + Code93Text(k) + QStringLiteral(")");
  // Both check values are packed into one number; c is below 47 and fits the lower two decimal
  // digits. For "TEST93" this is 641.
  r.cdn = k * 100 + c;
  return r;
}
