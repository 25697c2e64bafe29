#pragma once

// Number texts of the edit boxes: reading what a user typed, and printing
// with a printf-style pattern that a window gives a box.
//
// Everything here is independent of the process locale: the decimal point
// is '.', and ',' is a thousands separator that the readers drop.

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kv {

// What a box shows on entering and leaving (not the value getters):
// Real: empty or 65 characters and more -> none; otherwise every ',' goes
// and the longest leading decimal number is read ("12abc" -> 12), a text
// without one reads as 0. A number beyond the range of a double -> none.
std::optional<double> ReadDisplayReal(const QString& text);
// Integer: empty or more than 32 characters -> none; ',' is skipped, '-'
// counts only as the first character, digits are taken, anything else
// -> none; "-" alone is 0; a number beyond 32 bits -> none.
std::optional<std::int32_t> ReadDisplayInt(const QString& text);

// The value getters. The text (already trimmed) with every ',' removed must
// be one whole number: optional sign, digits, nothing after them.
// ReadIntValue holds values beyond 32 bits at the nearest 32-bit value;
// ReadRealValue takes digits, a point and an exponent and gives no value
// for a number beyond the range of a double.
std::optional<std::int32_t> ReadIntValue(const QString& text);
std::optional<double> ReadRealValue(const QString& text);

// Kind of value a printf-style pattern prints.
enum class PrintfKind { Invalid, Real, Integer };

// A pattern is usable when it holds exactly one conversion: f e g E G F a
// (Real) or d i u x X o (Integer), with flags, width, precision and an
// optional 'l'; "%%" is a plain percent sign. '*', other lengths and other
// conversions make it Invalid.
PrintfKind PrintfPatternKind(const QString& pattern);

// The value printed with the pattern; none when the pattern is not of the
// right kind or printing fails. Integer patterns print the 32-bit value, so
// %u and %x show a negative number as its unsigned 32-bit form.
std::optional<QString> PrintfReal(const QString& pattern, double value);
std::optional<QString> PrintfInt(const QString& pattern, std::int32_t value);

// The characters of figures and codes as the boxes take them, typed,
// committed by an input method or pasted: an input method in full-width
// mode gives '０'-'９', '－', '，' and '．', which go in as their ASCII
// forms. Any other character comes back as it is, for the box's own rule
// to judge.
QChar NumberBoxChar(QChar c);
// A character of a code of digits (postcode, telephone or fax number): as
// NumberBoxChar, and every dash an input method gives between the groups
// (ー, ｰ, ‐, ‑, ‒, –, —, ―, −, ﹣, －) as '-'.
QChar DigitCodeChar(QChar c);
// The text with every character through NumberBoxChar.
QString NumberBoxText(const QString& text);

// The length of the decimal number at `start` of `s`: sign, digits, point,
// digits, an exponent when digits follow its letter. 0 when there are no
// digits.
std::size_t DecimalLength(std::string_view s, std::size_t start = 0);

}  // namespace kv
