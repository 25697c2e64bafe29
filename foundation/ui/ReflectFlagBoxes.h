#pragma once

// The check boxes of the goods-master fields that are copied into stock rows
// (the GMREFLECT_ flags of the project settings), shared by the options and
// the reflect-settings dialogs. Each box is captioned with the current
// display name of the stock-list column it copies.

#include <span>

#include "ProjectSettings.h"

class QCheckBox;
class QWidget;

namespace kv {

struct ReflectFlagBox {
  const char* boxName;                // object name of the check box
  const char16_t* columnKey;          // stock-list column it copies
  bool ProjectSettingsRecord::*flag;  // the GMREFLECT_ flag
  bool inOptionForm;                  // the options dialog has a box for it
};

// All twenty, in the order of the reflect-settings dialog.
std::span<const ReflectFlagBox> ReflectFlagBoxes();

// Sets the captions of the boxes found below the form, then their checks
// from ProjectSettings.
void ShowReflectFlags(QWidget* form);
// Stores the checks of the boxes found below the form into ProjectSettings.
void StoreReflectFlags(QWidget* form);

}  // namespace kv
