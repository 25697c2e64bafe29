#include "ReceivingWindowHooks.h"

#include <QWidget>

#include "DialogRegistry.h"
#include "XyxGrid.h"

namespace {

std::function<void()>& Applier() {
  static std::function<void()> apply;
  return apply;
}

}  // namespace

void kv::SetHistoryGridSettingsApplier(std::function<void()> apply) { Applier() = std::move(apply); }

void kv::SetReceivingHistoryGridColCount(int count) {
  QWidget* form = FindFormByName(QStringLiteral("WarehousingForm"));
  if (!form) return;
  if (auto* grid = form->findChild<XyxGrid*>(QStringLiteral("ShipmentGrid"))) grid->SetColCount(count);
}

void kv::ApplyReceivingHistoryGridSettings() {
  if (const auto& apply = Applier()) apply();
}
