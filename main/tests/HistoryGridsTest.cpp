// The history grids the main window hands to the project colours: the
// "ShipmentGrid" of the receiving and of the shipping window, when it is a
// grid that takes colours.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdint>

#include "DialogRegistry.h"
#include "HistoryGrids.h"

namespace {

struct FakeGrid : QWidget, kv::GridColorTarget {
  using QWidget::QWidget;
  void SetDefaultCellBackColor(std::uint32_t) override {}
  void SetActiveCellColor(std::uint32_t) override {}
  void SetSelectCellColor(std::uint32_t) override {}
};

TEST(HistoryGridsTest, TheShipmentGridsOfTheRegisteredWindowsAreFound) {
  EXPECT_EQ(kv::FindHistoryGrids().receivingGrid, nullptr);
  QWidget receiving, shipping;
  receiving.setObjectName(QStringLiteral("WarehousingForm"));
  shipping.setObjectName(QStringLiteral("DeliveryForm"));
  auto* receivingGrid = new FakeGrid(&receiving);
  receivingGrid->setObjectName(QStringLiteral("ShipmentGrid"));
  auto* plain = new QWidget(&shipping);  // not a grid
  plain->setObjectName(QStringLiteral("ShipmentGrid"));
  kv::RegisterApplicationWindow(&receiving);
  kv::RegisterApplicationWindow(&shipping);
  const kv::ProjectGrids grids = kv::FindHistoryGrids();
  EXPECT_EQ(grids.receivingGrid, receivingGrid);
  EXPECT_EQ(grids.shippingGrid, nullptr);
  EXPECT_EQ(grids.stockGrid, nullptr);
}

}  // namespace
