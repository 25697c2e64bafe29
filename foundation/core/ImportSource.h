#pragma once

// The sources of the imports: a CSV file chosen by the user, or tab text
// pasted from a spreadsheet. Both come from outside the program, so they are
// read strictly: a file is refused before reading when it is too large, and
// refused with the line at fault when it holds bytes that are not text in
// its encoding, a zero character, or a quoted field that is never closed.
// Nothing is replaced or cut silently.
//
// Files: a file that begins with a byte-order mark is read in the encoding
// the mark names (UTF-8, UTF-16 LE or BE); a file without one is UTF-8 when
// all of it is valid UTF-8 and it holds Japanese (a character of three or
// four bytes), is no CP932, or reads as ordinary Latin, Greek or Cyrillic
// text; every other file is CP932, a file of ASCII and half-width katakana
// that UTF-8 reads as no ordinary text always (TextEncodingChoice.h, the one
// rule of texts from outside), except a file that is UTF-8 but for a few
// stray bytes: it is refused at the line of the first of them, as UTF-8
// (Utf8FaultFinder). A file the rule could read either way carries, besides
// its encoding, a piece of the other reading (SourceEncodingText shows it),
// and is read in the other encoding when the user chose it.
// Pasted text is Unicode and keeps every character; bytes pasted without a
// charset follow the rule of files.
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
#include <memory>
#include <optional>
#include <string_view>

class QMimeData;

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
// The name a user knows it by: "Shift_JIS", "UTF-8", "UTF-16".
QString SourceEncodingName(SourceEncoding encoding);

struct SourceReadResult {
  SourceStatus status = SourceStatus::Read;
  int line = 0;  // from 1, for the refusals that name a line
  SourceEncoding encoding = SourceEncoding::Cp932;
  bool pasted = false;  // pasted text, not a file
  QString path;         // the file, for the message
  // A file read as UTF-8 that CP932 reads too, or the other way round,
  // where the rule was not sure: the line (from 1) of the first character
  // beyond ASCII, and a piece of that line from near it in the other
  // encoding (cut with "…"). Empty when the file reads one way only.
  QString otherReading;
  int otherReadingLine = 0;
  // The encoding the rule chose, whatever was asked for (`encoding` is the
  // one read), and, for a file that reads both ways, whether the rule's
  // choice is far likelier than the other (TextEncodingChoice::farLikelier).
  SourceEncoding likely = SourceEncoding::Cp932;
  bool farLikelier = false;

  bool Ok() const { return status == SourceStatus::Read; }
};

// The rows of a source in one block: the text of every field, UTF-8, one
// after another in one buffer, the end of each field, and per row where its
// fields begin and the source line where it began (from 1). A source of many
// million short rows so takes a few bytes per field instead of a string of
// its own. Copies share the block; adding to one copy detaches it.
class SourceTable {
 public:
  SourceTable();

  int RowCount() const;
  int FieldCount(int row) const;
  int LineOf(int row) const;
  // The field of a row; "" for a field the row does not have.
  QString Field(int row, int field) const;
  std::string_view FieldUtf8(int row, int field) const;
  QStringList Fields(int row) const;

  // Adds a row without fields; AddField fills it.
  void AddRow(int line);
  void AddField(std::string_view utf8);
  void AppendRow(const QStringList& fields, int line);
  void Clear();

  // A row whose quotes do not close (LineSplit.h, SplitLineA): the field
  // where they break, and whether a separator went into a field as data
  // because of them (the rest of the line then runs together).
  struct BrokenQuotes {
    int field = -1;  // -1: the row's quotes are in order
    bool separatorInField = false;
  };
  // Marks the last row added.
  void MarkBrokenQuotes(const BrokenQuotes& broken);
  BrokenQuotes BrokenQuotesOf(int row) const;

 private:
  struct Data;
  Data& Writable();
  std::shared_ptr<Data> d_;
};

// Refuses a path that names a pipe, socket or device (NotRegular), before
// anything opens it: opening a pipe waits for a writer. Read for anything
// else; missing files and folders are left to the reading.
SourceReadResult CheckImportFilePath(const QString& path);

// Reads the whole file into `text` (unchanged on a refusal). Only a regular
// file is ever opened (CheckImportFilePath).
SourceReadResult ReadImportFile(const QString& path, QString& text,
                                std::int64_t maxBytes = kMaxImportFileBytes);

// Reads the file as ReadImportFile does and cuts it into rows with ',' as
// separator while it is read, a piece at a time, so that neither the file's
// bytes nor its decoded text are ever held whole. The refusals are
// ReadImportFile's and SplitCsvSource's, in that order; on a refusal `rows`
// is left as it was. A file that reads both ways (UTF-8 and Shift_JIS) is
// read in `chosen` when that is one of the two; a file that reads one way
// only is read so whatever was chosen.
SourceReadResult ReadImportFileRows(const QString& path, SourceTable& rows,
                                    std::int64_t maxBytes = kMaxImportFileBytes,
                                    std::optional<SourceEncoding> chosen = std::nullopt);

// The text of a paste (the clipboard's data). Text a program offered as
// characters, or as bytes that are UTF-8 (the clipboard's own encoding, so
// also where the rule of files would read them as half-width katakana), is
// taken as Qt reads it; bytes that carry a byte-order mark or are no UTF-8
// are decoded strictly by the rule of files. What cannot be decoded is
// refused (Undecodable, with its line) and `text` is left as it was. No text
// at all gives an empty one.
SourceReadResult ReadPastedText(const QMimeData* mime, QString& text);

// Splits the text into rows with ',' (SplitCsvSource) or tab (SplitTabSource)
// as separator. On a refusal `rows` is left as it was. The result names the
// source as pasted text; a caller that read a file sets `pasted` and `path`.
SourceReadResult SplitCsvSource(const QString& text, SourceTable& rows);
SourceReadResult SplitTabSource(const QString& text, SourceTable& rows);

// The message of a refusal, for the user; empty for a source that was read.
QString SourceReadMessage(const SourceReadResult& result);

// What the import windows say of a file read: "文字コード: UTF-8", and for a
// file that reads both ways what the other encoding would have read. With
// `keptNotRead`, the reading a pattern keeps, which this file was not read
// in (it reads one way only, or far likelier the other way), says so.
QString SourceEncodingText(const SourceReadResult& result,
                           std::optional<SourceEncoding> keptNotRead = std::nullopt);

}  // namespace kv
