/*
 * Builds the form on row source 0 and finds it again by object name, so the name must match in
 * both places.
 */
#include "InventoryListPrintQR.h"

#include "DialogRegistry.h"

TInventoryQRListForm::TInventoryQRListForm(QWidget* parent)
    : kv::ListReportForm(QStringLiteral("InventoryQRListForm"), QStringLiteral("棚卸支援表"),
                         QStringLiteral("Morvane(棚卸支援表)"), 0, parent) {}

TInventoryQRListForm* InventoryQRListForm() {
  return qobject_cast<TInventoryQRListForm*>(FindFormByName(QStringLiteral("InventoryQRListForm")));
}
