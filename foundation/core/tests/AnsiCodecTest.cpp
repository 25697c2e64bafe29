/*
 * Checks the conversion between QString and CP932 bytes in both directions, and what becomes of
 * input that the other side cannot hold. WideToAnsi and AnsiToWide carry on past bad input,
 * whereas AnsiToWideStrict stops there, keeps what came before and reports the byte offset. The
 * table tests print a case's name on failure to tell which row broke.
 */
#include <gtest/gtest.h>

#include "AnsiCodec.h"

namespace {

struct CodecCase {
  const char* name;
  QString text;
  std::string bytes;
};

}  // namespace

TEST(AnsiCodec, RoundTripsWhatCp932Holds) {
  const CodecCase cases[] = {
      {"ascii", QStringLiteral("abc,123\r\n"), "abc,123\r\n"},
      {"kanji", QStringLiteral("在庫"), std::string("\x8D\xDD\x8C\xC9", 4)},
      {"vendor symbols", QStringLiteral("①～－"), std::string("\x87\x40\x81\x60\x81\x7C", 6)},
      {"half-width kana", QStringLiteral("ｱｲ"), std::string("\xB1\xB2", 2)},
      {"empty", QString(), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideToAnsi(c.text), c.bytes) << c.name;
    EXPECT_EQ(AnsiToWide(c.bytes), c.text) << c.name;
  }
}

TEST(AnsiCodec, UnmappableCharacterBecomesOneQuestionMark) {
  // U+1F600 is a surrogate pair in UTF-16 and must cost one '?', not two.
  EXPECT_EQ(WideToAnsi(QString::fromUtf8("a\xF0\x9F\x98\x80" "b")), "a?b");
  EXPECT_EQ(WideToAnsi(QString::fromUtf8("€在")), std::string("?\x8D\xDD", 3));
}

TEST(AnsiCodec, BrokenBytesDoNotSwallowTheRest) {
  // A lone lead byte at the end and an invalid trail byte.
  const QString text = AnsiToWide(std::string("ab\x81", 3));
  EXPECT_TRUE(text.startsWith(QStringLiteral("ab")));
  EXPECT_EQ(text.size(), 3);
  // A blank (0x20) cannot be a trail byte, so it must come out as a character of its own: of the
  // bytes 81 20 78 the last two give the blank and x.
  EXPECT_EQ(AnsiToWide(std::string("\x81\x20x", 3)).right(2), QStringLiteral(" x"));
}

TEST(AnsiCodec, StrictDecodingStopsAtTheFirstBadByte) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::size_t offset;
    QString before;  // what was decoded before the bad byte, or all of it
  };
  const Case cases[] = {
      {"valid", std::string("\x87\x40\x81\x60\x5C"), true, 0, QStringLiteral("①～\\")},
      {"lone lead byte at the end", std::string("ab\x81"), false, 2, QStringLiteral("ab")},
      {"lead byte before a blank", std::string("\x8D\xDD\x82\x20x"), false, 2, QStringLiteral("在")},
  };
  for (const auto& c : cases) {
    QString text;
    // Starts at a value that no case expects, so an offset left unwritten fails the refused cases.
    std::size_t offset = 99;
    EXPECT_EQ(AnsiToWideStrict(c.bytes, text, offset), c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(offset, c.offset) << c.name;
    }
    EXPECT_EQ(text, c.before) << c.name;
  }
}
