/*
 * Reading loads and converts the whole file in Open, after which ReadLine only moves a position
 * through memory; writing converts each string and passes it to the file, which stays open until
 * Close. The mode decides which calls work, and an object must be closed before it can be opened
 * again.
 */
#include "TSFileStreamCL.h"

#include <algorithm>
#include <cstring>

#include "AnsiCodec.h"

TSFileStreamCL::~TSFileStreamCL() {
  if (mode_ != kClosed) Close();
}

bool TSFileStreamCL::Open(const QString& path, int mode, Encoding encoding) {
  if (mode_ != kClosed || (mode != kRead && mode != kWrite) || path.isEmpty()) return false;
  file_.setFileName(path);
  encoding_ = encoding;
  if (mode == kWrite) {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    mode_ = kWrite;
    return true;
  }
  if (!file_.open(QIODevice::ReadOnly)) return false;
  const QByteArray raw = file_.readAll();
  const bool readOk = file_.error() == QFileDevice::NoError;
  file_.close();
  if (!readOk) return false;

  std::string text;
  text.reserve(static_cast<std::size_t>(raw.size()));
  for (qsizetype i = 0; i < raw.size(); ++i) {
    // Line ends can be recognised before decoding, since the second byte of a CP932 character is
    // never CR or LF.
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }
  if (encoding_ == Encoding::Cp932) text = AnsiToWide(text).toStdString();
  buffer_ = std::move(text);
  position_ = 0;
  mode_ = kRead;
  return true;
}

bool TSFileStreamCL::ReadLine(std::string& line) {
  if (mode_ != kRead || position_ >= buffer_.size()) return false;
  const std::size_t end = std::min(buffer_.find('\n', position_), buffer_.size());
  line.assign(buffer_, position_, end - position_);
  // Steps over the LF. Without a final LF the position ends one past the size: "a\nb" gives 0, 2,
  // 4 against size 3, hence the >= test above.
  position_ = end + 1;
  return true;
}

bool TSFileStreamCL::ReadLine(char* destination, std::size_t capacity) {
  if (destination == nullptr || capacity == 0) return false;
  std::string line;
  if (!ReadLine(line)) return false;
  const std::size_t n = std::min(line.size(), capacity - 1);
  std::memcpy(destination, line.data(), n);
  destination[n] = '\0';
  return true;
}

bool TSFileStreamCL::WriteString(std::string_view text) {
  if (mode_ != kWrite) return false;
  std::string bytes = encoding_ == Encoding::Cp932
                          ? WideToAnsi(QString::fromUtf8(text.data(), qsizetype(text.size())))
                          : std::string(text);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16 + 2);
  for (const char c : bytes) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return file_.write(out.data(), qint64(out.size())) == qint64(out.size());
}

bool TSFileStreamCL::Close() {
  if (mode_ == kClosed) return false;
  bool ok = true;
  if (mode_ == kWrite) {
    // Flushed on its own because QFile::close ignores flush errors, which would hide a failed
    // write.
    ok = file_.flush();
    file_.close();
    ok = ok && file_.error() == QFileDevice::NoError;
  }
  buffer_.clear();
  buffer_.shrink_to_fit();
  position_ = 0;
  mode_ = kClosed;
  return ok;
}
