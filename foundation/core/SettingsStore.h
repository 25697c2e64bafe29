#pragma once

// The program's settings file: one UTF-8 text file that holds the tree of
// keys, sections and values below the product key
// "Software\Ferrowyn\Morvane". Each "[...]" header names a key by its path
// below the product key, components separated by '\' ("STANDARD",
// "Items\ABC", "Items\ABC\SOUTITEMS"); the lines below it are its values,
// "name=value", in the order they were first written.
//
// Rules kept from the registry the settings used to live in:
//  * key and value names compare without regard to letter case and keep the
//    spelling they were first written with;
//  * values keep their insertion order;
//  * a key exists as soon as it was created, also with no values, and a key
//    exists when any key below it exists;
//  * every write is in the file before the call returns, replacing the file
//    atomically (temporary file, flush, rename); a failed write leaves the
//    previous file as it was and raises SettingsError.
//
// Escaping: '%', control characters (line breaks, tabs), leading and
// trailing blanks, and in names also '=', '[', ']' and ';', are written as
// "%XX" (two upper-case hexadecimal digits of the character code). Every
// other character, Japanese included, stands as itself. A '\' in a value
// stays as it is; in a header it separates key names.
//
// The store is used from the user-interface thread; the program runs once per
// machine, and changes made to the file by others are picked up at the next
// access.

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <utility>
#include <vector>

// A settings file that cannot be read or written. The message is meant for
// the user.
class SettingsError : public std::runtime_error {
 public:
  explicit SettingsError(const QString& message);
  QString Message() const { return message_; }

 private:
  QString message_;
};

namespace kv {

// "<user config folder>/Ferrowyn/Morvane.ini".
QString DefaultSettingsFilePath();

// The file in use; the default location unless redirected.
QString SettingsFilePath();

// Points the store at another file (tests use a temporary folder); an empty
// path returns to the default location. Pending batch changes are dropped.
void SetSettingsFilePath(const QString& path);

// One key of a branch and its values, the key given by its path relative to
// the branch's top key ("" is the top key itself).
struct SettingsSection {
  QString key;
  std::vector<std::pair<QString, QString>> values;
};

// Every key at and below keyPath (a path below the product key, such as
// "Items\ABC"), with its values, in file order. Empty when the key does not
// exist.
std::vector<SettingsSection> ReadSettingsBranch(const QString& keyPath);

// Writes the keys and values below keyPath in one atomic replace of the
// file. Keys and values already there stay unless a value of the same name is
// written.
void WriteSettingsBranch(const QString& keyPath, const std::vector<SettingsSection>& sections);

// Groups the writes made while it lives into one atomic replace of the file
// at Commit(). Reads through the store see the pending writes. Destroyed
// without Commit() (for example by an exception), the pending writes are
// dropped and the file stays as it was. A batch opened inside another joins
// it; only the outermost Commit() writes, and it raises SettingsError when an
// inner batch was abandoned.
class SettingsBatch {
 public:
  SettingsBatch();
  ~SettingsBatch();
  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;

  void Commit();

 private:
  bool open_ = true;
};

// Low-level access used by the settings objects. Paths are key paths below
// the product key.
namespace store {

bool ReadValue(const QString& keyPath, const QString& name, QString* value);
void WriteValue(const QString& keyPath, const QString& name, const QString& value);
void DeleteValue(const QString& keyPath, const QString& name);
// Value names of one key, in order.
QStringList ValueNames(const QString& keyPath);
bool ValueExists(const QString& keyPath, const QString& name);
bool KeyExists(const QString& keyPath);
// Creates the key (and, implicitly, its parents) when it does not exist.
void CreateKey(const QString& keyPath);
// Removes the key with every key below it.
void EraseKey(const QString& keyPath);
// Names of the keys directly below keyPath, sorted without regard to case.
QStringList SubKeyNames(const QString& keyPath);

}  // namespace store

}  // namespace kv
