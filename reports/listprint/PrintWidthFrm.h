#pragma once

// TPrintWidthForm: the print width of one column of a list print (caption
// "印刷幅設定"). One long-lived window, shown by ShowPrintWidthDialog: it
// shows the width handed in (empty for none), "設定" refuses an empty or
// zero width with "印刷幅が入力されていません。" and otherwise ends with OK
// and the width; "キャンセル" ends with Cancel.

#include "DialogFields.h"
#include "ModalDialog.h"

class QLabel;
class TBaseEdit;
class TBitBtn2;

class TPrintWidthForm : public kv::ModalDialog, public kv::PrintWidthField {
  Q_OBJECT
 public:
  explicit TPrintWidthForm(QWidget* parent = nullptr);

  void SetPrintWidth(int width) override;
  int PrintWidth() const override { return width_; }

  TBaseEdit* PrintWidthEdit() const { return edit_; }
  TBitBtn2* SettingBtn() const { return settingBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SettingBtnClick();

  TBaseEdit* edit_ = nullptr;
  TBitBtn2* settingBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
  int width_ = 0;
};
