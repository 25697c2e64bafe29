/*
 * Registers the list-print windows under their names as text: the two print dialogs as factories
 * that take the caller's parent, and three long-lived windows that are made without one. Each
 * lambda returns a unique_ptr, so ownership passes to whoever calls it.
 */
#include "ListPrintRegistration.h"

#include <memory>

#include "DialogRegistry.h"
#include "InventoryListPrintFrm.h"
#include "InventoryListPrintQR.h"
#include "Kvprintdef.h"
#include "PrintWidthFrm.h"
#include "StavrokStart.h"
#include "StockListPrintFrm.h"
#include "StockListPrintQR.h"

void kv::RegisterListPrint() {
  // The result is dropped; the call is there so that the engine is obtained before the
  // registrations.
  kv::ListPrintEngine();
  kv::RegisterDialogFactory(QStringLiteral("TStockListPrintForm"),
                            [](QWidget* parent) { return std::make_unique<TStockListPrintForm>(parent); });
  kv::RegisterDialogFactory(QStringLiteral("TInventoryListPrintForm"), [](QWidget* parent) {
    return std::make_unique<TInventoryListPrintForm>(parent);
  });
  kv::RegisterLongLivedWindow(QStringLiteral("TStockListQRListForm"),
                              [] { return std::make_unique<TStockListQRListForm>(); });
  kv::RegisterLongLivedWindow(QStringLiteral("TInventoryQRListForm"),
                              [] { return std::make_unique<TInventoryQRListForm>(); });
  kv::RegisterLongLivedWindow(QStringLiteral("TPrintWidthForm"),
                              [] { return std::make_unique<TPrintWidthForm>(); });
}
