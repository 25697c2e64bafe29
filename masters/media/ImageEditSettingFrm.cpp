/*
 * Lets the user name an external picture editor and choose its program. The fields are filled from
 * the stored setting on each show, RefBtnClick can replace the path through a file chooser, and
 * only OkBtnClick writes both values back. Cancel just ends the dialog, so nothing typed is kept.
 * One shared window, handed out by ImageEditSettingForm, serves every opening.
 */
#include "ImageEditSettingFrm.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

#include "BitBtn2.h"
#include "BlankTrim.h"
#include "DialogRegistry.h"
#include "FileChooser.h"
#include "GeneralSettings.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "TBaseEdit.h"

TImageEditSettingForm::TImageEditSettingForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("ImageEditSettingForm"));
  setWindowTitle(QStringLiteral("画像編集ソフトの設定"));

  auto* nameLabel = new QLabel(QStringLiteral("画像編集ソフトの名称"), this);
  nameLabel->setGeometry(16, 14, 300, 18);
  imgEditAppNameEdit_ = new TBaseEdit(this);
  imgEditAppNameEdit_->setObjectName(QStringLiteral("ImgEditAppNameEdit"));
  imgEditAppNameEdit_->setMaxLength(64);
  imgEditAppNameEdit_->setGeometry(16, 34, 300, 22);

  auto* pathLabel = new QLabel(QStringLiteral("画像編集ソフトのプログラムのパス"), this);
  pathLabel->setGeometry(16, 66, 300, 18);
  imgEditAppPathEdit_ = new TBaseEdit(this);
  imgEditAppPathEdit_->setObjectName(QStringLiteral("ImgEditAppPathEdit"));
  imgEditAppPathEdit_->setMaxLength(256);
  imgEditAppPathEdit_->setGeometry(16, 86, 400, 22);

  refBtn_ = new TBitBtn2(this);
  refBtn_->setObjectName(QStringLiteral("RefBtn"));
  refBtn_->SetCaption(QStringLiteral("参照"));
  refBtn_->setGeometry(424, 84, 64, 26);
  refBtn_->SetOnClick([this](QObject*) { RefBtnClick(); });

  okBtn_ = new TBitBtn2(this);
  okBtn_->setObjectName(QStringLiteral("OkBtn"));
  okBtn_->SetCaption(QStringLiteral("OK"));
  okBtn_->SetDefault(true);
  okBtn_->setGeometry(320, 124, 80, 26);
  okBtn_->SetOnClick([this](QObject*) { OkBtnClick(); });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->setGeometry(408, 124, 80, 26);
  cancelBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  StyleBaseEdit(imgEditAppNameEdit_);
  StyleBaseEdit(imgEditAppPathEdit_);
  StyleButton(okBtn_);
  StyleButton(cancelBtn_);
  StyleForm(this);
}

// The window object is reused, so the fields may still hold text from a cancelled opening. Reading
// the setting again on show overwrites it.
void TImageEditSettingForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  QString name;
  QString path;
  LoadImageEditorSetting(name, path);
  imgEditAppNameEdit_->setText(name);
  imgEditAppPathEdit_->setText(path);
  kv::ControlDef().TrySetFocus(imgEditAppNameEdit_);
}

void TImageEditSettingForm::RefBtnClick() {
  kv::FileRequest request;
  request.parent = this;
  // Programs need not have an extension, so the filter lets every file through and the check after
  // the choice does the sorting.
  request.filter = QStringLiteral("実行プログラム(*)");
  const QString chosen = kv::ChooseOpenFile(request);
  // Only a program the system can start is taken.
  if (chosen.isEmpty() || !QFileInfo(chosen).isFile() || !QFileInfo(chosen).isExecutable()) return;
  imgEditAppPathEdit_->setText(chosen);
}

// Both values are checked before either is saved, so a name never goes in without a path. A field
// of blanks counts as empty. The early returns set no modal result, which leaves the dialog open
// for correction.
void TImageEditSettingForm::OkBtnClick() {
  const QString name = kv::TrimBlanks(imgEditAppNameEdit_->text());
  const QString path = kv::TrimBlanks(imgEditAppPathEdit_->text());
  if (name.isEmpty()) {
    ShowErrorMessage(this, "画像編集ソフトの名称が入力されていません。");
    return;
  }
  if (path.isEmpty()) {
    ShowErrorMessage(this, "画像編集ソフトのプログラムのパスが入力されていません。");
    return;
  }
  SaveImageEditorSetting(name, path);
  SetModalResult(kv::mrOk);
}

TImageEditSettingForm* ImageEditSettingForm() {
  // QPointer turns null when the form is deleted, so a later call builds a new one instead of
  // returning a dangling pointer. The form has no parent to delete it; aboutToQuit schedules that
  // while the application object still exists.
  static QPointer<TImageEditSettingForm> form;
  if (!form) {
    form = new TImageEditSettingForm();
    kv::RegisterApplicationWindow(form);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
