#pragma once

// TDelivImportForm: shipments (出庫) from a CSV file, written by the
// shipment importer (ShipmentImporter.h). Every row whose item number names
// a stock item becomes one sales row; the totals of every shipped item are
// recomputed. One transaction for the whole import. The window lives as
// long as the program and is found by its name.

#include <QString>

#include "ImportWindowBase.h"

class TDelivImportForm : public kv::ImportWindowBase {
  Q_OBJECT

 public:
  explicit TDelivImportForm(QWidget* parent = nullptr);

  bool PrepareShow() override;
  void OkBtnClick() override;
  // The check pass over the linked columns: nothing is written.
  void CheckRows(const kv::ImportLinks& links, kv::ImportCheck& check) override;

 protected:
  QString& LastPatternSetting() override;
  void FillTargets() override;
  bool PatternChangeAppliesHeader() const override { return true; }

 private:
  void RunImport();

  QString csvPath_;
};

namespace kv {
// Puts the window into the start-up table of long-lived windows.
void RegisterDelivImportForm();
}  // namespace kv
