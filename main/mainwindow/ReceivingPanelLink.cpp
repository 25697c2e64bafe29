/*
 * Keeps a non-owning pointer to the one registered panel and hands requests to it, with a fixed
 * answer where a result is needed without one.
 */
#include "ReceivingPanelLink.h"

namespace {

kv::ReceivingPanelLink*& Registered() {
  static kv::ReceivingPanelLink* panel = nullptr;
  return panel;
}

}  // namespace

void kv::RegisterReceivingPanelLink(ReceivingPanelLink* panel) { Registered() = panel; }

void kv::WithdrawReceivingPanelLink(ReceivingPanelLink* panel) {
  // If a newer panel has registered in the meantime, the older one's withdrawal leaves it in
  // place.
  if (Registered() == panel) Registered() = nullptr;
}

kv::ReceivingPanelLink* kv::RegisteredReceivingPanel() { return Registered(); }

void kv::ReceivingPanelShowReference(const QString& goodsTurn) {
  if (ReceivingPanelLink* panel = Registered()) panel->ShowReference(goodsTurn);
}

void kv::ReceivingPanelResetToIdle() {
  if (ReceivingPanelLink* panel = Registered()) panel->ResetToIdle();
}

bool kv::ReceivingPanelMayDropEntry() {
  ReceivingPanelLink* panel = Registered();
  // Without a panel there is no typed input to lose, so the caller may go on.
  return !panel || panel->MayDropEntry();
}

void kv::ReceivingPanelSetButtonEnabled(PanelButton button, bool enabled) {
  if (ReceivingPanelLink* panel = Registered()) panel->SetButtonEnabled(button, enabled);
}

int kv::ReceivingPanelMode() {
  const ReceivingPanelLink* panel = Registered();
  return panel ? panel->Mode() : kPanelIdle;
}
