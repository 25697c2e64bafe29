#include "AnsiCodec.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace {

// One iconv descriptor per call: the converters are cheap to open and this
// keeps the routines safe to call from any thread.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (ok()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts one piece; returns false when the input could not be converted
// as a whole (then nothing is appended).
bool ConvertPiece(iconv_t cd, const char* in, size_t len, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string buf(len * 4 + 8, '\0');
  char* src = const_cast<char*>(in);
  size_t srcLeft = len;
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
  if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
  out.append(buf.data(), buf.size() - dstLeft);
  return true;
}

}  // namespace

std::string WideToAnsi(const QString& text, std::size_t* replaced) {
  std::string out;
  if (replaced) *replaced = 0;
  if (text.isEmpty()) return out;
  IconvHandle cd("CP932", "UTF-8");
  if (!cd.ok()) return out;
  out.reserve(static_cast<size_t>(text.size()) * 2);
  // Convert character by character (surrogate pairs stay together) so that
  // an unmappable character costs exactly one '?'.
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    // Fast path: a run of ASCII is the same in both encodings.
    const QChar c = text.at(i);
    if (c.unicode() < 0x80) {
      out.push_back(static_cast<char>(c.unicode()));
      ++i;
      continue;
    }
    const qsizetype len = (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    const QByteArray utf8 = text.mid(i, len).toUtf8();
    if (!ConvertPiece(cd.get(), utf8.constData(), static_cast<size_t>(utf8.size()), out)) {
      out.push_back('?');
      if (replaced) ++*replaced;
    }
    i += len;
  }
  return out;
}

QString AnsiToWide(std::string_view bytes) {
  if (bytes.empty()) return {};
  IconvHandle cd("UTF-8", "CP932");
  if (!cd.ok()) return {};
  std::string utf8;
  utf8.reserve(bytes.size() * 2);
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      utf8.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    // Lead bytes of double-byte characters; everything else is one byte
    // (half-width katakana 0xA1-0xDF).
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    const size_t len = (lead && i + 1 < bytes.size()) ? 2 : 1;
    if (!ConvertPiece(cd.get(), bytes.data() + i, len, utf8)) {
      utf8.append("\xEF\xBF\xBD");
      i += 1;
      continue;
    }
    i += len;
  }
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}


namespace kv {

bool DecodeStrict(std::string_view bytes, const char* encoding, QString& text,
                  std::size_t& badOffset) {
  text.clear();
  badOffset = 0;
  IconvHandle cd("UTF-8", encoding);
  if (!cd.ok()) return false;
  // The whole input in one pass, through an output buffer of fixed size:
  // iconv stops at the first sequence it cannot convert (EILSEQ) or that is
  // cut off by the end of the input (EINVAL), and its input pointer then
  // names the offending byte.
  std::string utf8;
  utf8.reserve(bytes.size() + bytes.size() / 2);
  char buffer[1 << 16];
  char* src = const_cast<char*>(bytes.data());
  size_t srcLeft = bytes.size();
  bool ok = true;
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t r = iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft);
    utf8.append(buffer, sizeof buffer - dstLeft);
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    ok = false;
    break;
  }
  if (ok) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    if (iconv(cd.get(), nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) ok = false;
    utf8.append(buffer, sizeof buffer - dstLeft);
  }
  badOffset = ok ? 0 : static_cast<std::size_t>(src - bytes.data());
  text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  return ok;
}

}  // namespace kv

bool AnsiToWideStrict(std::string_view bytes, QString& text, std::size_t& badOffset) {
  return kv::DecodeStrict(bytes, "CP932", text, badOffset);
}

namespace kv {

StrictDecoder::StrictDecoder(const char* encoding) : cd_(iconv_open("UTF-8", encoding)) {}

StrictDecoder::~StrictDecoder() {
  if (Ok()) iconv_close(static_cast<iconv_t>(cd_));
}

bool StrictDecoder::Ok() const { return cd_ != reinterpret_cast<void*>(static_cast<std::intptr_t>(-1)); }

bool StrictDecoder::Decode(std::string_view bytes, bool last, std::string& utf8) {
  if (!Ok()) return false;
  const iconv_t cd = static_cast<iconv_t>(cd_);
  std::string joined;
  if (!held_.empty()) {
    joined = held_;
    joined.append(bytes);
    bytes = joined;
    held_.clear();
  }
  char buffer[1 << 16];
  char* src = const_cast<char*>(bytes.data());
  size_t srcLeft = bytes.size();
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    utf8.append(buffer, sizeof buffer - dstLeft);
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (errno == EINVAL && !last) {
      // A character cut off by the end of the piece.
      held_.assign(src, srcLeft);
      return true;
    }
    return false;
  }
  if (last) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const bool flushed = iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
    utf8.append(buffer, sizeof buffer - dstLeft);
    return flushed;
  }
  return true;
}

}  // namespace kv
