/*
 * Two pairs of thin save and load wrappers differ only in the list name they pass to shared
 * helpers, which look up the project in use first and touch no settings without one.
 */
#include "ExportItems.h"

#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"

namespace {

bool SaveItemList(const QString& list, const QStringList& displayNames) {
  const QString project = kv::CurrentProjectKeyName();
  if (project.isEmpty()) return false;
  kv::SettingsBatch batch;
  KVRegAnken reg(project);
  // Erasing first drops columns that are no longer chosen; writing alone would leave them in the
  // list.
  reg.EraseSection(list);
  for (const QString& name : displayNames) reg.WriteString(list, name, QString());
  batch.Commit();
  return true;
}

bool LoadItemList(const QString& list, QStringList& names) {
  // Cleared before the project check, so a false result still leaves the caller an empty list.
  names.clear();
  const QString project = kv::CurrentProjectKeyName();
  if (project.isEmpty()) return false;
  const KVRegAnken reg(project);
  reg.ReadSection(list, names);
  return true;
}

}  // namespace

bool SaveExportItems(const QStringList& displayNames) {
  return SaveItemList(QStringLiteral("SOUTITEMS"), displayNames);
}

bool LoadExportItems(QStringList& names) { return LoadItemList(QStringLiteral("SOUTITEMS"), names); }

bool SaveDelivExportItems(const QStringList& displayNames) {
  return SaveItemList(QStringLiteral("DELIVOUT_ITEMS"), displayNames);
}

bool LoadDelivExportItems(QStringList& names) { return LoadItemList(QStringLiteral("DELIVOUT_ITEMS"), names); }
