#pragma once

// TInportForm: stock items from a CSV file or from a table pasted from a
// spreadsheet, written by the stock importer (StockImporter.h). Each row
// creates an item or updates the item of the same item number; a row with a
// purchased quantity also writes a receiving-history row. The whole import
// is one transaction: cancelled, or failing on any row, it leaves the
// project as it was.

#include <QStringList>

#include "ImportWindowBase.h"
#include "StockImporter.h"

class TInportForm : public kv::ImportWindowBase {
  Q_OBJECT

 public:
  explicit TInportForm(QWidget* parent = nullptr);

  bool PrepareShow() override;
  void OkBtnClick() override;
  // The check pass over the linked columns: nothing is written.
  void CheckRows(const kv::ImportLinks& links, kv::ImportCheck& check) override;

 protected:
  QString& LastPatternSetting() override;
  void FillTargets() override;

 private:
  void RunImport();
  // The options of the current folder and the source.
  kv::StockImportOptions Options() const;

  bool clipboard_ = false;
  QString clipboardText_;
  QString csvPath_;
  QString csvDir_;
};
