#include "ProjectFileCheck.h"

#include <sqlcipher/sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "AccessDialect.h"
#include "CipherKey.h"
#include "JournalOverlay.h"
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

// How a file is read: as it is, on a read-only connection; or through the
// journal overlay (JournalOverlay.h), as it will be once a hot journal
// beside it is rolled back, with `start` (when given) standing at its
// beginning. Either way nothing is written and nothing is copied.
struct View {
  bool overlay = false;
  QByteArray start;
};

// Reads the schema, then the first row of VERSION and of each of the
// project's tables, on a connection of its own that runs nothing else (no
// journal mode, no key change).
Reading ReadProjectTables(const QString& path, const std::string* key, int busyTimeoutMs, const View& view) {
  Reading r;
  std::optional<kv::JournalOverlay> overlay;
  if (view.overlay) {
    overlay.emplace(view.start.toStdString());
    if (!overlay->Ready()) {
      r.code = SQLITE_ERROR;
      return r;
    }
  }
  sqlite3* db = nullptr;
  r.code = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                           view.overlay ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                           view.overlay ? kv::JournalOverlay::kFileLayer : nullptr);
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
// it, read in place with the salt in front: a page that the key opens gives
// a readable file or a damaged one.
bool FirstPageOpensWithSalt(const QString& path, const QByteArray& page, const QByteArray& salt,
                            const std::string& key) {
  if (page.size() < kPageSize) return false;
  const int code = ReadProjectTables(path, &key, 0, View{true, salt}).code;
  return code == SQLITE_OK || code == SQLITE_CORRUPT;
}

// A file that opens neither with the key nor without one.
kv::ProjectFileKind UnopenedFile(const QString& path, const std::string& key) {
  const std::optional<Note> note = NoteOf(path);
  const QByteArray page = FirstPage(path);
  if (!note) {
    // Without a note only a file that cannot be keyed at all is told.
    return QFileInfo(path).size() % kPageSize == 0 ? kv::ProjectFileKind::Unreadable
                                                    : kv::ProjectFileKind::NotProject;
  }
  // Another key opened it before: the key in the settings has changed.
  if (KeyFingerprint(note->salt, key) != note->fingerprint) return kv::ProjectFileKind::Unreadable;
  if (page.left(kSaltSize) == note->salt || FirstPageOpensWithSalt(path, page, note->salt, key))
    return kv::ProjectFileKind::Damaged;
  return kv::ProjectFileKind::NotProject;
}

// What the file at `path` is. A hot journal beside it (a writer that died in the middle) is left as found:
// the file is read as it will be once the journal is rolled back, so that a
// file that is no project file stays exactly as it was found (a project
// file has its journal rolled back by the opening that follows).
kv::ProjectFileKind FileKind(const QString& path, const std::string& key, int busyTimeoutMs, bool* interrupted) {
  View view;
  const auto read = [&](const std::string* withKey) {
    Reading r = ReadProjectTables(path, withKey, busyTimeoutMs, view);
    if (r.hotJournal) {
      if (interrupted) *interrupted = true;
      view.overlay = true;
      r = ReadProjectTables(path, withKey, busyTimeoutMs, view);
    }
    return r;
  };
  const Reading keyed = read(&key);
  if (keyed.code == SQLITE_OK) return keyed.project ? kv::ProjectFileKind::Keyed : kv::ProjectFileKind::NotProject;
  // The key opened the first page, so the file is keyed with it; what
  // follows is damaged (a schema page, or a file shorter than its header).
  if (keyed.code == SQLITE_CORRUPT) return kv::ProjectFileKind::Damaged;
  if (keyed.code != SQLITE_NOTADB) return kv::ProjectFileKind::Unreadable;
  const Reading plain = read(nullptr);
  if (plain.code == SQLITE_OK) return plain.project ? kv::ProjectFileKind::Plain : kv::ProjectFileKind::NotProject;
  if (plain.code == SQLITE_CORRUPT) return kv::ProjectFileKind::Damaged;
  if (plain.code != SQLITE_NOTADB) return kv::ProjectFileKind::Unreadable;
  return UnopenedFile(path, key);
}

}  // namespace

namespace kv {

ProjectFileKind CheckProjectFile(const QString& path, const std::string& key, int busyTimeoutMs,
                                 bool* interrupted) {
  if (interrupted) *interrupted = false;
  // Told by its entry alone: opening a pipe would wait for a writer. A link
  // is followed; one to nothing, or one of a loop of links, leaves nothing
  // there.
  struct stat entry {};
  if (::stat(QFile::encodeName(path).constData(), &entry) != 0)
    return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? ProjectFileKind::Missing
                                                                 : ProjectFileKind::Unreadable;
  if (!S_ISREG(entry.st_mode)) return ProjectFileKind::NotAFile;
  return FileKind(path, key, busyTimeoutMs, interrupted);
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
