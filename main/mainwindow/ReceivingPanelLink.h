#pragma once

// What the main window asks of the receiving panel docked below the stock
// grid: show an item read-only, or go idle. The panel registers itself when
// it is created and withdraws when it is destroyed; without a panel both
// calls do nothing.
//
// User-interface thread only.

#include <QString>

namespace kv {

class ReceivingPanelLink {
 public:
  virtual ~ReceivingPanelLink() = default;
  // Shows the item of the item number read-only (item reference).
  virtual void ShowReference(const QString& goodsTurn) = 0;
  // Back to idle: no item shown.
  virtual void ResetToIdle() = 0;
};

// Withdrawing a panel that is not the registered one changes nothing.
void RegisterReceivingPanelLink(ReceivingPanelLink* panel);
void WithdrawReceivingPanelLink(ReceivingPanelLink* panel);
// The registered panel, or null.
ReceivingPanelLink* RegisteredReceivingPanel();

// Forwarders; nothing happens without a panel.
void ReceivingPanelShowReference(const QString& goodsTurn);
void ReceivingPanelResetToIdle();

}  // namespace kv
