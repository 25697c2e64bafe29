/*
 * Finds both history grids anew on each call; a missing window, a missing child or a child that is
 * no GridColorTarget leaves that grid's pointer null.
 */
#include "HistoryGrids.h"

#include <QWidget>

#include "DialogRegistry.h"

namespace {

kv::GridColorTarget* HistoryGrid(QWidget* form) {
  if (!form) return nullptr;
  return dynamic_cast<kv::GridColorTarget*>(form->findChild<QObject*>(QStringLiteral("ShipmentGrid")));
}

}  // namespace

kv::ProjectGrids kv::FindHistoryGrids() {
  ProjectGrids grids;
  grids.receivingGrid = HistoryGrid(FindFormByName(QStringLiteral("WarehousingForm")));
  grids.shippingGrid = HistoryGrid(FindFormByName(QStringLiteral("DeliveryForm")));
  return grids;
}
