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
  for (std::size_t i = 0; i < bytes.size() && !invalid_; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (need_ > 0) {
      if (b < low_ || b > high_) {
        invalid_ = true;
        break;
      }
      low_ = 0x80;
      high_ = 0xBF;
      --need_;
      continue;
    }
    if (b < 0x80) continue;
    nonAscii_ = true;
    if (b >= 0xC2 && b <= 0xDF) {
      need_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need_ = 2;
      wide_ = true;  // valid or not: an invalid text is CP932 anyway
      if (b == 0xE0) low_ = 0xA0;   // no overlong form
      if (b == 0xED) high_ = 0x9F;  // no surrogate half
    } else if (b >= 0xF0 && b <= 0xF4) {
      need_ = 3;
      wide_ = true;
      if (b == 0xF0) low_ = 0x90;   // no overlong form
      if (b == 0xF4) high_ = 0x8F;  // nothing above U+10FFFF
    } else {
      invalid_ = true;  // a continuation byte without a lead, or no UTF-8 byte at all
    }
  }
}

TextEncodingChoice TextEncodingSniffer::Choice() const {
  if (markSeen_) return marked_;
  TextEncodingChoice choice;
  // A text that ended inside what could have been a mark ("\xEF\xBB", "\xFF")
  // is no UTF-8: CP932.
  if (!headDone_ || !nonAscii_ || invalid_ || need_ > 0) return choice;
  // Valid UTF-8 throughout: Japanese in it, or no CP932 (a lead byte cut off
  // by the end included).
  if (wide_ || cp932Failed_ || (cp932_ && cp932_->Holding())) choice.encoding = TextEncoding::Utf8;
  return choice;
}

void Utf8FaultFinder::Fault() {
  ++faults_;
  if (firstFaultLine_ == 0) firstFaultLine_ = line_;
}

void Utf8FaultFinder::Feed(std::string_view piece) {
  for (const char c : piece) {
    const auto b = static_cast<unsigned char>(c);
    if (need_ > 0) {
      if (b >= low_ && b <= high_) {
        low_ = 0x80;
        high_ = 0xBF;
        if (--need_ == 0 && wide_) ++wideCharacters_;
        continue;
      }
      // The character is broken off here; this byte begins anew.
      Fault();
      need_ = 0;
      low_ = 0x80;
      high_ = 0xBF;
    }
    wide_ = b >= 0xE0;
    if (b < 0x80) {
      if (b == '\n') ++line_;
    } else if (b >= 0xC2 && b <= 0xDF) {
      need_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need_ = 2;
      if (b == 0xE0) low_ = 0xA0;
      if (b == 0xED) high_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need_ = 3;
      if (b == 0xF0) low_ = 0x90;
      if (b == 0xF4) high_ = 0x8F;
    } else {
      Fault();
    }
  }
}

int Utf8FaultFinder::FaultLine() const {
  // A character cut off by the end is a fault too.
  const std::int64_t faults = faults_ + (need_ > 0 ? 1 : 0);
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
