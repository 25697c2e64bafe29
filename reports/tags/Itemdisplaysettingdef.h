#pragma once

// Stored settings of the item-tag print, per project: the ITEMDISPLAY_*
// values in the project's section (lengths in millimetres, written with six
// decimals independent of the locale), the bar-type choices of the dialog,
// and the sheet check every run passes first.

#include <QString>

#include <array>

#include "Kvprintdef.h"

// Reads every value into `settings`; a missing value reads its default, a
// length that is no number reads 0. True.
bool LoadItemTagSettings(ItemTagSettings& settings);
// Writes every value in one step; false (nothing written) when no project is
// in use or the settings file cannot be written.
bool SaveItemTagSettings(const ItemTagSettings& settings);

namespace kv {

// The values of a project that has never stored any.
ItemTagSettings DefaultItemTagSettings();

// A length as stored ("22.500000") and read back; the reading takes a
// decimal number with '.' whatever the locale, anything else is 0.
QString ItemTagLengthText(double mm);
double ReadItemTagLength(const QString& text);

// The entries of the bar-type box in their order, with the stored bar type.
struct ItemTagBarTypeEntry {
  const char16_t* text;
  int barType;
};
extern const std::array<ItemTagBarTypeEntry, 10> kItemTagBarTypes;
// The stored bar type of an entry; no entry (-1 or out of range) is 10.
int ItemTagBarTypeOfIndex(int index);
// The entry of a stored bar type; -1 for one without an entry (8, 9, ...).
int ItemTagIndexOfBarType(int barType);

// The sheet of labels on A4 portrait (210 x 297 mm).
enum class ItemTagSheetCheck {
  Fits,
  NoRowsOrColumns,  // rows or columns below 1
  DoesNotFit,       // a negative margin or gap, a label of no size, or the labels beyond the paper
};
ItemTagSheetCheck CheckItemTagSheet(const ItemTagSettings& settings);

}  // namespace kv
