#include "ImportSource.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "AnsiCodec.h"
#include "LineSplit.h"

namespace kv {

namespace {

// The line (from 1) of position `at` of the text.
int LineAt(const QString& text, qsizetype at) {
  return static_cast<int>(QStringView(text).left(at).count(u'\n')) + 1;
}

bool IsBlank(QChar c) { return c.unicode() <= 0x20; }

// A line break inside a field, in the form the project's texts store it.
void StoreLineBreaks(QString& field) {
  if (!field.contains(u'\n')) return;
  field.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  field.replace(QStringLiteral("\n"), QStringLiteral("\\r\\n"));
}

void AddRow(std::vector<SourceRow>& rows, QStringView record, int line, char16_t sep) {
  SourceRow row;
  row.line = line;
  if (sep == u',')
    SplitCsvLine(record, row.fields);
  else
    SplitTsvLine(record, row.fields);
  for (QString& field : row.fields) StoreLineBreaks(field);
  rows.push_back(std::move(row));
}

SourceReadResult SplitSource(const QString& text, std::vector<SourceRow>& rows, char16_t sep) {
  SourceReadResult result;
  result.pasted = true;
  if (const qsizetype zero = text.indexOf(QChar(u'\0')); zero >= 0) {
    result.status = SourceStatus::ZeroCharacter;
    result.line = LineAt(text, zero);
    return result;
  }

  std::vector<SourceRow> out;
  const QStringView all(text);
  const qsizetype n = all.size();
  int line = 1;  // line of position i
  qsizetype recordStart = 0;
  int recordLine = 1;
  bool fieldStart = true;  // i is the first character of a field
  bool quoted = false;     // inside a field opened by a quote
  int quoteLine = 0;       // where that field began
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = all[i].unicode();
    if (quoted) {
      if (c == u'"') {
        if (i + 1 < n && all[i + 1] == u'"') {
          ++i;  // a doubled quote is text
        } else {
          quoted = false;
        }
      } else if (c == u'\n') {
        ++line;
      }
      continue;
    }
    if (c == u'"' && fieldStart) {
      quoted = true;
      quoteLine = line;
      fieldStart = false;
    } else if (c == sep) {
      fieldStart = true;
    } else if (c == u'\n') {
      qsizetype end = i;
      if (end > recordStart && all[end - 1] == u'\r') --end;
      AddRow(out, all.mid(recordStart, end - recordStart), recordLine, sep);
      ++line;
      recordStart = i + 1;
      recordLine = line;
      fieldStart = true;
    } else {
      fieldStart = false;
    }
  }
  if (quoted) {
    result.status = SourceStatus::UnclosedQuote;
    result.line = quoteLine;
    return result;
  }
  QStringView rest = all.mid(recordStart);
  while (!rest.isEmpty() && IsBlank(rest.back())) rest.chop(1);
  if (!rest.isEmpty()) AddRow(out, rest, recordLine, sep);
  rows = std::move(out);
  return result;
}

QString EncodingName(SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::Utf8:
      return QStringLiteral("UTF-8");
    case SourceEncoding::Utf16:
      return QStringLiteral("UTF-16");
    case SourceEncoding::Cp932:
      break;
  }
  return QStringLiteral("Shift_JIS(CP932)");
}

}  // namespace

SourceReadResult CheckImportFilePath(const QString& path) {
  SourceReadResult result;
  result.path = path;
  struct stat st {};
  if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
      !S_ISDIR(st.st_mode))
    result.status = SourceStatus::NotRegular;
  return result;
}

SourceReadResult ReadImportFile(const QString& path, QString& text, std::int64_t maxBytes) {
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
  QByteArray bytes;
  bytes.reserve(file.size());
  for (;;) {
    const QByteArray piece =
        file.read(std::min<std::int64_t>(std::int64_t{1} << 24, maxBytes + 1 - bytes.size()));
    if (file.error() != QFileDevice::NoError) {
      result.status = SourceStatus::CannotOpen;
      return result;
    }
    if (piece.isEmpty()) break;
    bytes.append(piece);
    if (bytes.size() > maxBytes) break;
  }
  if (bytes.size() > maxBytes) {
    result.status = SourceStatus::TooLarge;
    return result;
  }

  std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const char* encoding = "CP932";
  if (view.substr(0, 3) == "\xEF\xBB\xBF") {
    view.remove_prefix(3);
    encoding = "UTF-8";
    result.encoding = SourceEncoding::Utf8;
  } else if (view.substr(0, 2) == "\xFF\xFE") {
    view.remove_prefix(2);
    encoding = "UTF-16LE";
    result.encoding = SourceEncoding::Utf16;
  } else if (view.substr(0, 2) == "\xFE\xFF") {
    view.remove_prefix(2);
    encoding = "UTF-16BE";
    result.encoding = SourceEncoding::Utf16;
  }

  QString decoded;
  std::size_t badOffset = 0;
  if (!DecodeStrict(view, encoding, decoded, badOffset)) {
    // `decoded` holds the text before the bad byte.
    result.status = SourceStatus::Undecodable;
    result.line = LineAt(decoded, decoded.size());
    return result;
  }
  if (const qsizetype zero = decoded.indexOf(QChar(u'\0')); zero >= 0) {
    result.status = SourceStatus::ZeroCharacter;
    result.line = LineAt(decoded, zero);
    return result;
  }
  text = std::move(decoded);
  return result;
}

SourceReadResult SplitCsvSource(const QString& text, std::vector<SourceRow>& rows) {
  return SplitSource(text, rows, u',');
}

SourceReadResult SplitTabSource(const QString& text, std::vector<SourceRow>& rows) {
  return SplitSource(text, rows, u'\t');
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
    case SourceStatus::Undecodable:
    case SourceStatus::ZeroCharacter:
      if (result.pasted)
        return QStringLiteral("貼り付けデータの") + line +
               QStringLiteral("行目に、読めない文字があります。") + stop;
      return file + QStringLiteral("の") + line + QStringLiteral("行目に、") +
             EncodingName(result.encoding) + QStringLiteral("として読めない文字があります。") +
             stop;
    case SourceStatus::UnclosedQuote:
      return (result.pasted ? QStringLiteral("貼り付けデータ") : file) + QStringLiteral("の") +
             line + QStringLiteral("行目で始まる項目の引用符が閉じられていません。") + stop;
  }
  return {};
}

}  // namespace kv
