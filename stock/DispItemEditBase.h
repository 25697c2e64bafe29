#pragma once

// The common face of the three column editors (stock list, goods master,
// in/out list): the standard name (read-only), the display name (at most 50
// characters, the size of the stored column) and the width (at most three
// digits), with Ok (default) and キャンセル (cancel). Each editor checks its
// values in its own OkBtnClick.

#include "ModalDialog.h"

class TBaseEdit;
class TBitBtn2;

namespace kv {

class DispItemEditBase : public ModalDialog {
  Q_OBJECT

 public:
  DispItemEditBase(const QString& objectName, const QString& caption, QWidget* parent);

  TBaseEdit* StdItemNameLbl() const { return stdItemNameLbl_; }
  TBaseEdit* DispItemNameEdit() const { return dispItemNameEdit_; }
  TBaseEdit* DispItemWidthEdit() const { return dispItemWidthEdit_; }
  TBitBtn2* OkBtn() const { return okBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }

 protected:
  virtual void OkBtnClick() = 0;

 private:
  TBaseEdit* stdItemNameLbl_ = nullptr;
  TBaseEdit* dispItemNameEdit_ = nullptr;
  TBaseEdit* dispItemWidthEdit_ = nullptr;
  TBitBtn2* okBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
};

}  // namespace kv
