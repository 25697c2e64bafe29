#pragma once

// TImageEditSettingForm "画像編集ソフトの設定": the name and program path of
// the external picture editor (STANDARD IMGEDIT_NAME and IMGEDIT_PATH).

#include "ModalDialog.h"

class TBaseEdit;
class TBitBtn2;

class TImageEditSettingForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TImageEditSettingForm(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RefBtnClick();
  void OkBtnClick();

  TBaseEdit* imgEditAppNameEdit_ = nullptr;
  TBaseEdit* imgEditAppPathEdit_ = nullptr;
  TBitBtn2* refBtn_ = nullptr;
  TBitBtn2* okBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
};

// The program's "ImageEditSettingForm", created on first use.
TImageEditSettingForm* ImageEditSettingForm();
