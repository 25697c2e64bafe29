#include "TextEncodingChoice.h"

#include <algorithm>

#include "AnsiCodec.h"

namespace kv {

namespace {

struct Mark {
  std::string_view bytes;
  TextEncoding encoding;
};

constexpr Mark kMarks[] = {
    {"\xEF\xBB\xBF", TextEncoding::Utf8},
    {"\xFF\xFE", TextEncoding::Utf16LE},
    {"\xFE\xFF", TextEncoding::Utf16BE},
};

}  // namespace

TextEncodingSniffer::TextEncodingSniffer() = default;

TextEncodingSniffer::~TextEncodingSniffer() = default;

bool TextEncodingSniffer::Feed(std::string_view piece) {
  if (Settled()) return false;
  // The first bytes decide about a mark; they are held until they do.
  while (!headDone_ && !piece.empty()) {
    head_[headBytes_++] = piece.front();
    piece.remove_prefix(1);
    const std::string_view head(head_, static_cast<std::size_t>(headBytes_));
    bool partOfMark = false;
    for (const Mark& m : kMarks) {
      if (head == m.bytes) {
        markSeen_ = true;
        marked_ = {m.encoding, static_cast<int>(m.bytes.size())};
        return false;
      }
      partOfMark = partOfMark || m.bytes.substr(0, head.size()) == head;
    }
    if (partOfMark) continue;
    // No mark: the held bytes are text like the rest.
    headDone_ = true;
    Take(head);
  }
  Take(piece);
  return !Settled();
}

void TextEncodingSniffer::Take(std::string_view bytes) {
  Validate(bytes);
  if (invalid_ || wide_ || cp932Failed_) return;
  if (!cp932_) {
    // ASCII is CP932 byte by byte: the check starts at the first byte
    // beyond it (most texts are settled before: ASCII alone, or Japanese).
    const auto first = std::find_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (first == bytes.end()) return;
    bytes.remove_prefix(static_cast<std::size_t>(first - bytes.begin()));
    cp932_ = std::make_unique<StrictDecoder>("CP932");
  }
  decoded_.clear();
  cp932Failed_ = !cp932_->Decode(bytes, false, decoded_);
}

void TextEncodingSniffer::Validate(std::string_view bytes) {
  using Step = Utf8Steps::Step;
  for (std::size_t i = 0; i < bytes.size() && !invalid_; ++i, ++offset_) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const Step step = utf8_.Take(b);
    switch (step) {
      case Step::Ascii:
        if (!wide_) reading_.Take(b);
        if (b == '\n') {
          ++line_;
          lineStart_ = offset_ + 1;
        }
        break;
      case Step::Complete:
        if (!wide_) reading_.Take(utf8_.Code());
        break;
      case Step::Continuation:
        break;
      case Step::Broken:
        invalid_ = true;
        break;
      case Step::Lead:
      case Step::Invalid:
        if (!nonAscii_) {
          firstNonAscii_ = offset_;
          firstNonAsciiLine_ = line_;
          firstNonAsciiLineStart_ = lineStart_;
        }
        nonAscii_ = true;
        if (step == Step::Invalid)
          invalid_ = true;
        else if (utf8_.Size() >= 3)
          wide_ = true;  // valid or not: an invalid text is CP932 anyway
        break;
    }
  }
}

TextEncodingChoice TextEncodingSniffer::Choice() const {
  if (markSeen_) return marked_;
  TextEncodingChoice choice;
  choice.firstNonAscii = firstNonAscii_;
  choice.firstNonAsciiLine = firstNonAsciiLine_;
  choice.firstNonAsciiLineStart = firstNonAsciiLineStart_;
  // A text that ended inside what could have been a mark ("\xEF\xBB", "\xFF")
  // is no UTF-8: CP932.
  if (!headDone_ || !nonAscii_ || invalid_ || utf8_.Owed() > 0) return choice;
  // Valid UTF-8 throughout: Japanese in it, or no CP932 (a lead byte cut off
  // by the end included).
  if (wide_ || cp932Failed_ || (cp932_ && cp932_->Holding())) {
    choice.encoding = TextEncoding::Utf8;
    return choice;
  }
  // Two-byte characters that CP932 reads as half-width katakana too.
  const TwoByteReading::Score score = reading_.Result();
  if (score.odd) return choice;
  const int forUtf8 = score.words + score.noKatakana;
  const int forCp932 = score.loose - score.noKatakana;
  if (forUtf8 > 0 && forUtf8 >= forCp932) choice.encoding = TextEncoding::Utf8;
  choice.bothReadings = score.loose > 0;
  const int forChoice = std::max(forUtf8, forCp932), forOther = std::min(forUtf8, forCp932);
  choice.farLikelier = choice.bothReadings && forChoice >= 3 && forChoice >= 3 * forOther;
  return choice;
}

namespace {

using Kind = TwoByteReading::Kind;

// The kind of a character beyond ASCII.
Kind KindOf(char32_t c) {
  if (c < 0xA0) return Kind::Odd;  // C1 controls
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return Kind::Sign;
  if (c < 0x250) return Kind::Latin;  // Latin-1 letters, Latin Extended-A and -B
  if (c < 0x300) return Kind::Odd;    // IPA and spacing modifiers
  if (c < 0x370) return Kind::Latin;  // combining accents (text in decomposed form)
  if (c == 0x386 || (c >= 0x388 && c <= 0x3CE)) return Kind::Greek;
  if (c >= 0x400 && c < 0x500) return Kind::Cyrillic;
  return Kind::Odd;
}

bool IsTwoByte(Kind k) { return k >= Kind::Sign; }

// Whether the two bytes of a two-byte UTF-8 character, read as two
// half-width katakana, are a syllable katakana writes: a small vowel or
// small ya, yu, yo (ｧ..ｮ) only follows the kana that take it (ﾂｧ, ﾃｨ, ﾄｩ,
// ﾌｪ, ﾆｬ, ...); every other kana (ｦ, ｯ, ｰ, ｱ..ｿ, the punctuation ｡..･)
// may follow any. A second byte below ｡ is no katakana at all.
bool IsKatakanaSyllable(char32_t c) {
  const unsigned first = 0xC0u | (c >> 6);
  const unsigned second = 0x80u | (c & 0x3Fu);
  if (second < 0xA1) return false;
  if (second < 0xA7 || second > 0xAE) return true;
  // The kana before each small one, as bytes (ﾂ C2, ﾃ C3, ﾄ C4, ﾆ C6,
  // ﾋ CB, ﾌ CC, ﾐ D0, ﾘ D8, ﾞ DE, ﾟ DF: ｳﾞｧ, ﾃﾞｨ, ﾄﾞｩ, ｷﾞｬ, ﾋﾟｭ ...).
  static constexpr const char* kTakers[8] = {
      "\xC2\xCC\xDE",                      // ｧ: ﾂｧ ﾌｧ ﾞｧ
      "\xC2\xC3\xCC\xDE",                  // ｨ: ﾂｨ ﾃｨ ﾌｨ ﾞｨ
      "\xC4\xDE",                          // ｩ: ﾄｩ ﾞｩ
      "\xC2\xCC\xDE",                      // ｪ: ﾂｪ ﾌｪ ﾞｪ
      "\xC2\xCC\xDE",                      // ｫ: ﾂｫ ﾌｫ ﾞｫ
      "\xC6\xCB\xD0\xD8\xDE\xDF",          // ｬ: ﾆｬ ﾋｬ ﾐｬ ﾘｬ ﾞｬ ﾟｬ
      "\xC3\xC6\xCB\xCC\xD0\xD8\xDE\xDF",  // ｭ: ﾃｭ ﾆｭ ﾋｭ ﾌｭ ﾐｭ ﾘｭ ﾞｭ ﾟｭ
      "\xC6\xCB\xD0\xD8\xDE\xDF",          // ｮ: ﾆｮ ﾋｮ ﾐｮ ﾘｮ ﾞｮ ﾟｮ
  };
  return std::string_view(kTakers[second - 0xA7]).find(static_cast<char>(first)) !=
         std::string_view::npos;
}

}  // namespace

void TwoByteReading::TakeAny(char32_t c) {
  const Kind kind = c < 0x80 ? AsciiKind(c) : KindOf(c);
  if (ended_) {
    Count(cluster_, kind, score_);
    ended_ = false;
  }
  if (IsTwoByte(kind)) {
    if (!inCluster_) {
      inCluster_ = true;
      cluster_ = Cluster{};
      cluster_.kind = kind;
      cluster_.before = last_;
      cluster_.beforeThat = beforeLast_;
    } else if (cluster_.kind != kind) {
      cluster_.kind = cluster_.kind == Kind::Odd || kind == Kind::Odd ? Kind::Odd : Kind::Other;
    }
    ++cluster_.size;
    cluster_.syllables = cluster_.syllables && IsKatakanaSyllable(c);
  } else if (inCluster_) {
    inCluster_ = false;
    cluster_.after = kind;
    ended_ = true;
  }
  beforeLast_ = last_;
  last_ = kind;
}

bool TwoByteReading::InWord(const Cluster& c, Kind afterThat) {
  const auto alnum = [](Kind k) { return k == Kind::Letter || k == Kind::Digit; };
  const bool touchBefore = alnum(c.before);
  const bool touchAfter = alnum(c.after);
  if (c.size > 1) {
    if ((c.kind == Kind::Greek || c.kind == Kind::Cyrillic) && c.size >= 3) return true;
    return touchBefore && touchAfter;
  }
  switch (c.kind) {
    case Kind::Latin:
      return c.before == Kind::Letter || c.after == Kind::Letter;
    case Kind::Greek:
      return touchBefore || touchAfter;
    case Kind::Sign:
      return touchBefore || touchAfter || (c.before == Kind::Blank && alnum(c.beforeThat)) ||
             (c.after == Kind::Blank && alnum(afterThat));
    default:
      return false;
  }
}

void TwoByteReading::Count(const Cluster& c, Kind afterThat, Score& score) {
  if (c.kind == Kind::Odd) {
    score.odd = true;
  } else if (InWord(c, afterThat)) {
    ++score.words;
  } else {
    ++score.loose;
    if (!c.syllables) ++score.noKatakana;
  }
}

TwoByteReading::Score TwoByteReading::Result() const {
  Score score = score_;
  if (inCluster_) {
    Cluster c = cluster_;
    c.after = Kind::Other;  // the text's end reads as a separator
    Count(c, Kind::Other, score);
  } else if (ended_) {
    Count(cluster_, Kind::Other, score);
  }
  return score;
}

void Utf8FaultFinder::Fault() {
  ++faults_;
  if (firstFaultLine_ == 0) firstFaultLine_ = line_;
}

void Utf8FaultFinder::Feed(std::string_view piece) {
  using Step = Utf8Steps::Step;
  for (const char c : piece) {
    const auto b = static_cast<unsigned char>(c);
    Step step = utf8_.Take(b);
    if (step == Step::Broken) {
      // The character is broken off here; this byte begins anew.
      Fault();
      step = utf8_.Take(b);
    }
    if (step == Step::Ascii && b == '\n') ++line_;
    if (step == Step::Complete && utf8_.Size() >= 3) ++wideCharacters_;
    if (step == Step::Invalid) Fault();
  }
}

int Utf8FaultFinder::FaultLine() const {
  // A character cut off by the end is a fault too.
  const std::int64_t faults = faults_ + (utf8_.Owed() > 0 ? 1 : 0);
  if (faults == 0 || wideCharacters_ <= faults) return 0;
  return firstFaultLine_ != 0 ? firstFaultLine_ : line_;
}

TextEncodingChoice ChooseTextEncoding(std::string_view bytes) {
  TextEncodingSniffer sniffer;
  sniffer.Feed(bytes);
  return sniffer.Choice();
}

const char* TextEncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return "UTF-8";
    case TextEncoding::Utf16LE:
      return "UTF-16LE";
    case TextEncoding::Utf16BE:
      return "UTF-16BE";
    case TextEncoding::Cp932:
      break;
  }
  return "CP932";
}

}  // namespace kv
