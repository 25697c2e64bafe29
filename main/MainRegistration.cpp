#include "MainRegistration.h"

#include <memory>

#include "AddSetFrm.h"
#include "CellNumFrm.h"
#include "DeliveryFrm.h"
#include "DiagramFrm.h"
#include "DialogRegistry.h"
#include "DivideNumFrm.h"
#include "InventoryFrm.h"
#include "MainFrm.h"
#include "ProjectOpen.h"
#include "ReceivingPanelFrame.h"
#include "ReturnFrm.h"
#include "SetMethodFrm.h"
#include "StavrokStart.h"
#include "WarehousingFrm.h"
#include "WarehousingRefFrm.h"

// Each dialog of this library that has an opener adds its factory here, and
// each record type of this library that travels through FormParams its
// missing-name rule (FormParams::SetMissingNameRule). Long-lived windows go
// into the start-up's window table.
void kv::RegisterMainLibrary() {
  // The main window lives for the whole run; the project opening finds it
  // by its name "MainForm" and shows it modally.
  kv::RegisterLongLivedWindow(QStringLiteral("TMainForm"), [] { return std::make_unique<TMainForm>(); });

  // The set-goods dialogs of the receiving panel.
  kv::RegisterDialogFactory(QStringLiteral("TAddSetForm"),
                            [](QWidget* parent) { return std::make_unique<TAddSetForm>(parent); });
  kv::RegisterDialogFactory(QStringLiteral("TCellNumForm"),
                            [](QWidget* parent) { return std::make_unique<TCellNumForm>(parent); });
  kv::RegisterDialogFactory(QStringLiteral("TDiagramForm"),
                            [](QWidget* parent) { return std::make_unique<TDiagramForm>(parent); });
  kv::RegisterDialogFactory(QStringLiteral("TDivideNumForm"),
                            [](QWidget* parent) { return std::make_unique<TDivideNumForm>(parent); });
  kv::RegisterLongLivedWindow(QStringLiteral("TSetMethodForm"), &kv::CreateSetMethodForm);

  // The shipping window, long-lived.
  kv::RegisterDeliveryForm();

  // Stock-taking, take-back and the receiving reference.
  kv::RegisterDialogFactory(QStringLiteral("TInventoryForm"), [](QWidget* parent) {
    return std::make_unique<TInventoryForm>(parent);
  });
  kv::RegisterDialogFactory(QStringLiteral("TReturnForm"), [](QWidget* parent) {
    return std::make_unique<TReturnForm>(parent);
  });
  kv::RegisterWarehousingRefForm();

  // The item panel; it docks itself into the main window created before it.
  kv::RegisterWarehousingForm();
  // The opening has the panel read the storage places of the project.
  kv::ProjectOpenHooksFor().RefreshStockPlaces = &kv::ReceivingPanelLoadStockPlaces;
}
