#include "ProjectFileCheck.h"

#include <sqlcipher/sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "AccessDialect.h"
#include "CipherKey.h"
#include "ProjectSchema.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "SqlStatement.h"

namespace {

// The first page of a keyed file starts with the salt its pages are keyed
// with; its pages are of the pinned cipher page size.
constexpr qint64 kSaltSize = 16;
const qint64 kPageSize = QByteArray(kv::kCipherPageSize).toLongLong();

const std::string kStockTable = "在庫データ";

// The notes of NoteKeyedProjectFile: one value per file path.
const QString kNoteSection = QStringLiteral("PROJECT_FILES");

int Primary(int code) { return code & 0xFF; }

// The engine's result of a failed step: a schema it could not read (a
// damaged page of it that still decodes) is told as a plain error with this
// text, and is damage like any other.
int FailureOf(sqlite3* db) {
  const int code = sqlite3_extended_errcode(db);
  constexpr const char kMalformed[] = "malformed database schema";
  if (Primary(code) == SQLITE_ERROR && std::strncmp(sqlite3_errmsg(db), kMalformed, sizeof kMalformed - 1) == 0)
    return SQLITE_CORRUPT;
  return code;
}

// Runs a query to its end; the engine's result, the first column of each
// row into `names` when given.
int ReadAll(sqlite3* db, const std::string& sql, std::vector<std::string>* names) {
  kv::SqlStatement st;
  if (st.Prepare(db, sql.c_str()) != SQLITE_OK) return FailureOf(db);
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    if (!names) continue;
    const auto* text = sqlite3_column_text(st.get(), 0);
    names->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  return rc == SQLITE_DONE ? SQLITE_OK : FailureOf(db);
}

bool HasTable(const std::vector<std::string>& tables, const std::string& name) {
  for (const std::string& t : tables)
    if (kv::dialect::SameName(t, name)) return true;
  return false;
}

struct Reading {
  int code = SQLITE_OK;  // primary result code
  bool hotJournal = false;  // a journal beside the file would have to be rolled back first
  bool project = false;  // the project's tables are all there
};

// Reads the schema, then the first row of VERSION and of each of the
// project's tables, on a connection of its own that runs nothing else (no
// journal mode, no key change). Read-only unless `mayWrite` (a copy of the
// file, whose hot journal is rolled back).
Reading ReadProjectTables(const QString& path, const std::string* key, int busyTimeoutMs, bool mayWrite) {
  Reading r;
  sqlite3* db = nullptr;
  r.code = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                           mayWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr);
  if (r.code == SQLITE_OK && key && !kv::ApplyProjectKey(db, *key)) r.code = SQLITE_ERROR;
  if (r.code == SQLITE_OK) {
    sqlite3_busy_timeout(db, busyTimeoutMs);
    std::vector<std::string> tables;
    r.code = ReadAll(db, "SELECT name FROM sqlite_master WHERE type='table'", &tables);
    // The stock table: every project file holds it from its start, no
    // step creates or drops it, and no other program names a table so. A
    // file without another of the base tables or VERSION is still a
    // project file (the opening offers to reset a list-column table, and
    // an upgrade without a version runs every step).
    r.project = r.code == SQLITE_OK && HasTable(tables, kStockTable);
    std::vector<std::string> wanted = kv::ProjectBaseTableNames();
    wanted.emplace_back("VERSION");
    for (const std::string& table : wanted)
      if (r.code == SQLITE_OK && HasTable(tables, table))
        r.code = ReadAll(db, "SELECT * FROM " + kv::dialect::QuoteIdent(table) + " LIMIT 1", nullptr);
  }
  sqlite3_close(db);
  r.hotJournal = r.code == SQLITE_READONLY_ROLLBACK;
  r.code = Primary(r.code);
  return r;
}

QByteArray FirstPage(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.read(kPageSize) : QByteArray();
}

QByteArray KeyFingerprint(const QByteArray& salt, const std::string& key) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(QByteArrayView("kvpro.mdb key"));
  hash.addData(salt);
  hash.addData(QByteArrayView(key.data(), static_cast<qsizetype>(key.size())));
  return hash.result().left(16);
}

QString NoteName(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

struct Note {
  QByteArray salt;
  QByteArray fingerprint;
};

std::optional<Note> NoteOf(const QString& path) {
  QString text;
  try {
    const KVRegIni ini;
    text = ini.ReadString(kNoteSection, NoteName(path), QString());
  } catch (const SettingsError&) {
    return std::nullopt;
  }
  const QStringList parts = text.split(u':');
  if (parts.size() != 2) return std::nullopt;
  Note note{QByteArray::fromHex(parts[0].toLatin1()), QByteArray::fromHex(parts[1].toLatin1())};
  if (note.salt.size() != kSaltSize || note.fingerprint.isEmpty()) return std::nullopt;
  return note;
}

// Whether the first page reads with the key once `salt` stands in front of
// it: a copy of the page alone is read, and a page that the key opens
// gives a file too short for its header (or a readable one).
bool FirstPageOpensWithSalt(const QByteArray& page, const QByteArray& salt, const std::string& key) {
  if (page.size() < kPageSize) return false;
  QTemporaryFile copy(QDir(QDir::tempPath()).filePath(QStringLiteral("kvcheck-XXXXXX")));
  if (!copy.open()) return false;
  const bool written = copy.write(salt + page.mid(kSaltSize)) == kPageSize && copy.flush();
  copy.close();
  if (!written) return false;
  const int code = ReadProjectTables(copy.fileName(), &key, 0, false).code;
  return code == SQLITE_OK || code == SQLITE_CORRUPT;
}

// A file that opens neither with the key nor without one: `path` is read,
// `notePath` names it in the notes.
kv::ProjectFileKind UnopenedFile(const QString& path, const QString& notePath, const std::string& key) {
  const std::optional<Note> note = NoteOf(notePath);
  const QByteArray page = FirstPage(path);
  if (!note) {
    // Without a note only a file that cannot be keyed at all is told.
    return QFileInfo(path).size() % kPageSize == 0 ? kv::ProjectFileKind::Unreadable
                                                    : kv::ProjectFileKind::NotProject;
  }
  // Another key opened it before: the key in the settings has changed.
  if (KeyFingerprint(note->salt, key) != note->fingerprint) return kv::ProjectFileKind::Unreadable;
  if (page.left(kSaltSize) == note->salt || FirstPageOpensWithSalt(page, note->salt, key))
    return kv::ProjectFileKind::Damaged;
  return kv::ProjectFileKind::NotProject;
}

kv::ProjectFileKind CopiedFile(const QString& path, const std::string& key, int busyTimeoutMs);

// What the file at `path` is; `notePath` names it in the notes, `copy` says
// that `path` is a copy of it that may be written.
kv::ProjectFileKind FileKind(const QString& path, const QString& notePath, const std::string& key,
                             int busyTimeoutMs, bool copy) {
  const Reading keyed = ReadProjectTables(path, &key, busyTimeoutMs, copy);
  if (keyed.hotJournal && !copy) return CopiedFile(path, key, busyTimeoutMs);
  if (keyed.code == SQLITE_OK) return keyed.project ? kv::ProjectFileKind::Keyed : kv::ProjectFileKind::NotProject;
  // The key opened the first page, so the file is keyed with it; what
  // follows is damaged (a schema page, or a file shorter than its header).
  if (keyed.code == SQLITE_CORRUPT) return kv::ProjectFileKind::Damaged;
  if (keyed.code != SQLITE_NOTADB) return kv::ProjectFileKind::Unreadable;
  const Reading plain = ReadProjectTables(path, nullptr, busyTimeoutMs, copy);
  if (plain.hotJournal && !copy) return CopiedFile(path, key, busyTimeoutMs);
  if (plain.code == SQLITE_OK) return plain.project ? kv::ProjectFileKind::Plain : kv::ProjectFileKind::NotProject;
  if (plain.code == SQLITE_CORRUPT) return kv::ProjectFileKind::Damaged;
  if (plain.code != SQLITE_NOTADB) return kv::ProjectFileKind::Unreadable;
  return UnopenedFile(path, notePath, key);
}

// A file with a hot journal beside it: every reader would first roll the
// journal back into the file. A copy of both is read in its place, so that
// a file that is no project file stays exactly as it was found (a project
// file has its journal rolled back by the opening that follows).
kv::ProjectFileKind CopiedFile(const QString& path, const std::string& key, int busyTimeoutMs) {
  const QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("kvcheck-XXXXXX")));
  if (!folder.isValid()) return kv::ProjectFileKind::Unreadable;
  const QString copy = folder.filePath(QStringLiteral("kvpro.mdb"));
  const QString journal = QStringLiteral("-journal");
  const auto writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  if (!QFile::copy(path, copy) || !QFile::copy(path + journal, copy + journal) ||
      !QFile::setPermissions(copy, writable) || !QFile::setPermissions(copy + journal, writable))
    return kv::ProjectFileKind::Unreadable;
  return FileKind(copy, path, key, busyTimeoutMs, true);
}

}  // namespace

namespace kv {

ProjectFileKind CheckProjectFile(const QString& path, const std::string& key, int busyTimeoutMs) {
  // Told by its entry alone: opening a pipe would wait for a writer.
  struct stat entry {};
  if (::stat(QFile::encodeName(path).constData(), &entry) != 0)
    return errno == ENOENT || errno == ENOTDIR ? ProjectFileKind::Missing : ProjectFileKind::Unreadable;
  if (!S_ISREG(entry.st_mode)) return ProjectFileKind::NotAFile;
  return FileKind(path, path, key, busyTimeoutMs, false);
}

void NoteKeyedProjectFile(const QString& path, const std::string& key) {
  const QByteArray salt = FirstPage(path).left(kSaltSize);
  if (salt.size() != kSaltSize) return;
  const QString value =
      QString::fromLatin1(salt.toHex()) + u':' + QString::fromLatin1(KeyFingerprint(salt, key).toHex());
  try {
    KVRegIni ini;
    if (ini.ReadString(kNoteSection, NoteName(path), QString()) != value)
      ini.WriteString(kNoteSection, NoteName(path), value);
  } catch (const SettingsError&) {
    // Without the note a damaged first page is told as an unreadable file.
  }
}

}  // namespace kv
