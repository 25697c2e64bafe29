/*
 * Gives typed access to the settings store, where every value is text. A RegistryIniFile is bound
 * to one key path and joins it with the section name for each call to the store. The derived
 * classes at the end differ only in the path they start from, and the system settings go through
 * the one that starts at the root.
 */
#include "RegistrySettings.h"

#include "SettingsStore.h"

namespace kv {

RegistryIniFile::RegistryIniFile(const QString& keyPath) : key_(keyPath) {
  try {
    store::CreateKey(key_);
  } catch (const SettingsError&) {
    // Reported by the first write through this object.
  }
}

// Joins without a stray '\' when either part is empty: "Items" and "A" give "Items\A", and an
// empty section means the object's own key.
QString RegistryIniFile::SectionPath(const QString& section) const {
  if (key_.isEmpty()) return section;
  if (section.isEmpty()) return key_;
  return key_ + QLatin1Char('\\') + section;
}

QString RegistryIniFile::ReadString(const QString& section, const QString& name, const QString& def) const {
  QString value;
  // The default replaces a missing value only; a stored empty text is returned as empty.
  return store::ReadValue(SectionPath(section), name, &value) ? value : def;
}

void RegistryIniFile::WriteString(const QString& section, const QString& name, const QString& value) {
  store::WriteValue(SectionPath(section), name, value);
}

int RegistryIniFile::ReadInteger(const QString& section, const QString& name, int def) const {
  QString text;
  if (!store::ReadValue(SectionPath(section), name, &text)) return def;
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  // Text that is no int, or too large for one, counts as missing, while " 12 " reads as 12.
  return ok ? value : def;
}

void RegistryIniFile::WriteInteger(const QString& section, const QString& name, int value) {
  WriteString(section, name, QString::number(value));
}

// Any non-zero number is true; a word such as "true" is no number and yields def.
bool RegistryIniFile::ReadBool(const QString& section, const QString& name, bool def) const {
  return ReadInteger(section, name, def ? 1 : 0) != 0;
}

void RegistryIniFile::WriteBool(const QString& section, const QString& name, bool value) {
  WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void RegistryIniFile::EraseSection(const QString& section) {
  // SectionPath would turn an empty name into the object's own key, and the whole of it would be
  // erased.
  if (section.isEmpty()) return;
  store::EraseKey(SectionPath(section));
}

void RegistryIniFile::DeleteKey(const QString& section, const QString& name) {
  store::DeleteValue(SectionPath(section), name);
}

void RegistryIniFile::ReadSection(const QString& section, QStringList& names) const {
  names = store::ValueNames(SectionPath(section));
}

void RegistryIniFile::ReadSections(QStringList& names) const { names = store::SubKeyNames(key_); }

bool RegistryIniFile::SectionExists(const QString& section) const {
  return !section.isEmpty() && store::KeyExists(SectionPath(section));
}

bool RegistryIniFile::ValueExists(const QString& section, const QString& name) const {
  return store::ValueExists(SectionPath(section), name);
}

QString DatabasePassword() {
  return ReadSystemSetting(QStringLiteral("DBPASSWORD"), QStringLiteral("VARNELHUXQIPDR7364"));
}

}  // namespace kv

// With an empty path, section names are paths from the root of the store.
KVRegIni::KVRegIni() : kv::RegistryIniFile(QString()) {}

KVRegItems::KVRegItems() : kv::RegistryIniFile(QStringLiteral("Items")) {}

KVRegAnken::KVRegAnken(const QString& symbol)
    : kv::RegistryIniFile(QStringLiteral("Items\\") + symbol) {}

KVHistRegIni::KVHistRegIni() : kv::RegistryIniFile(QStringLiteral("history")) {}

void WriteSystemSetting(const QString& name, const QString& value) {
  KVRegIni ini;
  ini.WriteString(QStringLiteral("SYSTEM_SETTING"), name, value);
}

QString ReadSystemSetting(const QString& name, const QString& def) {
  const KVRegIni ini;
  return ini.ReadString(QStringLiteral("SYSTEM_SETTING"), name, def);
}
