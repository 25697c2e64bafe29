/*
 * Turns SQL written in the Access dialect into SQL that SQLite runs, and supplies the functions
 * and the text collation that the rewritten SQL calls. Translate cuts the statement into tokens,
 * rewrites "&" chains, currency sums, written values and column types inside that token list, and
 * joins the tokens back into text. The rewritten text names functions such as acc_money and
 * acc_msum, so RegisterFunctions has to succeed on a connection before translated SQL runs there.
 * Currency is counted as whole ten-thousandths in 64 bits, and conversions go through decimal text
 * rather than binary arithmetic so that amounts stay exact. Nothing is kept between calls; a sum's
 * running state lives in memory the engine owns.
 */
#include "AccessDialect.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cfloat>
#include <cstdio>
#include <cstring>

namespace kv::dialect {

namespace {

// ------------------------------------------------------------------ text

bool IsIdentByte(unsigned char c) {
  // Bytes from 0x80 up are the parts of multi-byte UTF-8 characters, so a name in Japanese stays
  // one word without being decoded.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c >= 0x80;
}

bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string Upper(std::string_view s) {
  // Only ASCII letters change, and no byte of a multi-byte UTF-8 character is in that range, so
  // other text passes through intact.
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper(a) == Upper(b), without building either.
bool SameUpper(std::string_view a, std::string_view b) {
  // Upper-casing ASCII keeps the length, so texts of different length cannot be equal.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

// Decodes one UTF-8 character; an invalid byte stands for itself in a range
// no real character uses, so it still compares consistently.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  // Needs i < s.size(). Moves i past the character, by 1 to 4 bytes, so a caller's loop ends
  // without an increment of its own.
  const auto b0 = static_cast<unsigned char>(s[i]);
  // Tests the bound before reading, so a character cut off at the end of the text falls through to
  // the invalid-byte case instead of reading past the end.
  auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  if ((b0 & 0xE0) == 0xC0 && cont(1)) {
    const char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | byte(1);
    i += 2;
    return c;
  }
  if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    const char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (byte(1) << 6) | byte(2);
    i += 3;
    return c;
  }
  if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    const char32_t c =
        (static_cast<char32_t>(b0 & 0x07) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
    i += 4;
    return c;
  }
  ++i;
  // Unicode ends at 0x10FFFF, so these values collide with no decoded character: a stray byte 0xFF
  // becomes 0x1100FF. Only one byte is skipped, and decoding resumes at the next one.
  return 0x110000 + b0;
}

// The one case rule shared by LIKE and the text collation, so both agree on which letters are
// equal. In both ranges the small letter lies 32 above the capital: 'A' 0x41 gives 0x61, and
// 0xFF21 gives 0xFF41.
char32_t Fold(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;  // full-width Ａ-Ｚ
  return c;
}

std::u32string FoldedCodePoints(std::string_view s) {
  std::u32string out;
  // The byte count is an upper bound on the characters, so the string does not grow while it is
  // filled.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out.push_back(Fold(NextCodePoint(s, i)));
  return out;
}

// ------------------------------------------------------------------ numbers

// A decimal number as digits times a power of ten.
struct Decimal {
  // Kept apart from the digits, so "-0" parses as digits "0" with negative set. Code that compares
  // two decimals has to level that out, as LiteralKeepsItsNumber does.
  bool negative = false;
  std::string digits;  // at least one digit
  // "12.50" is held as digits "1250" with exponent -2. Zeros at the end are kept, so one number
  // can have several forms.
  long exponent = 0;
};

// Reads the whole text or gives nothing: blanks around the number are dropped, but a missing
// digit, an "e" with nothing after it or any text left over fails. "-12.50e1" becomes negative,
// digits "1250", exponent -2 + 1 = -1.
std::optional<Decimal> ParseDecimal(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && IsBlank(static_cast<unsigned char>(s[e - 1]))) --e;
  s = s.substr(b, e - b);
  Decimal d;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) d.negative = s[i++] == '-';
  bool any = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    d.digits.push_back(s[i++]);
    any = true;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      d.digits.push_back(s[i++]);
      // The point itself is not stored; each digit after it lowers the exponent by one instead.
      --d.exponent;
      any = true;
    }
  }
  // Refuses an empty text, a lone sign and a lone ".", which reach this point without a digit.
  if (!any) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negExp = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negExp = s[i++] == '-';
    if (i >= s.size()) return std::nullopt;
    long exp = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // Stops growing after six digits (99999 can still become 999999), so a very long exponent
      // cannot overflow. The remaining digits are still consumed, otherwise the check for
      // left-over text would refuse the number.
      if (exp < 100000) exp = exp * 10 + (s[i] - '0');
      ++i;
    }
    d.exponent += negExp ? -exp : exp;
  }
  if (i != s.size()) return std::nullopt;
  // Removes leading zeros, so the number of digits tells the size of the number, which ScaleRound
  // relies on. "0.050" gives "0050" and then "50" with exponent -3; a number of zeros alone
  // becomes the single digit "0".
  const auto nz = d.digits.find_first_not_of('0');
  d.digits = nz == std::string::npos ? std::string("0") : d.digits.substr(nz);
  return d;
}

// value * 10^scale rounded half to even; nothing when it does not fit in
// 64 bits.
std::optional<std::int64_t> ScaleRound(const Decimal& d, int scale) {
  // Zero returns before the size checks below, which would otherwise refuse a zero with a large
  // exponent such as "0e50".
  if (d.digits == "0") return 0;
  const long shift = d.exponent + scale;
  __int128 acc = 0;
  // 2^63, one more than the largest positive result, because INT64_MIN has that magnitude. The
  // sign is applied at the end, where the two ends of the range are told apart.
  const __int128 limit = static_cast<__int128>(INT64_MAX) + 1;
  auto push = [&](int digit) {
    acc = acc * 10 + digit;
    return acc <= limit;
  };
  const long len = static_cast<long>(d.digits.size());
  if (shift >= 0) {
    // The digits have no leading zero, so more than 20 places is surely beyond 64 bits. Refusing
    // here also keeps a huge exponent from running the loop below; push finds the exact limit.
    if (len + shift > 20) return std::nullopt;
    for (char c : d.digits)
      if (!push(c - '0')) return std::nullopt;
    for (long k = 0; k < shift; ++k)
      if (!push(0)) return std::nullopt;
  } else {
    // With scale 4, 0.12345 has digits "12345", exponent -5 and shift -1, so keep is 4: acc
    // becomes 1234 and the dropped part starts with 5. The tie leaves the even 1234, while 0.12355
    // goes from the odd 1235 to 1236.
    const long keep = len + shift;  // digits before the rounding point
    if (keep > 20) return std::nullopt;
    for (long k = 0; k < keep; ++k)
      if (!push(d.digits[static_cast<std::size_t>(k)] - '0')) return std::nullopt;
    int first = 0;
    bool restNonZero = false;
    if (keep >= 0) {
      // shift is negative here, so keep is less than len and the index is valid. keep may be 0, as
      // for 0.00005 at scale 4: then acc is 0 and only the dropped digits decide.
      first = d.digits[static_cast<std::size_t>(keep)] - '0';
      for (long k = keep + 1; k < len; ++k)
        if (d.digits[static_cast<std::size_t>(k)] != '0') restNonZero = true;
    } else {
      restNonZero = true;  // the first dropped digit is a leading zero
    }
    const bool odd = (acc % 2) != 0;
    // When keep is negative, first is still 0, so a value far below half a unit, such as 0.000001
    // at scale 4, becomes 0.
    if (first > 5 || (first == 5 && (restNonZero || odd))) ++acc;
    if (acc > limit) return std::nullopt;
  }
  if (d.negative) acc = -acc;
  // acc can be exactly 2^63 here, which fits only as a negative number.
  if (acc > INT64_MAX || acc < INT64_MIN) return std::nullopt;
  return static_cast<std::int64_t>(acc);
}

// The shortest decimal that reads back as the same double: 0.1 gives "0.1" and not its long binary
// expansion. Rounding from this text treats a double as the number a person would see.
std::string ShortestText(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Infinity, NaN and text that is no number give nothing. Null gives nothing too, so the
// conversions test for Null first; otherwise a NULL would be refused as "not a number".
std::optional<Decimal> DecimalOf(const RawValue& v) {
  switch (v.kind) {
    case RawValue::Kind::Integer:
      return ParseDecimal(std::to_string(v.integer));
    case RawValue::Kind::Real:
      if (!std::isfinite(v.real)) return std::nullopt;
      return ParseDecimal(ShortestText(v.real));
    case RawValue::Kind::Text:
      return ParseDecimal(v.text);
    case RawValue::Kind::Null:
      break;
  }
  return std::nullopt;
}

Converted Fail(const char* message) {
  Converted c;
  c.kind = Converted::Kind::Error;
  c.error = message;
  return c;
}

constexpr const char* kNotNumber = "数値の列に数値ではない値は格納できません。";
constexpr const char* kMoneyRange = kMoneyRangeMessage;

// The text of an amount in ten-thousandths: at most four decimals, trailing
// zeros and a bare point removed.
std::string UnitsText(__int128 units) {
  const bool negative = units < 0;
  // Adding 1 before negating avoids the overflow that negating the smallest 128-bit value would
  // cause.
  unsigned __int128 a = negative ? static_cast<unsigned __int128>(-(units + 1)) + 1
                                 : static_cast<unsigned __int128>(units);
  unsigned __int128 whole = a / 10000;
  const int fraction = static_cast<int>(a % 10000);
  std::string digits;
  // Runs at least once, so an amount below one gets its leading "0": 12500 units give "1.25" and
  // -5 units give "-0.0005".
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
    whole /= 10;
  } while (whole != 0);
  if (fraction != 0) {
    char buf[8];
    // The padding keeps the zeros right after the point: fraction 5 is ".0005". The fraction is
    // not zero here, so the trimming below stops at a digit before it reaches the point.
    std::snprintf(buf, sizeof buf, ".%04d", fraction);
    std::string tail(buf);
    while (tail.back() == '0') tail.pop_back();
    digits += tail;
  }
  return (negative ? "-" : "") + digits;
}

double NearestDouble(const std::string& text) {
  double d = 0;
  // Reads the nearest double, independent of the locale. The text comes from UnitsText and is
  // therefore a plain number, so the result code is not looked at.
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}

// n / d rounded half to even (d > 0).
__int128 DivideToEven(__int128 n, __int128 d) {
  // C++ division cuts toward zero, so a needed step goes away from zero, by the sign of n. 5/2 has
  // q 2 and a tie, and stays at the even 2; 7/2 goes from 3 to 4, and -7/2 from -3 to -4.
  __int128 q = n / d;
  const __int128 r = n % d;
  if (r != 0) {
    const __int128 twice = 2 * (r < 0 ? -r : r);
    if (twice > d || (twice == d && q % 2 != 0)) q += n < 0 ? -1 : 1;
  }
  return q;
}

// The limits of an amount in ten-thousandths, 922337203685477.5807 at the top. They are 128 bits
// wide so that totals and products can be compared with them before being narrowed.
constexpr __int128 kUnitsMax = INT64_MAX;
constexpr __int128 kUnitsMin = INT64_MIN;

// The double that stands for an amount with decimals, when reading it back
// (as an amount, and as the four-decimal cell text) gives that amount.
std::optional<double> ExactMoneyDouble(std::int64_t units);

// ------------------------------------------------------------------ LIKE

struct LikeItem {
  enum class Kind { Star, Any, Digit, Literal, Set } kind;
  explicit LikeItem(Kind k) : kind(k) {}
  // Set for Literal only. Like the bounds in ranges it is already folded, because the pattern is
  // folded before it is parsed.
  char32_t ch = 0;
  bool negated = false;
  // Pairs of first and last character, both included; a single character is a pair of itself. Used
  // by Set only.
  std::vector<std::pair<char32_t, char32_t>> ranges;
};

// Expects the folded pattern. Gives nothing for a "[" without its "]" and for a range that runs
// backwards; LikeMatch then answers "no match" rather than an error.
std::optional<std::vector<LikeItem>> ParseLike(const std::u32string& p) {
  std::vector<LikeItem> items;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char32_t c = p[i];
    if (c == U'*') {
      // A run of stars means the same as one star, so one item is kept for it and the matching
      // table stays small.
      if (items.empty() || items.back().kind != LikeItem::Kind::Star)
        items.emplace_back(LikeItem::Kind::Star);
    } else if (c == U'?') {
      items.emplace_back(LikeItem::Kind::Any);
    } else if (c == U'#') {
      items.emplace_back(LikeItem::Kind::Digit);
    } else if (c == U'[') {
      // Between the brackets "*", "?" and "#" are ordinary characters, so "[*]" matches a star
      // itself.
      const auto close = p.find(U']', i + 1);
      if (close == std::u32string::npos) return std::nullopt;
      std::u32string body = p.substr(i + 1, close - i - 1);
      // The loop's own ++i then steps past the "]".
      i = close;
      if (body.empty()) continue;  // "[]" stands for nothing
      LikeItem set(LikeItem::Kind::Set);
      std::size_t k = 0;
      if (body[0] == U'!') {
        set.negated = true;
        k = 1;
      }
      for (; k < body.size(); ++k) {
        // A "-" makes a range only with a character on both sides: "[a-c]" is one range, while
        // "[a-]" and "[-a]" stand for "a" or "-".
        if (k + 2 < body.size() && body[k + 1] == U'-') {
          if (body[k] > body[k + 2]) return std::nullopt;
          set.ranges.emplace_back(body[k], body[k + 2]);
          k += 2;
        } else {
          set.ranges.emplace_back(body[k], body[k]);
        }
      }
      items.push_back(std::move(set));
    } else {
      LikeItem lit(LikeItem::Kind::Literal);
      lit.ch = c;
      items.push_back(lit);
    }
  }
  return items;
}

bool ItemMatches(const LikeItem& item, char32_t c) {
  // Tests exactly one character. Digit accepts only ASCII 0 to 9, so full-width digits do not
  // match "#". Star gives false here because LikeMatch handles it before asking.
  switch (item.kind) {
    case LikeItem::Kind::Any:
      return true;
    case LikeItem::Kind::Digit:
      return c >= U'0' && c <= U'9';
    case LikeItem::Kind::Literal:
      return c == item.ch;
    case LikeItem::Kind::Set: {
      bool in = false;
      for (const auto& [lo, hi] : item.ranges)
        if (c >= lo && c <= hi) in = true;
      return in != item.negated;
    }
    case LikeItem::Kind::Star:
      break;
  }
  return false;
}

// ------------------------------------------------------------------ SQL functions

std::string ValueText(sqlite3_value* v) {
  // The text a value has in a LIKE or an "&" chain. A real is written with 15 significant digits,
  // and NULL becomes empty text, so callers that must keep NULL apart test for it first.
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return FormatReal(sqlite3_value_double(v), false);
    case SQLITE_NULL:
      return {};
    default: {
      const auto* t = sqlite3_value_text(v);
      // The byte count is asked for after the text, since fetching the text may convert the value.
      // Taking the count rather than a terminating zero keeps a zero byte inside the text.
      return t ? std::string(reinterpret_cast<const char*>(t),
                             static_cast<std::size_t>(sqlite3_value_bytes(v)))
               : std::string();
    }
  }
}

// Carries an SQL value over to the conversions, which know nothing of SQLite. Whatever is not
// NULL, integer or real arrives as text, a blob included.
RawValue RawOf(sqlite3_value* v) {
  RawValue r;
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      r.kind = RawValue::Kind::Null;
      break;
    case SQLITE_INTEGER:
      r.kind = RawValue::Kind::Integer;
      r.integer = sqlite3_value_int64(v);
      break;
    case SQLITE_FLOAT:
      r.kind = RawValue::Kind::Real;
      r.real = sqlite3_value_double(v);
      break;
    default:
      r.kind = RawValue::Kind::Text;
      r.text = ValueText(v);
      break;
  }
  return r;
}

void SetResult(sqlite3_context* ctx, const Converted& c) {
  switch (c.kind) {
    case Converted::Kind::Null:
      sqlite3_result_null(ctx);
      break;
    case Converted::Kind::Integer:
      sqlite3_result_int64(ctx, c.integer);
      break;
    case Converted::Kind::Real:
      sqlite3_result_double(ctx, c.real);
      break;
    case Converted::Kind::Error:
      // The message makes the whole statement fail, which is how a value outside a column's range
      // is kept from being stored.
      sqlite3_result_error(ctx, c.error.c_str(), -1);
      break;
  }
}

void FnLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // "A LIKE B" calls like(B, A).
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    // As in standard SQL, a comparison with NULL is neither true nor false.
    sqlite3_result_null(ctx);
    return;
  }
  sqlite3_result_int(ctx, LikeMatch(ValueText(argv[1]), ValueText(argv[0])) ? 1 : 0);
}

void FnText(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const std::string t = ValueText(argv[0]);
  // SQLITE_TRANSIENT makes the engine take its own copy, needed because t is gone once this
  // function returns. A NULL argument comes out as empty text, which lets an "&" chain go on past
  // it where "||" alone would give NULL.
  sqlite3_result_text(ctx, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

void FnLong(sqlite3_context* ctx, int, sqlite3_value** argv) { SetResult(ctx, ToLong(RawOf(argv[0]))); }

void FnMoney(sqlite3_context* ctx, int, sqlite3_value** argv) {
  SetResult(ctx, ToMoney(RawOf(argv[0])));
}

// Whether a number's text keeps the number it is written as once the
// engine has read it (blanks around it as the engine allows them).
bool NumberTextKeeps(std::string_view text) {
  while (!text.empty() && IsBlank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // The blanks had to go first: std::from_chars skips none, so " 2.5" would be judged as a number
  // that gets lost.
  return LiteralKeepsItsNumber(text);
}

// A parameter inside an expression written into a currency column: its
// value unchanged, unless it is a number given as text (a bound literal)
// that the engine's arithmetic would turn into another number.
void FnMoneyOperand(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Integers, reals, NULL and blobs pass straight through, and so does text that is no number,
  // since NumberTextKeeps has nothing to lose there. Only a text such as '900000000000000.1234',
  // which a double cannot hold, stops the statement.
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
    if (!NumberTextKeeps(ValueText(argv[0]))) {
      sqlite3_result_error(ctx, kMoneyTooPreciseMessage, -1);
      return;
    }
  }
  // Hands back the same value with its type, so the surrounding expression works as if the call
  // were not there.
  sqlite3_result_value(ctx, argv[0]);
}

void FnShort(sqlite3_context* ctx, int, sqlite3_value** argv) { SetResult(ctx, ToShort(RawOf(argv[0]))); }
void FnByte(sqlite3_context* ctx, int, sqlite3_value** argv) { SetResult(ctx, ToByte(RawOf(argv[0]))); }
void FnSingle(sqlite3_context* ctx, int, sqlite3_value** argv) { SetResult(ctx, ToSingle(RawOf(argv[0]))); }
void FnDouble(sqlite3_context* ctx, int, sqlite3_value** argv) { SetResult(ctx, ToDouble(RawOf(argv[0]))); }
void FnBit(sqlite3_context* ctx, int, sqlite3_value** argv) { SetResult(ctx, ToBit(RawOf(argv[0]))); }

// --- exact currency aggregates -------------------------------------------

// The aggregate's state, in memory the engine aligns for 8 bytes only:
// the 128-bit total is kept as bytes.
struct MoneyTotal {
  // Rows that counted, meaning those without a NULL. The engine hands out this memory filled with
  // zeros, so rows and total start at 0 without a constructor; the members must keep that a valid
  // start.
  std::int64_t rows;
  unsigned char total[sizeof(__int128)];

  __int128 Total() const {
    __int128 t;
    std::memcpy(&t, total, sizeof t);
    return t;
  }
  void Add(__int128 value) {
    // The total may pass the currency range on the way, for example before negative amounts bring
    // it back; only the finished result is checked, in MoneyFinal.
    const __int128 t = Total() + value;
    std::memcpy(total, &t, sizeof t);
  }
};

// One argument as ten-thousandths; nothing (and `error` set) for a value
// that is no number or beyond the currency range.
std::optional<std::int64_t> ArgumentUnits(sqlite3_value* v, const char*& error) {
  // Set in advance because the failures of the three conversions below mean "out of range"; only
  // text that is no number replaces it.
  error = kMoneyRange;
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return WholeMoneyUnits(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return MoneyUnits(sqlite3_value_double(v));
    default: {
      // Text is read as a decimal directly and not through a double, so its digits reach the
      // rounding unchanged.
      const auto d = ParseDecimal(ValueText(v));
      if (!d) {
        error = kNotNumber;
        return std::nullopt;
      }
      return ScaleRound(*d, 4);
    }
  }
}

void MoneyStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // The first call for a group creates the state and later calls get the same one back.
  auto* acc = static_cast<MoneyTotal*>(sqlite3_aggregate_context(ctx, sizeof(MoneyTotal)));
  if (!acc) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  // A NULL in any factor makes the product NULL, and a sum skips such a row, as the engine's own
  // SUM does. All arguments are tested before any is converted, so a bad value beside a NULL
  // raises no error.
  for (int k = 0; k < argc; ++k)
    if (sqlite3_value_type(argv[k]) == SQLITE_NULL) return;
  __int128 value = 0;
  for (int k = 0; k < argc; ++k) {
    const char* error = nullptr;
    const auto units = ArgumentUnits(argv[k], error);
    if (!units) {
      sqlite3_result_error(ctx, error, -1);
      return;
    }
    // Multiplies in argument order and rounds to four decimals after each factor. 2.5 * 3 goes
    // from 25000 to 25000 * 30000 / 10000 = 75000 units, which is 7.5.
    if (!MoneyProductStep(value, k == 0, *units)) {
      sqlite3_result_error(ctx, kMoneyRange, -1);
      return;
    }
  }
  // Reached only when every factor was accepted, so a failed row leaves the total and the count as
  // they were.
  acc->Add(value);
  ++acc->rows;
}

void MoneyFinal(sqlite3_context* ctx, bool average) {
  // Size 0 asks for the existing state without creating one. No state means no row was stepped,
  // and a group without a counted row gives NULL, for the sum as for the average.
  auto* acc = static_cast<MoneyTotal*>(sqlite3_aggregate_context(ctx, 0));
  if (!acc || acc->rows == 0) {
    sqlite3_result_null(ctx);
    return;
  }
  // rows is above zero here. The average is rounded once, from the exact total, with ties going to
  // the even ten-thousandth.
  const __int128 units = average ? DivideToEven(acc->Total(), acc->rows) : acc->Total();
  const MoneyResult result = MoneyResultOf(units);
  switch (result.kind) {
    case MoneyResult::Kind::OutOfRange:
      sqlite3_result_error(ctx, kMoneyRange, -1);
      return;
    case MoneyResult::Kind::Whole:
      sqlite3_result_int64(ctx, result.whole);
      return;
    case MoneyResult::Kind::Real:
      sqlite3_result_double(ctx, result.real);
      return;
    // No double reads back as this amount, so its exact decimal text is returned instead of a
    // nearby number.
    case MoneyResult::Kind::Text: {
      const std::string text = UnitsText(units);
      sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      return;
    }
  }
}

void MoneySumFinal(sqlite3_context* ctx) { MoneyFinal(ctx, false); }
void MoneyAverageFinal(sqlite3_context* ctx) { MoneyFinal(ctx, true); }

int CollateText(void*, int na, const void* a, int nb, const void* b) {
  // The engine passes lengths, and the bytes need not end with a zero, so the views are built from
  // the counts.
  return CompareText(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
                     std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
}

// ------------------------------------------------------------------ statement helpers

bool IsSignificant(const Token& t) { return t.kind != TokKind::Space; }

// The results are positions in toks and go stale as soon as tokens are erased or merged. Code that
// changes toks either builds the list again or works from the back, where earlier positions hold.
std::vector<std::size_t> SignificantIndexes(const std::vector<Token>& toks) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < toks.size(); ++i)
    if (IsSignificant(toks[i])) out.push_back(i);
  return out;
}

bool IsWord(const Token& t, const char* upperWord) {
  // Quoted names are Ident tokens and do not match, so a column written as [From] is not mistaken
  // for the keyword.
  return t.kind == TokKind::Word && SameUpper(t.text, upperWord);
}

// The whole token text is compared. A token that holds a merged piece such as "acc_long(x)" is
// therefore not taken for a parenthesis or a comma.
bool IsOp(const Token& t, const char* op) { return t.kind == TokKind::Op && t.text == op; }

// A bare keyword passes as well; callers where that matters exclude keywords themselves.
bool IsName(const Token& t) { return t.kind == TokKind::Word || t.kind == TokKind::Ident; }

std::string Render(const std::vector<Token>& toks) {
  std::string out;
  for (const auto& t : toks) out += t.text;
  return out;
}

// Index (into toks) of the ")" matching the "(" at `open`.
std::optional<std::size_t> MatchingParen(const std::vector<Token>& toks, std::size_t open) {
  // toks[open] has to be the "(". Gives nothing when it is not closed, which callers treat as a
  // statement to leave as written.
  int depth = 0;
  for (std::size_t i = open; i < toks.size(); ++i) {
    if (IsOp(toks[i], "(")) ++depth;
    if (IsOp(toks[i], ")") && --depth == 0) return i;
  }
  return std::nullopt;
}

// Splits [b, e) at commas of paren depth 0 into ranges of significant
// tokens (first and last index of each part, inclusive).
std::vector<std::pair<std::size_t, std::size_t>> SplitTopLevel(const std::vector<Token>& toks,
                                                               std::size_t b, std::size_t e) {
  // "a, f(b, c)" gives two parts, since the second comma lies at depth 1. Blanks around a part are
  // left out of it, and an empty part between two commas is dropped.
  std::vector<std::pair<std::size_t, std::size_t>> parts;
  int depth = 0;
  // The part being gathered: its first and last token; none yet while
  // first == e.
  std::size_t first = e, last = e;
  for (std::size_t i = b; i < e; ++i) {
    const Token& t = toks[i];
    if (!IsSignificant(t)) continue;
    if (depth == 0 && IsOp(t, ",")) {
      if (first != e) parts.emplace_back(first, last);
      first = last = e;
      continue;
    }
    if (IsOp(t, "(")) ++depth;
    if (IsOp(t, ")")) --depth;
    if (first == e) first = i;
    last = i;
  }
  if (first != e) parts.emplace_back(first, last);
  return parts;
}

// Replaces the tokens [b, e] (inclusive) by one token holding `text`.
void ReplaceRange(std::vector<Token>& toks, std::size_t b, std::size_t e, std::string text) {
  // Removes e - b tokens: positions up to b stay valid and those after e move down by that much.
  // This is why callers replace several ranges from the last to the first.
  toks.erase(toks.begin() + static_cast<std::ptrdiff_t>(b) + 1,
             toks.begin() + static_cast<std::ptrdiff_t>(e) + 1);
  // Marked as Op so that later steps see neither a name nor a keyword nor a parenthesis in it,
  // while Render still writes it out as it is.
  toks[b] = Token{TokKind::Op, std::move(text)};
}

std::string Concat(const std::vector<Token>& toks, std::size_t b, std::size_t e) {
  std::string out;
  for (std::size_t i = b; i <= e; ++i) out += toks[i].text;
  return out;
}

// --- "&" concatenation -------------------------------------------------

bool IsConcatBoundary(const Token& t) {
  // These tokens end an "&" chain because they bind less tightly than it or separate clauses.
  // Arithmetic signs are absent on purpose: in "a + 1 & b" the whole "a + 1" is the left operand.
  if (t.kind == TokKind::Semicolon) return true;
  if (t.kind == TokKind::Op) {
    static const char* ops[] = {",", "=", "==", "<>", "!=", "<", ">", "<=", ">="};
    return std::any_of(std::begin(ops), std::end(ops), [&](const char* o) { return t.text == o; });
  }
  if (t.kind == TokKind::Word) {
    static const char* words[] = {"AND",  "OR",    "NOT",    "LIKE", "GLOB", "BETWEEN", "IS",
                                  "IN",   "WHERE", "FROM",   "SELECT", "ORDER", "GROUP", "BY",
                                  "HAVING", "ON",  "SET",    "VALUES", "WHEN", "THEN",  "ELSE",
                                  "END",  "AS",    "ASC",    "DESC", "CASE",  "JOIN",  "INNER",
                                  "LIMIT", "ESCAPE"};
    const std::string u = Upper(t.text);
    return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return u == w; });
  }
  return false;
}

// One piece of a chain: a single token, or a parenthesized group whose inside is already
// rewritten. A group is neither boundary nor amp, so commas and comparisons within it do not split
// the chain outside.
struct Unit {
  std::vector<Token> toks;
  bool boundary = false;
  bool amp = false;
};

std::vector<Token> EmitSegment(std::vector<Unit>& seg) {
  std::vector<Token> out;
  // A stretch without an "&" goes back token by token, so the rewrite leaves it as it was.
  const bool hasAmp = std::any_of(seg.begin(), seg.end(), [](const Unit& u) { return u.amp; });
  if (!hasAmp) {
    for (auto& u : seg) out.insert(out.end(), u.toks.begin(), u.toks.end());
    return out;
  }
  // Keep blanks before the chain outside of it.
  std::size_t b = 0;
  while (b < seg.size() && !seg[b].amp && seg[b].toks.size() == 1 &&
         seg[b].toks[0].kind == TokKind::Space) {
    out.push_back(seg[b].toks[0]);
    ++b;
  }
  // ... and blanks after it.
  std::size_t e = seg.size();
  while (e > b && !seg[e - 1].amp && seg[e - 1].toks.size() == 1 &&
         seg[e - 1].toks[0].kind == TokKind::Space)
    --e;
  // The outer parentheses keep the joined text a single operand for whatever stands around it. "a
  // & b" becomes "(acc_text(a )||acc_text( b))"; the blanks inside do no harm.
  out.push_back({TokKind::Op, "("});
  bool firstOperand = true;
  std::vector<Token> operand;
  // Closes the operand gathered so far. Each one goes through acc_text, which turns NULL into
  // empty text and writes numbers in the dialect's form before "||" joins them.
  auto flush = [&] {
    if (!firstOperand) out.push_back({TokKind::Op, "||"});
    out.push_back({TokKind::Word, "acc_text"});
    out.push_back({TokKind::Op, "("});
    out.insert(out.end(), operand.begin(), operand.end());
    out.push_back({TokKind::Op, ")"});
    operand.clear();
    firstOperand = false;
  };
  for (std::size_t i = b; i < e; ++i) {
    if (seg[i].amp) {
      flush();
    } else {
      operand.insert(operand.end(), seg[i].toks.begin(), seg[i].toks.end());
    }
  }
  flush();
  out.push_back({TokKind::Op, ")"});
  // Everything from e on is a unit of one blank token, as the loop that found e checked, so the
  // first token is the whole unit.
  for (std::size_t i = e; i < seg.size(); ++i) out.push_back(seg[i].toks[0]);
  return out;
}

// Works in two passes over one parenthesis level: first it gathers units, descending into groups,
// then it cuts them at boundaries and emits each stretch. i is shared with the nested calls, so
// the outer level goes on where the inner one stopped.
std::vector<Token> RewriteConcat(const std::vector<Token>& toks, std::size_t& i, bool inParen) {
  std::vector<Unit> units;
  while (i < toks.size()) {
    const Token& t = toks[i];
    // A nested call stops at its ")" without consuming it; the caller adds that token and steps
    // past it.
    if (inParen && IsOp(t, ")")) break;
    Unit u;
    if (IsOp(t, "(")) {
      ++i;
      u.toks.push_back(t);
      auto inner = RewriteConcat(toks, i, true);
      u.toks.insert(u.toks.end(), inner.begin(), inner.end());
      // The check covers a "(" that is not closed, where the nested call has run to the end of the
      // tokens.
      if (i < toks.size()) u.toks.push_back(toks[i]);  // ")"
      ++i;
    } else {
      u.toks.push_back(t);
      u.boundary = IsConcatBoundary(t);
      u.amp = IsOp(t, "&");
      ++i;
    }
    units.push_back(std::move(u));
  }
  std::vector<Token> out;
  std::vector<Unit> seg;
  for (auto& u : units) {
    if (u.boundary) {
      auto emitted = EmitSegment(seg);
      out.insert(out.end(), emitted.begin(), emitted.end());
      seg.clear();
      out.insert(out.end(), u.toks.begin(), u.toks.end());
    } else {
      seg.push_back(std::move(u));
    }
  }
  // The last stretch has no boundary after it and is emitted here.
  auto emitted = EmitSegment(seg);
  out.insert(out.end(), emitted.begin(), emitted.end());
  return out;
}

// --- write conversions ---------------------------------------------------

const ColumnInfo* FindColumn(const std::vector<ColumnInfo>& cols, const std::string& name) {
  // The pointer leads into cols, so cols must outlive its use. Null means the table has no such
  // column.
  for (const auto& c : cols)
    if (SameName(c.name, name)) return &c;
  return nullptr;
}

// Wraps the significant range [b, e] of toks in fn( ... ); returns the
// number of tokens removed (the range becomes one token).
void Wrap(std::vector<Token>& toks, std::size_t b, std::size_t e, const char* fn) {
  // The text is put together from the range before ReplaceRange erases it.
  ReplaceRange(toks, b, e, std::string(fn) + "(" + Concat(toks, b, e) + ")");
}

// The one operand the significant tokens [b, e] are, inside any
// parentheses and signs ("-(+(2.5))"); nothing for any other expression.
struct LoneOperand {
  // Points into the token list, so it is valid only until that list is changed.
  const Token* token = nullptr;
  bool signed_ = false;    // a sign stands before it
  bool negative = false;   // an odd number of minus signs
};
std::optional<LoneOperand> LoneOperandOf(const std::vector<Token>& toks, std::size_t b, std::size_t e) {
  LoneOperand operand;
  int open = 0;
  for (std::size_t i = b; i <= e; ++i) {
    const Token& t = toks[i];
    if (!IsSignificant(t)) continue;
    if (operand.token) {
      // Once the operand is found, only closing parentheses may follow, and no more than were
      // opened. "(2) + 3" fails at the "+" and counts as an expression.
      if (!IsOp(t, ")") || --open < 0) return std::nullopt;
    } else if (IsOp(t, "(")) {
      ++open;
    } else if (IsOp(t, "-") || IsOp(t, "+")) {
      operand.signed_ = true;
      // Each minus flips the sign and a plus leaves it: "-(+(2.5))" ends negative, and "- -5" ends
      // positive.
      operand.negative = operand.negative != IsOp(t, "-");
    } else {
      operand.token = &t;
    }
  }
  if (!operand.token || open != 0) return std::nullopt;
  return operand;
}

// The number a token of the statement stands for when the engine's
// arithmetic reads it: a number literal, or a text literal holding one.
std::string NumberOfToken(const Token& t) {
  // The sign is not part of a number token, so this is the bare magnitude. Empty means the token
  // holds no number.
  if (t.kind == TokKind::Number) return t.text;
  if (t.kind != TokKind::String || t.text.size() < 2) return {};
  std::string text;
  // Walks between the two quotes that Tokenize keeps in the token, so '1.5' gives 1.5.
  for (std::size_t i = 1; i + 1 < t.text.size(); ++i) {
    text += t.text[i];
    if (t.text[i] == '\'') ++i;  // '' inside stands for one quote
  }
  return ParseDecimal(text) ? text : std::string();
}

// Why a currency value holding the number `literal` in an expression is
// refused.
std::string MoneyLiteralRefusal(const std::string& literal) {
  RawValue value;
  value.kind = RawValue::Kind::Text;
  value.text = literal;
  // Runs the real conversion to learn the reason. A number beyond the currency range keeps that
  // message; in the other cases the number is refused for its decimals, even if the conversion by
  // itself would accept it.
  const Converted c = ToMoney(value);
  return c.kind == Converted::Kind::Error && !c.tooPrecise ? c.error : std::string(kMoneyTooPreciseMessage);
}

// Wraps a value written into a column in the column's conversion. A number
// literal (with its signs and parentheses) that the engine would read as
// another number is given to the conversion as its text: read into a double
// first, an amount whose decimals no double keeps would be stored as
// another amount. A text literal or a parameter alone reaches the
// conversion as it is. Inside any other expression the engine turns each
// number into a double before the conversion sees the result: a currency
// value holding a number no double keeps (written as a number or as a text)
// is refused (false, the reason in `error`), and each parameter in it is
// checked when the statement runs (acc_moperand), as a bound literal is
// given as its text.
bool WrapConversion(std::vector<Token>& toks, std::size_t b, std::size_t e, const char* fn, std::string& error) {
  const auto lone = LoneOperandOf(toks, b, e);
  if (lone && lone->token->kind == TokKind::Number) {
    const std::string& number = lone->token->text;
    // Built as a separate string before the tokens change. As text, 900000000000000.1234 reaches
    // acc_money with all its digits and is refused there; as a double it would first have become
    // 900000000000000.125.
    const std::string literal = (lone->negative ? "-" : "") + number;
    if (!number.empty() && number.back() >= '0' && number.back() <= '9' && !LiteralKeepsItsNumber(literal)) {
      ReplaceRange(toks, b, e, std::string(fn) + "('" + literal + "')");
      return true;
    }
  } else if (!(lone && !lone->signed_) && std::string_view(fn) == ConversionOf(ColumnKind::Money)) {
    // Reached for a currency column when the value is an expression, or a text or parameter with a
    // sign before it. A sign is arithmetic too, so "-?" is checked, while "?" alone goes to the
    // conversion directly.
    for (std::size_t i = b; i <= e; ++i) {
      Token& t = toks[i];
      const std::string number = NumberOfToken(t);
      if (!number.empty() && !NumberTextKeeps(number)) {
        error = MoneyLiteralRefusal(number);
        return false;
      }
      // Only the token's text grows and the number of tokens stays, so b and e still bound the
      // value when it is wrapped below.
      if (t.kind == TokKind::Param) t.text = "acc_moperand(" + t.text + ")";
    }
  }
  Wrap(toks, b, e, fn);
  return true;
}

// False, the reason in `error`, for a value the conversions refuse to take.
bool ConvertInsert(std::vector<Token>& toks, const SchemaLookup& schema, std::string& error) {
  // Returns true for whatever it does not recognise, such as INSERT ... SELECT, and leaves the
  // tokens alone, so the engine itself accepts the statement or reports what is wrong.
  auto sig = SignificantIndexes(toks);
  // INSERT INTO t [ (cols) ] VALUES (...) [, (...)]
  if (sig.size() < 4 || !IsWord(toks[sig[1]], "INTO") || !IsName(toks[sig[2]])) return true;
  const std::string table = IdentName(toks[sig[2]]);
  const auto cols = schema ? schema(table) : std::vector<ColumnInfo>{};
  // Without known columns no conversion can be chosen; a table that does not exist is left for the
  // engine to report.
  if (cols.empty()) return true;
  std::size_t k = 3;
  std::vector<const ColumnInfo*> targets;
  if (IsOp(toks[sig[k]], "(")) {
    const auto close = MatchingParen(toks, sig[k]);
    if (!close) return true;
    for (auto [b, e] : SplitTopLevel(toks, sig[k] + 1, *close)) {
      if (b != e || !IsName(toks[b])) return true;
      // A name the table lacks is kept as a null pointer, so later values still line up with their
      // columns and this one is not converted.
      targets.push_back(FindColumn(cols, IdentName(toks[b])));
    }
    while (k < sig.size() && sig[k] <= *close) ++k;
  } else {
    // Without a column list the values follow the table's own order, so the schema lookup has to
    // give the columns in that order.
    for (const auto& c : cols) targets.push_back(&c);
  }
  if (k >= sig.size() || !IsWord(toks[sig[k]], "VALUES")) return true;
  std::size_t pos = sig[k] + 1;
  // Each tuple, from the last value backwards so indexes stay valid.
  while (true) {
    while (pos < toks.size() && !IsSignificant(toks[pos])) ++pos;
    if (pos >= toks.size() || !IsOp(toks[pos], "(")) return true;
    const auto close = MatchingParen(toks, pos);
    if (!close) return true;
    auto parts = SplitTopLevel(toks, pos + 1, *close);
    std::size_t removed = 0;
    for (std::size_t v = parts.size(); v-- > 0;) {
      // Skips values beyond the known columns and columns not found; the engine complains about
      // those itself.
      if (v >= targets.size() || !targets[v]) continue;
      if (const char* fn = ConversionOf(targets[v]->kind)) {
        const auto [b, e] = parts[v];
        if (!WrapConversion(toks, b, e, fn, error)) return false;
        // The wrapped value becomes one token in place of e - b + 1.
        removed += e - b;
      }
    }
    // In "(1, 2+3)" the ")" stands at position 7. Wrapping "2+3" removes two tokens and wrapping
    // "1" none, so the ")" is now at 5 and the scan goes on at 6.
    pos = *close - removed + 1;
    while (pos < toks.size() && !IsSignificant(toks[pos])) ++pos;
    if (pos >= toks.size() || !IsOp(toks[pos], ",")) return true;
    ++pos;
  }
}

// Where the SET part of "UPDATE t SET ..." that starts after `set` ends:
// its WHERE, or the end of the statement.
std::size_t SetPartEnd(const std::vector<Token>& toks, std::size_t set) {
  // Counting depth keeps a WHERE inside a subquery from ending the SET part early.
  int depth = 0;
  for (std::size_t i = set + 1; i < toks.size(); ++i) {
    if (IsOp(toks[i], "(")) ++depth;
    if (IsOp(toks[i], ")")) --depth;
    if (depth == 0 && IsWord(toks[i], "WHERE")) return i;
  }
  return toks.size();
}

// False, the reason in `error`, as ConvertInsert.
bool ConvertUpdate(std::vector<Token>& toks, const SchemaLookup& schema, std::string& error) {
  auto sig = SignificantIndexes(toks);
  // UPDATE t SET a = x, b = y [WHERE ...]
  if (sig.size() < 5 || !IsName(toks[sig[1]]) || !IsWord(toks[sig[2]], "SET")) return true;
  const auto cols = schema ? schema(IdentName(toks[sig[1]])) : std::vector<ColumnInfo>{};
  if (cols.empty()) return true;
  const std::size_t end = SetPartEnd(toks, sig[2]);
  // The assignments are handled from the last to the first, so wrapping one value leaves the
  // ranges of those before it valid.
  auto parts = SplitTopLevel(toks, sig[2] + 1, end);
  for (std::size_t p = parts.size(); p-- > 0;) {
    const auto [b, e] = parts[p];
    // target [ . target ] = expression
    std::size_t i = b;
    std::string name;
    // The last name before the "=" wins, so "t.price = 5" gives price. Stopping at the first other
    // token leaves the expression itself untouched.
    while (i <= e && (IsName(toks[i]) || IsOp(toks[i], ".") || !IsSignificant(toks[i]))) {
      if (IsName(toks[i])) name = IdentName(toks[i]);
      ++i;
    }
    if (i > e || !IsOp(toks[i], "=")) continue;
    ++i;
    while (i <= e && !IsSignificant(toks[i])) ++i;
    if (i > e) continue;
    const ColumnInfo* col = FindColumn(cols, name);
    if (!col) continue;
    if (const char* fn = ConversionOf(col->kind))
      if (!WrapConversion(toks, i, e, fn, error)) return false;
  }
  return true;
}

// --- definitions -------------------------------------------------------

// The type of a column definition starting at significant position k:
// a word, optionally followed by "( ... )". Returns the last index of it.
std::optional<std::size_t> TypeEnd(const std::vector<Token>& toks, const std::vector<std::size_t>& sig,
                                   std::size_t k) {
  // Gives nothing when no word follows, which is a column without a type. For "VARCHAR(20)" the
  // result is the position of the ")".
  if (k >= sig.size() || toks[sig[k]].kind != TokKind::Word) return std::nullopt;
  if (k + 1 < sig.size() && IsOp(toks[sig[k + 1]], "(")) return MatchingParen(toks, sig[k + 1]);
  return sig[k];
}

// Rewrites "name type ..." where the name is at significant position k;
// false, with the reason in `error`, for a type that is refused.
bool RewriteColumnDef(std::vector<Token>& toks, std::size_t nameIndex, std::string& error) {
  // Built anew on each call, because RewriteCreateTable calls this once per column and each call
  // shrinks the token list. nameIndex has to be the position of a token that is not blank.
  const auto sig = SignificantIndexes(toks);
  const auto k = static_cast<std::size_t>(std::find(sig.begin(), sig.end(), nameIndex) - sig.begin());
  const auto end = TypeEnd(toks, sig, k + 1);
  if (!end) return true;
  const std::size_t b = sig[k + 1];
  // The name goes in quoted because the CHECK in a text column's declaration refers to it. "[Item
  // No] TEXT(10)" gets a check on length("Item No").
  const auto decl = ColumnDeclaration(QuoteIdent(IdentName(toks[nameIndex])),
                                      Concat(toks, b, *end), nullptr, &error);
  if (!decl) return false;
  // Only the type is replaced, so the name and what follows the type, such as NOT NULL, stay where
  // they were.
  ReplaceRange(toks, b, *end, *decl);
  return true;
}

bool IsTableConstraint(const Token& t) {
  // Matches bare words only, so a column named [Check] in brackets is still rewritten as a column.
  return IsWord(t, "PRIMARY") || IsWord(t, "UNIQUE") || IsWord(t, "CHECK") ||
         IsWord(t, "CONSTRAINT") || IsWord(t, "FOREIGN");
}

bool RewriteCreateTable(std::vector<Token>& toks, std::string& error) {
  auto sig = SignificantIndexes(toks);
  // Without a parenthesis right after the table name there are no column definitions to rewrite,
  // and the statement passes unchanged.
  if (sig.size() < 4 || !IsName(toks[sig[2]]) || !IsOp(toks[sig[3]], "(")) return true;
  const auto close = MatchingParen(toks, sig[3]);
  if (!close) return true;
  auto parts = SplitTopLevel(toks, sig[3] + 1, *close);
  // From the last definition to the first: a rewrite changes tokens after its own name only, so
  // the positions of the earlier definitions hold.
  for (std::size_t p = parts.size(); p-- > 0;) {
    const std::size_t nameIndex = parts[p].first;
    if (!IsName(toks[nameIndex]) || IsTableConstraint(toks[nameIndex])) continue;
    if (!RewriteColumnDef(toks, nameIndex, error)) return false;
  }
  return true;
}

// --- exact currency sums -----------------------------------------------

// The tables a statement reads (after FROM and JOIN, in comma lists) and
// the aliases given to them.
struct ReadTables {
  std::vector<std::string> tables;
  // One entry for each table given a second name. The table itself stays in tables, so unqualified
  // columns are still looked up there.
  std::vector<std::pair<std::string, std::string>> aliases;  // alias, table
};

bool EndsTableList(const Token& t) {
  static const char* words[] = {"WHERE", "GROUP", "ORDER", "HAVING", "ON",  "UNION",
                                "LIMIT", "SET",   "VALUES", "SELECT", "INTO"};
  // A parenthesis ends the list because what follows is a subquery or a nested join and not a
  // plain table name.
  return IsOp(t, ")") || IsOp(t, "(") || t.kind == TokKind::Semicolon ||
         std::any_of(std::begin(words), std::end(words), [&](const char* w) { return IsWord(t, w); });
}

bool IsJoinWord(const Token& t) {
  return IsWord(t, "INNER") || IsWord(t, "LEFT") || IsWord(t, "RIGHT") || IsWord(t, "OUTER") ||
         IsWord(t, "CROSS") || IsWord(t, "FULL") || IsWord(t, "JOIN");
}

// A single scan with two flags: inList inside a table list, expecting where a table name is due.
// "FROM sales AS s, items i" gives the tables sales and items and the aliases s and i. The scan
// ignores nesting, so tables of subqueries land in the same list.
ReadTables TablesRead(const std::vector<Token>& toks) {
  ReadTables out;
  const auto sig = SignificantIndexes(toks);
  bool inList = false, expecting = false;
  for (std::size_t k = 0; k < sig.size(); ++k) {
    const Token& t = toks[sig[k]];
    if (IsWord(t, "FROM") || IsWord(t, "JOIN")) {
      inList = expecting = true;
      continue;
    }
    if (!inList) continue;
    if (expecting) {
      expecting = false;
      // Not a plain name, for instance the "(" of a subquery. Its own FROM is met later in this
      // scan and starts a new list.
      if (!IsName(t) || EndsTableList(t) || IsJoinWord(t)) {
        inList = false;
        continue;
      }
      const std::string table = IdentName(t);
      out.tables.push_back(table);
      std::size_t next = k + 1;
      if (next < sig.size() && IsWord(toks[sig[next]], "AS")) ++next;
      if (next < sig.size() && IsName(toks[sig[next]]) && !EndsTableList(toks[sig[next]]) &&
          !IsJoinWord(toks[sig[next]])) {
        out.aliases.emplace_back(IdentName(toks[sig[next]]), table);
        // The alias has been used; without the jump the loop would take it for the word that ends
        // the list.
        k = next;
      }
      continue;
    }
    // Join words keep the list open until the JOIN that follows them; any other word closes it, so
    // names in a WHERE are not taken for tables.
    if (IsOp(t, ",")) expecting = true;
    else if (!IsJoinWord(t)) inList = false;
  }
  return out;
}

// The kind of the column a factor names ("c", "t.c", "alias.c"); Other for
// anything else.
ColumnKind FactorKind(const std::vector<Token>& toks, const std::vector<std::size_t>& factor,
                      const ReadTables& read, const SchemaLookup& schema) {
  auto kindIn = [&](const std::string& table, const std::string& column) {
    // Calls schema without a test, so it must be set; RewriteMoneyAggregates returns early when it
    // is not.
    const auto cols = schema(table);
    const ColumnInfo* c = FindColumn(cols, column);
    return c ? c->kind : ColumnKind::Other;
  };
  if (factor.size() == 1 && IsName(toks[factor[0]])) {
    // For a name without a table, the first table that has the column with a known kind decides.
    for (const std::string& table : read.tables) {
      const ColumnKind k = kindIn(table, IdentName(toks[factor[0]]));
      if (k != ColumnKind::Other) return k;
    }
    return ColumnKind::Other;
  }
  if (factor.size() == 3 && IsName(toks[factor[0]]) && IsOp(toks[factor[1]], ".") &&
      IsName(toks[factor[2]])) {
    std::string table = IdentName(toks[factor[0]]);
    // Turns "s.price" into the price column of the table that s stands for.
    for (const auto& [alias, aliased] : read.aliases)
      if (SameName(alias, table)) table = aliased;
    return kindIn(table, IdentName(toks[factor[2]]));
  }
  // A number, a parameter, a call or a parenthesis has no column kind, so it cannot by itself make
  // a product a currency amount.
  return ColumnKind::Other;
}

// Whether the significant tokens form one operand: a name, "t.c", a number,
// a parameter, "( ... )" or "f( ... )".
bool IsOperand(const std::vector<Token>& toks, const std::vector<std::size_t>& f) {
  // Refusing anything else matters because the factors become separate arguments: "a + b * c"
  // split at the "*" would otherwise be multiplied in the wrong order.
  if (f.empty()) return false;
  if (f.size() == 1)
    return IsName(toks[f[0]]) || toks[f[0]].kind == TokKind::Number || toks[f[0]].kind == TokKind::Param;
  if (f.size() == 3 && IsName(toks[f[0]]) && IsOp(toks[f[1]], ".") && IsName(toks[f[2]])) return true;
  // "( ... )" or "name( ... )", the parenthesis closing at the end.
  std::size_t open = 0;
  if (!IsOp(toks[f[0]], "(")) {
    if (toks[f[0]].kind != TokKind::Word || !IsOp(toks[f[1]], "(")) return false;
    open = 1;
  }
  const auto close = MatchingParen(toks, f[open]);
  // In "(a)+(b)" the first parenthesis closes before the end, so the tokens are not one operand.
  return close && *close == f.back();
}

// Used both to write the call and to recognise it again in the select list below, so the name has
// to match the one in RegisterFunctions.
constexpr const char* kMoneySum = "acc_msum(";
constexpr const char* kMoneyAverage = "acc_mavg(";

// SUM(x) and AVG(x) whose argument is a currency column, or a product
// (x * y ...) of operands at least one of which is a currency column,
// become acc_msum(x, y ...) / acc_mavg(...), which add the exact amounts.
void RewriteMoneyAggregates(std::vector<Token>& toks, const SchemaLookup& schema,
                            std::vector<int>& moneyResults) {
  std::vector<std::size_t> calls;
  for (std::size_t i = 0; i < toks.size(); ++i) {
    if (!IsWord(toks[i], "SUM") && !IsWord(toks[i], "AVG")) continue;
    std::size_t j = i + 1;
    while (j < toks.size() && !IsSignificant(toks[j])) ++j;
    // A SUM without a parenthesis after it is an ordinary name, for example a column.
    if (j < toks.size() && IsOp(toks[j], "(")) calls.push_back(i);
  }
  if (calls.empty() || !schema) return;
  // Taken before any rewriting. It holds names rather than positions, so it stays usable while the
  // tokens shrink.
  const ReadTables read = TablesRead(toks);
  // From the last call back: an inner call is rewritten before the call
  // around it, whose own tokens before it keep their places.
  for (std::size_t c = calls.size(); c-- > 0;) {
    const std::size_t name = calls[c];
    std::size_t open = name + 1;
    while (!IsSignificant(toks[open])) ++open;
    const auto close = MatchingParen(toks, open);
    if (!close) continue;
    // One list of token positions per factor, starting with a single empty one.
    std::vector<std::vector<std::size_t>> factors(1);
    int depth = 0;
    for (std::size_t i = open + 1; i < *close; ++i) {
      if (!IsSignificant(toks[i])) continue;
      if (IsOp(toks[i], "(")) ++depth;
      if (IsOp(toks[i], ")")) --depth;
      // Only a "*" outside inner parentheses separates factors: SUM(price * (a * b)) has the two
      // factors price and (a * b).
      if (depth == 0 && IsOp(toks[i], "*")) factors.emplace_back();
      else factors.back().push_back(i);
    }
    bool product = true, money = false;
    for (const auto& f : factors) {
      // "DISTINCT (x)" would pass IsOperand as a call of a function named DISTINCT, so both words
      // are excluded by name. Such sums stay with the engine's own SUM and AVG.
      if (!IsOperand(toks, f) || IsWord(toks[f[0]], "DISTINCT") || IsWord(toks[f[0]], "ALL")) {
        product = false;
        break;
      }
      if (FactorKind(toks, f, read, schema) == ColumnKind::Money) money = true;
    }
    if (!product || !money) continue;
    std::string text = IsWord(toks[name], "SUM") ? kMoneySum : kMoneyAverage;
    for (std::size_t f = 0; f < factors.size(); ++f) {
      if (f) text += ",";
      text += Concat(toks, factors[f].front(), factors[f].back());
    }
    // With price a currency column, SUM(price * qty) is now the single token
    // "acc_msum(price,qty)".
    ReplaceRange(toks, name, *close, text + ")");
  }

  // The select list's items that are one of those sums (with or without a
  // name given by AS). A "*" in the list leaves the positions unknown.
  const auto sig = SignificantIndexes(toks);
  if (sig.empty() || !IsWord(toks[sig[0]], "SELECT")) return;
  std::size_t k = 1;
  while (k < sig.size() && (IsWord(toks[sig[k]], "DISTINCT") || IsWord(toks[sig[k]], "ALL"))) ++k;
  if (k >= sig.size()) return;
  // Without a FROM the list runs to the end of the statement. Only a FROM at depth 0 counts, so
  // one inside a subquery column does not end it.
  std::size_t from = toks.size();
  int depth = 0;
  for (std::size_t i = sig[k]; i < toks.size(); ++i) {
    if (IsOp(toks[i], "(")) ++depth;
    if (IsOp(toks[i], ")")) --depth;
    if (depth == 0 && IsWord(toks[i], "FROM")) {
      from = i;
      break;
    }
  }
  const auto items = SplitTopLevel(toks, sig[k], from);
  std::vector<int> found;
  for (std::size_t n = 0; n < items.size(); ++n) {
    const auto [b, e] = items[n];
    // Returns before anything is stored, so moneyResults stays as it came in.
    if (IsOp(toks[e], "*")) return;
    const std::string& first = toks[b].text;
    const bool sum = toks[b].kind == TokKind::Op &&
                     (first.rfind(kMoneySum, 0) == 0 || first.rfind(kMoneyAverage, 0) == 0);
    // Counts what follows the sum, without blanks: nothing, a bare name, or AS and a name.
    std::size_t rest = 0;
    for (std::size_t i = b + 1; i <= e; ++i)
      if (IsSignificant(toks[i])) ++rest;
    const bool named = rest == 0 || (rest == 1 && IsName(toks[e])) ||
                       (rest == 2 && IsName(toks[e]) && !IsWord(toks[e], "AS"));
    // Positions count from 0 in the order of the select list.
    if (sum && named) found.push_back(static_cast<int>(n));
  }
  moneyResults = std::move(found);
}

Translation Refused(std::string why) {
  Translation t;
  t.action = Translation::Action::Refuse;
  t.error = std::move(why);
  return t;
}

}  // namespace

// ------------------------------------------------------------------ public

std::optional<std::vector<Token>> Tokenize(std::string_view s) {
  // The texts of the tokens joined give the statement back, except that each comment has become
  // one blank. Gives nothing when a quote, a bracket or a block comment is not closed; parentheses
  // are not checked here.
  std::vector<Token> out;
  std::size_t i = 0;
  // Reads from the opening quote at i up to the closing one and keeps both in the token. With
  // doubled set, two closing quotes in a row stand for one inside the text: 'it''s' is a single
  // token.
  auto quoted = [&](char close, TokKind kind, bool doubled) -> bool {
    std::size_t j = i + 1;
    while (true) {
      if (j >= s.size()) return false;
      if (s[j] == close) {
        if (doubled && j + 1 < s.size() && s[j + 1] == close) {
          j += 2;
          continue;
        }
        break;
      }
      ++j;
    }
    out.push_back({kind, std::string(s.substr(i, j + 1 - i))});
    i = j + 1;
    return true;
  };
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsBlank(c)) {
      std::size_t j = i;
      while (j < s.size() && IsBlank(static_cast<unsigned char>(s[j]))) ++j;
      out.push_back({TokKind::Space, std::string(s.substr(i, j - i))});
      i = j;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      std::size_t j = s.find('\n', i);
      j = j == std::string_view::npos ? s.size() : j;
      // A blank rather than nothing, so that the words on both sides of a comment do not run
      // together.
      out.push_back({TokKind::Space, " "});
      i = j;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const std::size_t j = s.find("*/", i + 2);
      if (j == std::string_view::npos) return std::nullopt;
      out.push_back({TokKind::Space, " "});
      i = j + 2;
    } else if (c == '\'') {
      if (!quoted('\'', TokKind::String, true)) return std::nullopt;
    } else if (c == '"') {
      if (!quoted('"', TokKind::Ident, true)) return std::nullopt;
    } else if (c == '`') {
      if (!quoted('`', TokKind::Ident, true)) return std::nullopt;
    } else if (c == '[') {
      // A bracketed name has no way to write "]" inside it, so the first one ends the name.
      if (!quoted(']', TokKind::Ident, false)) return std::nullopt;
    } else if ((c >= '0' && c <= '9') ||
               (c == '.' && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9')) {
      std::size_t j = i;
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
      if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
      }
      // An exponent is taken only when a digit follows it; otherwise the number ends before the
      // "e", which starts a word of its own.
      if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && s[k] >= '0' && s[k] <= '9') {
          while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
          j = k;
        }
      }
      out.push_back({TokKind::Number, std::string(s.substr(i, j - i))});
      i = j;
    } else if (c == '?' || ((c == ':' || c == '@' || c == '$') && i + 1 < s.size() &&
                            IsIdentByte(static_cast<unsigned char>(s[i + 1])))) {
      // A lone "?" is a parameter too. Digits and letters after the mark belong to it, as in "?2"
      // or ":name".
      std::size_t j = i + 1;
      while (j < s.size() && IsIdentByte(static_cast<unsigned char>(s[j]))) ++j;
      out.push_back({TokKind::Param, std::string(s.substr(i, j - i))});
      i = j;
    } else if (IsIdentByte(c)) {
      std::size_t j = i;
      while (j < s.size() && IsIdentByte(static_cast<unsigned char>(s[j]))) ++j;
      out.push_back({TokKind::Word, std::string(s.substr(i, j - i))});
      i = j;
    } else if (c == ';') {
      out.push_back({TokKind::Semicolon, ";"});
      ++i;
    } else {
      // These have to stay whole: "<=" cut into "<" and "=" would match neither the comparison
      // lists nor the boundary list as the operator it is.
      static const char* two[] = {"<>", "<=", ">=", "!=", "==", "||", "<<", ">>"};
      std::size_t len = 1;
      for (const char* t : two)
        if (s.substr(i, 2) == t) len = 2;
      out.push_back({TokKind::Op, std::string(s.substr(i, len))});
      i += len;
    }
  }
  return out;
}

std::string IdentName(const Token& token) {
  // A token that is not a quoted name is returned as it stands.
  if (token.kind != TokKind::Ident || token.text.size() < 2) return token.text;
  const char open = token.text.front();
  std::string inner = token.text.substr(1, token.text.size() - 2);
  if (open == '"' || open == '`') {
    std::string out;
    for (std::size_t i = 0; i < inner.size(); ++i) {
      out.push_back(inner[i]);
      // Steps over the second of two quotes, so "a""b" gives a"b. QuoteIdent is the reverse.
      if (inner[i] == open && i + 1 < inner.size() && inner[i + 1] == open) ++i;
    }
    return out;
  }
  return inner;
}

std::string QuoteIdent(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out.push_back(c);
    // Doubling the quote keeps it inside the name; left single, it would end the name early and
    // turn the rest into SQL.
    if (c == '"') out.push_back('"');
  }
  out.push_back('"');
  return out;
}

bool SameName(std::string_view a, std::string_view b) { return SameUpper(a, b); }

namespace {

// The program's type words, each spelling with its kind.
struct TypeWord {
  const char* word;
  ColumnKind kind;
};
// No entry has the kind Other, so ColumnDeclaration can use Other to mean "not found".
constexpr TypeWord kTypeWords[] = {
    {"VARCHAR", ColumnKind::Text},      {"TEXT", ColumnKind::Text},
    {"CHAR", ColumnKind::Text},         {"CHARACTER", ColumnKind::Text},
    {"STRING", ColumnKind::Text},       {"ALPHANUMERIC", ColumnKind::Text},
    {"NCHAR", ColumnKind::Text},        {"NVARCHAR", ColumnKind::Text},
    {"MEMO", ColumnKind::Memo},         {"LONGTEXT", ColumnKind::Memo},
    {"LONGCHAR", ColumnKind::Memo},     {"NOTE", ColumnKind::Memo},
    {"NTEXT", ColumnKind::Memo},        {"INTEGER", ColumnKind::Integer},
    {"LONG", ColumnKind::Integer},      {"INT", ColumnKind::Integer},
    {"INTEGER4", ColumnKind::Integer},  {"MONEY", ColumnKind::Money},
    {"CURRENCY", ColumnKind::Money},    {"SMALLINT", ColumnKind::Short},
    {"SHORT", ColumnKind::Short},       {"INTEGER2", ColumnKind::Short},
    {"TINYINT", ColumnKind::Byte},      {"BYTE", ColumnKind::Byte},
    {"INTEGER1", ColumnKind::Byte},     {"REAL", ColumnKind::Single},
    {"SINGLE", ColumnKind::Single},     {"FLOAT4", ColumnKind::Single},
    {"IEEESINGLE", ColumnKind::Single}, {"DOUBLE", ColumnKind::Double},
    {"FLOAT", ColumnKind::Double},      {"FLOAT8", ColumnKind::Double},
    {"IEEEDOUBLE", ColumnKind::Double}, {"NUMBER", ColumnKind::Double},
    {"BIT", ColumnKind::Boolean},       {"YESNO", ColumnKind::Boolean},
    {"LOGICAL", ColumnKind::Boolean},   {"LOGICAL1", ColumnKind::Boolean},
    {"BOOLEAN", ColumnKind::Boolean},
};

// Types of the program's SQL that this database has no storage for: dates,
// counters, GUIDs, binary data and decimals.
constexpr const char* kUnstorableTypeWords[] = {
    "DATETIME", "DATE",          "TIME",      "TIMESTAMP",  "COUNTER", "AUTOINCREMENT",
    "IDENTITY", "GUID",          "UNIQUEIDENTIFIER", "BINARY", "VARBINARY", "LONGBINARY",
    "IMAGE",    "GENERAL",       "OLEOBJECT", "DECIMAL",    "NUMERIC", "DEC",
};

// The declaration each kind is stored under; KindOfDeclType reads it back.
const char* StoredTypeOf(ColumnKind kind) {
  // KindOfDeclType compares declarations with these words, so a changed word would make columns
  // declared with the old one read as Other and lose their conversion.
  switch (kind) {
    case ColumnKind::Text: return "VARCHAR";
    case ColumnKind::Memo: return "LONGTEXT";
    case ColumnKind::Integer: return "INTEGER";
    case ColumnKind::Money: return "MONEY";
    case ColumnKind::Short: return "SMALLINT";
    case ColumnKind::Byte: return "TINYINT";
    case ColumnKind::Single: return "REAL";
    case ColumnKind::Double: return "DOUBLE";
    case ColumnKind::Boolean: return "BIT";
    case ColumnKind::Other: break;
  }
  return "";
}

std::string WithoutBlanks(std::string_view text) {
  // Upper case without blanks, so "Text (50)" and "TEXT(50)" compare alike.
  std::string u;
  for (char c : Upper(text))
    if (!IsBlank(static_cast<unsigned char>(c))) u.push_back(c);
  return u;
}

}  // namespace

ColumnKind KindOfDeclType(std::string_view declType) {
  const std::string u = WithoutBlanks(declType);
  // Only the text type carries a length, so it is matched by its beginning; the other types have
  // to match the stored word completely.
  if (u.rfind("VARCHAR(", 0) == 0 || u == "VARCHAR") return ColumnKind::Text;
  for (ColumnKind k : {ColumnKind::Memo, ColumnKind::Integer, ColumnKind::Money, ColumnKind::Short,
                       ColumnKind::Byte, ColumnKind::Single, ColumnKind::Double, ColumnKind::Boolean})
    if (u == StoredTypeOf(k)) return k;
  return ColumnKind::Other;
}

int TypeCodeOf(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Memo: return 12;
    case ColumnKind::Integer: return 4;
    case ColumnKind::Money: return 5;
    case ColumnKind::Short: return 3;
    case ColumnKind::Byte: return 2;
    case ColumnKind::Single: return 6;
    case ColumnKind::Double: return 7;
    case ColumnKind::Boolean: return 1;
    case ColumnKind::Text:
    case ColumnKind::Other: break;
  }
  // Text and Other share this code, so a column of unknown kind is reported like a text column.
  return 10;
}

const char* ConversionOf(ColumnKind kind) {
  // These names have to match the ones in RegisterFunctions, since they are written into the
  // translated SQL.
  switch (kind) {
    case ColumnKind::Integer: return "acc_long";
    case ColumnKind::Money: return "acc_money";
    case ColumnKind::Short: return "acc_short";
    case ColumnKind::Byte: return "acc_byte";
    case ColumnKind::Single: return "acc_single";
    case ColumnKind::Double: return "acc_double";
    case ColumnKind::Boolean: return "acc_bit";
    case ColumnKind::Text:
    case ColumnKind::Memo:
    case ColumnKind::Other: break;
  }
  // No conversion: the caller writes the value as it is.
  return nullptr;
}

std::optional<std::string> ColumnDeclaration(std::string_view quotedName,
                                             std::string_view accessType, ColumnKind* kind,
                                             std::string* error) {
  const std::string shown = [&] {
    std::string t(accessType);
    while (!t.empty() && IsBlank(static_cast<unsigned char>(t.back()))) t.pop_back();
    return t;
  }();
  // The message is optional, so a caller that only wants to know whether the type is accepted may
  // pass null.
  auto refuse = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  const std::string u = WithoutBlanks(accessType);
  std::size_t w = 0;
  // Splits the type into its word and what follows: "TEXT(50)" gives "TEXT" and "(50)".
  while (w < u.size() && ((u[w] >= 'A' && u[w] <= 'Z') || (u[w] >= '0' && u[w] <= '9') || u[w] == '_'))
    ++w;
  const std::string word = u.substr(0, w);
  const std::string rest = u.substr(w);

  ColumnKind k = ColumnKind::Other;
  for (const TypeWord& t : kTypeWords)
    if (word == t.word) k = t.kind;
  if (k == ColumnKind::Other) {
    // Two messages: a type that is known but has no storage here, and a word that is no type.
    for (const char* t : kUnstorableTypeWords)
      if (word == t) return refuse("列の型「" + shown + "」はこのデータベースでは使えません。");
    return refuse("列の型「" + shown + "」は正しい型ではありません。");
  }

  const std::string collate = std::string(" COLLATE ") + kTextCollation;
  std::string decl;
  if (k == ColumnKind::Text) {
    // The length of a text column declared without one.
    long n = 255;
    if (!rest.empty()) {
      // "(n)" with n a whole number from 1 to 255.
      long parsed = 0;
      const char* first = rest.data() + 1;
      const char* last = rest.data() + rest.size() - 1;
      const auto r = std::from_chars(first, last, parsed);
      if (rest.size() < 3 || rest.front() != '(' || rest.back() != ')' || r.ec != std::errc() ||
          r.ptr != last || parsed < 1 || parsed > 255)
        return refuse("列の型「" + shown + "」の長さが正しくありません。長さは1から255までの整数です。");
      n = parsed;
    }
    // SQLite does not enforce the number in VARCHAR(n), so the CHECK does it. For "Name" and 50
    // the result holds length("Name")<=50; length counts characters, not bytes.
    decl = "VARCHAR(" + std::to_string(n) + ")" + collate + " CHECK(length(" +
           std::string(quotedName) + ")<=" + std::to_string(n) + ")";
  } else {
    if (!rest.empty()) return refuse("列の型「" + shown + "」には長さを指定できません。");
    decl = StoredTypeOf(k);
    // Memo text has no length limit but is compared by the same rules as short text.
    if (k == ColumnKind::Memo) decl += collate;
  }
  // Set only on success, so a refused type leaves the caller's value alone.
  if (kind) *kind = k;
  return decl;
}

std::string DeclarationFromDeclType(std::string_view quotedName, std::string_view declType) {
  // Rebuilds a full declaration, with collation and length check, from the bare type a table
  // reports. A type that is not recognised is returned unchanged.
  const ColumnKind kind = KindOfDeclType(declType);
  if (kind == ColumnKind::Other) return std::string(declType);
  if (const auto decl = ColumnDeclaration(quotedName, declType)) return *decl;
  // A text column of a length no declaration gives any more keeps it.
  const std::string u = WithoutBlanks(declType);
  // Takes the digits between "VARCHAR(", which is 8 characters, and the final ")". "VARCHAR(300)"
  // gives 300, which ColumnDeclaration refuses but an existing column may carry.
  long n = 0;
  if (kind == ColumnKind::Text && u.size() > 9 &&
      std::from_chars(u.data() + 8, u.data() + u.size() - 1, n).ec == std::errc() && n > 0)
    return "VARCHAR(" + std::to_string(n) + ") COLLATE " + kTextCollation + " CHECK(length(" +
           std::string(quotedName) + ")<=" + std::to_string(n) + ")";
  return std::string(declType);
}

Translation Translate(std::string_view sql, const SchemaLookup& schema) {
  // The order from here on matters: each step may merge tokens that a later step can no longer
  // look into. The "&" chains come first, then the sums, and last the conversions, which turn
  // whole values into single tokens.
  auto tokens = Tokenize(sql);
  if (!tokens) return Refused("SQL文の引用符、かっこまたは注釈が閉じていません。");
  std::vector<Token> toks = std::move(*tokens);

  // One trailing ";" is accepted; any further statement is refused.
  auto sig = SignificantIndexes(toks);
  if (!sig.empty() && toks[sig.back()].kind == TokKind::Semicolon) {
    // Removes the last significant token, so the positions left in sig stay valid.
    toks.erase(toks.begin() + static_cast<std::ptrdiff_t>(sig.back()));
    sig.pop_back();
  }
  for (std::size_t i : sig)
    if (toks[i].kind == TokKind::Semicolon)
      return Refused("一つのSQL文に複数の文を含めることはできません。");
  if (sig.empty()) return Refused("SQL文が空です。");

  Translation out;
  out.action = Translation::Action::Run;

  // A bare table name opens the whole table.
  if (sig.size() == 1 && IsName(toks[sig[0]])) {
    out.kind = StatementKind::Select;
    // Quoted again, so a table name that is also a keyword still works.
    out.sql = "SELECT * FROM " + QuoteIdent(IdentName(toks[sig[0]]));
    return out;
  }

  // A quoted name cannot be a statement word, so it leaves the text empty and none of the kinds
  // below is chosen.
  const std::string first = toks[sig[0]].kind == TokKind::Word ? Upper(toks[sig[0]].text) : "";
  if (first == "SELECT") out.kind = StatementKind::Select;
  else if (first == "INSERT") out.kind = StatementKind::Insert;
  else if (first == "UPDATE") out.kind = StatementKind::Update;
  else if (first == "DELETE") out.kind = StatementKind::Delete;
  else if (first == "CREATE" || first == "ALTER" || first == "DROP")
    out.kind = StatementKind::Definition;

  // DELETE * FROM t
  if (out.kind == StatementKind::Delete && sig.size() > 2 && IsOp(toks[sig[1]], "*") &&
      IsWord(toks[sig[2]], "FROM"))
    toks.erase(toks.begin() + static_cast<std::ptrdiff_t>(sig[1]),
               toks.begin() + static_cast<std::ptrdiff_t>(sig[2]));

  // Without an "&" the rewrite gives the tokens back as they are.
  if (std::any_of(toks.begin(), toks.end(), [](const Token& t) { return IsOp(t, "&"); })) {
    std::size_t pos = 0;
    toks = RewriteConcat(toks, pos, false);
  }
  // Needs the separate tokens of each call, which the conversions below would merge away inside a
  // written value.
  RewriteMoneyAggregates(toks, schema, out.moneyResults);
  // The steps above may have erased or merged tokens, so the old positions are no longer valid.
  sig = SignificantIndexes(toks);

  if (out.kind == StatementKind::Insert) {
    std::string error;
    if (!ConvertInsert(toks, schema, error)) return Refused(error);
  } else if (out.kind == StatementKind::Update) {
    std::string error;
    if (!ConvertUpdate(toks, schema, error)) return Refused(error);
  } else if (first == "CREATE") {
    // Skips the optional UNIQUE, so that CREATE UNIQUE INDEX and CREATE INDEX take the same path.
    std::size_t k = 1;
    if (k < sig.size() && IsWord(toks[sig[k]], "UNIQUE")) ++k;
    if (k < sig.size() && IsWord(toks[sig[k]], "TABLE")) {
      std::string error;
      if (!RewriteCreateTable(toks, error)) return Refused(error);
    } else if (k + 3 < sig.size() && IsWord(toks[sig[k]], "INDEX") && IsName(toks[sig[k + 1]]) &&
               IsWord(toks[sig[k + 2]], "ON") && IsName(toks[sig[k + 3]])) {
      // Index names are per table in the program's files, per file here.
      const std::string name = IdentName(toks[sig[k + 3]]) + "__" + IdentName(toks[sig[k + 1]]);
      // An index Code on the table Items becomes "Items__Code", so two tables may each have an
      // index of the same name. One token replaces one, so no position moves.
      toks[sig[k + 1]] = Token{TokKind::Ident, QuoteIdent(name)};
    }
  } else if (first == "ALTER" && sig.size() > 5 && IsWord(toks[sig[1]], "TABLE") &&
             IsName(toks[sig[2]])) {
    // The column name stands at position 4, or at 5 when the optional word COLUMN is written.
    std::size_t k = 4;
    if (IsWord(toks[sig[k]], "COLUMN")) ++k;
    if (k >= sig.size() || !IsName(toks[sig[k]])) return Refused("ALTER TABLE文の列名がありません。");
    if (IsWord(toks[sig[3]], "ADD")) {
      std::string error;
      // A new column gets the same declaration as one in CREATE TABLE, including the length check
      // and the collation.
      if (!RewriteColumnDef(toks, sig[k], error)) return Refused(error);
    } else if (IsWord(toks[sig[3]], "ALTER")) {
      const auto end = TypeEnd(toks, sig, k + 1);
      if (!end) return Refused("ALTER COLUMN文の型がありません。");
      std::size_t last = *end;
      // Whatever follows the type, such as a default, is refused instead of being dropped
      // silently, because the result below has room for the type only.
      for (std::size_t i = *end + 1; i < toks.size(); ++i)
        if (IsSignificant(toks[i])) return Refused("ALTER COLUMN文は型だけを指定できます。");
      // SQLite has no statement that changes a column's type, so no SQL is made. The caller gets
      // the table, the column, the new kind and the declaration, and has to carry out the change
      // itself.
      out.action = Translation::Action::AlterColumn;
      out.table = IdentName(toks[sig[2]]);
      out.column = IdentName(toks[sig[k]]);
      std::string error;
      const auto declaration = ColumnDeclaration(
          QuoteIdent(out.column), Concat(toks, sig[k + 1], last), &out.newKind, &error);
      if (!declaration) return Refused(error);
      out.declaration = *declaration;
      return out;
    }
  }
  out.sql = Render(toks);
  return out;
}

int ParameterNumber(const Token& parameter, int& largest) {
  const std::string& t = parameter.text;
  // Follows the engine's numbering: "?5" names its own number and a bare "?" gets one more than
  // the largest so far. "?", "?5", "?" are 1, 5 and 6, provided the tokens are passed in statement
  // order with largest starting at 0.
  if (t.size() > 1 && t[0] == '?' && std::all_of(t.begin() + 1, t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int number = 0;
    std::from_chars(t.data() + 1, t.data() + t.size(), number);
    largest = std::max(largest, number);
    return number;
  }
  return ++largest;
}

namespace {

bool IsComparison(const Token& t) {
  static const char* ops[] = {"=", "==", "<>", "!=", "<", ">", "<=", ">="};
  // LIKE counts as a comparison because the value beside it also belongs to a column.
  return (t.kind == TokKind::Op && std::any_of(std::begin(ops), std::end(ops), [&](const char* o) { return t.text == o; })) ||
         IsWord(t, "LIKE");
}

// The column a value in VALUES (...) of "INSERT INTO t [(columns)] VALUES"
// stands for; nothing when the value is not in VALUES.
std::optional<std::string> InsertColumn(const std::vector<Token>& toks, const std::vector<std::size_t>& sig,
                                        std::size_t value, const SchemaLookup& schema) {
  if (sig.size() < 4 || !IsWord(toks[sig[0]], "INSERT") || !IsWord(toks[sig[1]], "INTO") || !IsName(toks[sig[2]]))
    return std::nullopt;
  // One entry per position in the column list. An item that is no plain name is kept as an empty
  // string, so later values still match their columns.
  std::vector<std::string> names;
  std::size_t k = 3;
  if (IsOp(toks[sig[k]], "(")) {
    const auto close = MatchingParen(toks, sig[k]);
    if (!close) return std::nullopt;
    for (const auto& [b, e] : SplitTopLevel(toks, sig[k] + 1, *close))
      names.push_back(b == e && IsName(toks[b]) ? IdentName(toks[b]) : std::string());
    while (k < sig.size() && sig[k] <= *close) ++k;
  } else if (schema) {
    for (const ColumnInfo& c : schema(IdentName(toks[sig[2]]))) names.push_back(c.name);
  }
  if (k >= sig.size() || !IsWord(toks[sig[k]], "VALUES")) return std::nullopt;
  for (std::size_t pos = sig[k] + 1; pos < toks.size(); ++pos) {
    if (!IsOp(toks[pos], "(")) continue;
    const auto close = MatchingParen(toks, pos);
    if (!close) return std::nullopt;
    // Works for a value deep inside an expression too, since the ranges cover all tokens of a
    // part. In "(a, f(?))" the parameter belongs to the second column.
    if (value > pos && value < *close) {
      const auto parts = SplitTopLevel(toks, pos + 1, *close);
      for (std::size_t p = 0; p < parts.size(); ++p)
        if (value >= parts[p].first && value <= parts[p].second)
          return p < names.size() ? names[p] : std::string();
      // An empty string means "in VALUES, but no column known". It differs from nothing at all,
      // which lets ColumnOfValue go on to the other statement forms.
      return std::string();
    }
    // Jumps to the end of this tuple, so parentheses within its values are not taken for tuples.
    pos = *close;
  }
  return std::nullopt;
}

// The column "UPDATE t SET column = value, ..." assigns the value to;
// nothing when the value is not in the SET part.
std::optional<std::string> UpdateColumn(const std::vector<Token>& toks, const std::vector<std::size_t>& sig,
                                        std::size_t value) {
  if (sig.size() < 5 || !IsWord(toks[sig[0]], "UPDATE") || !IsWord(toks[sig[2]], "SET")) return std::nullopt;
  const std::size_t end = SetPartEnd(toks, sig[2]);
  // A value in the WHERE is no assignment; ColumnOfValue then looks for a comparison around it.
  if (value <= sig[2] || value >= end) return std::nullopt;
  for (const auto& [b, e] : SplitTopLevel(toks, sig[2] + 1, end)) {
    if (value < b || value > e) continue;
    std::string name;
    // The last name before the "=" counts, so a table in front of the column is passed over.
    for (std::size_t i = b; i <= e && !IsOp(toks[i], "="); ++i)
      if (IsName(toks[i])) name = IdentName(toks[i]);
    return name;
  }
  return std::string();
}

}  // namespace

std::string ColumnOfValue(const std::vector<Token>& toks, std::size_t value, const SchemaLookup& schema) {
  // value is a position in toks and not among the significant tokens; an empty result means that
  // no column was found.
  if (value >= toks.size()) return {};
  const auto sig = SignificantIndexes(toks);
  if (sig.empty()) return {};
  if (const auto column = InsertColumn(toks, sig, value, schema)) return *column;
  if (const auto column = UpdateColumn(toks, sig, value)) return *column;
  // name <op> value, or value <op> name.
  const auto at = std::find(sig.begin(), sig.end(), value);
  if (at == sig.end()) return {};
  const std::size_t k = static_cast<std::size_t>(at - sig.begin());
  // Looks at the neighbours only: in "price > ?" the name stands two significant tokens before the
  // value.
  if (k >= 2 && IsComparison(toks[sig[k - 1]])) {
    std::size_t name = k - 2;
    // In "name NOT LIKE ?" the token before LIKE is NOT, so the name is one further back.
    if (IsWord(toks[sig[name]], "NOT") && name > 0) --name;  // NOT LIKE
    if (IsName(toks[sig[name]])) return IdentName(toks[sig[name]]);
  }
  if (k + 2 < sig.size() && IsComparison(toks[sig[k + 1]]) && IsName(toks[sig[k + 2]]))
    return IdentName(toks[sig[k + 2]]);
  return {};
}

std::string FormatReal(double value, bool money) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  // Room for the largest double in fixed form: 309 digits, a sign, the point and four decimals.
  char buf[400];
  std::to_chars_result r;
  if (money)
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
  else
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  // The money form has four fixed decimals; the other has 15 significant digits, which hides
  // binary noise: 0.1 + 0.2 shows as 0.3.
  std::string s(buf, r.ptr);
  std::string exponent;
  if (const auto e = s.find('e'); e != std::string::npos) {
    // Set aside so that trimming zeros cannot touch it. "1e+20" comes out as "1E+20".
    exponent = "E" + s.substr(e + 1);
    s.erase(e);
  }
  // Zeros are trimmed only behind a point; without this test 100 would become 1.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A small negative amount such as -0.00001 is "-0.0000" in the money form and would otherwise
  // show a sign on zero.
  if (s == "-0") s = "0";
  return s + exponent;
}

namespace {

Converted ToWhole(const RawValue& v, std::int64_t low, std::int64_t high, const char* rangeError) {
  Converted c;
  if (v.kind == RawValue::Kind::Null) return c;
  const auto d = DecimalOf(v);
  if (!d) return Fail(kNotNumber);
  // Rounds halves to the even number, so 2.5 is stored as 2 and 3.5 as 4. Because rounding
  // precedes the range check, 255.4 still fits a byte column.
  const auto n = ScaleRound(*d, 0);
  if (!n || *n < low || *n > high) return Fail(rangeError);
  c.kind = Converted::Kind::Integer;
  c.integer = *n;
  return c;
}

Converted RealOf(double value) {
  Converted c;
  c.kind = Converted::Kind::Real;
  c.real = value;
  return c;
}

std::optional<double> ExactMoneyDouble(std::int64_t units) {
  const std::string text = UnitsText(units);
  const double d = NearestDouble(text);
  // Both readings have to agree with the exact amount, because a stored double is later read by
  // either route. Amounts with many digits before the point fail here, since doubles lie too far
  // apart there to keep four decimals.
  if (MoneyUnits(d) != units || FormatReal(d, true) != text) return std::nullopt;
  return d;
}

}  // namespace

Converted ToLong(const RawValue& v) {
  return ToWhole(v, INT32_MIN, INT32_MAX, "値が長整数型の範囲を超えています。");
}

Converted ToShort(const RawValue& v) {
  return ToWhole(v, INT16_MIN, INT16_MAX, "値が整数型の範囲を超えています。");
}

Converted ToByte(const RawValue& v) { return ToWhole(v, 0, 255, "値がバイト型の範囲を超えています。"); }

Converted ToDouble(const RawValue& v) {
  if (v.kind == RawValue::Kind::Null) return Converted{};
  // A finite real needs no detour through text and is kept bit for bit.
  if (v.kind == RawValue::Kind::Real) {
    if (!std::isfinite(v.real)) return Fail(kNotNumber);
    return RealOf(v.real);
  }
  const auto d = DecimalOf(v);
  if (!d) return Fail(kNotNumber);
  // Rebuilt from the parsed parts, because std::from_chars takes neither blanks nor a leading
  // plus. " +1.50 " becomes "150e-2".
  const std::string text = (d->negative ? "-" : "") + d->digits + "e" + std::to_string(d->exponent);
  double value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || !std::isfinite(value)) return Fail("値が倍精度浮動小数点型の範囲を超えています。");
  return RealOf(value);
}

Converted ToSingle(const RawValue& v) {
  Converted c = ToDouble(v);
  if (c.kind != Converted::Kind::Real) return c;
  // Checked before the cast, since converting a double beyond the range of float is undefined.
  if (std::fabs(c.real) > FLT_MAX) return Fail("値が単精度浮動小数点型の範囲を超えています。");
  // The single's shortest text, so that 0.1 reads back as 0.1.
  char buf[64];
  // Cast straight back to double, the single nearest to 0.1 would be about 0.1000000015.
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(c.real));
  std::from_chars(buf, r.ptr, c.real);
  return c;
}

Converted ToBit(const RawValue& v) {
  Converted c;
  if (v.kind == RawValue::Kind::Null) return c;
  c.kind = Converted::Kind::Integer;
  if (v.kind == RawValue::Kind::Text) {
    const std::string u = WithoutBlanks(v.text);
    if (u == "TRUE" || u == "YES" || u == "ON") {
      // True is stored as -1, with all bits set, as in Access.
      c.integer = -1;
      return c;
    }
    if (u == "FALSE" || u == "NO" || u == "OFF") return c;
  }
  const auto d = DecimalOf(v);
  if (!d) return Fail(kNotNumber);
  // Anything but zero is true and nothing is rounded first, so 0.3 gives -1. ParseDecimal reduces
  // every form of zero to the digit "0", so comparing with that is enough.
  c.integer = d->digits == "0" ? 0 : -1;
  return c;
}

Converted ToMoney(const RawValue& v) {
  Converted c;
  if (v.kind == RawValue::Kind::Null) return c;
  const auto d = DecimalOf(v);
  if (!d) return Fail(kNotNumber);
  // Counts ten-thousandths and rounds any further decimals with ties to even: 1.00005 becomes
  // 10000 units.
  const auto units = ScaleRound(*d, 4);
  if (!units) return Fail(kMoneyRange);
  // A whole amount is stored as an integer, which is exact at any size in the range; only amounts
  // with decimals need a double.
  if (*units % 10000 == 0) {
    c.kind = Converted::Kind::Integer;
    c.integer = *units / 10000;
    return c;
  }
  const auto exact = ExactMoneyDouble(*units);
  if (!exact) {
    c = Fail(kMoneyTooPreciseMessage);
    // Tells this refusal apart from "not a number" and "out of range"; MoneyLiteralRefusal depends
    // on it.
    c.tooPrecise = true;
    return c;
  }
  return RealOf(*exact);
}

bool LiteralKeepsItsNumber(std::string_view literal) {
  const auto written = ParseDecimal(literal);
  if (!written) return true;  // no number: nothing to lose
  // ParseDecimal accepts a leading plus but std::from_chars does not.
  if (!literal.empty() && literal.front() == '+') literal.remove_prefix(1);
  const char* const end = literal.data() + literal.size();
  // A number without point or exponent is read by the engine as a 64-bit integer when it fits, and
  // so keeps all its digits. One too large for that goes on to the double test.
  if (literal.find_first_of(".eE") == std::string_view::npos) {
    std::int64_t whole = 0;
    const auto [at, ec] = std::from_chars(literal.data(), end, whole);
    if (ec == std::errc() && at == end) return true;
  }
  double real = 0;
  const auto [at, ec] = std::from_chars(literal.data(), end, real);
  if (ec != std::errc() || at != end) return false;
  // The same number when both have the same digits once the zeros at the
  // end are taken off.
  const auto normal = [](Decimal d) {
    // Brings equal numbers to one form: "1.50" has digits "150" and exponent -2, which becomes
    // "15" and -1, the same as for "1.5".
    while (d.digits.size() > 1 && d.digits.back() == '0') {
      d.digits.pop_back();
      ++d.exponent;
    }
    // Zero may come with any exponent and either sign, so all its forms are made alike.
    if (d.digits == "0") d = Decimal{false, "0", 0};
    return d;
  };
  const Decimal a = normal(*written);
  const auto read = ParseDecimal(ShortestText(real));
  if (!read) return false;
  const Decimal b = normal(*read);
  // "9007199254740993.0" fails here, because the nearest double reads 9007199254740992.
  return a.negative == b.negative && a.digits == b.digits && a.exponent == b.exponent;
}

std::optional<std::int64_t> MoneyUnits(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Goes through the decimal text rather than multiplying by 10000, which would bring in binary
  // rounding. 0.07 gives digits "7", exponent -2 and 700 units.
  const auto d = ParseDecimal(ShortestText(value));
  if (!d) return std::nullopt;
  return ScaleRound(*d, 4);
}

// The nearest double, without the check that it reads back as the same amount; ExactMoneyDouble is
// the form that makes this check.
double MoneyDouble(std::int64_t units) { return NearestDouble(UnitsText(units)); }

bool LikeMatch(std::string_view text, std::string_view pattern) {
  const auto items = ParseLike(FoldedCodePoints(pattern));
  // A malformed pattern matches no text.
  if (!items) return false;
  const std::u32string t = FoldedCodePoints(text);
  // match[j]: the first i characters of the text match the first j items.
  std::vector<char> prev(items->size() + 1, 0), cur(items->size() + 1, 0);
  // Empty text matches an empty pattern; the loop below extends this to patterns that start with
  // stars.
  prev[0] = 1;
  for (std::size_t j = 1; j <= items->size(); ++j)
    prev[j] = prev[j - 1] && (*items)[j - 1].kind == LikeItem::Kind::Star;
  // Works row by row, one text character at a time, keeping only two rows. The time grows with
  // text length times pattern length, so several stars cause no backtracking.
  for (std::size_t i = 1; i <= t.size(); ++i) {
    cur[0] = 0;
    for (std::size_t j = 1; j <= items->size(); ++j) {
      const LikeItem& it = (*items)[j - 1];
      // A star either stands for nothing, so cur[j - 1] decides, or takes this character too, so
      // prev[j] does. Any other item uses up exactly one character.
      if (it.kind == LikeItem::Kind::Star)
        cur[j] = cur[j - 1] || prev[j];
      else
        cur[j] = prev[j - 1] && ItemMatches(it, t[i - 1]);
    }
    std::swap(prev, cur);
  }
  // After the swap, prev holds the row of the last character, or the starting row when the text is
  // empty.
  return prev[items->size()] != 0;
}

int CompareText(std::string_view a, std::string_view b) {
  // Equal bytes are equal characters: the ASCII bytes both texts start with
  // alike are passed without decoding (an ASCII byte is always a character
  // of its own), which is most of a comparison of dates, times and item
  // numbers.
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t start = 0;
  while (start < common && a[start] == b[start] && static_cast<unsigned char>(a[start]) < 0x80) ++start;
  // Both texts continue at the same offset, which is the start of a character in each, since only
  // equal ASCII bytes were passed.
  std::size_t i = start, j = start;
  while (i < a.size() && j < b.size()) {
    const char32_t ca = Fold(NextCodePoint(a, i));
    const char32_t cb = Fold(NextCodePoint(b, j));
    // The order is by folded code point, so "a" and "A" are equal, and so are the full-width forms
    // of one letter; a full-width letter is not equal to its ASCII form.
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // One text is the beginning of the other, and the shorter one sorts first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool RegisterFunctions(sqlite3* db) {
  // Deterministic lets the engine reuse a result for equal arguments, so these functions must
  // depend on nothing but their arguments.
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  // Replaces the engine's LIKE on this connection, so "*", "?" and "#" become the wildcards. The
  // chain stops at the first failure and returns false, with the functions before it already
  // registered.
  return sqlite3_create_function(db, "like", 2, flags, nullptr, FnLike, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function(db, "acc_text", 1, flags, nullptr, FnText, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function(db, "acc_long", 1, flags, nullptr, FnLong, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function(db, "acc_money", 1, flags, nullptr, FnMoney, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function(db, "acc_moperand", 1, flags, nullptr, FnMoneyOperand, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function(db, "acc_short", 1, flags, nullptr, FnShort, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function(db, "acc_byte", 1, flags, nullptr, FnByte, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function(db, "acc_single", 1, flags, nullptr, FnSingle, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function(db, "acc_double", 1, flags, nullptr, FnDouble, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function(db, "acc_bit", 1, flags, nullptr, FnBit, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function(db, "acc_msum", -1, flags, nullptr, nullptr, MoneyStep,
                                 MoneySumFinal) == SQLITE_OK &&
         sqlite3_create_function(db, "acc_mavg", -1, flags, nullptr, nullptr, MoneyStep,
                                 MoneyAverageFinal) == SQLITE_OK &&
         sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, CollateText,
                                     nullptr) == SQLITE_OK;
}

bool MoneyProductStep(__int128& value, bool first, std::int64_t units) {
  if (first) {
    // The first factor is taken as it is; there is nothing to multiply or round yet.
    value = units;
  } else {
    // A worked-out amount is rounded as a bookkeeper rounds it: a half away
    // from zero.
    const __int128 product = value * units;
    value = product / 10000;
    // Both factors lie within 64 bits, so the product fits in 128. The caller has to stop after a
    // false result, because an oversized value would break this for the next factor.
    const __int128 rest = product % 10000;
    // 1.0001 * 0.5 is 10001 * 5000 = 50005000: the quotient is 5000 and the rest 5000, exactly
    // half, so the result is 5001 units. Rounding to even, as in ScaleRound, would give 5000.
    if (2 * (rest < 0 ? -rest : rest) >= 10000) value += product < 0 ? -1 : 1;
  }
  return value <= kUnitsMax && value >= kUnitsMin;
}

MoneyResult MoneyResultOf(__int128 units) {
  MoneyResult result;
  // Tested first, because the casts to 64 bits below rely on it.
  if (units > kUnitsMax || units < kUnitsMin) {
    result.kind = MoneyResult::Kind::OutOfRange;
  } else if (units % 10000 == 0) {
    result.kind = MoneyResult::Kind::Whole;
    result.whole = static_cast<std::int64_t>(units / 10000);
  } else if (const auto d = ExactMoneyDouble(static_cast<std::int64_t>(units))) {
    result.kind = MoneyResult::Kind::Real;
    result.real = *d;
  } else {
    // Carries no value of its own; the caller writes the text from the units it passed in.
    result.kind = MoneyResult::Kind::Text;
  }
  return result;
}

std::optional<std::int64_t> WholeMoneyUnits(std::int64_t whole) {
  // The limits are divided instead of the number being multiplied, so the test itself cannot
  // overflow: 922337203685477 is the largest whole amount accepted.
  if (whole > INT64_MAX / 10000 || whole < INT64_MIN / 10000) return std::nullopt;
  return whole * 10000;
}

// Comparing two of these keys gives the same order as CompareText on the texts, because both use
// the same decoding and folding.
std::u32string TextCollationKey(std::string_view text) { return FoldedCodePoints(text); }

}  // namespace kv::dialect
