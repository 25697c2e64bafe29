/*
 * Builds a dialog with one check box per row of the shared flag table and lets the user edit those
 * flags. The constructor only creates, names and places the controls; captions and checks are
 * filled in when the window is shown. OK writes the checks into ProjectSettings, saves, and closes
 * only if the save succeeds.
 */
#include "ReflectSettingFrm.h"

#include <QCheckBox>
#include <QShowEvent>

#include "BitBtn2.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "ReflectFlagBoxes.h"

TReflectSettingForm::TReflectSettingForm(QWidget* parent)
    : kv::ModalDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ReflectSettingForm"));
  setWindowTitle(QStringLiteral("在庫情報への反映設定"));
  kv::VclFont font;
  font.name = QStringLiteral("ＭＳ Ｐゴシック");
  font.height = 12;
  kv::ApplyVclFont(this, font);

  int slot = 0;
  for (const kv::ReflectFlagBox& box : kv::ReflectFlagBoxes()) {
    auto* check = new QCheckBox(this);
    // ShowReflectFlags and StoreReflectFlags find the box by this name, so it has to be the
    // table's own.
    check->setObjectName(QLatin1String(box.boxName));
    // Fills columns of seven from the top down: slot 8 is column 1, row 1, at x 156, y 42.
    check->setGeometry(16 + (slot / 7) * 140, 14 + (slot % 7) * 28, 130, 20);
    ++slot;
  }

  okBtn_ = new TBitBtn2(this);
  okBtn_->setObjectName(QStringLiteral("OkBtn"));
  okBtn_->SetCaption(QStringLiteral("設定"));
  okBtn_->setGeometry(246, 212, 85, 26);
  okBtn_->SetDefault(true);
  okBtn_->SetOnClick([this](QObject*) { OkBtnClick(); });
  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->setGeometry(337, 212, 85, 26);
  cancelBtn_->SetCancel(true);
  cancelBtn_->SetOnClick([this](QObject*) { CancelBtnClick(); });

  FormCreate();
}

void TReflectSettingForm::FormCreate() {
  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  StyleButton(okBtn_);
  StyleButton(cancelBtn_);
  StyleForm(this);
}

void TReflectSettingForm::showEvent(QShowEvent* event) {
  // Spontaneous shows come from the window system, such as a restore after minimizing; refilling
  // then would throw away ticks not yet stored.
  if (!event->spontaneous()) FormShow();
  kv::ModalDialog::showEvent(event);
}

void TReflectSettingForm::FormShow() { kv::ShowReflectFlags(this); }

void TReflectSettingForm::OkBtnClick() {
  // SaveProjectSettings takes no argument, so the global record is changed before the save; this
  // copy undoes that if it fails.
  const ProjectSettingsRecord before = ProjectSettings;
  kv::StoreReflectFlags(this);
  if (!SaveProjectSettings()) {
    ProjectSettings = before;
    ShowErrorMessage(this, "設定の保存に失敗しました。");
    return;
  }
  SetModalResult(kv::mrOk);
}

void TReflectSettingForm::CancelBtnClick() { SetModalResult(kv::mrCancel); }
