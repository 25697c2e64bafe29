#pragma once

// What the main window asks of the receiving panel docked below the stock
// grid: show an item read-only, or go idle; its mode; whether its typed
// input may be dropped (cancelling it is the frame link's,
// ReceivingPanelFrame.h); the enabled state of its command buttons, which
// follow the main window's buttons of the same role. The
// panel registers itself when it is created and withdraws when it is
// destroyed; without a panel every call does nothing and the mode is idle
// (0).
//
// User-interface thread only.

#include <QString>

namespace kv {

// The panel's command buttons that mirror a main-window button.
enum class PanelButton {
  WarehousingManagement,  // WarehousingManagementBtn (main: WarehousingBtn)
  AddStock,               // AddStockBtn
  ChangeStock,            // ChangeStockBtn (main: StockChangeBtn)
  Shipment,               // ShipmentBtn
  ShipmentReference,      // ShipmentReferenceBtn
  ShipmentReturn,         // ShipmentReturnBtn
};

// The panel's modes: 0 idle, 1 item reference, 2 receiving input, 3 stock
// change, 4 stock add.
inline constexpr int kPanelIdle = 0;
inline constexpr int kPanelReference = 1;
inline constexpr int kPanelReceiving = 2;
inline constexpr int kPanelStockChange = 3;
inline constexpr int kPanelStockAdd = 4;

class ReceivingPanelLink {
 public:
  virtual ~ReceivingPanelLink() = default;
  // Shows the item of the item number read-only (item reference).
  virtual void ShowReference(const QString& goodsTurn) = 0;
  // Back to idle: no item shown.
  virtual void ResetToIdle() = 0;
  // The panel's mode (kPanel*).
  virtual int Mode() const { return kPanelIdle; }
  // Asked before the stock list or the folder tree choose another item or
  // folder: true when the panel holds no typed input or the user lets it
  // go (its kv::EntryInputGuard asks); false keeps the choice as it is.
  virtual bool MayDropEntry() { return true; }
  // Enables or disables the panel's button of that role.
  virtual void SetButtonEnabled(PanelButton button, bool enabled) {
    (void)button;
    (void)enabled;
  }
};

// Withdrawing a panel that is not the registered one changes nothing.
void RegisterReceivingPanelLink(ReceivingPanelLink* panel);
void WithdrawReceivingPanelLink(ReceivingPanelLink* panel);
// The registered panel, or null.
ReceivingPanelLink* RegisteredReceivingPanel();

// Forwarders; nothing happens without a panel.
void ReceivingPanelShowReference(const QString& goodsTurn);
void ReceivingPanelResetToIdle();
// True without a panel.
bool ReceivingPanelMayDropEntry();
void ReceivingPanelSetButtonEnabled(PanelButton button, bool enabled);
// kPanelIdle without a panel.
int ReceivingPanelMode();

}  // namespace kv
