#pragma once

// The dialogs that collect a project's symbol, name and data folder for the
// launcher: create (also the restore window's question for the restored
// project), change the name, and register an existing data folder. Values
// pass through FormParams "Symbol", "Name" and "Dir"; registering is the
// launcher's job.

#include <QString>

#include "ModalDialog.h"

class QLabel;
class TBaseEdit;
class TBitBtn2;

namespace kv {

// The controls the three dialogs share.
class AnkenFormBase : public ModalDialog {
  Q_OBJECT
 public:
  TBaseEdit* NameEdit = nullptr;
  TBaseEdit* SymbolEdit = nullptr;
  TBaseEdit* PrjPosEdit = nullptr;
  TBitBtn2* FLB_01 = nullptr;
  TBitBtn2* OkBtn = nullptr;
  TBitBtn2* CancelBtn = nullptr;

 protected:
  // `explanation` lines go above the fields.
  AnkenFormBase(QWidget* parent, const QString& caption, const QStringList& explanation);
  // Applies the house styles; call at the end of the derived constructor.
  void FinishCreate();
  // The folder browser, starting at the folder text; empty when cancelled.
  QString BrowseFolder();
  // False, after saying which, when the symbol or the name is empty.
  bool HasSymbolAndName();
  // The data folder follows the symbol: its last element is replaced when
  // it was the previous symbol, else the symbol is appended.
  void FollowSymbolInFolder();
  // A chosen folder with the symbol appended becomes the data folder.
  void ChooseFolderForSymbol();
  // The symbol before the last change of SymbolEdit.
  QString previousSymbol_;
};

}  // namespace kv

class TAddAnkenForm : public kv::AnkenFormBase {
  Q_OBJECT
 public:
  explicit TAddAnkenForm(QWidget* parent = nullptr);
  // The restore window asks for the restored project with this dialog.
  void SetRestoreMode(bool restore) { restore_ = restore; }
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void SymbolEditChange();
  void FLB_01Click();
  void OkBtnClick();
  bool restore_ = false;
};

class TChangeAnkenForm : public kv::AnkenFormBase {
  Q_OBJECT
 public:
  explicit TChangeAnkenForm(QWidget* parent = nullptr);
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void OkBtnClick();
};

class TRefAnkenForm : public kv::AnkenFormBase {
  Q_OBJECT
 public:
  explicit TRefAnkenForm(QWidget* parent = nullptr);
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FLB_01Click();
  void OkBtnClick();
};
