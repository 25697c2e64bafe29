/*
 * Asks for the print width of one column in a small modal window that is kept and reused. The
 * caller sets a width, showEvent puts it into the edit, and SettingBtnClick takes the edited value
 * back into width_ when it is usable. After a cancel width_ still holds the width that was handed
 * in.
 */
#include "PrintWidthFrm.h"

#include <QLabel>

#include "BitBtn2.h"
#include "DialogRegistry.h"
#include "Graphics.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "TBaseEdit.h"
#include "UnsetMarkers.h"

TPrintWidthForm::TPrintWidthForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("PrintWidthForm"));
  setWindowTitle(QStringLiteral("印刷幅設定"));
  const kv::VclFont font{QStringLiteral("メイリオ"), 12, 0, clBlack};

  auto* label = new QLabel(QStringLiteral("印刷幅"), this);
  label->setObjectName(QStringLiteral("Label1"));
  kv::ApplyVclFont(label, font);
  label->setGeometry(16, 18, 50, 18);

  edit_ = new TBaseEdit(this);
  edit_->setObjectName(QStringLiteral("PrintWidthEdit"));
  kv::ApplyVclFont(edit_, font);
  // With the number filter, three characters limit the entry to 999.
  edit_->SetMaxLength(3);
  edit_->SetKeyFilter(TEditKeyFilter::Number);
  edit_->setGeometry(70, 16, 60, 21);

  settingBtn_ = new TBitBtn2(this);
  settingBtn_->setObjectName(QStringLiteral("SettingBtn"));
  settingBtn_->SetCaption(QStringLiteral("設定"));
  settingBtn_->SetDefault(true);
  settingBtn_->setGeometry(16, 50, 80, 30);
  settingBtn_->SetOnClick([this](QObject*) { SettingBtnClick(); });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->setGeometry(102, 50, 80, 30);
  cancelBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  StyleButton(settingBtn_);
  StyleButton(cancelBtn_);
  StyleBaseEdit(edit_);
  kv::RegisterApplicationWindow(this);
  kv::RegisterLongLivedDialog(QStringLiteral("TPrintWidthForm"), this);
}

void TPrintWidthForm::SetPrintWidth(int width) { width_ = width; }

// Fills the edit at each show rather than in the constructor, since the same window serves one
// column after another. An unset width gives an empty edit, while 0 would appear as "0".
void TPrintWidthForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  edit_->setText(kv::IsUnsetInt(width_) ? QString() : QString::number(width_));
  kv::ControlDef().TrySetFocus(edit_);
}

// A refused entry returns before width_ changes and without a modal result, so the dialog stays
// open for another try.
void TPrintWidthForm::SettingBtnClick() {
  const std::int32_t width = edit_->GetIntValue();
  if (kv::IsUnsetInt(width) || width == 0) {
    ShowErrorMessage(this, "印刷幅が入力されていません。");
    return;
  }
  width_ = width;
  SetModalResult(kv::mrOk);
}
