#pragma once

// printf-style formatting of the texts of messages.
//
// The format is always a string literal of the program (MessageFormat only
// takes a literal, checked when compiling): a text typed by the user or read
// from a file goes in as a value and is shown as it stands, "%s" and all.
//
// Values are taken with their type. Conversions:
//   %s %ls %S          a text (QString, UTF-8 char*, char16_t*, std::string ...)
//   %d %i %u %x %X %o  an integer (or an enum); %c a character code
//   %f %F %e %E %g %G  a floating-point number or an integer
//   %%                 a percent sign
// with the flags - 0 + blank #, a width and a precision (%5d, %05d, %-8s,
// %.2f, %.3s); length modifiers (h l ll L z j t I32 I64) are accepted and
// have no effect: the value prints as the value it holds (%u and %x print a
// negative value in two's complement of its own width, as C does). Numbers
// never depend on the process locale.
//
// A conversion whose value is missing or of the wrong kind (a text for %d, a
// number for %s, a floating-point number for %d), or that is not listed
// above (%p, %n, '*' widths), is copied unchanged into the result; in debug
// builds the mismatch is reported as a warning.
//
// The result holds at most kMaxMessageLength UTF-16 code units. A longer one
// first loses the middle of its longest text values, marked "…" (a pasted
// name of thousands of characters leaves the words around it whole); what
// is still too long is cut there, never between the two halves of a
// surrogate pair.

#include <QString>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace kv {

inline constexpr qsizetype kMaxMessageLength = 511;

// A format: a UTF-8 string literal.
class MessageFormat {
 public:
  template <std::size_t N>
  consteval MessageFormat(const char (&literal)[N]) : text_(literal), size_(N - 1) {}  // NOLINT: implicit by design

  std::string_view View() const { return {text_, size_}; }

 private:
  const char* text_;
  std::size_t size_;
};

// One value of a message.
class MessageArg {
 public:
  enum class Kind { Text, Signed, Unsigned, Floating };

  MessageArg(const QString& text) : kind_(Kind::Text), text_(text) {}  // NOLINT
  MessageArg(QStringView text) : kind_(Kind::Text), text_(text.toString()) {}  // NOLINT
  MessageArg(const char* utf8) : kind_(Kind::Text), text_(QString::fromUtf8(utf8)) {}  // NOLINT
  MessageArg(const std::string& utf8) : kind_(Kind::Text), text_(QString::fromStdString(utf8)) {}  // NOLINT
  MessageArg(const char16_t* text) : kind_(Kind::Text), text_(text ? QString::fromUtf16(text) : QString()) {}  // NOLINT
  MessageArg(const std::u16string& text) : kind_(Kind::Text), text_(QString::fromStdU16String(text)) {}  // NOLINT
  MessageArg(const wchar_t* text) : kind_(Kind::Text), text_(text ? QString::fromWCharArray(text) : QString()) {}  // NOLINT

  template <std::integral T>
  MessageArg(T value) : bits_(static_cast<int>(sizeof(T) * 8)) {  // NOLINT
    if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::Signed;
      signed_ = value;
    } else {
      kind_ = Kind::Unsigned;
      unsigned_ = value;
    }
  }
  template <class T>
    requires std::is_enum_v<T>
  MessageArg(T value) : MessageArg(static_cast<std::underlying_type_t<T>>(value)) {}  // NOLINT
  template <std::floating_point T>
  MessageArg(T value) : kind_(Kind::Floating), floating_(static_cast<double>(value)) {}  // NOLINT

  Kind GetKind() const { return kind_; }
  const QString& Text() const { return text_; }
  std::int64_t Signed() const { return signed_; }
  std::uint64_t Unsigned() const { return unsigned_; }
  double Floating() const { return floating_; }
  // Width in bits of an integer value's own type.
  int Bits() const { return bits_; }

 private:
  Kind kind_ = Kind::Signed;
  QString text_;
  std::int64_t signed_ = 0;
  std::uint64_t unsigned_ = 0;
  double floating_ = 0.0;
  int bits_ = 64;
};

// The formatted text within kMaxMessageLength (see above).
QString FormatMessageText(MessageFormat format, std::initializer_list<MessageArg> args);

// The same without the cut.
QString FormatMessageTextUncut(MessageFormat format, std::initializer_list<MessageArg> args);

// The text in at most `most` code units: its start and end around "…",
// never inside a surrogate pair; a text that fits is returned as it is.
QString ElideMessageValue(const QString& text, qsizetype most);

// The text cut at most code units, never inside a surrogate pair.
QString CutMessageText(const QString& text, qsizetype most = kMaxMessageLength);

}  // namespace kv
