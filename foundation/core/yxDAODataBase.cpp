/*
 * Runs the program's SQL against an SQLite file, encrypted with SQLCipher when a password is
 * given. A statement is checked as text, translated by the dialect through a cache, prepared on
 * the one connection and stepped; result codes from the main paths pass through Noted, which
 * remembers damage. Writes report failure by their return value and lastRefused_, while recordset
 * reads throw DbError. Nested transactions are counted in depth_, and levels that could not be
 * opened or were lost in refusedDepth_, so begins and ends stay paired. Recordsets hold copied
 * rows and outlast their query, whereas prepared statements are tied to one opening of the file by
 * its connection number.
 */
#include "yxDAODataBase.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <charconv>
#include <chrono>
#include <limits>
#include <system_error>
#include <string_view>
#include <cstdio>
#include <unordered_map>
#include <fcntl.h>
#include <unistd.h>

#include "AccessDialect.h"
#include "EditNumbers.h"
#include "CipherKey.h"
#include "SqlStatement.h"

namespace dialect = kv::dialect;

namespace {

constexpr const char* kNotOpen = "データベースが開かれていません。";
// Thrown by the reading calls. The writing calls refuse the same text by returning false and
// noting the column in refusedText_.
constexpr const char* kBadText =
    "SQL文にNUL文字または対になっていないサロゲートが含まれているため、実行できません。";

// The handler sits in a function's static, so it exists as soon as anything first asks for it. The
// reference lets SetDatabaseDamageHandler assign to the same object that ReportDamage calls.
std::function<void(const std::string&)>& DamageHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

// Extended result codes keep the primary code in their low byte, so the mask catches the detailed
// variants too: SQLITE_CORRUPT_INDEX is 779, and 779 & 0xFF is 11, SQLITE_CORRUPT.
bool IsDamageCode(int rc) {
  return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB;
}

// A statement the engine would read differently from its text: a NUL ends
// it early, and half of a surrogate pair (three bytes ED A0-BF ..) is no
// character.
bool IsStatementText(const std::string& sql) {
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const auto c = static_cast<unsigned char>(sql[i]);
    if (c == 0) return false;
    // The mask keeps the top three bits of the second byte, so A0 to BF match. ED 9F BF, the last
    // character before the surrogates, gives 80 and passes.
    if (c == 0xED && i + 1 < sql.size() && (static_cast<unsigned char>(sql[i + 1]) & 0xE0) == 0xA0)
      return false;
  }
  return true;
}

// Tells whether anything but blanks and semicolons follows the first statement. "; \n" is blank,
// but a second statement or a comment after the semicolon is not, and the callers then refuse the
// whole text.
bool IsBlankTail(const char* tail) {
  for (; tail && *tail; ++tail)
    if (*tail != ' ' && *tail != '\t' && *tail != '\n' && *tail != '\r' && *tail != ';')
      return false;
  return true;
}

// Rows and the message text are dropped. A caller that needs the reason must ask the connection
// for its error code before making another call on it.
bool ExecPlain(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Opens an existing file (never creates one), keys it, pins the cipher
// parameters, registers the dialect's functions and proves the key by
// reading the schema. nullptr on any failure.
sqlite3* OpenConnection(const std::string& path, bool readOnly,
                        const std::optional<std::string>& password, int busyTimeoutMs) {
  const QFileInfo info(QString::fromStdString(path));
  if (!info.isFile()) return nullptr;
  sqlite3* db = nullptr;
  const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  // SQLite usually hands back a connection even when opening fails, and it has to be closed to
  // free it. Closing a null one does nothing.
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  bool ok = true;
  // The key has to be in place before the first page is read, so this comes ahead of the functions
  // and the schema query. An empty password means the same as none: the file is opened as a plain
  // one.
  if (password && !password->empty()) {
    ok = kv::ApplyProjectKey(db, *password);
  }
  ok = ok && dialect::RegisterFunctions(db);
  // Set before the first read of the file, so that a lock held by another program is waited for
  // instead of failing the opening at once.
  sqlite3_busy_timeout(db, busyTimeoutMs);
  // Setting a key does not test it. A wrong one shows when the first page is decoded, which this
  // query forces.
  ok = ok && ExecPlain(db, "SELECT count(*) FROM sqlite_master");
  // A file left in WAL mode is brought back to a rollback journal that is deleted at commit; Noted
  // watches for that deletion failing. A read-only connection skips the change because it may have
  // to write the file.
  ok = ok && (readOnly || ExecPlain(db, "PRAGMA journal_mode = DELETE"));
  if (!ok) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

std::vector<dialect::ColumnInfo> ColumnsOf(sqlite3* db, const std::string& table) {
  std::vector<dialect::ColumnInfo> cols;
  if (!db) return cols;
  const std::string sql = "PRAGMA table_info(" + dialect::QuoteIdent(table) + ")";
  kv::SqlStatement st;
  if (st.Prepare(db, sql.c_str()) != SQLITE_OK) return cols;
  while (sqlite3_step(st.get()) == SQLITE_ROW) {
    dialect::ColumnInfo c;
    const auto* name = sqlite3_column_text(st.get(), 1);
    const auto* type = sqlite3_column_text(st.get(), 2);
    c.name = name ? reinterpret_cast<const char*>(name) : "";
    c.declType = type ? reinterpret_cast<const char*>(type) : "";
    c.kind = dialect::KindOfDeclType(c.declType);
    cols.push_back(std::move(c));
  }
  return cols;
}

DbValue ColumnValue(sqlite3_stmt* st, int i, bool money) {
  DbValue value;
  value.ReadColumn(st, i, money);
  return value;
}

bool Bind(sqlite3_stmt* st, int index, const DbValue& v) {
  switch (v.kind()) {
    case DbValue::Kind::Null:
      return sqlite3_bind_null(st, index) == SQLITE_OK;
    case DbValue::Kind::Integer:
      return sqlite3_bind_int64(st, index, v.AsInteger()) == SQLITE_OK;
    case DbValue::Kind::Real:
      // A real that still carries its written digits, as FromNumberLiteral leaves it when the
      // double would not keep the number, is bound as those digits. SQLITE_TRANSIENT has the
      // engine copy them, so the value need not live until the step.
      if (!v.Literal().empty())
        return sqlite3_bind_text(st, index, v.Literal().data(), static_cast<int>(v.Literal().size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
      return sqlite3_bind_double(st, index, v.AsReal()) == SQLITE_OK;
    case DbValue::Kind::Text:
      // Checked by BindAll first.
      return sqlite3_bind_text(st, index, v.AsStoredText().data(),
                               static_cast<int>(v.AsStoredText().size()), SQLITE_TRANSIENT) ==
             SQLITE_OK;
  }
  return false;
}

// Binds the values to the parameters in order. A text the engine would
// store as another text (a NUL, half of a surrogate pair) is refused as in
// a statement's text: false, its index in `refusedText`.
bool BindAll(sqlite3_stmt* st, const std::vector<DbValue>& values, int* refusedText) {
  *refusedText = -1;
  // A false result has two meanings: with refusedText set, that value's text was unfit; with it
  // still -1, the engine refused the binding, for instance because there are more values than
  // parameters. Values count from 0 and parameters from 1.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const DbValue& v = values[i];
    if (v.kind() == DbValue::Kind::Text && !IsStatementText(v.AsStoredText())) {
      *refusedText = static_cast<int>(i);
      return false;
    }
    // A parameter not bound is NULL (fresh, or after clear_bindings): the
    // NULLs of a row need no call of their own.
    if (!v.IsNull() && !Bind(st, static_cast<int>(i) + 1, v)) return false;
  }
  return true;
}

// A decimal number literal: [+-] digits [. digits] [e [+-] digits], or with
// the digits only after the point.
bool IsPlainNumber(std::string_view s) { return !s.empty() && kv::DecimalLength(s) == s.size(); }

// Paths and passwords.
std::string Utf8(const QString& s) { return s.toStdString(); }

std::optional<std::string> Utf8(const std::optional<QString>& s) {
  if (!s) return std::nullopt;
  return s->toStdString();
}

// A rename changes the folder and not the file, so the folder itself is synced to make the new
// entry survive a power failure. Best effort: a folder that cannot be opened is passed over
// without a report.
void SyncDirectoryOf(const QString& file) {
  const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
  const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

// ------------------------------------------------------------------ stored text

std::string kv::StoredUtf8(const QString& text) {
  // Well formed runs go through Qt's converter. A lone surrogate is written by hand, because the
  // converter would put a replacement character there and IsStatementText could no longer notice
  // and refuse it.
  const char16_t* const d = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype n = text.size();
  std::string out;
  qsizetype from = 0;  // start of the run not yet converted
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = d[i];
    if (c < 0xD800 || c > 0xDFFF) continue;
    // A high half counts as whole only with a low half right behind it. A high half at the end of
    // the text, or a low half met on its own, falls through to the code below.
    if (c <= 0xDBFF && i + 1 < n && d[i + 1] >= 0xDC00 && d[i + 1] <= 0xDFFF) {
      ++i;  // a whole pair
      continue;
    }
    // Half of a pair: the three bytes of its code as if it were a character.
    out += QStringView(d + from, i - from).toUtf8().toStdString();
    // Example for a lone D83D: the top four bits give ED, the middle six are 20 and give A0, the
    // low six are 3D and give BD. ED A0 BD is the pattern IsStatementText looks for.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
    from = i + 1;
  }
  // Finding a lone half sets from to at least 1, so 0 means there was none and the text can be
  // converted in one piece.
  if (from == 0) return text.toStdString();
  out += QStringView(d + from, n - from).toUtf8().toStdString();
  return out;
}

// The reverse of StoredUtf8: three-byte surrogates become single UTF-16 units again, and the runs
// between them go through Qt's converter. Text without such bytes is converted in one call.
QString kv::FromStoredUtf8(std::string_view bytes) {
  QString out;
  std::size_t from = 0;
  // Written as i + 2 < size so that the unsigned size is not subtracted from; text shorter than
  // three bytes skips the loop.
  for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    const auto b2 = static_cast<unsigned char>(bytes[i + 2]);
    if (b0 != 0xED || (b1 & 0xE0) != 0xA0 || (b2 & 0xC0) != 0x80) continue;
    out += QString::fromUtf8(bytes.data() + from, static_cast<qsizetype>(i - from));
    // ED A0 BD comes back as D83D: A0 & 3F is 20, shifted by six gives 800, BD & 3F is 3D, and
    // D000 | 800 | 3D is D83D.
    out += QChar(static_cast<char16_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F)));
    // Skips two of the three bytes; the loop's own step takes the third. The next run therefore
    // starts at i + 1.
    i += 2;
    from = i + 1;
  }
  if (from == 0) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  out += QString::fromUtf8(bytes.data() + from, static_cast<qsizetype>(bytes.size() - from));
  return out;
}

// ------------------------------------------------------------------ DbValue

DbValue DbValue::Integer(std::int64_t v) {
  DbValue d;
  d.kind_ = Kind::Integer;
  d.integer_ = v;
  return d;
}

// The money mark does not change the number. It is kept beside it and handed to FormatReal when
// ToText writes the value out.
DbValue DbValue::Real(double v, bool money) {
  DbValue d;
  d.kind_ = Kind::Real;
  d.real_ = v;
  d.money_ = money;
  return d;
}

DbValue DbValue::Text(std::string v) {
  DbValue d;
  d.kind_ = Kind::Text;
  d.text_ = std::move(v);
  return d;
}

// StoredUtf8 keeps half of a surrogate pair visible in the bytes, so that BindAll can refuse the
// value instead of storing a replacement character.
DbValue DbValue::Text(const QString& v) { return Text(kv::StoredUtf8(v)); }

// A shared empty string, so that a reference to "no text" stays valid after the call.
const std::string& DbValue::NoText() {
  static const std::string none;
  return none;
}

// Overwrites this value in place, so one object can serve row after row and its text buffer is
// reused. All fields are reset first, because the previous row may have held another kind.
void DbValue::ReadColumn(sqlite3_stmt* st, int column, bool money) {
  kind_ = Kind::Null;
  money_ = false;
  integer_ = 0;
  real_ = 0;
  switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
      kind_ = Kind::Integer;
      integer_ = sqlite3_column_int64(st, column);
      break;
    case SQLITE_FLOAT:
      kind_ = Kind::Real;
      real_ = sqlite3_column_double(st, column);
      money_ = money;
      break;
    case SQLITE_NULL:
      break;
    // Text and blobs both land here. The length comes from the engine and not from a terminating
    // NUL, so embedded NUL bytes are kept. The text is fetched before its length because that
    // fetch may convert the column.
    default: {
      kind_ = Kind::Text;
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
      text_.assign(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
      return;
    }
  }
  // A real can carry its written digits in text_, so a leftover from the previous row could pass
  // for the digits of this number. Text values return above and keep theirs.
  text_.clear();
}

// Turns a number as written into an integer when it fits 64 bits and into a real otherwise;
// anything that is not wholly a number gives nullopt. 9223372036854775807 stays an integer, while
// 9223372036854775808 becomes a real.
std::optional<DbValue> DbValue::FromNumberLiteral(std::string_view s) {
  if (!IsPlainNumber(s)) return std::nullopt;
  // from_chars accepts a minus sign but no plus sign.
  if (s.front() == '+') s.remove_prefix(1);
  if (s.find_first_of(".eE") == std::string_view::npos) {
    std::int64_t integer = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), integer);
    if (ec == std::errc() && end == s.data() + s.size()) return Integer(integer);
  }
  // A real, as the engine reads it (an integer beyond 64 bits included).
  double real = 0;
  // from_chars ignores the locale, so the decimal point is a point on any system.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), real);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the range of a double the engine reads an infinity or zero.
    const bool tiny = s.find_first_of("eE") != std::string_view::npos &&
                      s[s.find_first_of("eE") + 1] == '-';
    // 1e-400 becomes 0 and 1e400 an infinity; the sign is put back afterwards, so -1e400 is minus
    // infinity.
    real = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    if (s.front() == '-') real = -real;
  }
  DbValue value = Real(real);
  // Keeps the digits when the double would not give the same number back. Bind then sends the
  // digits instead of the double.
  if (!dialect::LiteralKeepsItsNumber(s)) value.text_ = std::string(s);
  return value;
}

// NULL and an empty text both come out as an empty string, so a caller that must tell them apart
// asks IsNull first, as SetValueByName does.
std::string DbValue::ToText() const {
  switch (kind_) {
    case Kind::Null:
      return {};
    case Kind::Integer:
      return std::to_string(integer_);
    case Kind::Real:
      return dialect::FormatReal(real_, money_);
    case Kind::Text:
      return text_;
  }
  return {};
}

// ------------------------------------------------------------------ statement cache

// Every statement is translated from the program's SQL, and an INSERT or
// UPDATE needs its table's columns for that. Both are kept here. A
// translation depends only on the statement's text and on the columns of
// the table it writes, so both maps are dropped together whenever the
// schema may have changed:
//  - after any statement of this connection that is not a plain SELECT,
//    INSERT, UPDATE or DELETE (table definitions, ATTACH, PRAGMA, a
//    rebuilt column...), and after every rollback, which may undo a
//    definition made inside the transaction;
//  - on Open, Close and a new password;
//  - when the file's schema cookie differs from the one the entries were
//    read under: another program may change the schema of the same file.
//    The cookie is read before each statement outside a transaction, and
//    once when the outermost transaction has begun: BEGIN IMMEDIATE holds
//    the file's write lock until the commit or rollback, so no other
//    connection can change the schema meanwhile. A file opened exclusively
//    is never written by anyone else, so it is not read at all then.
struct yxDAODataBase::StatementCache {
  // A full map is emptied as a whole; no single entry is picked for removal. The limits bound
  // memory when a program builds statements with the values written into them, since each such
  // text is an entry of its own.
  static constexpr std::size_t kMaxStatements = 4096;
  static constexpr std::size_t kMaxTables = 512;

  std::unordered_map<std::string, dialect::Translation> statements;
  // Key: the table name with ASCII letters folded, as the engine matches
  // names.
  std::unordered_map<std::string, std::vector<dialect::ColumnInfo>> columns;
  std::int64_t cookie = -1;  // schema cookie the entries belong to; -1 unknown
  // Stays prepared from one check to the next. It belongs to the connection, so Close finalizes it
  // before letting the connection go.
  kv::SqlStatement cookieStatement;

  void Clear() {
    statements.clear();
    columns.clear();
    cookie = -1;
  }
  void Finalize() { cookieStatement.Finalize(); }
};

namespace {

// Only A to Z are folded; bytes of other letters stay as they are, so names in Japanese are
// compared byte by byte.
std::string FoldedName(const std::string& name) {
  std::string key = name;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

bool IsPlainDataStatement(dialect::StatementKind kind) {
  return kind == dialect::StatementKind::Select || kind == dialect::StatementKind::Insert ||
         kind == dialect::StatementKind::Update || kind == dialect::StatementKind::Delete;
}

}  // namespace

// Raising the epoch makes every mark taken earlier fail the equality test in RowsChangedSince.
// Clearing also sets the cookie to unknown, so the next check stores a fresh one.
void yxDAODataBase::ForgetSchema() {
  cache_->Clear();
  // Every occasion that may redefine a table or undo rows also ends what a
  // content mark vouched for.
  ++contentEpoch_;
  EmptyJournal();
}

namespace {

// Rows noted before the journal starts over; every mark taken before then
// stops vouching for anything.
constexpr std::size_t kJournalRows = 4096;

}  // namespace

// journalBase_ counts the rows already dropped, which keeps positions growing across a restart.
// With base 0 and 4096 rows noted, the base becomes 4096 and the next row has position 4096, so
// older marks lie below the base.
void yxDAODataBase::EmptyJournal() {
  journalBase_ += static_cast<std::int64_t>(journal_.size());
  journal_.clear();
}

// SQLite calls this from inside a running step, so it touches members only and does not use the
// connection. The pointer is the object given to the update hook in Open, which must stay at its
// address while the file is open.
void yxDAODataBase::NoteChangedRow(void* self, int op, const char* database, const char* table,
                                   long long rowId) {
  auto& db = *static_cast<yxDAODataBase*>(self);
  // Rows of an attached file are told apart from the open file's only by
  // its name: they end every mark instead.
  if (db.journal_.size() >= kJournalRows || !database || std::string_view(database) != "main") {
    // When the journal is merely full, the row at hand is still from the open file: it falls
    // through and becomes the first entry of the new journal.
    ++db.contentEpoch_;
    db.EmptyJournal();
    if (!database || std::string_view(database) != "main") return;
  }
  ChangedRow row;
  row.table = table ? table : "";
  row.rowId = rowId;
  row.kind = op == SQLITE_INSERT   ? ChangedRow::Kind::Inserted
             : op == SQLITE_DELETE ? ChangedRow::Kind::Deleted
                                   : ChangedRow::Kind::Updated;
  db.journal_.push_back(std::move(row));
}

// Lists the rows this connection changed since the mark, or returns false with an empty list when
// that cannot be told. The caller must then assume that anything may have changed.
bool yxDAODataBase::RowsChangedSince(const ContentMark& mark, std::vector<ChangedRow>& rows) {
  rows.clear();
  const ContentMark now = CurrentContentMark();
  if (!mark.valid || !now.valid || mark.epoch != now.epoch || mark.othersVersion != now.othersVersion)
    return false;
  // Each row the engine counted must have been noted: changes it makes
  // without telling row by row (a whole table emptied at once, rows of
  // triggers) make the counts differ.
  if (now.ownChanges - mark.ownChanges != now.journalPosition - mark.journalPosition) return false;
  // Checked before the iterator arithmetic below. With base 4096, a mark at 4100 starts at index
  // 4, while one at 4000 would point before the journal's start.
  if (mark.journalPosition < journalBase_ || mark.journalPosition > now.journalPosition) return false;
  rows.assign(journal_.begin() + (mark.journalPosition - journalBase_), journal_.end());
  return true;
}

// Builds SQL for the engine directly, past the translation. A NULL cell returns true with empty
// text; false means the row, the column or the connection was not there, or the read failed.
bool yxDAODataBase::ReadCellOfRow(const std::string& table, std::int64_t rowId, const std::string& column,
                                  std::string& text) {
  text.clear();
  if (!isOpen_ || !db_) return false;
  kv::SqlStatement st;
  const std::string sql =
      "SELECT " + dialect::QuoteIdent(column) + " FROM " + dialect::QuoteIdent(table) + " WHERE rowid=?";
  if (Noted(st.Prepare(db_, sql.c_str())) != SQLITE_OK || !st) return false;
  sqlite3_bind_int64(st.get(), 1, rowId);
  if (Noted(sqlite3_step(st.get())) != SQLITE_ROW) return false;
  if (const auto* t = sqlite3_column_text(st.get(), 0))
    text.assign(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 0)));
  return true;
}

// Every early return hands back the mark as constructed, without setting valid. RowsChangedSince
// treats an invalid mark as knowing nothing.
yxDAODataBase::ContentMark yxDAODataBase::CurrentContentMark() {
  ContentMark mark;
  if (!isOpen_ || !db_) return mark;
  // Other connections' commits move the engine's data version; this
  // connection's own writes count in its total of changed rows (rolled
  // back ones included, and every rollback also moves the epoch).
  kv::SqlStatement st;
  if (Noted(st.Prepare(db_, "PRAGMA data_version")) != SQLITE_OK || !st) return mark;
  if (Noted(sqlite3_step(st.get())) != SQLITE_ROW) return mark;
  mark.othersVersion = sqlite3_column_int64(st.get(), 0);
  mark.ownChanges = sqlite3_total_changes(db_);
  mark.epoch = contentEpoch_;
  mark.journalPosition = journalBase_ + static_cast<std::int64_t>(journal_.size());
  mark.valid = true;
  return mark;
}

void yxDAODataBase::CheckSchemaCookie() {
  if (!db_ || exclusive_) return;
  auto& c = *cache_;
  // Prepared at the first check and reused. If it cannot be prepared the cache is emptied, since
  // nothing then shows whether the entries still fit the file.
  if (!c.cookieStatement && c.cookieStatement.Prepare(db_, "PRAGMA schema_version") != SQLITE_OK) {
    c.Finalize();
    c.Clear();
    return;
  }
  std::int64_t cookie = -1;
  if (Noted(sqlite3_step(c.cookieStatement.get())) == SQLITE_ROW)
    cookie = sqlite3_column_int64(c.cookieStatement.get(), 0);
  // Without the reset the statement would stay open and keep its read lock on the file after the
  // check.
  sqlite3_reset(c.cookieStatement.get());
  // An unreadable cookie counts as a change. After ForgetSchema the stored cookie is -1, so the
  // next check comes in here and stores the current one.
  if (cookie < 0 || cookie != c.cookie) {
    c.Clear();
    c.cookie = cookie;
  }
}

// Returns a copy, because the map may be emptied by a later call while the caller still uses the
// columns. An empty list is cached too, so an unknown table is not looked up again until the
// schema is forgotten.
std::vector<dialect::ColumnInfo> yxDAODataBase::CachedColumns(const std::string& table) {
  auto& c = *cache_;
  const std::string key = FoldedName(table);
  if (const auto hit = c.columns.find(key); hit != c.columns.end()) return hit->second;
  auto cols = ColumnsOf(db_, table);
  if (c.columns.size() >= StatementCache::kMaxTables) c.columns.clear();
  c.columns.emplace(key, cols);
  return cols;
}

// Both names are folded, so the match ignores ASCII case. An unknown table or column counts as not
// money.
bool yxDAODataBase::IsMoneyColumn(const std::string& table, const std::string& column) {
  const std::string name = FoldedName(column);
  for (const dialect::ColumnInfo& c : CachedColumns(table))
    if (FoldedName(c.name) == name) return c.kind == dialect::ColumnKind::Money;
  return false;
}

// The key is the statement's whole text before translation. Statements with parameters share one
// entry however their values differ. The cookie is checked first, so a hit cannot come from a
// schema another program has since changed.
dialect::Translation yxDAODataBase::TranslateCached(const std::string& sql) {
  auto& c = *cache_;
  if (depth_ == 0) CheckSchemaCookie();
  if (const auto hit = c.statements.find(sql); hit != c.statements.end()) return hit->second;
  // Translating may ask for the columns of a table, which can fill or empty the other map; the
  // statements map is written only after it has finished.
  auto tr = dialect::Translate(sql, [this](const std::string& table) { return CachedColumns(table); });
  if (c.statements.size() >= StatementCache::kMaxStatements) c.statements.clear();
  c.statements.emplace(sql, tr);
  return tr;
}

// ------------------------------------------------------------------ yxDAODataBase

yxDAODataBase::yxDAODataBase() : cache_(std::make_unique<StatementCache>()) {}

yxDAODataBase::~yxDAODataBase() { ReleaseEngine(); }

bool yxDAODataBase::CreateEngine() {
  sqlite3* probe = nullptr;
  bool ok = sqlite3_open_v2(":memory:", &probe, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK;
  if (ok) {
    kv::SqlStatement st;
    ok = st.Prepare(probe, "PRAGMA cipher_version") == SQLITE_OK && sqlite3_step(st.get()) == SQLITE_ROW &&
         sqlite3_column_text(st.get(), 0) != nullptr && *sqlite3_column_text(st.get(), 0) != '\0';
    // A connection with an unfinalized statement is not closed by sqlite3_close, so the statement
    // has to go first.
    st.Finalize();
  }
  sqlite3_close(probe);
  if (ok) engineCreated_ = true;
  return ok;
}

bool yxDAODataBase::ReleaseEngine() {
  const bool ok = Close();
  engineCreated_ = false;
  return ok;
}

// The new connection is opened, keyed and locked before the current one is closed, so a failed
// opening leaves the current file open and its state untouched.
bool yxDAODataBase::Open(const std::string& path, bool exclusive, bool readOnly,
                         const std::optional<std::string>& password) {
  if (!engineCreated_) return false;
  if (!QFileInfo(QString::fromStdString(path)).isFile()) return false;
  sqlite3* db = OpenConnection(path, readOnly, password, busyTimeoutMs_);
  if (!db) return false;
  if (exclusive) {
    // Hold the file from now on: no other connection may read or write it.
    sqlite3_busy_timeout(db, 0);
    bool ok = ExecPlain(db, "PRAGMA locking_mode = EXCLUSIVE");
    if (ok && !readOnly) ok = ExecPlain(db, "BEGIN EXCLUSIVE") && ExecPlain(db, "COMMIT");
    if (ok && readOnly) ok = ExecPlain(db, "SELECT count(*) FROM sqlite_master");
    // The wait was set to 0 so that a file in use is reported at once; later statements get the
    // configured wait back.
    sqlite3_busy_timeout(db, busyTimeoutMs_);
    if (!ok) {
      sqlite3_close(db);
      return false;
    }
  }
  Close();
  db_ = db;
  // A prepared statement remembers this number and refuses to run once it differs, even if the
  // same path is opened again.
  ++connection_;
  sqlite3_update_hook(db_, &yxDAODataBase::NoteChangedRow, this);
  isOpen_ = true;
  keyed_ = password && !password->empty();
  exclusive_ = exclusive;
  readOnly_ = readOnly;
  fileName_ = path;
  depth_ = 0;
  refusedDepth_ = 0;
  refusedText_.reset();
  damaged_ = false;
  writeInterrupted_ = false;
  damageReported_ = false;
  return true;
}

bool yxDAODataBase::Open(const QString& path, bool exclusive, bool readOnly,
                         const std::optional<QString>& password) {
  return Open(Utf8(path), exclusive, readOnly, Utf8(password));
}

bool yxDAODataBase::Close() {
  if (!db_) {
    isOpen_ = false;
    return true;
  }
  // Autocommit is off while a transaction is open, so unfinished work is undone here and not left
  // to the closing.
  if (!sqlite3_get_autocommit(db_)) ExecPlain(db_, "ROLLBACK");
  cache_->Finalize();
  cache_->Clear();
  ++contentEpoch_;
  EmptyJournal();
  // close_v2 accepts a connection whose statements are still held by yxDAOStatement objects: it is
  // freed when the last of them is finalized. Plain close would refuse.
  const bool ok = sqlite3_close_v2(db_) == SQLITE_OK;
  db_ = nullptr;
  ++connection_;
  isOpen_ = false;
  keyed_ = false;
  fileName_.clear();
  depth_ = 0;
  refusedDepth_ = 0;
  refusedText_.reset();
  damaged_ = false;
  writeInterrupted_ = false;
  damageReported_ = false;
  return ok;
}

// Below zero counts as zero, meaning no wait. CommitOutermost uses the same figure for its
// deadline, and a later Open applies it to the new connection.
void yxDAODataBase::SetBusyTimeout(int milliseconds) {
  busyTimeoutMs_ = milliseconds < 0 ? 0 : milliseconds;
  if (db_) sqlite3_busy_timeout(db_, busyTimeoutMs_);
}

bool yxDAODataBase::Simple(const char* sql) { return db_ && ExecPlain(db_, sql); }

void yxDAODataBase::NoteLostTransaction() {
  // Some failures (a full disk, an I/O error) make the engine roll the whole
  // transaction back. Everything up to the matching commit then writes
  // nothing, and the commit reports the failure.
  if (db_ && depth_ > 0 && sqlite3_get_autocommit(db_)) {
    ForgetSchema();
    // The levels move over so that the callers' pending ends still pair up. With depth_ 2 lost,
    // refusedDepth_ becomes 2, and the next two commits each take one off and return false.
    refusedDepth_ += depth_;
    depth_ = 0;
  }
}

// Hands the code back unchanged, so it can be wrapped round a call. damaged_ stays set until the
// file is closed or another is opened, and writes are refused while it is set.
int yxDAODataBase::Noted(int rc) {
  if (IsDamageCode(rc)) damaged_ = true;
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
    // A step that delivers a row or finishes shows that the file can be used again, so an earlier
    // interrupted write no longer counts.
    writeInterrupted_ = false;
  } else if (rc != SQLITE_OK && db_) {
    // The journal of a write that died cannot be removed (at the commit, or
    // when a later statement would roll it back).
    const int code = sqlite3_extended_errcode(db_);
    if (code == SQLITE_IOERR_DELETE || code == SQLITE_READONLY_ROLLBACK) writeInterrupted_ = true;
  }
  return rc;
}

// Calls the handler at most once per opening, and not inside a transaction, so the callers have
// finished their levels first. The flag is set before the call, so a handler that uses this
// database does not bring a second report.
void yxDAODataBase::ReportDamage() {
  if (!damaged_ || damageReported_ || TransactionDepth() > 0) return;
  damageReported_ = true;
  if (const auto& handler = DamageHandler()) handler(fileName_);
}

bool yxDAODataBase::CheckIntegrity() {
  if (!isOpen_) return false;
  // A fault is a row other than the single "ok", or the engine meeting a
  // damaged page on the way; a lock in the way finds nothing.
  kv::SqlStatement st;
  if (Noted(st.Prepare(db_, "PRAGMA quick_check")) == SQLITE_OK) {
    int rc;
    int rows = 0;
    // An undamaged file gives one row, "ok"; a second row or other text marks damage. Damage met
    // by an earlier statement also makes the result false.
    while ((rc = Noted(sqlite3_step(st.get()))) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
      if (++rows > 1 || !text || std::string(text) != "ok") damaged_ = true;
    }
  } else {
    Noted(sqlite3_extended_errcode(db_));
  }
  st.Finalize();
  ReportDamage();
  return !damaged_;
}

bool yxDAODataBase::Run(const std::string& sql, const std::vector<DbValue>* bindings,
                        const std::vector<std::string>* columns, bool* refused, std::int64_t* changed) {
  *refused = true;
  *changed = 0;
  kv::SqlStatement st;
  const char* tail = nullptr;
  // A text of nothing but blanks or comments prepares without error yet yields no statement, hence
  // the second test.
  if (Noted(st.Prepare(db_, sql.c_str(), &tail)) != SQLITE_OK || !st) return false;
  if (!IsBlankTail(tail)) return false;
  if (bindings) {
    int refusedText = -1;
    if (!BindAll(st.get(), *bindings, &refusedText)) {
      // An empty name means that a text was refused but its column is not known; an unset
      // refusedText_ means that none was.
      if (refusedText >= 0)
        refusedText_ = columns && static_cast<std::size_t>(refusedText) < columns->size()
                           ? (*columns)[static_cast<std::size_t>(refusedText)]
                           : std::string();
      return false;
    }
  }
  // The total is compared before and after because it also counts rows changed by triggers, which
  // sqlite3_changes leaves out.
  const int before = sqlite3_total_changes(db_);
  int rc;
  // Rows are thrown away, but the statement has to be stepped to its end to take full effect.
  while ((rc = Noted(sqlite3_step(st.get()))) == SQLITE_ROW) {
  }
  st.Finalize();
  NoteLostTransaction();
  if (rc != SQLITE_DONE) return false;
  *refused = false;
  // A statement that ran clears the refused text of an earlier one. Finishing without changing a
  // row is no refusal: refused is false and changed is 0.
  refusedText_.reset();
  *changed = sqlite3_total_changes(db_) - before;
  if (*changed > 0) Notify(StatementEvent::RowsChanged);
  return true;
}

// True means that rows were changed, not merely that the statement ran: an UPDATE matching nothing
// and a CREATE TABLE both return false with lastRefused_ false. Callers that need to know about
// failure look at lastRefused_.
bool yxDAODataBase::Execute(const std::string& sql) {
  lastRefused_ = true;
  if (!isOpen_) return false;
  if (!IsStatementText(sql)) {
    NoteRefusedText(sql, -1);
    return false;
  }
  if (refusedDepth_ > 0 || damaged_) return false;
  const bool done = ExecuteTranslated(sql);
  ReportDamage();
  return done;
}

bool yxDAODataBase::ExecuteTranslated(const std::string& sql) {
  const auto tr = TranslateCached(sql);
  // Done before running, so the caches are dropped even when the statement fails halfway. tr is a
  // copy and outlives the clearing.
  if (tr.action == dialect::Translation::Action::AlterColumn ||
      (tr.action == dialect::Translation::Action::Run && !IsPlainDataStatement(tr.kind)))
    ForgetSchema();
  switch (tr.action) {
    case dialect::Translation::Action::Refuse:
      return false;
    case dialect::Translation::Action::AlterColumn:
      // A rebuilt column changes no rows in the sense of the return value, so success shows only
      // in lastRefused_.
      lastRefused_ = !RunAlterColumn(tr.table, tr.column, tr.declaration,
                                     static_cast<int>(tr.newKind));
      return false;
    case dialect::Translation::Action::Run:
      break;
  }
  bool refused = true;
  std::int64_t changed = 0;
  Run(tr.sql, nullptr, nullptr, &refused, &changed);
  lastRefused_ = refused;
  if (refused) return false;
  const bool dml = tr.kind == dialect::StatementKind::Insert ||
                   tr.kind == dialect::StatementKind::Update ||
                   tr.kind == dialect::StatementKind::Delete;
  return dml && changed > 0;
}

bool yxDAODataBase::Execute(const QString& sql) { return Execute(kv::StoredUtf8(sql)); }

// A negative parameter looks for a string literal with unfit text; otherwise for the parameter at
// that index, counted from 0 while the dialect counts from 1. When no column is found an empty
// name is stored, which still records that a text was refused.
void yxDAODataBase::NoteRefusedText(const std::string& sql, int parameter) {
  // Rare: the statement is read once more only to name the column.
  const auto tokens = dialect::Tokenize(sql);
  std::string column;
  if (tokens) {
    const auto columns = [this](const std::string& table) { return CachedColumns(table); };
    int parameters = 0;
    for (std::size_t i = 0; i < tokens->size(); ++i) {
      const dialect::Token& t = (*tokens)[i];
      const bool here = parameter < 0
                            ? t.kind == dialect::TokKind::String && !IsStatementText(t.text)
                            : t.kind == dialect::TokKind::Param &&
                                  dialect::ParameterNumber(t, parameters) == parameter + 1;
      if (here) {
        column = dialect::ColumnOfValue(*tokens, i, columns);
        break;
      }
    }
  }
  refusedText_ = std::move(column);
}

bool yxDAODataBase::RunAlterColumn(const std::string& table, const std::string& column,
                                   const std::string& declaration, int newKind) {
  // SQLite cannot change a column's type in place, so the table is copied into a new one with the
  // new declaration, dropped, and the copy renamed. The columns are read straight from the file,
  // not from the cache.
  const auto cols = ColumnsOf(db_, table);
  // One past the end stands for "not found"; an unknown column ends the work before anything is
  // written.
  std::size_t target = cols.size();
  for (std::size_t i = 0; i < cols.size(); ++i)
    if (dialect::SameName(cols[i].name, column)) target = i;
  if (target == cols.size()) return false;

  // The table's own spelling and its indexes.
  std::string storedName = table;
  std::vector<std::string> indexSql;
  {
    kv::SqlStatement st;
    if (st.Prepare(db_,
                   "SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ?1 "
                   "COLLATE NOCASE AND type IN ('table', 'index')") != SQLITE_OK)
      return false;
    sqlite3_bind_text(st.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
      const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
      const auto* name = sqlite3_column_text(st.get(), 1);
      const auto* sql = sqlite3_column_text(st.get(), 2);
      if (type == "table" && name) storedName = reinterpret_cast<const char*>(name);
      // Dropping the table drops its indexes, so their definitions are kept to be run again.
      // Indexes the engine made by itself have no SQL text and are skipped.
      if (type == "index" && sql) indexSql.emplace_back(reinterpret_cast<const char*>(sql));
    }
  }

  const std::string work = storedName + "__rebuild";
  std::string create = "CREATE TABLE " + dialect::QuoteIdent(work) + " (";
  std::string select;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    const std::string q = dialect::QuoteIdent(cols[i].name);
    if (i) {
      create += ", ";
      select += ", ";
    }
    const std::string decl =
        i == target ? declaration : dialect::DeclarationFromDeclType(q, cols[i].declType);
    create += q + (decl.empty() ? "" : " " + decl);
    // Only the changed column is wrapped in a conversion, and only if its new kind has one; the
    // others are copied as they stand.
    const char* conversion =
        i == target ? dialect::ConversionOf(static_cast<dialect::ColumnKind>(newKind)) : nullptr;
    select += conversion ? std::string(conversion) + "(" + q + ")" : q;
  }
  create += ")";

  // A savepoint works both inside a transaction and outside one, where it opens a transaction of
  // its own. Either way a failure below undoes the rebuild alone.
  if (!Simple("SAVEPOINT kv_alter_column")) return false;
  // The order matters: the rows are copied before the old table goes, and the old table must be
  // gone before its name can be taken. A failed step skips those after it.
  bool ok = ExecPlain(db_, create) &&
            ExecPlain(db_, "INSERT INTO " + dialect::QuoteIdent(work) + " SELECT " + select +
                               " FROM " + dialect::QuoteIdent(storedName)) &&
            ExecPlain(db_, "DROP TABLE " + dialect::QuoteIdent(storedName)) &&
            ExecPlain(db_, "ALTER TABLE " + dialect::QuoteIdent(work) + " RENAME TO " +
                               dialect::QuoteIdent(storedName));
  // Run after the rename, because the stored definitions name the table by its real name and not
  // by the work name.
  for (const auto& sql : indexSql) ok = ok && ExecPlain(db_, sql);
  if (ok && Simple("RELEASE kv_alter_column")) {
    NoteLostTransaction();
    return true;
  }
  // ROLLBACK TO undoes the work but leaves the savepoint in place; the RELEASE removes it.
  Simple("ROLLBACK TO kv_alter_column");
  Simple("RELEASE kv_alter_column");
  // Outside a transaction of the program nothing may stay open, or the file would remain locked.
  if (depth_ == 0 && !sqlite3_get_autocommit(db_)) Simple("ROLLBACK");
  NoteLostTransaction();
  return false;
}

// Fills tr and columns and returns the statement before its first step, so a caller can still
// decide not to run it. PrepareRead relies on that.
kv::SqlStatement yxDAODataBase::PrepareQuery(const std::string& sql, dialect::Translation& tr, QueryColumns& columns) {
  tr = TranslateCached(sql);
  if (tr.action == dialect::Translation::Action::Refuse) throw DbError(SQLITE_ERROR, tr.error);
  if (!IsPlainDataStatement(tr.kind)) ForgetSchema();
  if (tr.action != dialect::Translation::Action::Run)
    throw DbError(SQLITE_MISUSE, "この文からレコードセットは開けません。");

  kv::SqlStatement statement;
  const char* tail = nullptr;
  if (statement.Prepare(db_, tr.sql.c_str(), &tail) != SQLITE_OK || !statement) {
    const int code = Noted(sqlite3_extended_errcode(db_));
    // Copied at once, since the next call on the connection may replace the message.
    const std::string msg = sqlite3_errmsg(db_);
    throw DbError(code, msg);
  }
  if (!IsBlankTail(tail)) throw DbError(SQLITE_ERROR, "一つのSQL文に複数の文を含めることはできません。");
  sqlite3_stmt* const st = statement.get();

  const int n = sqlite3_column_count(st);
  std::vector<std::string> names(static_cast<std::size_t>(n)), origins(names.size()),
      tables(names.size());
  std::vector<bool> money(names.size());
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const char* name = sqlite3_column_name(st, i);
    // Origin and table are null for a computed result, which leaves them empty and so marks a
    // column that comes from no table.
    const char* origin = sqlite3_column_origin_name(st, i);
    const char* table = sqlite3_column_table_name(st, i);
    const char* decl = sqlite3_column_decltype(st, i);
    names[u] = name ? name : "";
    origins[u] = origin ? origin : "";
    tables[u] = table ? table : "";
    money[u] = decl && dialect::KindOfDeclType(decl) == dialect::ColumnKind::Money;
  }
  // Computed results have no declared type, so the translation lists by index those that are
  // money.
  for (const int i : tr.moneyResults)
    if (i >= 0 && i < n) money[static_cast<std::size_t>(i)] = true;
  // Two result columns of the same name from different tables are told
  // apart as "table.column".
  std::vector<std::string> shown = names;
  // If customers.name and orders.name are both selected, they appear as "customers.name" and
  // "orders.name". A computed column has no table to name and keeps its own name.
  for (std::size_t i = 0; i < names.size(); ++i) {
    bool collides = false;
    for (std::size_t j = 0; j < names.size(); ++j)
      if (i != j && dialect::SameName(names[i], names[j])) collides = true;
    if (collides && !tables[i].empty() && !origins[i].empty())
      shown[i] = tables[i] + "." + origins[i];
  }
  columns.names = std::move(shown);
  columns.origins = std::move(origins);
  columns.tables = std::move(tables);
  columns.money = std::move(money);
  return statement;
}

// Unlike Execute, this throws on failure, and neither damaged_ nor refusedDepth_ holds it back:
// reading stays possible when writing is refused.
bool yxDAODataBase::OpenRecordset(const std::string& sql, yxDAORecordset& rs) {
  if (!isOpen_) throw DbError(SQLITE_MISUSE, kNotOpen);
  if (!IsStatementText(sql)) throw DbError(SQLITE_ERROR, kBadText);
  try {
    OpenTranslated(sql, rs);
  } catch (const DbError&) {
    ReportDamage();
    throw;
  }
  ReportDamage();
  return true;
}

bool yxDAODataBase::OpenTranslated(const std::string& sql, yxDAORecordset& rs) {
  dialect::Translation tr;
  QueryColumns columns;
  kv::SqlStatement statement = PrepareQuery(sql, tr, columns);
  sqlite3_stmt* const st = statement.get();
  const int n = static_cast<int>(columns.names.size());

  // All rows are read before rs is touched, so an exception leaves the caller's recordset as it
  // was. The whole result is held in memory.
  std::vector<std::vector<DbValue>> rows;
  int rc;
  while ((rc = Noted(sqlite3_step(st))) == SQLITE_ROW) {
    std::vector<DbValue> row;
    row.reserve(columns.names.size());
    for (int i = 0; i < n; ++i) row.push_back(ColumnValue(st, i, columns.money[static_cast<std::size_t>(i)]));
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    // Code and message are saved before the statement is finalized and before any rollback is
    // noted, as both make further calls on the connection.
    const int code = sqlite3_extended_errcode(db_);
    const std::string msg = sqlite3_errmsg(db_);
    statement.Finalize();
    NoteLostTransaction();
    throw DbError(code, msg);
  }
  statement.Finalize();

  rs.Close();
  rs.db_ = this;
  rs.names_ = std::move(columns.names);
  rs.originNames_ = std::move(columns.origins);
  rs.table_.clear();
  const std::vector<std::string>& tables = columns.tables;
  if (tr.kind == dialect::StatementKind::Select) {
    // AddNew needs to know where a new row goes, so the table is recorded only when every column
    // comes from the same one. A single computed column or a second table leaves it empty.
    bool single = !tables.empty();
    for (const auto& t : tables)
      if (t.empty() || t != tables.front()) single = false;
    if (single) rs.table_ = tables.front();
  }
  rs.rows_ = std::move(rows);
  rs.pos_ = 0;
  rs.isOpen_ = true;
  return true;
}

// Hands rows to take one at a time instead of collecting them, which suits results too large to
// hold.
bool yxDAODataBase::ReadRecords(const std::string& sql, std::vector<std::string>& names, const RowTaker& take) {
  if (!isOpen_) throw DbError(SQLITE_MISUSE, kNotOpen);
  if (!IsStatementText(sql)) throw DbError(SQLITE_ERROR, kBadText);
  try {
    ReadTranslated(sql, names, take);
  } catch (const DbError&) {
    ReportDamage();
    throw;
  }
  ReportDamage();
  return true;
}

bool yxDAODataBase::ReadTranslated(const std::string& sql, std::vector<std::string>& names, const RowTaker& take) {
  dialect::Translation tr;
  QueryColumns columns;
  // The statement is finalized however `take` leaves.
  const kv::SqlStatement statement = PrepareQuery(sql, tr, columns);
  sqlite3_stmt* const st = statement.get();
  // The names are filled before the first step, so take can already use them.
  names = columns.names;
  std::vector<DbValue> row;
  const int rc = StepRows(st, columns.money, row, take);
  if (rc != SQLITE_DONE) {
    const int code = sqlite3_extended_errcode(db_);
    const std::string msg = sqlite3_errmsg(db_);
    NoteLostTransaction();
    throw DbError(code, msg);
  }
  return true;
}

// take gets the same vector for each row and must copy what it wants to keep. The last result code
// is returned, and the caller decides what anything but SQLITE_DONE means.
int yxDAODataBase::StepRows(sqlite3_stmt* st, const std::vector<bool>& money, std::vector<DbValue>& row,
                            const RowTaker& take) {
  const int n = static_cast<int>(money.size());
  int rc;
  row.resize(money.size());
  while ((rc = Noted(sqlite3_step(st))) == SQLITE_ROW) {
    for (int i = 0; i < n; ++i) {
      const auto at = static_cast<std::size_t>(i);
      row[at].ReadColumn(st, i, money[at]);
    }
    take(row);
  }
  return rc;
}

bool yxDAODataBase::OpenRecordset(const QString& sql, yxDAORecordset& rs) {
  return OpenRecordset(kv::StoredUtf8(sql), rs);
}

bool yxDAODataBase::InsertRow(const std::string& table, const std::vector<std::string>& columns,
                              const std::vector<DbValue>& values) {
  lastRefused_ = true;
  if (!isOpen_ || refusedDepth_ > 0 || damaged_) return false;
  std::string sql = "INSERT INTO " + dialect::QuoteIdent(table);
  // SQL has no empty column list, so a row made of defaults alone needs its own form.
  if (columns.empty()) {
    sql += " DEFAULT VALUES";
  } else {
    std::string cols, params;
    // Columns a and b give (a,b) VALUES (?,?). With the values left out, rows with the same
    // columns share one cached translation.
    for (std::size_t i = 0; i < columns.size(); ++i) {
      cols += (i ? "," : "") + dialect::QuoteIdent(columns[i]);
      params += i ? ",?" : "?";
    }
    sql += " (" + cols + ") VALUES (" + params + ")";
  }
  const auto tr = TranslateCached(sql);
  if (tr.action != dialect::Translation::Action::Run) return false;
  bool refused = true;
  std::int64_t changed = 0;
  Run(tr.sql, &values, &columns, &refused, &changed);
  lastRefused_ = refused;
  ReportDamage();
  return !refused && changed > 0;
}

bool yxDAODataBase::Prepare(const std::string& sql, yxDAOStatement& statement) {
  // Done first, so that a failure leaves the caller with an unprepared statement and not with its
  // earlier one.
  statement.Unprepare();
  if (!isOpen_ || !IsStatementText(sql)) return false;
  const auto tr = TranslateCached(sql);
  if (tr.action != dialect::Translation::Action::Run ||
      (tr.kind != dialect::StatementKind::Insert && tr.kind != dialect::StatementKind::Update &&
       tr.kind != dialect::StatementKind::Delete))
    return false;
  const char* tail = nullptr;
  if (Noted(statement.statement_->Prepare(db_, tr.sql.c_str(), &tail)) != SQLITE_OK || !*statement.statement_ ||
      !IsBlankTail(tail)) {
    statement.statement_->Finalize();
    ReportDamage();
    return false;
  }
  statement.db_ = this;
  statement.connection_ = connection_;
  // The text before translation is kept so that NoteRefusedText can later name the column of a
  // refused value.
  statement.sql_ = sql;
  return true;
}

bool yxDAODataBase::PrepareRead(const std::string& sql, yxDAOStatement& statement) {
  statement.Unprepare();
  if (!isOpen_ || !IsStatementText(sql)) return false;
  dialect::Translation tr;
  QueryColumns columns;
  try {
    *statement.statement_ = PrepareQuery(sql, tr, columns);
  } catch (const DbError&) {
    ReportDamage();
    return false;
  }
  // Other statements may have been prepared by now, but none has been stepped, so finalizing
  // leaves the data as it was.
  if (tr.kind != dialect::StatementKind::Select) {
    statement.statement_->Finalize();
    return false;
  }
  statement.db_ = this;
  statement.connection_ = connection_;
  statement.reads_ = true;
  statement.names_ = std::move(columns.names);
  statement.money_ = std::move(columns.money);
  return true;
}

bool yxDAODataBase::Prepare(const QString& sql, yxDAOStatement& statement) {
  return Prepare(kv::StoredUtf8(sql), statement);
}

bool yxDAODataBase::BeginTrans() {
  if (!isOpen_) return false;
  if (TransactionDepth() == 0) refusedText_.reset();  // a new piece of work
  if (refusedDepth_ > 0 || damaged_) {
    // A refused begin is still counted, because its caller will end it with a commit or rollback;
    // without the count that end would close an outer level.
    ++refusedDepth_;
    return false;
  }
  // IMMEDIATE takes the write lock now, so a lock conflict shows here and not halfway through the
  // work. Inner levels are savepoints named by depth: the second begin runs with depth_ 1 and
  // makes kv_tx1.
  const std::string sql =
      depth_ == 0 ? std::string("BEGIN IMMEDIATE") : "SAVEPOINT kv_tx" + std::to_string(depth_);
  if (!ExecPlain(db_, sql)) {
    Noted(sqlite3_extended_errcode(db_));
    NoteLostTransaction();
    if (depth_ == 0 && !sqlite3_get_autocommit(db_)) Simple("ROLLBACK");
    ++refusedDepth_;
    return false;
  }
  if (depth_ == 0) {
    writeInterrupted_ = false;  // the file was read and locked for writing
    // Must follow the BEGIN: once the write lock is held the cookie cannot change, and the
    // statements inside rely on this one check.
    CheckSchemaCookie();
  }
  ++depth_;
  return true;
}

bool yxDAODataBase::CommitOutermost() {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(busyTimeoutMs_);
  while (true) {
    const int rc = Noted(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr));
    if (rc == SQLITE_OK) {
      writeInterrupted_ = false;
      Notify(StatementEvent::Committed);
      return true;
    }
    // A busy COMMIT leaves the transaction open, so it can be tried again until the deadline, for
    // instance while another program finishes reading. Any other error, or a transaction already
    // gone, ends the attempts.
    if ((rc & 0xFF) != SQLITE_BUSY || sqlite3_get_autocommit(db_) || Clock::now() >= deadline)
      break;
  }
  ForgetSchema();
  if (!sqlite3_get_autocommit(db_)) Simple("ROLLBACK");
  return false;
}

bool yxDAODataBase::CommitTrans() {
  if (!isOpen_) return false;
  // Refused levels lie inside the open ones and are ended first. With one open and one refused,
  // the first commit returns false and the second commits the outer transaction.
  if (refusedDepth_ > 0) {
    --refusedDepth_;
    ReportDamage();
    return false;
  }
  if (depth_ == 0) return false;
  if (depth_ > 1) {
    // Lowered first because the savepoint was named with the depth before its begin raised it: at
    // depth_ 2 the name is kv_tx1.
    --depth_;
    const bool ok = ExecPlain(db_, "RELEASE kv_tx" + std::to_string(depth_));
    NoteLostTransaction();
    return ok;
  }
  // Already 0 when the outcome is announced and damage is reported, so listeners do not find a
  // transaction still open.
  depth_ = 0;
  // Nothing written after the damage was found is kept.
  bool ok;
  if (damaged_) {
    ForgetSchema();
    Simple("ROLLBACK");
    ok = false;
  } else {
    ok = CommitOutermost();
  }
  ReportDamage();
  return ok;
}

bool yxDAODataBase::Rollback() {
  if (!isOpen_) return false;
  if (refusedDepth_ > 0) {
    --refusedDepth_;
    ReportDamage();
    return true;
  }
  // With nothing open there is nothing to undo, which counts as success; CommitTrans returns false
  // in the same case.
  if (depth_ == 0) return true;
  ForgetSchema();  // the rollback may undo a table definition
  if (depth_ > 1) {
    --depth_;
    const std::string name = "kv_tx" + std::to_string(depth_);
    const bool ok = ExecPlain(db_, "ROLLBACK TO " + name) && ExecPlain(db_, "RELEASE " + name);
    NoteLostTransaction();
    return ok;
  }
  depth_ = 0;
  // Autocommit back on means that the engine has already rolled back, and a second ROLLBACK would
  // be an error.
  const bool ok = sqlite3_get_autocommit(db_) || Simple("ROLLBACK");
  ReportDamage();
  return ok;
}

// Fields are numbered from 0 in table order. A table always has a column, so an empty list means
// that it was not found or could not be read.
bool yxDAODataBase::GetTableFields(const std::string& table, std::vector<TableFieldInfo>& fields) {
  fields.clear();
  if (!isOpen_) return false;
  if (depth_ == 0) CheckSchemaCookie();
  const auto cols = CachedColumns(table);
  if (cols.empty()) return false;
  for (std::size_t i = 0; i < cols.size(); ++i)
    fields.push_back({static_cast<int>(i), cols[i].name,
                      static_cast<short>(dialect::TypeCodeOf(cols[i].kind))});
  return true;
}

bool yxDAODataBase::GetTableFields(const QString& table, std::vector<TableFieldInfo>& fields) {
  return GetTableFields(Utf8(table), fields);
}

// Works on a file by path through a connection of its own, so the open database, if any, is not
// touched; VACUUM could not run inside its transaction.
bool yxDAODataBase::Compact(const std::string& path, const std::optional<std::string>& password) {
  if (!engineCreated_) return false;
  sqlite3* db = OpenConnection(path, false, password, busyTimeoutMs_);
  if (!db) return false;
  const bool ok = ExecPlain(db, "VACUUM");
  sqlite3_close(db);
  return ok;
}

bool yxDAODataBase::Compact(const QString& path, const std::optional<QString>& password) {
  return Compact(Utf8(path), Utf8(password));
}

bool yxDAODataBase::SetPassword(const std::string& newPassword) {
  if (!isOpen_ || readOnly_ || depth_ > 0 || refusedDepth_ > 0 || damaged_) return false;
  ForgetSchema();
  // An encrypted file is rewritten in place under the new key. An empty password is refused, so
  // encryption cannot be taken off here.
  if (keyed_) {
    if (newPassword.empty()) return false;
    return sqlite3_rekey(db_, newPassword.data(), static_cast<int>(newPassword.size())) ==
           SQLITE_OK;
  }
  if (newPassword.empty()) return true;

  // A plain file: write an encrypted copy beside it, then put the copy in
  // its place in one step. A link stays a link: the file it leads to is
  // the one replaced.
  const QString opened = QString::fromStdString(fileName_);
  const QString target = QFileInfo(opened).canonicalFilePath();
  const QString original = target.isEmpty() ? opened : target;
  // Made in the same folder so that the rename stays within one file system, where it replaces the
  // target in one step.
  QTemporaryFile temp(QFileInfo(original).absolutePath() + QStringLiteral("/.kvenc-XXXXXX"));
  // The copy is meant to take the database's place, so the temporary object must not delete it. In
  // return, the failure paths after this remove it by hand.
  temp.setAutoRemove(false);
  if (!temp.open()) return false;
  const QString tempPath = temp.fileName();
  temp.close();
  const std::string tempUtf8 = tempPath.toStdString();

  bool ok = false;
  {
    kv::SqlStatement st;
    // Path and password are bound as parameters, so quotes in them need no escaping.
    if (st.Prepare(db_, "ATTACH DATABASE ?1 AS kv_enc KEY ?2") == SQLITE_OK) {
      sqlite3_bind_text(st.get(), 1, tempUtf8.data(), static_cast<int>(tempUtf8.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(st.get(), 2, newPassword.data(), static_cast<int>(newPassword.size()), SQLITE_TRANSIENT);
      ok = sqlite3_step(st.get()) == SQLITE_DONE;
    }
  }
  if (ok) {
    // The cipher parameters have to be set on the attached file before the export writes its first
    // page.
    ok = kv::PinCipherParameters(db_, "kv_enc") &&
         ExecPlain(db_, "SELECT sqlcipher_export('kv_enc')");
    // Detached even if the export failed, hence the call stands before "&& ok"; otherwise the copy
    // would stay attached to the open connection.
    ok = ExecPlain(db_, "DETACH DATABASE kv_enc") && ok;
  }
  if (!ok) {
    QFile::remove(tempPath);
    return false;
  }

  const bool exclusive = exclusive_;
  // Close clears fileName_, so the path is copied first. The file is reopened by the path the
  // program gave, not by the link's target.
  const std::string path = fileName_;
  // The connection has to let go of the old file before the rename, or it would go on working with
  // the replaced one.
  Close();
  const bool renamed = std::rename(tempUtf8.c_str(), original.toStdString().c_str()) == 0;
  if (renamed) SyncDirectoryOf(original);
  else QFile::remove(tempPath);
  // When the rename failed the plain file is still in place and is reopened without a password.
  // Prepared statements no longer match the connection number either way.
  const bool reopened = renamed ? Open(path, exclusive, false, newPassword)
                                : Open(path, exclusive, false, std::nullopt);
  return renamed && reopened;
}

bool yxDAODataBase::SetPassword(const QString& newPassword) {
  return SetPassword(Utf8(newPassword));
}

// ------------------------------------------------------------------ yxDAOStatement

yxDAOStatement::yxDAOStatement() : statement_(std::make_unique<kv::SqlStatement>()) {}
yxDAOStatement::~yxDAOStatement() = default;
yxDAOStatement::yxDAOStatement(yxDAOStatement&&) noexcept = default;
yxDAOStatement& yxDAOStatement::operator=(yxDAOStatement&&) noexcept = default;

// A moved-from object has lost its statement_, so the pointer is tested before it is followed.
bool yxDAOStatement::IsPrepared() const { return db_ && statement_ && *statement_; }

void yxDAOStatement::Unprepare() {
  // A new holder is made instead of clearing the old one, so that this also works on a moved-from
  // object.
  statement_ = std::make_unique<kv::SqlStatement>();
  db_ = nullptr;
  sql_.clear();
  reads_ = false;
  names_.clear();
  money_.clear();
  row_.clear();
  lastRefused_ = true;
}

bool yxDAOStatement::BindValues(const std::vector<DbValue>& values, int* refusedText) {
  *refusedText = -1;
  sqlite3_stmt* const st = statement_->get();
  // A statement that has been stepped accepts no bindings until it is reset. This also clears up a
  // run that an exception from take cut short.
  sqlite3_reset(st);
  // A reset keeps the old bindings, and BindAll skips NULLs. Without this, running (1, "a") and
  // then (2, NULL) would write "a" a second time.
  sqlite3_clear_bindings(st);
  const int parameters = sqlite3_bind_parameter_count(st);
  // Too few values are allowed and leave the remaining parameters NULL; too many are refused
  // before anything is bound.
  if (values.size() > static_cast<std::size_t>(parameters)) return false;
  return BindAll(st, values, refusedText);
}

bool yxDAOStatement::Execute(const std::vector<DbValue>& values) {
  lastRefused_ = true;
  if (!IsPrepared() || reads_) return false;
  yxDAODataBase& db = *db_;
  db.lastRefused_ = true;
  // The connection number catches a statement from before a close or reopen. The database object
  // itself must outlive the statement, since its address is followed first.
  if (!db.isOpen_ || db.connection_ != connection_ || db.refusedDepth_ > 0 || db.damaged_) return false;
  sqlite3_stmt* const st = statement_->get();
  int refusedText = -1;
  if (!BindValues(values, &refusedText)) {
    if (refusedText >= 0) db.NoteRefusedText(sql_, refusedText);
    return false;
  }
  const int before = sqlite3_total_changes(db.db_);
  int rc;
  while ((rc = db.Noted(sqlite3_step(st))) == SQLITE_ROW) {
  }
  // Reset rather than finalized, so the next run saves the preparation; it also releases what the
  // run held.
  sqlite3_reset(st);
  db.NoteLostTransaction();
  db.ReportDamage();
  if (rc != SQLITE_DONE) return false;
  lastRefused_ = false;
  db.lastRefused_ = false;
  db.refusedText_.reset();
  const std::int64_t changed = sqlite3_total_changes(db.db_) - before;
  if (changed > 0) db.Notify(yxDAODataBase::StatementEvent::RowsChanged);
  return changed > 0;
}

// Runs even in a refused transaction or on a damaged file, as the other reads do. Its failures set
// this statement's lastRefused_ but not the database's.
bool yxDAOStatement::Read(const std::vector<DbValue>& values, const yxDAODataBase::RowTaker& take) {
  lastRefused_ = true;
  if (!IsPrepared() || !reads_) return false;
  yxDAODataBase& db = *db_;
  if (!db.isOpen_ || db.connection_ != connection_) return false;
  sqlite3_stmt* const st = statement_->get();
  int refusedText = -1;
  if (!BindValues(values, &refusedText)) return false;
  const int rc = db.StepRows(st, money_, row_, take);  // row_'s room kept from run to run
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) db.NoteLostTransaction();
  db.ReportDamage();
  if (rc != SQLITE_DONE) return false;
  lastRefused_ = false;
  return true;
}

// ------------------------------------------------------------------ yxDAORecordset

yxDAORecordset::~yxDAORecordset() { Close(); }

bool yxDAORecordset::Close() {
  isOpen_ = false;
  db_ = nullptr;
  names_.clear();
  originNames_.clear();
  table_.clear();
  rows_.clear();
  pos_ = 0;
  fieldNames_.clear();
  adding_ = false;
  newRow_.clear();
  newSet_.clear();
  return true;
}

void yxDAORecordset::LoadFieldNames(std::vector<std::string>& names) const { names = names_; }

DbValue yxDAORecordset::GetValue(int index) const {
  // A negative index gives NULL before any other check, even on a closed recordset; the remaining
  // misuses throw.
  if (index < 0) return DbValue();
  if (!isOpen_) throw DbError(SQLITE_MISUSE, "レコードセットが開かれていません。");
  if (static_cast<std::size_t>(index) >= names_.size())
    throw DbError(SQLITE_RANGE, "指定された項目はレコードセットにありません。");
  if (IsEOF() || IsBOF()) throw DbError(SQLITE_NOTFOUND, "現在のレコードがありません。");
  return rows_[static_cast<std::size_t>(pos_)][static_cast<std::size_t>(index)];
}

// Names match exactly, letter case included, and the first match wins. An unknown name gives NULL,
// where an index out of range throws.
DbValue yxDAORecordset::GetValueByName(const std::string& name) {
  if (fieldNames_.empty()) LoadFieldNames(fieldNames_);
  for (std::size_t i = 0; i < fieldNames_.size(); ++i)
    if (fieldNames_[i] == name) return GetValue(static_cast<int>(i));
  return DbValue();
}

// Starts an empty row beside the loaded ones. newSet_ records which columns get a value, so that
// Update can leave the others out and the table's defaults apply.
bool yxDAORecordset::AddNew() {
  if (!isOpen_ || table_.empty()) return false;
  adding_ = true;
  newRow_.assign(names_.size(), DbValue());
  newSet_.assign(names_.size(), false);
  return true;
}

void yxDAORecordset::SetValue(int index, const DbValue& value) {
  if (!adding_) throw DbError(SQLITE_MISUSE, "追加中のレコードがありません。");
  if (index < 0 || static_cast<std::size_t>(index) >= newRow_.size())
    throw DbError(SQLITE_RANGE, "指定された項目はレコードセットにありません。");
  newRow_[static_cast<std::size_t>(index)] = value;
  newSet_[static_cast<std::size_t>(index)] = true;
}

// Stores the value as text whatever its kind, and refuses NULL because it has no text. A name that
// is not in the recordset is passed over without an error.
void yxDAORecordset::SetValueByName(const std::string& name, const DbValue& value) {
  if (fieldNames_.empty()) LoadFieldNames(fieldNames_);
  for (std::size_t i = 0; i < fieldNames_.size(); ++i) {
    if (fieldNames_[i] != name) continue;
    if (value.IsNull()) throw DbError(SQLITE_MISMATCH, "空の値は文字列に変換できません。");
    SetValue(static_cast<int>(i), DbValue::Text(value.ToText()));
    return;
  }
}

bool yxDAORecordset::Update() {
  if (!adding_ || !db_) return false;
  std::vector<std::string> cols;
  std::vector<DbValue> values;
  for (std::size_t i = 0; i < newRow_.size(); ++i) {
    if (!newSet_[i]) continue;
    // The shown name may be an alias or "table.column", which an INSERT cannot use, so the table's
    // own column name goes first.
    cols.push_back(originNames_[i].empty() ? names_[i] : originNames_[i]);
    values.push_back(newRow_[i]);
  }
  // On failure the row stays in adding, so the caller can change a value and try again.
  if (!db_->InsertRow(table_, cols, values)) return false;
  // The row joins the end as the caller set it: columns left to the table's defaults stay NULL
  // here until the data is read again. The position does not move.
  rows_.push_back(newRow_);
  adding_ = false;
  return true;
}

// An empty recordset is at its end and before its beginning at once, so either test tells that
// there is no current row.
bool yxDAORecordset::IsEOF() const {
  return !isOpen_ || rows_.empty() || pos_ >= static_cast<std::ptrdiff_t>(rows_.size());
}

bool yxDAORecordset::IsBOF() const { return !isOpen_ || rows_.empty() || pos_ < 0; }

bool yxDAORecordset::MoveFirst() {
  if (!isOpen_) return false;
  pos_ = 0;
  return !IsEOF() && !IsBOF();
}

bool yxDAORecordset::MoveLast() {
  if (!isOpen_) return false;
  // With no rows this gives -1, and the tests below return false.
  pos_ = static_cast<std::ptrdiff_t>(rows_.size()) - 1;
  return !IsEOF() && !IsBOF();
}

// From just past the last row this steps back onto it. From the first row it goes to -1 and
// returns false, and further calls leave it there.
bool yxDAORecordset::MovePrevious() {
  if (IsBOF()) return false;
  --pos_;
  return !IsBOF();
}

// Copies the first n columns of the current row and moves on, so a loop can run until it returns
// false. Asking for more columns than there are fails without moving.
bool yxDAORecordset::FetchRow(std::vector<DbValue>& values, int n) {
  if (IsEOF() || IsBOF() || n < 0 || static_cast<std::size_t>(n) > names_.size()) return false;
  const auto& row = rows_[static_cast<std::size_t>(pos_)];
  values.assign(row.begin(), row.begin() + n);
  ++pos_;
  return true;
}

// ------------------------------------------------------------------ global

namespace kv {

// Built at first use, so initializers elsewhere can call it in any order; every caller shares this
// one connection and its transaction depth.
yxDAODataBase& TheDatabase() {
  static yxDAODataBase database;
  return database;
}

// Replaces the handler for all databases of the program. An empty function turns reporting off, as
// ReportDamage tests it before the call.
void SetDatabaseDamageHandler(std::function<void(const std::string&)> handler) {
  DamageHandler() = std::move(handler);
}

}  // namespace kv
