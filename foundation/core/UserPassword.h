#pragma once

// The project's one user password (table ユーザ, row USER = 'ADMIN') and the
// project-wide serial-number counter (table 通し番号テーブル).
//
// The password column holds a salted hash (PasswordHash.h), never the
// password itself. NULL, an empty text and the marker TEMO_WIRG502 mean "no
// password"; any other text without the hash form is a password stored in
// clear by an older version, accepted once and then stored hashed.

#include <QString>

#include <cstdint>

class yxDAODataBase;

namespace kv {

enum class PasswordState { None, Set, Error };
enum class PasswordCheck { Ok, Wrong, Error };

}  // namespace kv

// Whether the open project has a password. Error when the user table cannot
// be read. Meeting the no-password marker, it is replaced by NULL.
kv::PasswordState AdminPasswordState();

// Checks an entered password (blanks around it ignored). Without a password
// set, only the empty entry is right.
kv::PasswordCheck VerifyAdminPassword(const QString& entered);

// Stores the trimmed password (hashed), or no password when the trimmed text
// is empty. False when the statement fails or there is no ADMIN row.
bool ChangeUserPassword(const QString& password);

// The serial number to use now; the counter moves on by one in the same
// transaction, which holds the file's write lock, so two running copies
// never draw the same number. -1 when the counter table does not hold
// exactly one row or the counter cannot be moved on (nothing is changed
// then). A NULL counter counts as 0.
int32_t NextSerialNumber();
int32_t NextSerialNumber(yxDAODataBase& db);

namespace kv {

// Serial numbers for many writes inside one transaction that the caller
// holds open (an import): the counter is read once, at the first Take,
// the numbers come in the order NextSerialNumber would give them, and
// Store moves the counter on past the last one given, in the same
// transaction. Nothing may draw a number another way in between.
class SerialNumberBlock {
 public:
  explicit SerialNumberBlock(yxDAODataBase& db) : db_(db) {}

  // The next number; -1, now and for every later Take, outside a
  // transaction and where NextSerialNumber would give -1.
  int32_t Take();
  // Moves the counter on; true also when no number was taken. False when
  // a Take failed or the update is refused.
  [[nodiscard]] bool Store();

 private:
  yxDAODataBase& db_;
  bool read_ = false;
  bool failed_ = false;
  int64_t next_ = 0;
};

}  // namespace kv
