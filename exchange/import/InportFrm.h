#pragma once

// TInportForm: stock items from a CSV file or from a table pasted from a
// spreadsheet. Each row creates an item or updates the item of the same item
// number; a row with a purchased quantity also writes a receiving-history
// row. The whole import is one transaction: cancelled, or failing on any
// row, it leaves the project as it was.

#include <QStringList>

#include "ImportWindowBase.h"

struct StockRecord;
class ClsStockDataList;

class TInportForm : public kv::ImportWindowBase {
  Q_OBJECT

 public:
  explicit TInportForm(QWidget* parent = nullptr);

  bool PrepareShow() override;
  void OkBtnClick() override;
  // The check pass over the linked columns: nothing is written.
  void CheckRows(const std::map<QString, int>& links, kv::ImportCheck& check) override;
  std::map<QString, int> Links() const { return LinkedColumns(); }

 protected:
  QString& LastPatternSetting() override;
  void FillTargets() override;

 private:
  using Outcome = ImportOutcome;

  void RunImport();
  // The row's cells into the record (new item or existing one).
  void ConvertRow(StockRecord& record, int gridRow, const std::map<QString, int>& links, bool isNew);
  QString ImportPicture(const QString& cell);
  Outcome WriteRows(const std::map<QString, int>& links, const kv::ImportCheck& check,
                    int& failedRow, QString& failedKey, int& leftOut);

  bool clipboard_ = false;
  QString clipboardText_;
  QString csvPath_;
  QString csvDir_;
  QStringList pictureMessages_;  // shown after the transaction has ended
  QStringList writtenFiles_;     // picture files this import put into IMAGE
  QStringList touchedItems_;     // items written, for the reload after a rollback
};
