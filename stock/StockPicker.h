#pragma once

// The stock picker (TSelectStockDataForm) as the item store's chooser among
// several stock items: ChooseStockRecord(..., caption, chooser).

#include "StockItemStore.h"

namespace kv {

class StockPickerChooser final : public StockRecordChooser {
 public:
  // Shows the picker modally with the candidates, titled `caption`; the
  // picked item number, or empty when it was cancelled.
  QString Choose(const std::vector<Candidate>& candidates, const QString& caption) override;
};

}  // namespace kv
