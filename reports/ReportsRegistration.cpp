#include "ReportsRegistration.h"

#include <memory>

#include "ABCPrintFrm.h"
#include "CompanyInfoFrm.h"
#include "DialogRegistry.h"
#include "DocumentFrm.h"
#include "ListPrintRegistration.h"
#include "SeikyuPrintFrm.h"
#include "StavrokStart.h"
#include "summary/ParetoChartFrm.h"
#include "summary/SummaryFrm.h"
#include "tags/ItemDisplayPrintFrm.h"
#include "tags/ItemDisplayQR.h"

// Each dialog of this library that has an opener adds its factory here, and
// each record type of this library that travels through FormParams its
// missing-name rule (FormParams::SetMissingNameRule). The long-lived label
// dialog of the document page is created by its accessor LabelModifyForm().
void kv::RegisterReportsLibrary() {
  kv::RegisterDialogFactory(QStringLiteral("TDocumentForm"),
                            [](QWidget* parent) { return std::make_unique<TDocumentForm>(parent); });
  kv::RegisterDialogFactory(QStringLiteral("TCompanyInfoForm"),
                            [](QWidget* parent) { return std::make_unique<TCompanyInfoForm>(parent); });
  kv::RegisterDialogFactory(QStringLiteral("TSummaryForm"),
                            [](QWidget* parent) { return std::make_unique<TSummaryForm>(parent); });
  kv::RegisterDialogFactory(QStringLiteral("TParetoChartForm"),
                            [](QWidget* parent) { return std::make_unique<TParetoChartForm>(parent); });
  // The report the business documents print on lives for the whole run.
  kv::RegisterLongLivedWindow(QStringLiteral("TSeikyuPrintForm"), &kv::CreateSeikyuPrintForm);
  // Item tags: the settings dialog and the report the tags print on.
  kv::RegisterDialogFactory(QStringLiteral("TItemDisplayPrintForm"),
                            [](QWidget* parent) { return std::make_unique<TItemDisplayPrintForm>(parent); });
  kv::RegisterLongLivedWindow(QStringLiteral("TItemDisplayQRForm"), &kv::CreateItemDisplayQRForm);

  kv::RegisterListPrint();
  kv::RegisterSummaryPrint();
}
