/*
 * Builds a small modal dialog for one line of text and checks that text when the user accepts it.
 * The constructor lays out the controls with default captions; SetNameInput then replaces the
 * message and the item label and has to run before the window is shown, since showEvent is what
 * copies text_ into the edit. Accepting writes the trimmed text back to text_ and ends with mrOk,
 * so text_ is both the starting value and the result. Cancelling ends with mrCancel without
 * reading the edit.
 */
#include "setFolderNameFrm.h"

#include <QLabel>

#include "BlankTrim.h"
#include "BitBtn2.h"
#include "Graphics.h"
#include "Kvcheckkeydef.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "TBaseEdit.h"

namespace {

// Null stands for no filter; modes 0 and 1, for example, end in the default branch.
kv::KeyFilterFunc FilterOfMode(int mode) {
  switch (mode) {
    case 2: return &FilterKeyDigitsDot;
    case 3: return &FilterKeyDigitsDotAlt;
    case 4: return &FilterKeyIdent;
    default: return nullptr;
  }
}

}  // namespace

TsetFolderNameForm::TsetFolderNameForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("setFolderNameForm"));
  setWindowTitle(QStringLiteral("新しいフォルダ"));
  const kv::VclFont labelFont{QStringLiteral("メイリオ"), 12, 0, clBlack};

  messageLabel_ = new QLabel(QStringLiteral("新しいフォルダ名を入力"), this);
  messageLabel_->setObjectName(QStringLiteral("MessageLabel"));
  kv::ApplyVclFont(messageLabel_, labelFont);
  messageLabel_->setGeometry(16, 14, 300, 18);

  inputItemLabel_ = new QLabel(QStringLiteral("フォルダ名"), this);
  inputItemLabel_->setObjectName(QStringLiteral("InputItemLabel"));
  kv::ApplyVclFont(inputItemLabel_, labelFont);
  inputItemLabel_->setAlignment(Qt::AlignCenter);
  inputItemLabel_->setGeometry(16, 47, 73, 16);

  folderNameEdit_ = new TBaseEdit(this);
  folderNameEdit_->setObjectName(QStringLiteral("FolderNameEdit"));
  kv::ApplyVclFont(folderNameEdit_, kv::VclFont{QStringLiteral("ＭＳ Ｐゴシック"), 13, 0, clBlack});
  folderNameEdit_->setMaxLength(32);
  folderNameEdit_->setGeometry(96, 44, 220, 22);

  shipmentChangeBtn_ = new TBitBtn2(this);
  shipmentChangeBtn_->setObjectName(QStringLiteral("ShipmentChangeBtn"));
  shipmentChangeBtn_->SetCaption(QStringLiteral("設定"));
  shipmentChangeBtn_->SetDefault(true);
  shipmentChangeBtn_->setGeometry(148, 82, 80, 26);
  shipmentChangeBtn_->SetOnClick([this](QObject*) { ShipmentChangeBtnClick(); });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->setGeometry(236, 82, 80, 26);
  cancelBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  // The cancel button reaches lowest (82 + 26 = 108) and as far right as the edit (236 + 80 =
  // 316), and its geometry has to be set before it is passed on here.
  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  StyleButton(shipmentChangeBtn_);
  StyleButton(cancelBtn_);
  StyleBaseEdit(folderNameEdit_);
  StyleForm(this);
}

// The text is only stored here. The edit receives it in showEvent, after the length limit is in
// force, so a longer text is cut to maxLength. A negative maxLength counts like 0.
void TsetFolderNameForm::SetNameInput(const QString& text, const QString& message, const QString& itemLabel,
                                      int keyFilterMode, int maxLength, bool allowEmpty) {
  text_ = text;
  messageLabel_->setText(message);
  inputItemLabel_->setText(itemLabel);
  keyFilterMode_ = keyFilterMode;
  // 0 means no limit, as in the edit's design.
  folderNameEdit_->setMaxLength(maxLength > 0 ? maxLength : 32767);
  allowEmpty_ = allowEmpty;
  kv::InstallKeyFilter(folderNameEdit_, FilterOfMode(keyFilterMode));
}

void TsetFolderNameForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  // Runs at each show, so a reopened window starts from text_ again.
  folderNameEdit_->setText(kv::TrimBlanks(text_));
  kv::ControlDef().TrySetFocus(folderNameEdit_);
}

void TsetFolderNameForm::ShipmentChangeBtnClick() {
  text_ = kv::TrimBlanks(folderNameEdit_->text());
  // A text of blanks alone is empty after trimming and is refused too. The return skips
  // SetModalResult, which keeps the window open for another try.
  if (!allowEmpty_ && text_.isEmpty()) {
    ShowErrorMessage(this, "%sが入力されていません", inputItemLabel_->text());
    return;
  }
  SetModalResult(kv::mrOk);
}
