#pragma once

// The two password windows of the project's one user: TResistForm asks for
// the password when a project is opened, TPassChangeForm (from the main
// window) sets, changes or removes it. Both check through the user-password
// routines, which keep only a salted hash; no password passes through the
// form parameters. Their fields make every letter upper case, show "*" and
// take no input-method composition.

#include "ModalDialog.h"

class QLabel;
class TBaseEdit;
class TBitBtn2;

class TResistForm : public kv::ModalDialog {
  Q_OBJECT
 public:
  explicit TResistForm(QWidget* parent = nullptr);

  QLabel* TitleLbl = nullptr;
  QLabel* Label6 = nullptr;
  TBaseEdit* PasswordEdit = nullptr;
  TBitBtn2* UserResistBtn = nullptr;
  TBitBtn2* CloseBtn = nullptr;

  void UserResistBtnClick();

 protected:
  void showEvent(QShowEvent* e) override;
};

class TPassChangeForm : public kv::ModalDialog {
  Q_OBJECT
 public:
  explicit TPassChangeForm(QWidget* parent = nullptr);

  QLabel* TitleLbl = nullptr;
  QLabel* Label6 = nullptr;
  TBaseEdit* PasswordEdit = nullptr;
  QLabel* Label1 = nullptr;
  TBaseEdit* NewPasswordEdit = nullptr;
  QLabel* Label2 = nullptr;
  TBaseEdit* ReinputPassword = nullptr;
  TBitBtn2* UserResistBtn = nullptr;
  TBitBtn2* CloseBtn = nullptr;

  void UserResistBtnClick();

 protected:
  void showEvent(QShowEvent* e) override;
};
