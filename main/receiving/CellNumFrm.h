#pragma once

// TCellNumForm: the quantity of one component of a set item (greater than
// 0). Opened by ShowCellNumDialog, which hands the edit's trimmed text back
// on OK and on cancel alike; the edit is emptied each time the dialog shows.

#include <QString>

#include "DialogFields.h"
#include "ModalDialog.h"

class QLabel;
class TBaseEdit;
class TBitBtn2;

class TCellNumForm : public kv::ModalDialog, public kv::CellNumField {
  Q_OBJECT

 public:
  explicit TCellNumForm(QWidget* parent = nullptr);

  void SetCellNumText(const QString& text) override;
  QString CellNumText() const override;

  TBaseEdit* CellNumEdit() const { return cellNumEdit_; }
  TBitBtn2* SetBtn() const { return setBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetBtnClick();

  QLabel* cellNumLbl_ = nullptr;
  TBaseEdit* cellNumEdit_ = nullptr;
  TBitBtn2* setBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
};
