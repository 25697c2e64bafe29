#pragma once

// The code page of the files that other programs read and write (CSV, tab
// text, PDF text, files of the free edition): CP932 (Shift_JIS with the
// vendor extensions). Everything inside the program is Unicode; these two
// routines are the only place where text crosses that boundary.

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

// Unicode text to CP932 bytes. A character that CP932 cannot hold becomes
// one '?'; `replaced`, when given, receives how many characters did.
std::string WideToAnsi(const QString& text, std::size_t* replaced = nullptr);

// CP932 bytes to Unicode. A byte sequence that is not valid CP932 becomes
// one U+FFFD per offending byte.
QString AnsiToWide(std::string_view bytes);


// CP932 bytes to Unicode, refusing what is not CP932 instead of replacing it.
// False at the first byte that does not begin a valid character (a lead byte
// without its trail byte at the end included): badOffset is then that
// byte's offset and text holds what was decoded before it.
bool AnsiToWideStrict(std::string_view bytes, QString& text, std::size_t& badOffset);

namespace kv {

// The same strict decoding for any encoding iconv knows by name ("CP932",
// "UTF-8", "UTF-16LE", "UTF-16BE"); false when the encoding is unknown (with
// badOffset 0 and an empty text).
bool DecodeStrict(std::string_view bytes, const char* encoding, QString& text,
                  std::size_t& badOffset);

// The same strict decoding to UTF-8, a piece of the input at a time, for
// inputs too large to be held whole. A character cut off by the end of a
// piece is held back and decoded with the next piece.
class StrictDecoder {
 public:
  explicit StrictDecoder(const char* encoding);
  ~StrictDecoder();
  StrictDecoder(const StrictDecoder&) = delete;
  StrictDecoder& operator=(const StrictDecoder&) = delete;

  // False when the encoding is unknown.
  bool Ok() const;
  // Appends the UTF-8 of `bytes` to `utf8`. False at the first byte that
  // does not begin a valid character (with `last`, a character cut off by
  // the end included): `utf8` then ends with what was decoded before it.
  bool Decode(std::string_view bytes, bool last, std::string& utf8);
  // A character begun by the last piece and not ended yet (held back).
  bool Holding() const { return !held_.empty(); }

 private:
  void* cd_;
  std::string held_;  // the start of a character cut off by the last piece
};

}  // namespace kv
