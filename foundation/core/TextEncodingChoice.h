#pragma once

// Which encoding a text from outside the program is read in, by one rule for
// every such text (import files, pasted bytes, goods-page templates):
//  * a byte-order mark names it: UTF-8, UTF-16 LE or UTF-16 BE;
//  * a text without one is UTF-8 when the whole of it is valid UTF-8 and it
//    holds a character of three or four bytes (U+0800 and above), or CP932
//    cannot read it;
//  * a valid UTF-8 text whose characters beyond ASCII all have two bytes,
//    and which CP932 reads as well, is read the way it reads as ordinary
//    text (below);
//  * every other text is CP932, as files of other programs on this market
//    have always been (an ASCII text reads the same either way).
// Why three bytes: Japanese text in UTF-8 is made of such characters (kana,
// kanji, full-width forms, even half-width katakana, U+FF61..U+FF9F), and
// CP932 text hardly ever is valid UTF-8. The two-byte characters of UTF-8
// (U+0080..U+07FF: Latin accents, Greek, Cyrillic, Hebrew, Arabic) are
// exactly what CP932's half-width katakana look like when read as UTF-8:
// every katakana from ﾂ to ﾟ (C2..DF) followed by one from ｡ to ｿ (A1..BF)
// is such a character, so "ﾗｼﾞｵ" (D7 BC DE B5) is valid UTF-8, and "é"
// (C3 A9) is "ﾃｩ" in CP932.
//
// Such a text is weighed as UTF-8, character cluster by cluster (a cluster:
// two-byte characters one after another):
//  * a character that is no Latin letter (with its combining accents), no
//    sign of Latin-1 (¡..¿, × and ÷), no Greek and no Cyrillic letter (C1
//    controls, IPA, Hebrew, Arabic, ...: where katakana such as "ﾗｼﾞｵ" land)
//    makes the text CP932;
//  * a cluster is part of a word or figure when it stands against an ASCII
//    letter or digit: one Latin letter beside a letter ("Café"; beside
//    digits alone it is katakana before a figure: "ﾃｽ100" is "ý100"), one
//    Greek letter on either side ("10kΩ", "100Ω"), one sign on either side
//    or across one blank ("25°C", "±5%", "© 2024"), longer clusters on both
//    sides ("Größe"); three or more Greek or Cyrillic letters are a word of
//    their own;
//  * any other cluster stands loose: one such character between separators
//    may be a letter or sign as well as a half-width katakana pair, and a
//    single Cyrillic letter never belongs to a Latin word ("ﾐｿ" is "п").
//    A loose cluster is weighed by its katakana: where each pair is a
//    syllable that katakana writes ("ﾐｿ", "ﾄｰ", "ﾃｨ", "ﾆｬ") it speaks for
//    CP932; where a small kana follows a kana that never takes it ("ﾂｩ" is
//    "©", "ﾃｩ" is "é") it speaks for UTF-8, as a word does.
// With clusters speaking for UTF-8 and none for CP932 the text is UTF-8;
// with none for UTF-8 it is CP932; with both, the more of them decide
// (UTF-8 on a tie). Where clusters stand loose the rule cannot be sure, and
// the choice says so (bothReadings), with where the first character beyond
// ASCII stands, so that a reader can show the other reading (and read the
// text in it). Where at least three clusters speak for the choice and at
// least three times as many as for the other reading, the choice is far
// likelier (farLikelier): a reading kept from another text, such as the
// last file of an import pattern, then yields to it.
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
  // The text reads as UTF-8 and as CP932 and the rule was not sure:
  // `encoding` is the likelier of the two.
  bool bothReadings = false;
  // With bothReadings: the weighing speaks far more for `encoding` than for
  // the other reading.
  bool farLikelier = false;
  // Where the text's first byte beyond ASCII stands (bytes from the start;
  // everything before it reads alike either way), the line it is on (from
  // 1) and where that line begins; -1 and 0 for an ASCII text.
  std::int64_t firstNonAscii = -1;
  int firstNonAsciiLine = 0;
  std::int64_t firstNonAsciiLineStart = 0;
};

// The bytes of UTF-8 (RFC 3629) one at a time: where a character begins,
// goes on and ends, and the bytes that cannot stand where they stand. The
// one reading of UTF-8 byte ranges behind the rule above and the search for
// stray bytes.
class Utf8Steps {
 public:
  enum class Step : std::uint8_t {
    Ascii,         // a character of one byte
    Lead,          // the first byte of a longer character
    Continuation,  // a byte inside it
    Complete,      // the last byte of it: Code() is the character
    Broken,        // a continuation was owed and this byte is none: the
                   // character begun is dropped and this byte not taken
    Invalid,       // no UTF-8 byte here (a continuation without a lead,
                   // C0, C1, F5..FF)
  };
  Step Take(unsigned char b) {
    if (owed_ > 0) {
      if (b < low_ || b > high_) {
        Reset();
        return Step::Broken;
      }
      low_ = 0x80;
      high_ = 0xBF;
      code_ = (code_ << 6) | (b & 0x3Fu);
      return --owed_ == 0 ? Step::Complete : Step::Continuation;
    }
    code_ = b;
    if (b < 0x80) {
      size_ = 1;
      return Step::Ascii;
    }
    if (b >= 0xC2 && b <= 0xDF) {
      Begin(2, b & 0x1Fu);
    } else if (b >= 0xE0 && b <= 0xEF) {
      Begin(3, b & 0x0Fu);
      if (b == 0xE0) low_ = 0xA0;   // no overlong form
      if (b == 0xED) high_ = 0x9F;  // no surrogate half
    } else if (b >= 0xF0 && b <= 0xF4) {
      Begin(4, b & 0x07u);
      if (b == 0xF0) low_ = 0x90;   // no overlong form
      if (b == 0xF4) high_ = 0x8F;  // nothing above U+10FFFF
    } else {
      return Step::Invalid;
    }
    return Step::Lead;
  }
  // The character of the last Complete (or Ascii) step.
  char32_t Code() const { return code_; }
  // The bytes of the character begun or completed last.
  int Size() const { return size_; }
  // Continuation bytes still owed by the character begun.
  int Owed() const { return owed_; }

 private:
  void Begin(int size, char32_t bits) {
    size_ = size;
    owed_ = size - 1;
    code_ = bits;
  }
  void Reset() {
    owed_ = 0;
    low_ = 0x80;
    high_ = 0xBF;
  }

  int owed_ = 0;
  int size_ = 0;
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next byte
  char32_t code_ = 0;
};

// How the two-byte characters of a valid UTF-8 text read (the weighing of
// the rule above), fed one character at a time.
class TwoByteReading {
 public:
  enum class Kind : std::uint8_t { Letter, Digit, Blank, Other, Sign, Latin, Greek, Cyrillic, Odd };

  // The next character of the text (any code point). ASCII between
  // clusters only moves the two characters kept before the next one.
  void Take(char32_t c) {
    if (c < 0x80 && !inCluster_ && !ended_) {
      beforeLast_ = last_;
      last_ = AsciiKind(c);
      return;
    }
    TakeAny(c);
  }
  struct Score {
    bool odd = false;  // a character that is no letter or sign of the rule
    int words = 0;     // clusters in words or figures
    int loose = 0;     // clusters standing loose
    int noKatakana = 0;  // of those, clusters whose katakana are no syllables
  };
  // The score once the text ends here.
  Score Result() const;

 private:
  struct Cluster {
    int size = 0;
    Kind kind = Kind::Other;  // its characters' kind; Other when they differ
    Kind before = Kind::Other, beforeThat = Kind::Other;
    Kind after = Kind::Other;
    bool syllables = true;  // each character's bytes are a katakana syllable
  };
  static Kind AsciiKind(char32_t c) {
    if (c >= '0' && c <= '9') return Kind::Digit;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return Kind::Letter;
    return c == ' ' ? Kind::Blank : Kind::Other;
  }
  void TakeAny(char32_t c);
  // The cluster, given what follows it and what follows that.
  static bool InWord(const Cluster& c, Kind afterThat);
  static void Count(const Cluster& c, Kind afterThat, Score& score);

  Score score_;
  Kind last_ = Kind::Other, beforeLast_ = Kind::Other;  // the text's start reads as a separator
  bool inCluster_ = false;
  Cluster cluster_;
  bool ended_ = false;  // cluster_ has ended, one more character is awaited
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
  Utf8Steps utf8_;
  TwoByteReading reading_;
  std::int64_t offset_ = 0;  // bytes of the text validated
  int line_ = 1;
  std::int64_t lineStart_ = 0;
  std::int64_t firstNonAscii_ = -1;
  int firstNonAsciiLine_ = 0;
  std::int64_t firstNonAsciiLineStart_ = 0;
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
  Utf8Steps utf8_;
};

TextEncodingChoice ChooseTextEncoding(std::string_view bytes);
inline TextEncodingChoice ChooseTextEncoding(const QByteArray& bytes) {
  return ChooseTextEncoding(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The encoding's name as the converters know it ("CP932", "UTF-8",
// "UTF-16LE", "UTF-16BE").
const char* TextEncodingName(TextEncoding encoding);

}  // namespace kv
