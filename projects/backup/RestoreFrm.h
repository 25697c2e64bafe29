#pragma once

// "在庫案件復帰": lists the backup folders under the backup root and sets
// one of them up as a new project of its own (never over an existing one).
// mrOk once a project was restored and made the project in use.

#include <QString>

#include <vector>

#include "BackupFolderList.h"
#include "ModalDialog.h"

class QLabel;
class TBitBtn2;
class TListView2;

class TRestoreForm : public kv::ModalDialog {
  Q_OBJECT
 public:
  explicit TRestoreForm(QWidget* parent = nullptr);

  TListView2* BackupListView = nullptr;
  TBitBtn2* NewAnkenBtn = nullptr;
  TBitBtn2* CancelBtn = nullptr;
  QLabel* ReturnLbl = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FillList();
  void NewAnkenBtnClick();
  // The steps after the new project's keys were given; false when it stops.
  bool Restore(const kv::BackupFolderItem& backup, const QString& symbol, const QString& name, const QString& dir);

  QString root_;  // the backup root the list shows
  std::vector<kv::BackupFolderItem> folders_;
};
