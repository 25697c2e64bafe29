#include "ImportSource.h"

#include <QFile>
#include <QMimeData>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "AnsiCodec.h"
#include "LineSplit.h"
#include "TextEncodingChoice.h"
#include "yxDAODataBase.h"

namespace kv {

// ---------------------------------------------------------------- the table

struct SourceTable::Data {
  std::string text;                       // every field, one after another
  std::vector<std::uint32_t> fieldEnds;   // where each field ends in `text`
  std::vector<std::uint32_t> rowFirst;    // each row's first field
  std::vector<std::int32_t> lines;        // each row's source line
  // The rows whose quotes are broken, in row order (rare).
  std::vector<std::pair<std::int32_t, BrokenQuotes>> broken;
};

SourceTable::SourceTable() : d_(std::make_shared<Data>()) {}

SourceTable::Data& SourceTable::Writable() {
  if (d_.use_count() > 1) d_ = std::make_shared<Data>(*d_);
  return *d_;
}

int SourceTable::RowCount() const { return static_cast<int>(d_->rowFirst.size()); }

int SourceTable::FieldCount(int row) const {
  const auto r = static_cast<std::size_t>(row);
  const std::size_t end = r + 1 < d_->rowFirst.size() ? d_->rowFirst[r + 1] : d_->fieldEnds.size();
  return static_cast<int>(end - d_->rowFirst[r]);
}

int SourceTable::LineOf(int row) const { return d_->lines[static_cast<std::size_t>(row)]; }

std::string_view SourceTable::FieldUtf8(int row, int field) const {
  if (field < 0 || field >= FieldCount(row)) return {};
  const std::size_t index = d_->rowFirst[static_cast<std::size_t>(row)] + static_cast<std::size_t>(field);
  const std::size_t begin = index == 0 ? 0 : d_->fieldEnds[index - 1];
  return std::string_view(d_->text).substr(begin, d_->fieldEnds[index] - begin);
}

QString SourceTable::Field(int row, int field) const {
  // As AppendRow took it: a half of a surrogate pair stays one, so that
  // the write refuses it.
  return FromStoredUtf8(FieldUtf8(row, field));
}

QStringList SourceTable::Fields(int row) const {
  QStringList fields;
  const int n = FieldCount(row);
  fields.reserve(n);
  for (int f = 0; f < n; ++f) fields.append(Field(row, f));
  return fields;
}

void SourceTable::AddRow(int line) {
  Data& d = Writable();
  d.rowFirst.push_back(static_cast<std::uint32_t>(d.fieldEnds.size()));
  d.lines.push_back(line);
}

void SourceTable::AddField(std::string_view utf8) {
  Data& d = Writable();
  d.text.append(utf8);
  d.fieldEnds.push_back(static_cast<std::uint32_t>(d.text.size()));
}

void SourceTable::AppendRow(const QStringList& fields, int line) {
  AddRow(line);
  for (const QString& field : fields) AddField(kv::StoredUtf8(field));
}

void SourceTable::Clear() { d_ = std::make_shared<Data>(); }

void SourceTable::MarkBrokenQuotes(const BrokenQuotes& broken) {
  Data& d = Writable();
  d.broken.emplace_back(static_cast<std::int32_t>(d.rowFirst.size()) - 1, broken);
}

SourceTable::BrokenQuotes SourceTable::BrokenQuotesOf(int row) const {
  const auto& broken = d_->broken;
  const auto at = std::lower_bound(broken.begin(), broken.end(), row,
                                   [](const auto& entry, int r) { return entry.first < r; });
  return at != broken.end() && at->first == row ? at->second : BrokenQuotes{};
}

namespace {

// The table holds offsets of 32 bits: a file within the size limit stays far
// below (its UTF-8 with every line break stored is at most four times its
// size); only pasted text could reach it.
constexpr std::size_t kMaxTableBytes = std::numeric_limits<std::uint32_t>::max();

// Cuts UTF-8 text, given a piece at a time, into records and fields and adds
// them to a table. Records end at LF outside a quoted field (a CR before it
// is dropped); a quote at the start of a field opens a quoted field, inside
// which two quotes are one quote and any other quote closes it. Each record
// is split by the byte forms of the line splitting (LineSplit.h), whose rules
// are those of the Unicode forms: every byte it looks at is ASCII, and no
// byte of a multi-byte UTF-8 character is.
class RowCutter {
 public:
  RowCutter(char sep, SourceTable& rows) : sep_(sep), rows_(rows) {}

  void Feed(std::string_view utf8) {
    // The bytes between the ones that change the state (quote, line break,
    // zero) are taken in runs: where each of those next occurs is looked up
    // once and again only when passed.
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    const char* next[3] = {nullptr, nullptr, nullptr};
    static constexpr char kSpecial[3] = {'"', '\n', '\0'};
    while (p < end) {
      const char* stop = end;
      for (int k = 0; k < 3; ++k) {
        if (next[k] < p) {
          const void* found = std::memchr(p, kSpecial[k], static_cast<std::size_t>(end - p));
          next[k] = found ? static_cast<const char*>(found) : end;
        }
        stop = std::min(stop, next[k]);
      }
      if (stop > p && !pendingQuote_) {
        if (zeroLine_ == 0 && !tooLarge_) {
          record_.append(p, static_cast<std::size_t>(stop - p));
          if (!quoted_) fieldStart_ = stop[-1] == sep_;
        }
        p = stop;
        continue;
      }
      const char c = *p++;
      if (c == '\0' && zeroLine_ == 0) zeroLine_ = line_;
      if (zeroLine_ != 0 || tooLarge_) {
        if (c == '\n') ++line_;
        continue;  // refused at the end; nothing more is kept
      }
      Cut(c);
    }
  }

  // The line (from 1) of the next byte.
  int Line() const { return line_; }

  SourceReadResult Finish() {
    SourceReadResult result;
    result.pasted = true;
    if (zeroLine_ != 0) {
      result.status = SourceStatus::ZeroCharacter;
      result.line = zeroLine_;
      return result;
    }
    if (pendingQuote_) {
      // A quote at the very end closes its field.
      pendingQuote_ = false;
      quoted_ = false;
    }
    if (quoted_) {
      result.status = SourceStatus::UnclosedQuote;
      result.line = quoteLine_;
      return result;
    }
    // A final record without a line break loses its blanks at the end.
    std::size_t end = record_.size();
    while (end > 0 && static_cast<unsigned char>(record_[end - 1]) <= 0x20) --end;
    if (end > 0) AddRecord(std::string_view(record_).substr(0, end));
    if (tooLarge_) result.status = SourceStatus::TooLarge;
    return result;
  }

 private:
  void Cut(char c) {
    if (pendingQuote_) {
      // The quote before closes the field unless this one doubles it.
      pendingQuote_ = false;
      if (c == '"') {
        record_.push_back(c);
        return;
      }
      quoted_ = false;
    } else if (quoted_) {
      record_.push_back(c);
      if (c == '"')
        pendingQuote_ = true;
      else if (c == '\n')
        ++line_;
      return;
    }
    if (c == '\n') {
      std::string_view record(record_);
      if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
      AddRecord(record);
      record_.clear();
      ++line_;
      recordLine_ = line_;
      fieldStart_ = true;
      return;
    }
    record_.push_back(c);
    if (c == '"' && fieldStart_) {
      quoted_ = true;
      quoteLine_ = line_;
      fieldStart_ = false;
    } else {
      fieldStart_ = c == sep_;
    }
  }

  void AddRecord(std::string_view record) {
    int brokenField = -1;
    SplitLineA(record, sep_, fields_, brokenField);
    std::size_t bytes = 0;
    for (const std::string& f : fields_) bytes += f.size() * 4;
    if (bytes + stored_ > kMaxTableBytes || rows_.RowCount() == std::numeric_limits<int>::max()) {
      tooLarge_ = true;
      return;
    }
    rows_.AddRow(recordLine_);
    for (const std::string& field : fields_) AddField(field);
    if (brokenField >= 0)
      rows_.MarkBrokenQuotes(
          {brokenField, fields_[static_cast<std::size_t>(brokenField)].find(sep_) != std::string::npos});
  }

  // A line break inside a field (CR LF or LF) is stored as the four
  // characters \r\n.
  void AddField(const std::string& field) {
    if (field.find('\n') == std::string::npos) {
      rows_.AddField(field);
      stored_ += field.size();
      return;
    }
    stored_text_.clear();
    for (std::size_t i = 0; i < field.size(); ++i) {
      if (field[i] == '\r' && i + 1 < field.size() && field[i + 1] == '\n') continue;
      if (field[i] == '\n')
        stored_text_ += "\\r\\n";
      else
        stored_text_ += field[i];
    }
    rows_.AddField(stored_text_);
    stored_ += stored_text_.size();
  }

  const char sep_;
  SourceTable& rows_;
  std::string record_;  // the record so far, its line breaks kept
  std::vector<std::string> fields_;
  std::string stored_text_;
  std::size_t stored_ = 0;
  int line_ = 1;
  int recordLine_ = 1;
  bool fieldStart_ = true;
  bool quoted_ = false;
  bool pendingQuote_ = false;
  int quoteLine_ = 0;
  int zeroLine_ = 0;
  bool tooLarge_ = false;
};

// The index of the first half surrogate pair among the `n` characters of
// `all` from `at` (a high half at the piece's end pairs with the next
// piece); -1 when there is none.
qsizetype LoneSurrogateIn(QStringView all, qsizetype at, qsizetype n) {
  for (qsizetype i = at; i < at + n; ++i) {
    const QChar c = all[i];
    if (c.isHighSurrogate()) {
      if (i + 1 < all.size() && all[i + 1].isLowSurrogate()) {
        ++i;
        continue;
      }
      return i;
    }
    if (c.isLowSurrogate()) return i;
  }
  return -1;
}

SourceReadResult SplitSource(const QString& text, SourceTable& rows, char sep) {
  SourceTable out;
  RowCutter cutter(sep, out);
  const QStringView all(text);
  // A piece at a time, cut between whole characters.
  constexpr qsizetype kPiece = qsizetype{1} << 20;
  for (qsizetype at = 0; at < all.size();) {
    qsizetype n = std::min(kPiece, all.size() - at);
    if (at + n < all.size() && all[at + n - 1].isHighSurrogate()) --n;
    // Half of a surrogate pair is no character: UTF-8 could only carry it
    // as a replacement character, so the text is refused at its line.
    const qsizetype lone = LoneSurrogateIn(all, at, n);
    if (lone >= 0) {
      cutter.Feed(all.mid(at, lone - at).toUtf8().toStdString());
      SourceReadResult refused;
      refused.pasted = true;
      refused.status = SourceStatus::Undecodable;
      refused.line = cutter.Line();
      return refused;
    }
    cutter.Feed(all.mid(at, n).toUtf8().toStdString());
    at += n;
  }
  SourceReadResult result = cutter.Finish();
  if (result.Ok()) rows = std::move(out);
  return result;
}

}  // namespace

QString SourceEncodingName(SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::Utf8:
      return QStringLiteral("UTF-8");
    case SourceEncoding::Utf16:
      return QStringLiteral("UTF-16");
    case SourceEncoding::Cp932:
      break;
  }
  return QStringLiteral("Shift_JIS");
}

SourceReadResult CheckImportFilePath(const QString& path) {
  SourceReadResult result;
  result.path = path;
  struct stat st {};
  if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
      !S_ISDIR(st.st_mode))
    result.status = SourceStatus::NotRegular;
  return result;
}

namespace {

// Where decoded text goes while a file is read: the UTF-8 of each piece, and
// the line (from 1) its next byte begins, for the refusals.
class DecodedSink {
 public:
  virtual ~DecodedSink() = default;
  virtual void Feed(std::string_view utf8) = 0;
  virtual int Line() const = 0;
};

// A piece of the other reading of a file that reads both ways: from a few
// characters before its first byte beyond ASCII (all before it is ASCII, so
// both readings start on a character there) to the end of that line, cut to
// what a label shows; "…" where it was cut.
QString OtherReadingPiece(QFile& file, const TextEncodingChoice& choice) {
  constexpr std::int64_t kBefore = 8;
  constexpr std::int64_t kBytes = 256;
  constexpr qsizetype kShown = 20;
  const std::int64_t start = std::max(choice.firstNonAscii - kBefore, choice.firstNonAsciiLineStart);
  if (choice.firstNonAscii < 0 || !file.seek(start)) return {};
  const QByteArray bytes = file.read(choice.firstNonAscii - start + kBytes);
  std::string_view line(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const std::size_t end = line.find_first_of("\r\n");
  const bool lineEnds = end != std::string_view::npos || bytes.size() < choice.firstNonAscii - start + kBytes;
  line = line.substr(0, end);
  const TextEncoding other = choice.encoding == TextEncoding::Utf8 ? TextEncoding::Cp932 : TextEncoding::Utf8;
  QString text;
  std::size_t bad = 0;
  // Only a character cut off by the read can fail: the rest is what was decoded.
  const bool whole = DecodeStrict(line, TextEncodingName(other), text, bad);
  const bool cut = !whole || !lineEnds || text.size() > kShown;
  return (start > choice.firstNonAsciiLineStart ? QStringLiteral("…") : QString()) + text.left(kShown) +
         (cut ? QStringLiteral("…") : QString());
}

// Reads the file a piece at a time, decodes each strictly and passes it on.
// Refuses what ReadImportFile refuses; a zero character is left to the sink.
// A file that reads both ways is read in `chosen` when given.
SourceReadResult ReadDecoded(const QString& path, std::int64_t maxBytes, DecodedSink& sink,
                             std::optional<SourceEncoding> chosen = std::nullopt) {
  SourceReadResult result;
  result.path = path;
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  if (path.isEmpty() || ::stat(native.constData(), &st) != 0 || S_ISDIR(st.st_mode)) {
    result.status = SourceStatus::CannotOpen;
    return result;
  }
  // Opening a pipe would wait for a writer, and a device may never end: only
  // a regular file is opened, and it is checked again through the
  // descriptor, should something else have taken its place meanwhile.
  if (!S_ISREG(st.st_mode)) {
    result.status = SourceStatus::NotRegular;
    return result;
  }
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.status = SourceStatus::CannotOpen;
    return result;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.status = S_ISDIR(st.st_mode) ? SourceStatus::CannotOpen : SourceStatus::NotRegular;
    return result;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    result.status = SourceStatus::CannotOpen;
    return result;
  }
  if (file.size() > maxBytes) {
    result.status = SourceStatus::TooLarge;
    return result;
  }

  // Read to the end, but never more than one byte beyond the limit, should
  // the file have grown since.
  constexpr std::int64_t kPiece = std::int64_t{1} << 20;
  std::int64_t total = 0;
  const auto readPiece = [&](QByteArray& piece) {
    piece = file.read(std::min<std::int64_t>(kPiece, maxBytes + 1 - total));
    if (file.error() != QFileDevice::NoError) {
      result.status = SourceStatus::CannotOpen;
      return false;
    }
    total += piece.size();
    if (total > maxBytes) {
      result.status = SourceStatus::TooLarge;
      return false;
    }
    return true;
  };
  const auto viewOf = [](const QByteArray& piece) {
    return std::string_view(piece.constData(), static_cast<std::size_t>(piece.size()));
  };

  // The encoding first: a look that stops as soon as the choice is sure (a
  // mark, a byte that is no UTF-8), so a CP932 file of Japanese text is
  // hardly read twice; a UTF-8 file without a mark is, once to the end.
  TextEncodingSniffer sniffer;
  QByteArray piece;
  do {
    if (!readPiece(piece)) return result;
  } while (!piece.isEmpty() && sniffer.Feed(viewOf(piece)));
  TextEncodingChoice choice = sniffer.Choice();
  const auto sourceEncoding = [](TextEncoding e) {
    return e == TextEncoding::Cp932  ? SourceEncoding::Cp932
           : e == TextEncoding::Utf8 ? SourceEncoding::Utf8
                                     : SourceEncoding::Utf16;
  };
  result.likely = sourceEncoding(choice.encoding);
  result.farLikelier = choice.farLikelier;
  if (choice.bothReadings && chosen == SourceEncoding::Utf8) choice.encoding = TextEncoding::Utf8;
  if (choice.bothReadings && chosen == SourceEncoding::Cp932) choice.encoding = TextEncoding::Cp932;
  result.encoding = sourceEncoding(choice.encoding);
  if (!file.seek(0)) {
    result.status = SourceStatus::CannotOpen;
    return result;
  }
  total = 0;

  StrictDecoder decoder(TextEncodingName(choice.encoding));
  std::size_t mark = static_cast<std::size_t>(choice.markBytes);
  std::string utf8;
  // A text read as CP932 may be UTF-8 with a stray byte: then that byte is
  // the fault, wherever CP932 fails or even when it does not.
  Utf8FaultFinder stray;
  const bool cp932 = choice.encoding == TextEncoding::Cp932;
  const auto strayByte = [&] {
    if (const int line = stray.FaultLine()) {
      result.status = SourceStatus::Undecodable;
      result.encoding = SourceEncoding::Utf8;
      result.line = line;
    }
  };
  for (;;) {
    if (!readPiece(piece)) return result;
    std::string_view view = viewOf(piece);
    const std::size_t skipped = std::min(mark, view.size());
    view.remove_prefix(skipped);
    mark -= skipped;
    const bool last = piece.isEmpty();
    if (cp932) stray.Feed(view);
    utf8.clear();
    const bool ok = decoder.Decode(view, last, utf8);
    sink.Feed(utf8);
    if (!ok) {
      if (cp932)
        while (!last && readPiece(piece) && !piece.isEmpty()) stray.Feed(viewOf(piece));
      result.status = SourceStatus::Undecodable;
      result.line = sink.Line();
      if (cp932) strayByte();
      return result;
    }
    if (last) break;
  }
  if (cp932) strayByte();
  if (result.Ok() && choice.bothReadings) {
    result.otherReading = OtherReadingPiece(file, choice);
    result.otherReadingLine = choice.firstNonAsciiLine;
  }
  return result;
}

// Collects the decoded text whole.
class TextSink : public DecodedSink {
 public:
  void Feed(std::string_view utf8) override {
    if (zeroLine_ == 0)
      if (const auto zero = utf8.find('\0'); zero != std::string_view::npos)
        zeroLine_ = line_ + static_cast<int>(std::count(utf8.begin(), utf8.begin() + zero, '\n'));
    line_ += static_cast<int>(std::count(utf8.begin(), utf8.end(), '\n'));
    text_.append(utf8);
  }
  int Line() const override { return line_; }
  int ZeroLine() const { return zeroLine_; }
  QString Text() const { return QString::fromUtf8(text_.data(), static_cast<qsizetype>(text_.size())); }

 private:
  std::string text_;
  int line_ = 1;
  int zeroLine_ = 0;
};

// Cuts the decoded text into rows as it comes.
class RowSink : public DecodedSink {
 public:
  RowSink(char sep, SourceTable& rows) : cutter_(sep, rows) {}
  void Feed(std::string_view utf8) override { cutter_.Feed(utf8); }
  int Line() const override { return cutter_.Line(); }
  RowCutter& Cutter() { return cutter_; }

 private:
  RowCutter cutter_;
};

}  // namespace

SourceReadResult ReadImportFile(const QString& path, QString& text, std::int64_t maxBytes) {
  TextSink sink;
  SourceReadResult result = ReadDecoded(path, maxBytes, sink);
  if (!result.Ok()) return result;
  if (sink.ZeroLine() != 0) {
    result.status = SourceStatus::ZeroCharacter;
    result.line = sink.ZeroLine();
    return result;
  }
  text = sink.Text();
  return result;
}

SourceReadResult ReadImportFileRows(const QString& path, SourceTable& rows, std::int64_t maxBytes,
                                    std::optional<SourceEncoding> chosen) {
  SourceTable out;
  RowSink sink(',', out);
  SourceReadResult result = ReadDecoded(path, maxBytes, sink, chosen);
  if (!result.Ok()) return result;
  const SourceReadResult cut = sink.Cutter().Finish();
  result.status = cut.status;
  result.line = cut.line;
  if (result.Ok()) rows = std::move(out);
  return result;
}

SourceReadResult ReadPastedText(const QMimeData* mime, QString& text) {
  SourceReadResult result;
  result.pasted = true;
  if (!mime || !mime->hasText()) {
    text.clear();
    return result;
  }
  const QByteArray bytes = mime->data(QStringLiteral("text/plain"));
  const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const TextEncodingChoice choice = ChooseTextEncoding(view);
  // Text on the clipboard is UTF-8: bytes that are valid UTF-8 are taken so,
  // even where the rule of files would read them as half-width katakana.
  // (ASCII is valid UTF-8, so only bytes of 0x80 and above can fail here.)
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString asUtf8 = utf8.decode(bytes);  // the decoder decodes only when asked for the text
  const bool foreign = choice.markBytes > 0 || utf8.hasError();
  if (!foreign) {
    text = mime->text();
    return result;
  }
  const std::string_view body = view.substr(static_cast<std::size_t>(choice.markBytes));
  // UTF-8 with a stray byte is refused at that byte, as in a file.
  if (choice.encoding == TextEncoding::Cp932) {
    Utf8FaultFinder stray;
    stray.Feed(body);
    if (const int line = stray.FaultLine()) {
      result.status = SourceStatus::Undecodable;
      result.encoding = SourceEncoding::Utf8;
      result.line = line;
      return result;
    }
  }
  QString decoded;
  std::size_t bad = 0;
  if (!DecodeStrict(body, TextEncodingName(choice.encoding), decoded, bad)) {
    result.status = SourceStatus::Undecodable;
    result.line = 1 + static_cast<int>(decoded.count(u'\n'));  // what was decoded before the fault
    return result;
  }
  text = decoded;
  return result;
}

QString SourceEncodingText(const SourceReadResult& result, std::optional<SourceEncoding> keptNotRead) {
  const QString read = SourceEncodingName(result.encoding);
  const QString text = QStringLiteral("文字コード: ") + read;
  if (keptNotRead && *keptNotRead == result.encoding) keptNotRead.reset();
  const QString kept = keptNotRead ? SourceEncodingName(*keptNotRead) : QString();
  if (result.otherReading.isEmpty()) {
    if (!keptNotRead) return text;
    return text + QStringLiteral("（パターンの指定は") + kept + QStringLiteral("ですが、このファイルは") + read +
           QStringLiteral("です）");
  }
  const QString other =
      SourceEncodingName(result.encoding == SourceEncoding::Utf8 ? SourceEncoding::Cp932 : SourceEncoding::Utf8);
  const QString head = keptNotRead ? QStringLiteral("パターンの指定は") + other + QStringLiteral("。")
                                   : other + QStringLiteral("とも読めます。");
  return text + QStringLiteral("（") + head + other + QStringLiteral("なら") +
         QString::number(result.otherReadingLine) + QStringLiteral("行目「") + result.otherReading +
         QStringLiteral("」）");
}

SourceReadResult SplitCsvSource(const QString& text, SourceTable& rows) {
  return SplitSource(text, rows, ',');
}

SourceReadResult SplitTabSource(const QString& text, SourceTable& rows) {
  return SplitSource(text, rows, '\t');
}

QString SourceReadMessage(const SourceReadResult& result) {
  const QString file = QStringLiteral("CSVファイル[") + result.path + QStringLiteral("]");
  const QString line = QString::number(result.line);
  const QString stop = QStringLiteral("\n取り込みを中止します。");
  switch (result.status) {
    case SourceStatus::Read:
      return {};
    case SourceStatus::CannotOpen:
      return file + QStringLiteral(
                        "のオープンに失敗しました。正しくないパスかアクセス権が存在しない可能性があ"
                        "ります。");
    case SourceStatus::NotRegular:
      return QStringLiteral("[") + result.path + QStringLiteral("]は通常のファイルではありません。");
    case SourceStatus::TooLarge:
      return file + QStringLiteral("のサイズが大きすぎるため読み込めません。（上限256MB）");
    case SourceStatus::ZeroCharacter:
      return (result.pasted ? QStringLiteral("貼り付けデータ") : file) + QStringLiteral("の") + line +
             QStringLiteral("行目に、NUL文字(文字コード0)があります。") + stop;
    case SourceStatus::Undecodable:
      if (result.pasted)
        return QStringLiteral("貼り付けデータの") + line +
               QStringLiteral("行目に、読めない文字があります。") + stop;
      return file + QStringLiteral("の") + line + QStringLiteral("行目に、") +
             (result.encoding == SourceEncoding::Cp932 ? QStringLiteral("Shift_JIS(CP932)")
                                                       : SourceEncodingName(result.encoding)) +
             QStringLiteral("として読めない文字があります。") +
             stop;
    case SourceStatus::UnclosedQuote:
      return (result.pasted ? QStringLiteral("貼り付けデータ") : file) + QStringLiteral("の") +
             line + QStringLiteral("行目で始まる項目の引用符が閉じられていません。") + stop;
  }
  return {};
}

}  // namespace kv
