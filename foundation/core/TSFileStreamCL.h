#pragma once

// A text file read as a whole and handed out line by line, or written string
// by string, with Windows line ends on disk. Used for the CSV and tab-text
// files of the query tables. C++ standard library and Qt Core only.

#include <QFile>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

class TSFileStreamCL {
 public:
  enum Mode { kClosed = 0, kRead = 1, kWrite = 2 };
  // Bytes: lines are the file's bytes. Cp932: the file is CP932 and lines are
  // UTF-8; a character that CP932 cannot hold is written as '?'.
  enum class Encoding { Bytes, Cp932 };

  TSFileStreamCL() = default;
  ~TSFileStreamCL();
  TSFileStreamCL(const TSFileStreamCL&) = delete;
  TSFileStreamCL& operator=(const TSFileStreamCL&) = delete;

  // Read mode loads the whole file (and closes it again), turning every CR LF
  // into LF; write mode creates or empties the file. False when this object
  // is open already, the mode is neither 1 nor 2, or the file cannot be
  // opened.
  bool Open(const QString& path, int mode, Encoding encoding = Encoding::Bytes);

  // The next line without its LF; the last line needs no LF, a lone CR stays.
  // False when not in read mode or when every line has been handed out.
  bool ReadLine(std::string& line);
  // The same into a caller's buffer: at most capacity - 1 bytes of the line
  // and a terminating zero; the rest of a longer line is skipped.
  bool ReadLine(char* destination, std::size_t capacity);

  // Writes the text with every LF turned into CR LF; the caller adds the line
  // ends. False unless open for writing or when the write fails.
  bool WriteString(std::string_view text);

  // False when not open, or when the written file could not be completed.
  bool Close();

  int GetMode() const { return mode_; }

 private:
  QFile file_;
  int mode_ = kClosed;
  Encoding encoding_ = Encoding::Bytes;
  std::string buffer_;
  std::size_t position_ = 0;
};
