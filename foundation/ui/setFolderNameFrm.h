#pragma once

// TsetFolderNameForm: the one-line name input of ShowNameInputDialog (a new
// folder, a master entry, a saved search ...): a message line, an item label
// and the name edit.
//
// The edit shows the given text without surrounding blanks and has the
// focus. 設定 takes the edit's text without surrounding blanks (characters up
// to U+0020; an ideographic blank stays); an empty text, unless allowed, is
// refused with "<item label>が入力されていません" and the window stays open.
// Key-filter modes of the edit: 2 digits and '.', 3 the same, 4 letters,
// digits, '-' and '_'; any other mode lets every key through.

#include <QString>

#include "DialogFields.h"
#include "ModalDialog.h"

class QLabel;
class TBaseEdit;
class TBitBtn2;

class TsetFolderNameForm : public kv::ModalDialog, public kv::NameInputFields {
  Q_OBJECT

 public:
  explicit TsetFolderNameForm(QWidget* parent = nullptr);

  void SetNameInput(const QString& text, const QString& message, const QString& itemLabel, int keyFilterMode,
                    int maxLength, bool allowEmpty) override;
  QString EnteredText() const override { return text_; }

  TBaseEdit* FolderNameEdit() const { return folderNameEdit_; }
  TBitBtn2* ShipmentChangeBtn() const { return shipmentChangeBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShipmentChangeBtnClick();

  QLabel* messageLabel_ = nullptr;
  QLabel* inputItemLabel_ = nullptr;
  TBaseEdit* folderNameEdit_ = nullptr;
  TBitBtn2* shipmentChangeBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
  QString text_;
  int keyFilterMode_ = 0;
  bool allowEmpty_ = false;
};
