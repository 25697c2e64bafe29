#pragma once

// TChangeRowSetForm "ソート設定": the three sort keys of the stock list and
// the first-priority order by stock minus order point (LV_SORT_VECT of the
// project settings). Opened through ShowChangeRowSetDialog, which hands the
// setting in and out under the form value "Setting".
//
// The keys offered are the stock columns stored in 在庫データ, by display
// name (by key when that is empty). 設定 refuses two equal keys once a
// second key is chosen ("同一の項目は指定できません"), moves the third key
// up into an unset second one, sets LV_SORT_VECT and closes with OK.

#include "ModalDialog.h"
#include "SortSettings.h"

class QRadioButton;
class TBitBtn2;

class TChangeRowSetForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TChangeRowSetForm(QWidget* parent = nullptr);

  // Fills the controls from the dialog's setting.
  void LoadKeysToControls();

  const SortSetting& Setting() const { return setting_; }
  TBitBtn2* SettingBtn() const { return settingBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SettingBtnClick();

  SortSetting setting_;
  QRadioButton* lvButtons_[3] = {};
  TBitBtn2* settingBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
};
