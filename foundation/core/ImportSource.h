#pragma once

// The sources of the imports: a CSV file chosen by the user, or tab text
// pasted from a spreadsheet. Both come from outside the program, so they are
// read strictly: a file is refused before reading when it is too large, and
// refused with the line at fault when it holds bytes that are not text in
// its encoding, a zero character, or a quoted field that is never closed.
// Nothing is replaced or cut silently.
//
// Files: a file that begins with a byte-order mark is read in the encoding
// the mark names (UTF-8, UTF-16 LE or BE); every other file is CP932. Pasted
// text is already Unicode and keeps every character.
//
// Splitting a text into rows:
//  * records end at CR LF or LF outside a quoted field; a quote at the start
//    of a field opens a quoted field, inside which two quotes are one quote
//    and any other quote closes it; line breaks inside it belong to the field;
//  * each record is cut into fields by SplitCsvLine / SplitTsvLine
//    (LineSplit.h), so an empty record is a row without a field;
//  * a line break inside a field (CR LF or LF) is stored as the four
//    characters \r\n, the stored form of a line break in the project's texts;
//  * after a final line break no further row follows; a final record without
//    one loses the blanks and control characters at its end, and is a row
//    only when something remains;
//  * every row knows the line of the source (from 1) where it began.
//
// The messages of the refusals are the import windows' texts; the main
// window's first look at a chosen file uses the same reader and the same
// texts, so a file is refused in the same words wherever it is read.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kv {

// Files above this size are refused before anything is read.
inline constexpr std::int64_t kMaxImportFileBytes = std::int64_t{256} * 1024 * 1024;

enum class SourceStatus {
  Read,           // the source is in hand
  CannotOpen,     // missing, a folder, no access, or a read error
  NotRegular,     // a pipe, socket or device: refused before it is opened
  TooLarge,       // over kMaxImportFileBytes
  Undecodable,    // bytes that are not text in the file's encoding, at `line`
  ZeroCharacter,  // a zero byte or character, at `line`
  UnclosedQuote,  // a quoted field beginning at `line` is never closed
};

enum class SourceEncoding { Cp932, Utf8, Utf16 };

struct SourceReadResult {
  SourceStatus status = SourceStatus::Read;
  int line = 0;  // from 1, for the refusals that name a line
  SourceEncoding encoding = SourceEncoding::Cp932;
  bool pasted = false;  // pasted text, not a file
  QString path;         // the file, for the message

  bool Ok() const { return status == SourceStatus::Read; }
};

// One row of a source: its fields and the source line where it began.
struct SourceRow {
  QStringList fields;
  int line = 0;

  int FieldCount() const { return static_cast<int>(fields.size()); }
};

// Refuses a path that names a pipe, socket or device (NotRegular), before
// anything opens it: opening a pipe waits for a writer. Read for anything
// else; missing files and folders are left to the reading.
SourceReadResult CheckImportFilePath(const QString& path);

// Reads the whole file into `text` (unchanged on a refusal). Only a regular
// file is ever opened (CheckImportFilePath).
SourceReadResult ReadImportFile(const QString& path, QString& text,
                                std::int64_t maxBytes = kMaxImportFileBytes);

// Splits the text into rows with ',' (SplitCsvSource) or tab (SplitTabSource)
// as separator. On a refusal `rows` is left as it was. The result names the
// source as pasted text; a caller that read a file sets `pasted` and `path`.
SourceReadResult SplitCsvSource(const QString& text, std::vector<SourceRow>& rows);
SourceReadResult SplitTabSource(const QString& text, std::vector<SourceRow>& rows);

// The message of a refusal, for the user; empty for a source that was read.
QString SourceReadMessage(const SourceReadResult& result);

}  // namespace kv
