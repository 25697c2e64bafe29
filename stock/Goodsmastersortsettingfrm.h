#pragma once

// TGoodsMasterSortSettingForm "ソート設定": the three sort keys of the goods
// master list. One long-lived window (GoodsMasterSortSettingForm()); the
// goods-master window hands it the keys through LoadKeysToControls.
//
// The keys offered are the goods-master columns without the three pictures.
// 設定 closes with OK unless a second key is chosen and two keys are equal
// ("同一の項目は指定できません").

#include "ModalDialog.h"
#include "SortSettings.h"

class TBitBtn2;

class TGoodsMasterSortSettingForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TGoodsMasterSortSettingForm(QWidget* parent = nullptr);

  // Shows the keys, lets the user edit them and, after OK only, writes them
  // back into setting and returns true.
  bool LoadKeysToControls(SortSetting& setting);

  TBitBtn2* SettingBtn() const { return settingBtn_; }
  TBitBtn2* CancelButton() const { return cancelButton_; }

 private:
  void SettingBtnClick();

  TBitBtn2* settingBtn_ = nullptr;
  TBitBtn2* cancelButton_ = nullptr;
};

// The program's one goods-master sort window, created on first use and
// registered by name ("GoodsMasterSortSettingForm").
TGoodsMasterSortSettingForm* GoodsMasterSortSettingForm();
