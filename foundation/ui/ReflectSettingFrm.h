#pragma once

// TReflectSettingForm: "在庫情報への反映設定", the twenty goods-master fields
// that are copied into stock rows (the GMREFLECT_ flags of ProjectSettings),
// each box captioned with the current display name of its stock-list
// column. "設定" stores and saves the flags; "キャンセル" changes nothing. A
// save that fails puts the flags back, says so and leaves the dialog open.

#include "ModalDialog.h"

class TBitBtn2;

class TReflectSettingForm : public kv::ModalDialog {
  Q_OBJECT
 public:
  explicit TReflectSettingForm(QWidget* parent = nullptr);

  void FormCreate();
  void FormShow();
  void OkBtnClick();
  void CancelBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TBitBtn2* okBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
};
