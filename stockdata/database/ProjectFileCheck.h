#pragma once

// What a file named as a project database is, told by reading it alone.
// The opening asks this before it keys, upgrades or indexes a file, so
// that nothing is ever written into a file that is not a project database
// or into one that is damaged.

#include <QString>

#include <string>

namespace kv {

enum class ProjectFileKind {
  Missing,     // nothing at the path, or a link to nothing
  NotAFile,    // something else in the file's place: a folder, a pipe, a device
  Keyed,       // opens with the key and holds the stock table 在庫データ
  Plain,       // an unprotected project file (a new project's template), to be keyed
  NotProject,  // a database without the stock table, or bytes that are no project file
  Damaged,     // a project file whose first page, schema or length is wrong
  Unreadable,  // opens neither way and nothing tells what it is: another key, no access, a lock
};

// Reads the schema of `path` and the first row of VERSION and of each of
// the six tables a project file starts from (ProjectBaseTableNames), with
// `key` and, when the key does not open it, without one, on a read-only
// connection: nothing is ever written into the file or its folder, and
// nothing is copied. A link is followed (a link to nothing, or a loop of
// links, is Missing); only a regular file is opened (a pipe would wait for
// a writer). A hot journal beside the file (a writer that died in the
// middle; beside a link's target) is left as found: the file is read as it
// will be once the journal is rolled back (JournalOverlay.h), and
// `interrupted` says so: the opening must roll the journal back before
// anything reads the file. A schema the engine finds malformed is damage. A
// file no key opens is told Damaged or NotProject only from what
// NoteKeyedProjectFile kept of it; without that it is Unreadable.
// `busyTimeoutMs`: how long a read waits for another copy's lock.
ProjectFileKind CheckProjectFile(const QString& path, const std::string& key, int busyTimeoutMs,
                                 bool* interrupted = nullptr);

// Keeps, for the project file `path` that `key` has just opened, the
// salt at its start and a fingerprint of the key (never the key), in the
// settings. A file that no key opens later is then known as damaged when
// its first page is its own (or becomes readable with the kept salt), and
// as keyed otherwise when the key in the settings has changed since. A
// note that cannot be written is left out.
void NoteKeyedProjectFile(const QString& path, const std::string& key);

}  // namespace kv
