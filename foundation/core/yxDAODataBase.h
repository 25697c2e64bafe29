#pragma once

// The program's one database object and its recordsets. A project file is
// an SQLCipher database; statements are written in the program's Access
// SQL and translated on the way in (AccessDialect.h).
//
// Text is UTF-8 in std::string, with QString overloads. Passwords are only
// ever passed in by the caller; they are never kept, logged or put into an
// error text.

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SqlQuote.h"

struct sqlite3;
struct sqlite3_stmt;
namespace kv {
class SqlStatement;
}  // namespace kv
namespace kv::dialect {
struct Translation;
struct ColumnInfo;
}

namespace kv {

// The UTF-8 bytes of a text as the database object stores them. A NUL and
// half of a surrogate pair stay visible (the half as the three bytes it
// would take as a character of its own) instead of turning into "?", so
// that every statement and bound value holding one is refused.
std::string StoredUtf8(const QString& text);
// The text of such bytes: StoredUtf8 undone, a half of a surrogate pair
// coming back as that half (QString::fromStdString would make it U+FFFD,
// which could then be stored in its place).
QString FromStoredUtf8(std::string_view bytes);

}  // namespace kv

// One field value: null, 64-bit integer, real or text.
class DbValue {
 public:
  enum class Kind { Null, Integer, Real, Text };

  DbValue() = default;
  static DbValue Integer(std::int64_t v);
  // `money`: the value comes from a currency column and prints with at most
  // four decimals.
  static DbValue Real(double v, bool money = false);
  // A text holding a NUL or half of a surrogate pair (kv::StoredUtf8) is
  // refused when it is bound: the statement is not run.
  static DbValue Text(std::string v);
  static DbValue Text(const QString& v);
  static DbValue Text(const char* v) { return Text(std::string(v)); }
  // The value the engine reads from a plain decimal number literal
  // ([+-] digits [. digits] [e [+-] digits], or digits only after the
  // point): an integer without point or exponent that fits 64 bits, a real
  // otherwise. Nothing for any other text. A real whose double stands for
  // another number than the literal (kv::dialect::LiteralKeepsItsNumber)
  // keeps the literal and is bound as it, as the statement with the literal
  // written into it gives it to a column's conversion.
  static std::optional<DbValue> FromNumberLiteral(std::string_view text);

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsMoney() const { return money_; }
  std::int64_t AsInteger() const { return integer_; }
  double AsReal() const { return real_; }
  // The stored text of a text value (empty for other kinds).
  const std::string& AsStoredText() const { return kind_ == Kind::Text ? text_ : NoText(); }
  // The literal a real was read from when its double stands for another
  // number; empty otherwise.
  const std::string& Literal() const { return kind_ == Kind::Real ? text_ : NoText(); }

  // Becomes the value of `column` in the statement's current row (a real
  // of a currency column when `money`). A text reuses the room of the text
  // held before, so a row read again and again allocates nothing once its
  // texts have room.
  void ReadColumn(sqlite3_stmt* statement, int column, bool money);

  // The cell text of the value: "" for null, decimal for an integer, a real
  // with at most 15 significant digits (at most 4 decimals for currency),
  // trailing zeros and a bare point removed, the text itself for text.
  std::string ToText() const;
  QString ToQString() const { return QString::fromStdString(ToText()); }

  // The same value; how a real is bound does not count.
  bool operator==(const DbValue& o) const {
    return kind_ == o.kind_ && money_ == o.money_ && integer_ == o.integer_ && real_ == o.real_ &&
           (kind_ != Kind::Text || text_ == o.text_);
  }

 private:
  static const std::string& NoText();

  Kind kind_ = Kind::Null;
  bool money_ = false;
  std::int64_t integer_ = 0;
  double real_ = 0;
  // A text's stored bytes; for a real, the literal it was read from when
  // its double stands for another number (else empty).
  std::string text_;
};

// A failure of the engine raised by the recordset operations: the engine's
// result code and message (never a password).
class DbError : public std::runtime_error {
 public:
  DbError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// One field of a table definition.
struct TableFieldInfo {
  int index = 0;       // 0-based position in the table
  std::string name;
  short type = 0;      // 10 text, 12 memo, 4 long integer, 5 currency
  bool IsText() const { return type == 10 || type == 12; }
};

class yxDAORecordset;
class yxDAOStatement;

class yxDAODataBase {
 public:
  yxDAODataBase();
  virtual ~yxDAODataBase();
  yxDAODataBase(const yxDAODataBase&) = delete;
  yxDAODataBase& operator=(const yxDAODataBase&) = delete;

  // Proves the encryption library answers; true when it does.
  bool CreateEngine();
  // Closes an open database and forgets the engine.
  bool ReleaseEngine();

  // Opens an existing file; never creates one. An absent password opens a
  // plain file, a given one keys the file with it (an empty one is the same
  // as none). False for a missing, locked or damaged file or a wrong key.
  // Exclusive holds the file against every other connection.
  bool Open(const std::string& path, bool exclusive, bool readOnly,
            const std::optional<std::string>& password = std::nullopt);
  bool Open(const QString& path, bool exclusive, bool readOnly,
            const std::optional<QString>& password = std::nullopt);
  // True also when nothing is open; rolls back an open transaction.
  bool Close();
  bool IsOpen() const { return isOpen_; }
  // The open file was opened for reading only: every write is refused.
  bool IsReadOnly() const { return isOpen_ && readOnly_; }

  // Runs one statement. True exactly when an INSERT, UPDATE or DELETE
  // changed at least one row; false for everything else, including every
  // table definition, and for a refused statement. Never throws. A
  // statement holding a NUL or half of a surrogate pair is refused
  // (RefusedTextColumn tells the column of the literal that holds it). A
  // caller that does not need the answer discards it visibly (and says
  // why); one that only cares about a refusal asks LastExecuteRefused().
  [[nodiscard]] bool Execute(const std::string& sql);
  [[nodiscard]] bool Execute(const QString& sql);
  [[nodiscard]] bool Execute(const char* sql) { return Execute(std::string(sql)); }
  // Why the last Execute returned false: true when the engine refused the
  // statement (or it was not run at all), false when it ran and changed no
  // row (a table definition that succeeded counts as run).
  bool LastExecuteRefused() const { return lastRefused_; }
  // Runs one statement as Execute does; false only when the engine refused
  // it (a statement that changes no row, or a table definition, is no
  // failure).
  [[nodiscard]] bool ExecuteAccepted(const std::string& sql) {
    static_cast<void>(Execute(sql));  // only the refusal counts here
    return !lastRefused_;
  }
  [[nodiscard]] bool ExecuteAccepted(const QString& sql) {
    static_cast<void>(Execute(sql));  // only the refusal counts here
    return !lastRefused_;
  }
  [[nodiscard]] bool ExecuteAccepted(const char* sql) { return ExecuteAccepted(std::string(sql)); }

  // Runs a query and hands its rows to `recordset`, positioned on the first
  // row. Throws DbError when the statement is refused. The exact currency
  // sums of a select list (SUM and AVG over currency columns) read as
  // currency values.
  bool OpenRecordset(const std::string& sql, yxDAORecordset& recordset);
  bool OpenRecordset(const QString& sql, yxDAORecordset& recordset);
  bool OpenRecordset(const char* sql, yxDAORecordset& recordset) {
    return OpenRecordset(std::string(sql), recordset);
  }
  // Runs a query like OpenRecordset but keeps no rows: each row goes to
  // `take` as the engine delivers it, with `names` holding the columns'
  // names as a recordset names them. The statement stays open while `take`
  // runs. True when every row was handed over; throws DbError like
  // OpenRecordset, also for an error after some rows were handed over.
  using RowTaker = std::function<void(const std::vector<DbValue>& row)>;
  bool ReadRecords(const std::string& sql, std::vector<std::string>& names, const RowTaker& take);
  // Whether `column` of `table` is a currency column, whose sums the
  // statements add exactly (false for an unknown table or column).
  bool IsMoneyColumn(const std::string& table, const std::string& column);

  // Transactions nest. A BeginTrans that cannot start returns false; until
  // its matching CommitTrans or Rollback nothing is written and the commit
  // reports failure. After the outermost CommitTrans no transaction is left
  // open, whatever its result.
  bool BeginTrans();
  bool CommitTrans();
  bool Rollback();

  // Prepares one INSERT, UPDATE or DELETE of the program's SQL for running
  // many times with other values (yxDAOStatement): it is translated once,
  // with `?` (or `?NNN`) standing for each value. False, and the statement
  // left unprepared, for any other kind of statement, one the engine or the
  // translation refuses, a text holding a NUL or half of a surrogate pair,
  // or no open file.
  bool Prepare(const std::string& sql, yxDAOStatement& statement);
  bool Prepare(const QString& sql, yxDAOStatement& statement);
  bool Prepare(const char* sql, yxDAOStatement& statement) { return Prepare(std::string(sql), statement); }
  // Prepares one SELECT of the program's SQL for reading many times with
  // other values (yxDAOStatement::Read), translated once as Prepare does.
  // False, and the statement left unprepared, for any other kind of
  // statement and wherever Prepare says false.
  bool PrepareRead(const std::string& sql, yxDAOStatement& statement);

  // The fields of a table in definition order; false and an empty list for
  // a missing table.
  bool GetTableFields(const std::string& table, std::vector<TableFieldInfo>& fields);
  bool GetTableFields(const QString& table, std::vector<TableFieldInfo>& fields);
  bool GetTableFields(const char* table, std::vector<TableFieldInfo>& fields) {
    return GetTableFields(std::string(table), fields);
  }

  // Rebuilds a closed file in place (atomic: on failure the file stays as it
  // was; another connection holding the file makes it fail).
  bool Compact(const std::string& path, const std::optional<std::string>& password);
  bool Compact(const QString& path, const std::optional<QString>& password);

  // Gives the open file a new password: a plain file is re-written
  // encrypted and replaced atomically, a keyed one is re-keyed. The file
  // stays open with the new password. No transaction may be open.
  bool SetPassword(const std::string& newPassword);
  bool SetPassword(const QString& newPassword);

  // A damaged file: once any statement has met a damaged page or a file
  // that is no database (the engine's SQLITE_CORRUPT or SQLITE_NOTADB),
  // every later write is refused (Execute, appends, BeginTrans; the commit
  // of a transaction open then rolls it back) until the file is closed.
  // Reads are still tried. The damage handler (kv::SetDatabaseDamageHandler)
  // is told once per opened file, when no transaction is open any more.
  bool IsDamaged() const { return damaged_; }
  // PRAGMA quick_check on the open file; false (and the file damaged) when
  // it finds a fault. Costs a read of the whole file.
  bool CheckIntegrity();

  // A write died in the middle (its commit could not remove the journal, the
  // folder having been made read-only meanwhile) and the engine cannot roll
  // it back: the last statement failed for that, and every read and write
  // fails until the file and its folder can be written again (nothing is
  // ever read from the half-written file). Forgotten by the next statement
  // that reads or writes, and by an open or close. The message routines add
  // kv::kWriteInterruptedMessage to an error shown meanwhile.
  bool WriteInterrupted() const { return writeInterrupted_; }

  // The last write refused for a text holding a NUL or half of a surrogate
  // pair (a literal of the statement or a bound value): the column the text
  // was meant for, empty when the statement does not tell. Nothing once a
  // write ran, a transaction began, a file was opened or closed, or the
  // refusal was taken (TakeRefusedTextColumn); the message routines add it
  // to the next error shown.
  const std::optional<std::string>& RefusedTextColumn() const { return refusedText_; }
  std::optional<std::string> TakeRefusedTextColumn() { return std::exchange(refusedText_, std::nullopt); }
  // Puts back a refusal taken before a statement that is no piece of work of
  // its own (a connection setting put back after the work failed).
  void RestoreRefusedTextColumn(std::optional<std::string> column) { refusedText_ = std::move(column); }

  // How long a statement waits for another connection's lock (default a
  // few seconds).
  void SetBusyTimeout(int milliseconds);
  int BusyTimeout() const { return busyTimeoutMs_; }

  // Open transaction levels, those begun while a begin was refused
  // included; 0 outside every transaction.
  int TransactionDepth() const { return depth_ + refusedDepth_; }
  // True between a refused BeginTrans and its matching CommitTrans or
  // Rollback: nothing is written meanwhile.
  bool TransactionRefused() const { return refusedDepth_ > 0; }

  // A mark of what the open file holds, for keeping something read from it
  // while it stays the same. Two marks are equal only when both were taken
  // on an open file and, between them, no statement of this connection
  // changed a row, nothing was rolled back or (re)defined, no file was
  // opened or closed, and no other connection committed. Committing this
  // connection's own transaction changes no mark.
  struct ContentMark {
    bool valid = false;
    std::int64_t epoch = 0;
    std::int64_t ownChanges = 0;
    std::int64_t othersVersion = 0;
    std::int64_t journalPosition = 0;  // rows noted by this connection so far
    bool operator==(const ContentMark& o) const {
      return valid && o.valid && epoch == o.epoch && ownChanges == o.ownChanges &&
             othersVersion == o.othersVersion;
    }
  };
  // The mark now; not valid when nothing is open or the engine refuses to
  // tell.
  ContentMark CurrentContentMark();
  // A row this connection inserted, changed or deleted: its table as the
  // schema names it and its row id.
  struct ChangedRow {
    enum class Kind { Inserted, Updated, Deleted };
    std::string table;
    std::int64_t rowId = 0;
    Kind kind = Kind::Inserted;
  };
  // Every row changed through this connection since `mark`, in order, with
  // nothing else changed since: false when that cannot be told (another
  // connection committed, something was rolled back or defined, a change
  // the engine does not report row by row, too many rows meanwhile), and
  // then anything may have changed.
  bool RowsChangedSince(const ContentMark& mark, std::vector<ChangedRow>& rows);
  // One column of the row with this row id, as text; false when there is no
  // such row or the read is refused.
  bool ReadCellOfRow(const std::string& table, std::int64_t rowId, const std::string& column,
                     std::string& text);

  // What the statement observer is told about.
  enum class StatementEvent {
    RowsChanged,  // a statement changed at least one row
    Committed,    // the outermost transaction was committed
  };
  using StatementObserver =
      std::function<void(StatementEvent, std::chrono::steady_clock::time_point)>;
  // One optional observer, called right after each such event with the
  // time it happened. Unset in the program; an empty function removes it.
  void SetStatementObserver(StatementObserver observer) { observer_ = std::move(observer); }

 private:
  friend class yxDAORecordset;
  friend class yxDAOStatement;

  bool Run(const std::string& sql, const std::vector<DbValue>* bindings,
           const std::vector<std::string>* columns, bool* refused, std::int64_t* changed);
  // A write refused for a text value: `sql` the program's statement,
  // `parameter` the 0-based parameter the value was bound to, or -1 for a
  // literal of the statement.
  void NoteRefusedText(const std::string& sql, int parameter);
  bool ExecuteTranslated(const std::string& sql);
  bool OpenTranslated(const std::string& sql, yxDAORecordset& recordset);
  bool ReadTranslated(const std::string& sql, std::vector<std::string>& names, const RowTaker& take);
  // Steps the statement to its end, handing each row to `take` in `row`
  // (its room kept from row to row); the last step's code.
  int StepRows(sqlite3_stmt* statement, const std::vector<bool>& money, std::vector<DbValue>& row,
               const RowTaker& take);
  bool Simple(const char* sql);
  bool RunAlterColumn(const std::string& table, const std::string& column,
                      const std::string& declaration, int newKind);
  bool CommitOutermost();
  void NoteLostTransaction();
  void Notify(StatementEvent event) {
    if (observer_) observer_(event, std::chrono::steady_clock::now());
  }
  bool InsertRow(const std::string& table, const std::vector<std::string>& columns,
                 const std::vector<DbValue>& values);
  // A query statement prepared for reading, with its result columns.
  struct QueryColumns {
    std::vector<std::string> names;    // as a recordset shows them
    std::vector<std::string> origins;  // table column each comes from
    std::vector<std::string> tables;
    std::vector<bool> money;
  };
  kv::SqlStatement PrepareQuery(const std::string& sql, kv::dialect::Translation& tr, QueryColumns& columns);
  // Marks the file damaged when the engine's result says so.
  int Noted(int rc);
  // Tells the damage handler, once, when no transaction is open.
  void ReportDamage();

  // Translated statements and tables' column lists, kept while the schema
  // they were read under stays the same (see the .cpp).
  struct StatementCache;
  kv::dialect::Translation TranslateCached(const std::string& sql);
  std::vector<kv::dialect::ColumnInfo> CachedColumns(const std::string& table);
  void CheckSchemaCookie();
  void ForgetSchema();

  sqlite3* db_ = nullptr;
  bool engineCreated_ = false;
  bool isOpen_ = false;
  bool keyed_ = false;
  bool exclusive_ = false;
  bool readOnly_ = false;
  std::string fileName_;
  int depth_ = 0;          // open transaction levels
  int refusedDepth_ = 0;   // levels begun while a BeginTrans was refused
  bool lastRefused_ = false;
  std::optional<std::string> refusedText_;
  bool damaged_ = false;
  bool writeInterrupted_ = false;
  bool damageReported_ = false;
  int busyTimeoutMs_ = 5000;
  std::int64_t contentEpoch_ = 0;  // moved on whenever the schema is forgotten
  // The rows this connection changed since the journal was last emptied
  // (RowsChangedSince); journalBase_ counts those dropped before.
  std::vector<ChangedRow> journal_;
  std::int64_t journalBase_ = 0;
  static void NoteChangedRow(void* self, int op, const char* database, const char* table,
                             long long rowId);
  void EmptyJournal();
  StatementObserver observer_;
  std::unique_ptr<StatementCache> cache_;
  // Counts the connections this object has held: a prepared statement runs
  // only on the connection it was prepared on.
  std::uint64_t connection_ = 0;
};

// A statement prepared by yxDAODataBase::Prepare, run with values bound to
// its parameters. It keeps the translation made when it was prepared, so it
// belongs to one piece of work between schema changes (an import, a totals
// pass), not to the life of the program. It must not outlive its database
// object; once the file is closed or another one opened it refuses to run.
class yxDAOStatement {
 public:
  yxDAOStatement();
  ~yxDAOStatement();
  yxDAOStatement(yxDAOStatement&&) noexcept;
  yxDAOStatement& operator=(yxDAOStatement&&) noexcept;
  yxDAOStatement(const yxDAOStatement&) = delete;
  yxDAOStatement& operator=(const yxDAOStatement&) = delete;

  bool IsPrepared() const;

  // Runs the statement with `values` bound to its parameters in order (a
  // parameter without a value is null) and answers as
  // yxDAODataBase::Execute does: true exactly when it changed at least one
  // row, false otherwise and when refused (also while a refused begin or a
  // damaged file holds every write back, as for Execute). A text value is
  // stored as it stands, byte for byte; one holding a NUL or half of a
  // surrogate pair is refused and the statement not run. Never throws.
  [[nodiscard]] bool Execute(const std::vector<DbValue>& values);
  // Why the last Execute returned false, as yxDAODataBase::LastExecuteRefused.
  bool LastExecuteRefused() const { return lastRefused_; }

  // Runs a statement prepared by PrepareRead with `values` bound to its
  // parameters and hands each row to `take` as yxDAODataBase::ReadRecords
  // does, with the same values and column names (`Names`). `take` must not
  // run this statement again. False, never throwing, when the statement is
  // not prepared for reading, the file is no longer the one it was prepared
  // on, or the engine refuses it (the rows handed over before a late
  // failure stay handed over).
  bool Read(const std::vector<DbValue>& values, const yxDAODataBase::RowTaker& take);
  const std::vector<std::string>& Names() const { return names_; }

 private:
  friend class yxDAODataBase;

  // Back to a statement that is not prepared.
  void Unprepare();
  // The values bound to the parameters in order, after a reset; false for
  // more values than parameters, a value the engine refuses or a text
  // holding a NUL or half of a surrogate pair (its index in `refusedText`).
  bool BindValues(const std::vector<DbValue>& values, int* refusedText);

  yxDAODataBase* db_ = nullptr;
  std::string sql_;  // the program's statement, to name the column of a refused value
  std::unique_ptr<kv::SqlStatement> statement_;
  bool reads_ = false;
  std::vector<std::string> names_;  // result columns of a read
  std::vector<bool> money_;
  std::vector<DbValue> row_;  // the row handed over, its room kept
  std::uint64_t connection_ = 0;
  bool lastRefused_ = true;
};

class yxDAORecordset {
 public:
  yxDAORecordset() = default;
  virtual ~yxDAORecordset();
  yxDAORecordset(const yxDAORecordset&) = delete;
  yxDAORecordset& operator=(const yxDAORecordset&) = delete;

  // Always true.
  bool Close();
  bool IsOpen() const { return isOpen_; }

  void LoadFieldNames(std::vector<std::string>& names) const;

  // A null value for a negative index; throws DbError without a current
  // record or for an index past the last field.
  DbValue GetValue(int index) const;
  // Exact, case-sensitive name; an unknown name gives a null value.
  DbValue GetValueByName(const std::string& name);
  DbValue GetValueByName(const QString& name) { return GetValueByName(name.toStdString()); }
  DbValue GetValueByName(const char* name) { return GetValueByName(std::string(name)); }

  // Appending: AddNew, SetValue / SetValueByName, Update. Update inserts the
  // new row into the table the recordset reads and returns false when the
  // engine refuses it (the new row is kept for another try).
  bool AddNew();
  void SetValue(int index, const DbValue& value);
  // Stores the value as text; a null value throws DbError. An unknown name
  // does nothing.
  void SetValueByName(const std::string& name, const DbValue& value);
  void SetValueByName(const QString& name, const DbValue& value) {
    SetValueByName(name.toStdString(), value);
  }
  void SetValueByName(const char* name, const DbValue& value) {
    SetValueByName(std::string(name), value);
  }
  bool Update();

  bool IsEOF() const;
  bool IsBOF() const;
  bool MoveFirst();
  bool MoveLast();
  bool MovePrevious();

  // Copies the first n fields of the current row into `values` and steps to
  // the next row; false without a current row or when n exceeds the fields.
  bool FetchRow(std::vector<DbValue>& values, int n);

 private:
  friend class yxDAODataBase;

  yxDAODataBase* db_ = nullptr;
  bool isOpen_ = false;
  std::vector<std::string> names_;        // result column names
  std::vector<std::string> originNames_;  // table column each result comes from
  std::string table_;                     // the one table all columns come from
  std::vector<std::vector<DbValue>> rows_;
  std::ptrdiff_t pos_ = 0;
  std::vector<std::string> fieldNames_;   // filled on the first by-name access
  bool adding_ = false;
  std::vector<DbValue> newRow_;
  std::vector<bool> newSet_;
};

namespace kv {

// What the user is told while yxDAODataBase::WriteInterrupted() holds.
inline constexpr char kWriteInterruptedMessage[] =
    "在庫案件のデータベースファイルへの書き込みが中断されています。\n"
    "中断された書き込みを元に戻すまで、このファイルは読み書きできません。\n"
    "ファイルとそのフォルダを書き込み可能にしてください。";

// The process's one database object.
yxDAODataBase& TheDatabase();

// Called with the file's path once per opened file that a database object
// finds damaged (see yxDAODataBase::IsDamaged), outside every transaction.
// The program fills it at start-up (the message and the restore window);
// unset, nothing is told.
void SetDatabaseDamageHandler(std::function<void(const std::string& fileName)> handler);

}  // namespace kv
