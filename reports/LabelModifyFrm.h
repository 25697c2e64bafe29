#pragma once

// TLabelModifyForm: the one-line dialog in which the user changes the text
// of a label on the business-document page. "変更" (Enter) ends with OK (1),
// "キャンセル" (Escape) with Cancel (2). The program keeps one for its whole
// run (LabelModifyForm()).

#include "ModalDialog.h"

class TBaseEdit;
class TBitBtn2;

class TLabelModifyForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TLabelModifyForm(QWidget* parent = nullptr);

  TBaseEdit* LabelValEdit() const { return labelValEdit_; }
  TBitBtn2* ModifyBtn() const { return modifyBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TBaseEdit* labelValEdit_ = nullptr;
  TBitBtn2* modifyBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
};

// The program's one label dialog, created at first use and found by its
// name "LabelModifyForm".
TLabelModifyForm* LabelModifyForm();
