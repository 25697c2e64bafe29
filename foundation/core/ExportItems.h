#pragma once

// The columns the user chose for the stock export (list SOUTITEMS) and the
// in/out export (list DELIVOUT_ITEMS), remembered per project as ordered
// lists of display names in the item-list key of the project in use
// ("Items\<project>\SOUTITEMS").
//
// The export windows pass the display names of their chosen columns (the
// display-name field of each column's ItemDef) in their order; an empty
// display name is stored as the list's unnamed entry, and names that differ
// only in letter case give one entry.
//
// Save replaces the whole list in one replace of the settings file; load
// replaces the caller's list by the stored names in their order. Both give
// false, changing nothing stored, while no project is in use; a settings file
// that cannot be read or written raises SettingsError to the window.

#include <QStringList>

bool SaveExportItems(const QStringList& displayNames);
bool LoadExportItems(QStringList& names);
bool SaveDelivExportItems(const QStringList& displayNames);
bool LoadDelivExportItems(QStringList& names);
