#pragma once

// The launcher's two backup dialogs: backing up one project into a new
// dated folder under the backup root, and choosing that backup root.

#include "ModalDialog.h"
#include "ProjectRecord.h"

class QLabel;
class TBaseEdit;
class TBitBtn2;

// "在庫案件バックアップ": FormParams "Symbol", "Name" and "anken" (the
// project's record) in. The backup folder's name is fixed when the dialog
// is shown. mrOk once the backup is made and recorded.
class TBackupAnkenForm : public kv::ModalDialog {
  Q_OBJECT
 public:
  explicit TBackupAnkenForm(QWidget* parent = nullptr);

  TBaseEdit* SymbolEdit = nullptr;
  TBaseEdit* NameEdit = nullptr;
  TBaseEdit* PrjPosEdit = nullptr;
  TBitBtn2* OkBtn = nullptr;
  TBitBtn2* CancelBtn = nullptr;
  QLabel* CopingLbl = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void OkBtnClick();
  ProjectRecord record_;
};

// "バックアップフォルダ設定": mrOk once a new backup root is stored.
class TBackupFolderForm : public kv::ModalDialog {
  Q_OBJECT
 public:
  explicit TBackupFolderForm(QWidget* parent = nullptr);

  TBaseEdit* PrjPosEdit = nullptr;
  TBitBtn2* FLB_01 = nullptr;
  TBitBtn2* OkBtn = nullptr;
  TBitBtn2* CancelBtn = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FLB_01Click();
  void OkBtnClick();
};
