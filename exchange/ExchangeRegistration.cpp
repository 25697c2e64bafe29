#include "ExchangeRegistration.h"

#include <memory>

#include "DialogRegistry.h"
#include "DelivImportFrm.h"
#include "GoodsMasterInportFrm.h"
#include "InportFrm.h"
#include "MakeGoodsPageFrm.h"

// Each dialog of this library that has an opener adds its factory here, and
// each record type of this library that travels through FormParams its
// missing-name rule (FormParams::SetMissingNameRule).
void kv::RegisterExchangeLibrary() {
  RegisterDialogFactory(QStringLiteral("TMakeGoodsPageForm"),
                        [](QWidget* parent) { return std::make_unique<TMakeGoodsPageForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TInportForm"),
                        [](QWidget* parent) { return std::make_unique<TInportForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TGoodsMasterInportForm"), [](QWidget* parent) {
    return std::make_unique<TGoodsMasterInportForm>(parent);
  });
  RegisterDelivImportForm();
}
