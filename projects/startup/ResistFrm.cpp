/*
 * Builds two modal password dialogs in code and runs their confirm steps. The constructors place
 * labels, masked edits and two buttons through shared helpers, and FinishForm then sizes and
 * styles the result. A show requested by the program empties the edits, and confirming hands the
 * trimmed text to the user-password routines. The dialog closes with mrOk only after they accept
 * it; a refusal leaves it open, and the close button rejects it.
 */
#include "ResistFrm.h"

#include <QLabel>
#include <QShowEvent>

#include "BitBtn2.h"
#include "BlankTrim.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "TBaseEdit.h"
#include "UserPassword.h"

namespace {

// The parent passed to each of these helpers owns the new widget and deletes it, so the forms hold
// plain pointers and free nothing.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& r) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(r);
  return label;
}

TBaseEdit* MakePasswordEdit(QWidget* parent, const char* name, const QRect& r) {
  auto* edit = new TBaseEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setGeometry(r);
  // Both dialogs build their edits here, so a password is set and later checked under the same
  // upper-case rule. Changing it for one edit alone could make a correct password fail.
  edit->SetCharCase(ecUpperCase);
  edit->SetImeMode(imDisable);
  edit->setEchoMode(QLineEdit::Password);
  edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  return edit;
}

TBitBtn2* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& r) {
  auto* button = new TBitBtn2(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(caption);
  button->setGeometry(r);
  StyleButton(button);
  return button;
}

// Runs last in each constructor: the close button needs its final geometry before the form is
// sized to it.
void FinishForm(QWidget* form, TBitBtn2* closeBtn, std::initializer_list<TBaseEdit*> edits) {
  SizeFormToButton(form, closeBtn);
  for (TBaseEdit* edit : edits) StyleBaseEdit(edit);
  StyleForm(form);
  StyleTitleBar(form);
}

}  // namespace

// ------------------------------------------------------------ TResistForm

TResistForm::TResistForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("ResistForm"));
  setWindowTitle(QStringLiteral("利用者パスワード入力"));
  TitleLbl = MakeLabel(this, "TitleLbl", QStringLiteral("機能実行にはパスワードの入力が必要です"), QRect(16, 12, 320, 24));
  Label6 = MakeLabel(this, "Label6", QStringLiteral("パスワード"), QRect(16, 48, 90, 24));
  PasswordEdit = MakePasswordEdit(this, "PasswordEdit", QRect(110, 48, 220, 24));
  UserResistBtn = MakeButton(this, "UserResistBtn", QStringLiteral("確定"), QRect(122, 90, 100, 32));
  UserResistBtn->SetDefault(true);
  UserResistBtn->SetOnClick([this](QObject*) { UserResistBtnClick(); });
  CloseBtn = MakeButton(this, "CloseBtn", QStringLiteral("閉じる"), QRect(230, 90, 100, 32));
  CloseBtn->SetCancel(true);
  CloseBtn->SetOnClick([this](QObject*) { reject(); });
  FinishForm(this, CloseBtn, {PasswordEdit});
}

void TResistForm::showEvent(QShowEvent* e) {
  kv::ModalDialog::showEvent(e);
  // A spontaneous show comes from the window system, such as restoring a minimised window; text
  // already typed is kept then.
  if (e->spontaneous()) return;
  PasswordEdit->clear();
  PasswordEdit->setFocus();
}

void TResistForm::UserResistBtnClick() {
  // The text is trimmed here just as TPassChangeForm trims a new password before storing it, so
  // surrounding blanks do not count in either place.
  if (VerifyAdminPassword(kv::TrimBlanks(PasswordEdit->text())) != kv::PasswordCheck::Ok) {
    ShowErrorMessage(this, "パスワードの入力に誤りがあります。");
    PasswordEdit->clear();
    PasswordEdit->setFocus();
    return;
  }
  SetModalResult(kv::mrOk);
}

// --------------------------------------------------------- TPassChangeForm

TPassChangeForm::TPassChangeForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("PassChangeForm"));
  setWindowTitle(QStringLiteral("パスワード変更"));
  TitleLbl = MakeLabel(this, "TitleLbl", QStringLiteral("パスワードの変更を実行します"), QRect(16, 12, 320, 24));
  Label6 = MakeLabel(this, "Label6", QStringLiteral("元のパスワード"), QRect(16, 48, 150, 24));
  PasswordEdit = MakePasswordEdit(this, "PasswordEdit", QRect(170, 48, 200, 24));
  Label1 = MakeLabel(this, "Label1", QStringLiteral("新パスワード"), QRect(16, 80, 150, 24));
  NewPasswordEdit = MakePasswordEdit(this, "NewPasswordEdit", QRect(170, 80, 200, 24));
  Label2 = MakeLabel(this, "Label2", QStringLiteral("新パスワード(再入力)"), QRect(16, 112, 150, 24));
  ReinputPassword = MakePasswordEdit(this, "ReinputPassword", QRect(170, 112, 200, 24));
  UserResistBtn = MakeButton(this, "UserResistBtn", QStringLiteral("確定"), QRect(162, 154, 100, 32));
  UserResistBtn->SetDefault(true);
  UserResistBtn->SetOnClick([this](QObject*) { UserResistBtnClick(); });
  CloseBtn = MakeButton(this, "CloseBtn", QStringLiteral("閉じる"), QRect(270, 154, 100, 32));
  CloseBtn->SetCancel(true);
  CloseBtn->SetOnClick([this](QObject*) { reject(); });
  FinishForm(this, CloseBtn, {PasswordEdit, NewPasswordEdit, ReinputPassword});
}

// All three fields are emptied, so nothing typed at an earlier show of the same object remains.
void TPassChangeForm::showEvent(QShowEvent* e) {
  kv::ModalDialog::showEvent(e);
  if (e->spontaneous()) return;
  PasswordEdit->clear();
  NewPasswordEdit->clear();
  ReinputPassword->clear();
  PasswordEdit->setFocus();
}

// Checks in order: old password, equality of the two new entries, consent to an empty one. The
// stored password is touched only after all three pass, and each refusal returns with the dialog
// still open.
void TPassChangeForm::UserResistBtnClick() {
  // Without a password set, only an empty old password is right.
  if (VerifyAdminPassword(kv::TrimBlanks(PasswordEdit->text())) != kv::PasswordCheck::Ok) {
    ShowErrorMessage(this, "元のパスワードの入力に誤りがあります。");
    PasswordEdit->setFocus();
    return;
  }
  const QString newPassword = kv::TrimBlanks(NewPasswordEdit->text());
  if (newPassword != kv::TrimBlanks(ReinputPassword->text())) {
    ShowErrorMessage(this, "新パスワードと新パスワード(再入力)の内容が一致しません。");
    NewPasswordEdit->setFocus();
    return;
  }
  // An empty new password gets past the comparison when both entries are blank. It removes the
  // protection, so any answer but yes stops here with nothing changed.
  if (newPassword.isEmpty() &&
      AskYesNo(this, "新パスワードが入力しないとパスワードの設定が解除されます。\n続行しますか？") != kv::kAnswerYes)
    return;
  if (!ChangeUserPassword(newPassword)) {
    ShowErrorMessage(this, "パスワードの変更に失敗しました。");
    return;
  }
  ShowInfoMessage(this, "パスワードを変更しました");
  SetModalResult(kv::mrOk);
}
