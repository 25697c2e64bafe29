#pragma once

// TImportKV12Form: asks for the new project (symbol, name, data folder) and
// for the free edition's folder before its data is taken over. On OK the
// data folder exists as a new, empty folder and the four texts are in
// FormParams "ankenSymbol", "ankenName", "prjPos" and "ankenDir"; the
// import itself is the launcher's job.

#include <QString>

#include "ProjectDialogs.h"

class TImportKV12Form : public kv::AnkenFormBase {
  Q_OBJECT
 public:
  explicit TImportKV12Form(QWidget* parent = nullptr);

  TBaseEdit* KV12DirEdit = nullptr;
  TBitBtn2* KV12DirBtn = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void SymbolEditChange();
  void FLB_01Click();
  void KV12DirBtnClick();
  void OkBtnClick();
};

namespace kv {

// The free edition's installation folder: the first existing "kvfree" below
// "Program Files" or "Program Files (x86)" of drive C of the Wine prefix
// ($WINEPREFIX, else ~/.wine); empty when there is none.
QString FindFreeEditionFolder();

}  // namespace kv
