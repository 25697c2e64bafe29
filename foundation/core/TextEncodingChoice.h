#pragma once

// Which encoding a text from outside the program is read in, by one rule for
// every such text (import files, pasted bytes, goods-page templates):
//  * a byte-order mark names it: UTF-8, UTF-16 LE or UTF-16 BE;
//  * a text without one is UTF-8 when the whole of it is valid UTF-8 and it
//    holds a byte above ASCII (Japanese text in CP932 is almost never valid
//    UTF-8);
//  * every other text is CP932, as files of other programs on this market
//    have always been (an ASCII text reads the same either way).
// Valid UTF-8 is RFC 3629: no overlong forms, no surrogate halves, nothing
// above U+10FFFF, and no character cut off by the end.

#include <QByteArray>
#include <cstdint>
#include <string_view>

namespace kv {

enum class TextEncoding { Cp932, Utf8, Utf16LE, Utf16BE };

struct TextEncodingChoice {
  TextEncoding encoding = TextEncoding::Cp932;
  int markBytes = 0;  // the byte-order mark at the start, not part of the text
};

// Looks at a text's bytes a piece at a time, from the first, for texts too
// large to be held whole. Pieces may be cut anywhere.
class TextEncodingSniffer {
 public:
  // Takes the next piece; false once the choice no longer depends on what
  // follows (a mark, or a byte that is not UTF-8), so the rest need not be
  // read.
  bool Feed(std::string_view piece);
  // The choice, after the last piece (or after Feed said false).
  TextEncodingChoice Choice() const;

 private:
  bool Settled() const { return markSeen_ || invalid_; }
  void Validate(std::string_view bytes);

  char head_[3] = {};
  int headBytes_ = 0;
  bool headDone_ = false;  // the first bytes are known to be no mark
  bool markSeen_ = false;
  TextEncodingChoice marked_;
  bool nonAscii_ = false;
  bool invalid_ = false;
  int need_ = 0;  // continuation bytes still owed by the character begun
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next one
};

// A text without a mark that is no valid UTF-8 as a whole but mostly is:
// UTF-8 with a few stray bytes (a byte lost or changed on the way), which
// the rule above reads as CP932 and so blames on the wrong place. Fed the
// whole text a piece at a time (pieces may be cut anywhere); a byte that
// breaks a character is counted and reading starts again at it.
class Utf8FaultFinder {
 public:
  void Feed(std::string_view piece);
  // After the last piece: the line (from 1) of the first byte that is no
  // UTF-8, when the text holds more UTF-8 characters beyond ASCII than such
  // faults; 0 for a text of another encoding and for valid UTF-8.
  int FaultLine() const;

 private:
  void Fault();

  int line_ = 1;
  int firstFaultLine_ = 0;
  std::int64_t characters_ = 0;  // complete characters beyond ASCII
  std::int64_t faults_ = 0;
  int need_ = 0;  // continuation bytes still owed by the character begun
  unsigned char low_ = 0x80, high_ = 0xBF;
};

TextEncodingChoice ChooseTextEncoding(std::string_view bytes);
inline TextEncodingChoice ChooseTextEncoding(const QByteArray& bytes) {
  return ChooseTextEncoding(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The encoding's name as the converters know it ("CP932", "UTF-8",
// "UTF-16LE", "UTF-16BE").
const char* TextEncodingName(TextEncoding encoding);

}  // namespace kv
