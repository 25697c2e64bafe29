#pragma once

// Texts whose characters beyond ASCII all have two bytes in UTF-8, which
// CP932 reads as half-width katakana (and kanji) as well: the texts where
// the encoding of a file, template or paste without a mark is weighed.
// Latin, Greek and Cyrillic text written in UTF-8, half-width katakana
// written in CP932 (exports of older shop programs), and texts that read
// both ways alike, each as the user wrote it, in the encoding it was
// written in, and how the rule reads it.

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "AnsiCodec.h"
#include "TextEncodingChoice.h"

namespace kvtest {

struct TwoByteText {
  const char* name;
  const char* text;           // as written, UTF-8 here
  kv::TextEncoding written;   // the encoding of the bytes
  kv::TextEncoding read;      // the encoding the rule chooses
  bool bothReadings;          // the rule says it could not be sure

  QByteArray Bytes() const {
    const QString unicode = QString::fromUtf8(text);
    if (written == kv::TextEncoding::Utf8) return unicode.toUtf8();
    const std::string ansi = WideToAnsi(unicode);
    return QByteArray(ansi.data(), static_cast<qsizetype>(ansi.size()));
  }
  // The text as the rule reads it.
  QString Reading() const {
    const QByteArray bytes = Bytes();
    return read == kv::TextEncoding::Utf8
               ? QString::fromUtf8(bytes)
               : AnsiToWide(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
};

inline const std::vector<TwoByteText>& TwoByteTexts() {
  using kv::TextEncoding;
  constexpr TextEncoding U = TextEncoding::Utf8, S = TextEncoding::Cp932;
  static const std::vector<TwoByteText> texts = {
      // Latin letters and signs in UTF-8: CP932 would read "Cafﾃｩ", "25ﾂｰC",
      // "ﾂｱ5%", "10ﾂｵF", "M6ﾃ有20", "Grﾃｶﾃ歹".
      {"an accent in a word, one line without a break", "Café", U, U, false},
      {"degrees", "25°C", U, U, false},
      {"plus-minus before a figure", "±5%", U, U, false},
      {"micro", "10µF", U, U, false},
      {"times between a figure and a letter", "M6×L20", U, U, false},
      {"two accents together inside a word", "Größe", U, U, false},
      {"a capital accent starting a word", "Ölfilter 5L\r\n", U, U, false},
      {"copyright across a blank", "<p>© 2024 Shop</p>\r\n", U, U, false},
      {"registered after a name", "Brand® Pro", U, U, false},
      {"a file of names", "code,name,price\r\nA1,Crème brûlée,450\r\nA2,Café au lait,300\r\n", U, U, false},
      {"tab text of a word with a diaeresis", "A1\tnaïve café\t1\r\n", U, U, false},
      {"greek: a unit and a word", "code,name\r\nR1,10kΩ ±5%\r\nR2,Ωμέγα\r\n", U, U, false},
      {"a cyrillic word", "мама", U, U, false},
      {"one accented word standing alone among words", "O café é bom", U, U, true},
      // A sign alone whose katakana are no syllable ("ﾂｩ", "ﾃｩ"): the sign.
      {"copyright, the only name of a file", "code,name\r\nA1,©\r\n", U, U, true},
      {"one accented letter alone in a field", "A1,é,100,1\r\n", U, U, true},
      {"copyright alone in markup", "<p>©</p>", U, U, true},
      // Half-width katakana in CP932 whose bytes are valid UTF-8 too: as
      // UTF-8 "п", "İŰ", "׼޵", "ð", "°", "μ", "ý".
      {"a katakana word of two", "ﾐｿ", S, S, true},
      {"katakana before a figure and a word of two", "code,name\r\nA1,ﾃｽ100\r\nA2,ﾐｿ\r\n", S, S, true},
      {"a katakana word of four", "ﾄｰﾅｰ\r\n", S, S, true},
      {"katakana before latin letters", "A1,ﾄｰﾅｰBK,1200\r\n", S, S, true},
      {"katakana before a figure", "A1,ﾐｿ2kg,300\r\n", S, S, true},
      {"katakana that reads as no letter", "ﾗｼﾞｵ", S, S, false},
      {"a file of katakana", "code,name\r\nA1,ﾐｿ\r\nA2,ﾄｰﾅｰ\r\nA3,ﾗｼﾞｵ\r\n", S, S, false},
      {"long vowels alone", "code,name\r\nT1,ﾃｰ\r\nT2,ﾂｰ\r\nT3,ﾎｼ\r\n", S, S, true},
      {"katakana that is no utf-8", "code,name\r\nA1,ﾃｽﾄ\r\n", S, S, false},
      // Alike either way: letters standing alone whose katakana are
      // syllables ("ﾎｱﾎｲ", "ﾃｰ") are read as katakana, the market's
      // encoding, and said to read both ways.
      {"two greek letters alone", "αβ", U, S, true},
      {"a letter alone in a field", "A1,ð,100,1\r\n", U, S, true},
  };
  return texts;
}

}  // namespace kvtest
