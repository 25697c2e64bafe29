#include "ProjectFileCheck.h"

#include <sqlcipher/sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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

// Runs a query to its end; the engine's result, the first column of each
// row into `names` when given.
int ReadAll(sqlite3* db, const std::string& sql, std::vector<std::string>* names) {
  kv::SqlStatement st;
  if (st.Prepare(db, sql.c_str()) != SQLITE_OK) return sqlite3_extended_errcode(db);
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    if (!names) continue;
    const auto* text = sqlite3_column_text(st.get(), 0);
    names->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  return rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
}

bool HasTable(const std::vector<std::string>& tables, const std::string& name) {
  for (const std::string& t : tables)
    if (kv::dialect::SameName(t, name)) return true;
  return false;
}

struct Reading {
  int code = SQLITE_OK;  // primary result code
  bool project = false;  // the project's tables are all there
};

// Reads the schema, then the first row of VERSION and of each of the
// project's tables, on a connection of its own that runs nothing else (no
// journal mode, no key change): reading writes nothing.
Reading ReadProjectTables(const QString& path, const std::string* key, int busyTimeoutMs) {
  Reading r;
  sqlite3* db = nullptr;
  r.code = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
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
  const int code = ReadProjectTables(copy.fileName(), &key, 0).code;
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
  if (page.left(kSaltSize) == note->salt || FirstPageOpensWithSalt(page, note->salt, key))
    return kv::ProjectFileKind::Damaged;
  return kv::ProjectFileKind::NotProject;
}

}  // namespace

namespace kv {

ProjectFileKind CheckProjectFile(const QString& path, const std::string& key, int busyTimeoutMs) {
  if (!QFileInfo(path).isFile()) return ProjectFileKind::Missing;
  const Reading keyed = ReadProjectTables(path, &key, busyTimeoutMs);
  if (keyed.code == SQLITE_OK) return keyed.project ? ProjectFileKind::Keyed : ProjectFileKind::NotProject;
  // The key opened the first page, so the file is keyed with it; what
  // follows is damaged (a schema page, or a file shorter than its header).
  if (keyed.code == SQLITE_CORRUPT) return ProjectFileKind::Damaged;
  if (keyed.code != SQLITE_NOTADB) return ProjectFileKind::Unreadable;
  const Reading plain = ReadProjectTables(path, nullptr, busyTimeoutMs);
  if (plain.code == SQLITE_OK) return plain.project ? ProjectFileKind::Plain : ProjectFileKind::NotProject;
  if (plain.code == SQLITE_CORRUPT) return ProjectFileKind::Damaged;
  if (plain.code != SQLITE_NOTADB) return ProjectFileKind::Unreadable;
  return UnopenedFile(path, key);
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
