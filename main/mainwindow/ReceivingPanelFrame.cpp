/*
 * Passes the main window's requests on to the one registered panel, whose address sits in a
 * function-local static that does not own it.
 */
#include "ReceivingPanelFrame.h"

namespace {

kv::ReceivingPanelFrameLink*& Registered() {
  static kv::ReceivingPanelFrameLink* panel = nullptr;
  return panel;
}

}  // namespace

void kv::RegisterReceivingPanelFrameLink(ReceivingPanelFrameLink* panel) { Registered() = panel; }

void kv::WithdrawReceivingPanelFrameLink(ReceivingPanelFrameLink* panel) {
  // The comparison lets a new panel register before the old one withdraws.
  if (Registered() == panel) Registered() = nullptr;
}

bool kv::ReceivingPanelCancelWhenActive() {
  ReceivingPanelFrameLink* panel = Registered();
  return panel && panel->CancelWhenActive();
}

void kv::ReceivingPanelStopAllPlayers() {
  if (ReceivingPanelFrameLink* panel = Registered()) panel->StopAllPlayers();
}

void kv::ReceivingPanelLoadStockPlaces() {
  if (ReceivingPanelFrameLink* panel = Registered()) panel->LoadStockPlaces();
}
