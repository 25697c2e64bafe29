#pragma once

// TGoodsMasterInportForm: rows of the goods master (商品マスタ) from a CSV
// file, written by the goods-master importer (GoodsMasterImporter.h). Each
// row replaces (or adds) the goods master of its goods ID whole; pictures
// named in the file are copied into the project's picture folder. The
// import is one transaction; the window cannot be closed while it runs.

#include <QString>

#include "GoodsMasterImporter.h"
#include "ImportWindowBase.h"

class TGoodsMasterInportForm : public kv::ImportWindowBase {
  Q_OBJECT

 public:
  explicit TGoodsMasterInportForm(QWidget* parent = nullptr);

  bool PrepareShow() override;
  void OkBtnClick() override;
  // The check pass over the linked columns: nothing is written.
  void CheckRows(const kv::ImportLinks& links, kv::ImportCheck& check) override;

 protected:
  QString& LastPatternSetting() override;
  void FillTargets() override;
  bool CancelDuringImport() const override { return false; }

 private:
  void RunImport();
  kv::GoodsMasterImportOptions Options() const { return {csvDir_}; }

  QString csvPath_;
  QString csvDir_;
};
