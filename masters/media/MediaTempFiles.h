#pragma once

// Temporary files of the picture windows: the copy of a picture handed to
// the background remover, the remover's output and the JPEG copy of a
// picture handed to an editor.
//
// They live in one private folder per run of the program (mode 0700, in the
// user's temporary folder), removed with everything left in it when the
// program ends, so no other user can create or link a name in advance.
// Names are "KV" + the millisecond tick count in upper-case hexadecimal +
// the extension; on a clash the next tick value is taken.

#include <QString>

class QFile;

namespace kv {

// The private folder, created on first use; empty when it cannot be made.
QString MediaTempFolder();

// Creates a new empty file exclusively and opens it for writing in `file`.
// Gives its path, or an empty text when no file could be created.
QString CreateMediaTempFile(const QString& ext, QFile& file);

// A free name in the private folder, not created (for a program that writes
// the file itself); empty without the folder.
QString FreeMediaTempPath(const QString& ext);

}  // namespace kv
