#pragma once

// TDelivImportForm: shipments (出庫) from a CSV file. Every row whose item
// number names a stock item becomes one sales row; the totals of every
// shipped item are recomputed. One transaction for the whole import. The
// window lives as long as the program and is found by its name.

#include <QStringList>

#include "ImportWindowBase.h"

class TDelivImportForm : public kv::ImportWindowBase {
  Q_OBJECT

 public:
  explicit TDelivImportForm(QWidget* parent = nullptr);

  bool PrepareShow() override;
  void OkBtnClick() override;
  // The check pass over the linked columns: nothing is written.
  void CheckRows(const std::map<QString, int>& links, kv::ImportCheck& check) override;
  std::map<QString, int> Links() const { return LinkedColumns(); }

 protected:
  QString& LastPatternSetting() override;
  void FillTargets() override;
  bool PatternChangeAppliesHeader() const override { return true; }

 private:
  using Outcome = ImportOutcome;

  void RunImport();
  Outcome WriteRows(const std::map<QString, int>& links, const kv::ImportCheck& check,
                    int& failedRow, QString& failedKey, int& leftOut);

  QString csvPath_;
  QStringList touchedItems_;
};

namespace kv {
// Puts the window into the start-up table of long-lived windows.
void RegisterDelivImportForm();
}  // namespace kv
