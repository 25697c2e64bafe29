#pragma once

// The settings objects: views of one key of the settings file each (see
// SettingsStore.h). A section is a key below the object's key and a value
// name is a value in that key. An object holds nothing but its key path:
// create one where settings are read or written and let it go at the end of
// the routine.

#include <QString>
#include <QStringList>

namespace kv {

class RegistryIniFile {
 public:
  // keyPath is below "Software\Ferrowyn\Morvane" ("" is that key itself).
  // The key is created when it does not exist; a settings file that cannot
  // be written is not reported here, only by the writes that follow.
  explicit RegistryIniFile(const QString& keyPath);

  const QString& KeyPath() const { return key_; }

  // A missing value gives the default; a read never creates anything.
  QString ReadString(const QString& section, const QString& name, const QString& def) const;
  void WriteString(const QString& section, const QString& name, const QString& value);

  // Integers are kept as decimal text; text that is not an integer reads as
  // the default.
  int ReadInteger(const QString& section, const QString& name, int def) const;
  void WriteInteger(const QString& section, const QString& name, int value);

  // Flags are written "1" or "0" and read through ReadInteger: any non-zero
  // integer is true.
  bool ReadBool(const QString& section, const QString& name, bool def) const;
  void WriteBool(const QString& section, const QString& name, bool value);

  // Removes the section with all its values and every key below it. An empty
  // section name removes nothing.
  void EraseSection(const QString& section);
  // Removes one value.
  void DeleteKey(const QString& section, const QString& name);

  // Value names of a section, in the order they were first written.
  void ReadSection(const QString& section, QStringList& names) const;
  // Names of the sections (keys) directly below the object's key, sorted
  // without regard to case.
  void ReadSections(QStringList& names) const;

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& name) const;

 private:
  QString SectionPath(const QString& section) const;

  QString key_;
};

// The password of every project database file: SYSTEM_SETTING DBPASSWORD,
// or the program's built-in text while that value is absent. A secret: never
// log it or show it.
QString DatabasePassword();

}  // namespace kv

// General settings: sections STANDARD and SYSTEM_SETTING.
class KVRegIni : public kv::RegistryIniFile {
 public:
  KVRegIni();
};

// One section per project, named by the project symbol.
class KVRegItems : public kv::RegistryIniFile {
 public:
  KVRegItems();
};

// The ordered item lists of one project: one section per list.
class KVRegAnken : public kv::RegistryIniFile {
 public:
  explicit KVRegAnken(const QString& symbol);
};

// The saved-document history of the document editor.
class KVHistRegIni : public kv::RegistryIniFile {
 public:
  KVHistRegIni();
};

// Text values of section SYSTEM_SETTING.
void WriteSystemSetting(const QString& name, const QString& value);
QString ReadSystemSetting(const QString& name, const QString& def);
