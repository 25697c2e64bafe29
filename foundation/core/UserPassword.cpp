/*
 * Keeps the password of the ADMIN row and hands out serial numbers from a one-row counter table. A
 * password check reads the stored text, treats it as no password, a hash or clear text, and may
 * write the row back. NextSerialNumber reads, stores and commits the counter in its own
 * transaction, while SerialNumberBlock reads it once inside the caller's, counts in memory and
 * writes it only in Store. A block's caller must therefore call Store before committing, or the
 * numbers taken are given out again.
 */
#include "UserPassword.h"

#include "PasswordHash.h"
#include "SqlQuote.h"
#include "yxDAODataBase.h"

#include <limits>
#include <optional>
#include <vector>

namespace {

const QString kUserTable = QStringLiteral("ユーザ");
const QString kNoPasswordMarker = QStringLiteral("TEMO_WIRG502");

QString AdminRowCondition() { return QStringLiteral(" WHERE USER=") + kv::SqlQuote(QStringLiteral("ADMIN")); }

// PASS of the ADMIN row, trimmed ("" for NULL or no row); nothing when the
// table cannot be read.
std::optional<QString> ReadStoredPassword() {
  yxDAODataBase& db = kv::TheDatabase();
  try {
    yxDAORecordset rs;
    if (!db.OpenRecordset(QStringLiteral("SELECT PASS FROM ") + kUserTable + AdminRowCondition(), rs))
      return std::nullopt;
    if (rs.IsEOF()) return QString();
    return rs.GetValueByName("PASS").ToQString().trimmed();
  } catch (const DbError&) {
    return std::nullopt;
  }
}

bool StorePassword(const std::optional<QString>& hash) {
  const QString value = hash ? kv::SqlQuote(*hash) : QStringLiteral("NULL");
  return kv::TheDatabase().Execute(QStringLiteral("UPDATE ") + kUserTable + QStringLiteral(" SET PASS=") + value +
                                   AdminRowCondition());
}

bool IsNoPassword(const QString& stored) { return stored.isEmpty() || stored == kNoPasswordMarker; }

}  // namespace

kv::PasswordState AdminPasswordState() {
  const std::optional<QString> stored = ReadStoredPassword();
  if (!stored) return kv::PasswordState::Error;
  // The outcome of this write does not matter: the answer comes from the text already read, and a
  // marker left behind still counts as no password.
  if (*stored == kNoPasswordMarker) StorePassword(std::nullopt);
  return IsNoPassword(*stored) ? kv::PasswordState::None : kv::PasswordState::Set;
}

kv::PasswordCheck VerifyAdminPassword(const QString& entered) {
  const std::optional<QString> stored = ReadStoredPassword();
  if (!stored) return kv::PasswordCheck::Error;
  const QString text = entered.trimmed();
  if (IsNoPassword(*stored)) return text.isEmpty() ? kv::PasswordCheck::Ok : kv::PasswordCheck::Wrong;
  // Tested before the clear-text comparison, which would otherwise accept the stored hash itself
  // as the password.
  if (kv::IsPasswordHash(*stored))
    return kv::VerifyPasswordHash(text, *stored) ? kv::PasswordCheck::Ok : kv::PasswordCheck::Wrong;
  // A password kept in clear by an older version: right once, then hashed.
  if (text != *stored) return kv::PasswordCheck::Wrong;
  // If this write fails, the clear text stays and the next right entry tries again.
  StorePassword(kv::HashPassword(text));
  return kv::PasswordCheck::Ok;
}

bool ChangeUserPassword(const QString& password) {
  const QString text = password.trimmed();
  // Hashes the trimmed text because VerifyAdminPassword trims what is entered before comparing.
  return StorePassword(text.isEmpty() ? std::nullopt : std::optional<QString>(kv::HashPassword(text)));
}

int32_t NextSerialNumber() { return NextSerialNumber(kv::TheDatabase()); }

namespace {

// The counter of 通し番号テーブル when the table holds exactly one row of
// a number within 32 bits (NULL counts as 0); throws DbError when the read
// is refused.
std::optional<int64_t> ReadSerialCounter(yxDAODataBase& db) {
  yxDAORecordset rs;
  db.OpenRecordset(QStringLiteral("SELECT 番号 FROM 通し番号テーブル"), rs);
  std::vector<DbValue> row, other;
  // The second fetch must fail to prove there is a single row; it fills its own vector, so row
  // keeps the first.
  const bool one = rs.FetchRow(row, 1) && !rs.FetchRow(other, 1);
  std::optional<int64_t> n;
  if (one) {
    const DbValue& v = row[0];
    if (v.IsNull()) {
      n = 0;
    } else if (v.kind() == DbValue::Kind::Integer) {
      n = v.AsInteger();
    } else {
      bool ok = false;
      // A text such as " 42 " counts as 42, while "4x" leaves n empty and the draw fails.
      const qlonglong parsed = v.ToQString().trimmed().toLongLong(&ok);
      if (ok) n = parsed;
    }
  }
  // The maximum itself is excluded because the counter stored afterwards is one higher: 2147483646
  // is the last number given.
  if (n && (*n < std::numeric_limits<int32_t>::min() || *n >= std::numeric_limits<int32_t>::max()))
    n.reset();
  return n;
}

bool StoreSerialCounter(yxDAODataBase& db, int64_t value) {
  return db.Execute(QStringLiteral("UPDATE 通し番号テーブル SET 番号 = %1").arg(value));
}

}  // namespace

int32_t NextSerialNumber(yxDAODataBase& db) {
  // BeginTrans takes the file's write lock before the counter is read.
  if (!db.BeginTrans()) {
    db.Rollback();
    return -1;
  }
  try {
    const std::optional<int64_t> n = ReadSerialCounter(db);
    // The table holds the next number to give: a counter of 7 returns 7 and stores 8.
    if (!n || !StoreSerialCounter(db, *n + 1)) {
      db.Rollback();
      return -1;
    }
    // The number counts only once the commit succeeds; until then the stored counter has not
    // moved.
    return db.CommitTrans() ? static_cast<int32_t>(*n) : -1;
  } catch (const DbError&) {
    db.Rollback();
    return -1;
  }
}

namespace kv {

int32_t SerialNumberBlock::Take() {
  if (failed_) return -1;
  if (!read_) {
    std::optional<int64_t> n;
    try {
      // Read only inside an open transaction, since Store later overwrites the counter with a
      // value based on this read. Otherwise n stays empty and the block fails for good.
      if (db_.TransactionDepth() > 0 && !db_.TransactionRefused()) n = ReadSerialCounter(db_);
    } catch (const DbError&) {
    }
    if (!n) {
      failed_ = true;
      return -1;
    }
    read_ = true;
    next_ = *n;
  }
  // Repeats the limit of ReadSerialCounter, as next_ grows in memory without being read again.
  // Reaching it also makes Store return false.
  if (next_ >= std::numeric_limits<int32_t>::max()) {
    failed_ = true;
    return -1;
  }
  return static_cast<int32_t>(next_++);
}

bool SerialNumberBlock::Store() {
  if (failed_) return false;
  // read_ stays set after a store, so numbers taken later continue from next_ and need another
  // Store.
  return !read_ || StoreSerialCounter(db_, next_);
}

}  // namespace kv
