#pragma once

// The three key rows of the sort dialogs: in group boxes "最優先される項目",
// "２番目に優先される項目" and "３番目に優先される項目", key j has the
// drop-down list "CBox_<j>" and the radio buttons "RBtn_<j>0" (昇順) and
// "RBtn_<j>1" (降順). The routines find the controls by these names.
//
// A list holds "(なし)" first, then one entry per offered column in display
// order; each column entry carries the column's key.

#include <QString>
#include <vector>

#include "Kvsetsdef.h"
#include "SortSettings.h"

class QWidget;
class TComboBox2;

namespace kv {

inline constexpr const char16_t* kNoSortKeyText = u"(なし)";

// Builds the three group boxes at the given top, 12 pixels from the left;
// returns the bottom of the last one.
int BuildSortKeyGroups(QWidget* form, int top);

// One offered column: its caption in the lists and its definition.
struct SortColumnChoice {
  QString caption;
  ItemDef item;
};

// Fills the lists from the offered columns (sorted by order) and selects
// each key's column; a set key whose column is not offered selects
// nothing. The descending button is chosen for a key whose direction is
// -1, or with anyOtherDescending for every direction but 0 and 1.
void LoadSortKeyBoxes(QWidget* form, std::vector<SortColumnChoice> offered, const SortSetting& setting,
                      bool anyOtherDescending);

// A second key is chosen and two of the three list texts are equal.
bool SortKeyBoxesClash(QWidget* form);

// Reads the keys from the controls: "(なし)" or nothing gives a cleared key;
// then key 2 moves up into an unset key 1. The spare values are kept.
void ReadSortKeyBoxes(QWidget* form, SortSetting& setting);

TComboBox2* SortKeyBox(QWidget* form, int key);

}  // namespace kv
