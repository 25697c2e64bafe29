#pragma once

// Which encoding a text from outside the program is read in, by one rule for
// every such text (import files, pasted bytes, goods-page templates):
//  * a byte-order mark names it: UTF-8, UTF-16 LE or UTF-16 BE;
//  * a text without one is UTF-8 when the whole of it is valid UTF-8 and it
//    holds a character of three or four bytes (U+0800 and above), or CP932
//    cannot read it;
//  * every other text is CP932, as files of other programs on this market
//    have always been (an ASCII text reads the same either way).
// Why three bytes: Japanese text in UTF-8 is made of such characters (kana,
// kanji, full-width forms, even half-width katakana, U+FF61..U+FF9F), and
// CP932 text hardly ever is valid UTF-8. The two-byte characters of UTF-8
// (U+0080..U+07FF: Latin accents, Greek, Cyrillic, Hebrew, Arabic) are
// exactly what CP932's half-width katakana look like when read as UTF-8:
// every katakana from ﾂ to ﾟ (C2..DF) followed by one from ｡ to ｿ (A1..BF)
// is such a character, so "ﾗｼﾞｵ" (D7 BC DE B5) is valid UTF-8. Exports of
// older point-of-sale and accounting programs are often ASCII and
// half-width katakana alone, and a Japanese shop's file is far more likely
// that than UTF-8 of those scripts: such a text is read as UTF-8 only when
// CP932 cannot read it. So every text of ASCII and half-width katakana is
// CP932, and every valid UTF-8 text holding Japanese is UTF-8.
// Valid UTF-8 is RFC 3629: no overlong forms, no surrogate halves, nothing
// above U+10FFFF, and no character cut off by the end.

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

class StrictDecoder;

enum class TextEncoding { Cp932, Utf8, Utf16LE, Utf16BE };

struct TextEncodingChoice {
  TextEncoding encoding = TextEncoding::Cp932;
  int markBytes = 0;  // the byte-order mark at the start, not part of the text
};

// Looks at a text's bytes a piece at a time, from the first, for texts too
// large to be held whole. Pieces may be cut anywhere.
class TextEncodingSniffer {
 public:
  TextEncodingSniffer();
  ~TextEncodingSniffer();
  TextEncodingSniffer(const TextEncodingSniffer&) = delete;
  TextEncodingSniffer& operator=(const TextEncodingSniffer&) = delete;

  // Takes the next piece; false once the choice no longer depends on what
  // follows (a mark, or a byte that is not UTF-8), so the rest need not be
  // read.
  bool Feed(std::string_view piece);
  // The choice, after the last piece (or after Feed said false).
  TextEncodingChoice Choice() const;

 private:
  bool Settled() const { return markSeen_ || invalid_; }
  // The text's bytes after the mark's place: checked as UTF-8, and as CP932
  // while a character of three or four bytes is still to come.
  void Take(std::string_view bytes);
  void Validate(std::string_view bytes);

  char head_[3] = {};
  int headBytes_ = 0;
  bool headDone_ = false;  // the first bytes are known to be no mark
  bool markSeen_ = false;
  TextEncodingChoice marked_;
  bool nonAscii_ = false;
  bool invalid_ = false;
  bool wide_ = false;  // a character of three or four bytes was seen
  int need_ = 0;  // continuation bytes still owed by the character begun
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next one
  std::unique_ptr<StrictDecoder> cp932_;
  bool cp932Failed_ = false;
  std::string decoded_;  // room for the CP932 check's output, kept from piece to piece
};

// A text without a mark that is no valid UTF-8 as a whole but mostly is:
// UTF-8 with a few stray bytes (a byte lost or changed on the way), which
// the rule above reads as CP932 and so blames on the wrong place, or reads
// as other characters. Fed the whole text a piece at a time (pieces may be
// cut anywhere); a byte that breaks a character is counted and reading
// starts again at it. Only characters of three or four bytes speak for
// UTF-8 here, as in the rule above: CP932 text makes two-byte ones out of
// half-width katakana, and its kanji and kana make more faults than
// characters of three bytes (none of the 127,128 lines of the postcode list
// in CP932 comes near it).
class Utf8FaultFinder {
 public:
  void Feed(std::string_view piece);
  // After the last piece: the line (from 1) of the first byte that is no
  // UTF-8, when the text holds more UTF-8 characters of three or four bytes
  // than such faults; 0 for a text of another encoding and for valid UTF-8.
  int FaultLine() const;

 private:
  void Fault();

  int line_ = 1;
  int firstFaultLine_ = 0;
  std::int64_t wideCharacters_ = 0;  // complete characters of three or four bytes
  std::int64_t faults_ = 0;
  int need_ = 0;  // continuation bytes still owed by the character begun
  bool wide_ = false;  // the character begun has three or four bytes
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
