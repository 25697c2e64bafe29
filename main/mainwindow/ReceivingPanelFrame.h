#pragma once

// What the main window's frame asks of the receiving panel beside the
// item display of ReceivingPanelLink: cancel a running input before the
// window closes or another window opens, stop the goods videos before the
// goods master opens, and read the storage places again after they were
// edited. The panel registers itself when it is created and withdraws when
// it is destroyed; without a panel the forwarders do nothing.
//
// User-interface thread only.

namespace kv {

class ReceivingPanelFrameLink {
 public:
  virtual ~ReceivingPanelFrameLink() = default;
  // Clicks the panel's cancel button when it is visible and enabled; true
  // when it did.
  virtual bool CancelWhenActive() = 0;
  virtual void StopAllPlayers() = 0;
  virtual void LoadStockPlaces() = 0;
};

// Withdrawing a panel that is not the registered one changes nothing.
void RegisterReceivingPanelFrameLink(ReceivingPanelFrameLink* panel);
void WithdrawReceivingPanelFrameLink(ReceivingPanelFrameLink* panel);

// Forwarders; false / nothing without a panel.
bool ReceivingPanelCancelWhenActive();
void ReceivingPanelStopAllPlayers();
void ReceivingPanelLoadStockPlaces();

}  // namespace kv
