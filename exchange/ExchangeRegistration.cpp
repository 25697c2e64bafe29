#include "ExchangeRegistration.h"

#include <memory>

#include "DelivExportFrm.h"
#include "DelivImportFrm.h"
#include "DialogRegistry.h"
#include "ExportFrm.h"
#include "GoodsMasterExportFrm.h"
#include "GoodsMasterInportFrm.h"
#include "InportFrm.h"
#include "MakeGoodsPageFrm.h"
#include "StavrokStart.h"

// Each dialog of this library that has an opener adds its factory here, each
// long-lived window its entry in the start-up's window table, and
// each record type of this library that travels through FormParams its
// missing-name rule (FormParams::SetMissingNameRule).
void kv::RegisterExchangeLibrary() {
  RegisterDialogFactory(QStringLiteral("TMakeGoodsPageForm"),
                        [](QWidget* parent) { return std::make_unique<TMakeGoodsPageForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TExportForm"),
                        [](QWidget* parent) { return std::make_unique<TExportForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TDelivExportForm"),
                        [](QWidget* parent) { return std::make_unique<TDelivExportForm>(parent); });
  RegisterLongLivedWindow(QStringLiteral("TGoodsMasterExportForm"), &CreateGoodsMasterExportForm);
  RegisterDialogFactory(QStringLiteral("TInportForm"),
                        [](QWidget* parent) { return std::make_unique<TInportForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TGoodsMasterInportForm"), [](QWidget* parent) {
    return std::make_unique<TGoodsMasterInportForm>(parent);
  });
  RegisterDelivImportForm();
}
