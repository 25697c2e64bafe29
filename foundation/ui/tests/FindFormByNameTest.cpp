// Reaching long-lived windows and open dialogs by their names.
#include <gtest/gtest.h>

#include <QObject>
#include <QWidget>

#include <memory>

#include "DialogOpeners.h"
#include "ModalDialog.h"

namespace {

TEST(FindFormByNameTest, FindsRegisteredWindowsOnly) {
  QWidget mainForm;
  mainForm.setObjectName(QStringLiteral("MainForm"));
  auto* grid = new QWidget(&mainForm);  // a control, not a window
  grid->setObjectName(QStringLiteral("StockGrid"));
  QObject dataModule;
  dataModule.setObjectName(QStringLiteral("DataModule"));
  kv::RegisterApplicationWindow(&mainForm);
  kv::RegisterApplicationWindow(grid);
  kv::RegisterApplicationWindow(&dataModule);

  EXPECT_EQ(FindFormByName(QStringLiteral("MainForm")), &mainForm);
  EXPECT_EQ(FindFormByName(QStringLiteral("mainform")), nullptr);
  EXPECT_EQ(FindFormByName(QStringLiteral("NoSuchForm")), nullptr);
  EXPECT_EQ(FindFormByName(QStringLiteral("StockGrid")), nullptr);
  EXPECT_EQ(FindFormByName(QStringLiteral("DataModule")), nullptr);
  EXPECT_EQ(FindFormByName(QString()), nullptr);
}

TEST(FindFormByNameTest, DestroyedWindowIsNoLongerFound) {
  auto window = std::make_unique<QWidget>();
  window->setObjectName(QStringLiteral("DeliveryForm"));
  kv::RegisterApplicationWindow(window.get());
  ASSERT_EQ(FindFormByName(QStringLiteral("DeliveryForm")), window.get());
  window.reset();
  EXPECT_EQ(FindFormByName(QStringLiteral("DeliveryForm")), nullptr);
}

// The goods-master window with its grid, shown without an event loop.
class GridStandIn : public QWidget {
 public:
  using QWidget::QWidget;
};

class GoodsMasterStandIn : public kv::ModalDialog {
 public:
  explicit GoodsMasterStandIn(QWidget* parent) : ModalDialog(parent) {
    (new GridStandIn(this))->setObjectName(QStringLiteral("GoodsMasterGrid"));
  }
  int exec() override {
    formFound = FindFormByName(QStringLiteral("GoodsMasterForm")) == this;
    GridStandIn* grid = GoodsMasterGrid<GridStandIn>();
    gridFound = grid && grid->parentWidget() == this;
    return kv::mrCancel;
  }
  static inline bool formFound = false;
  static inline bool gridFound = false;
};

TEST(FindFormByNameTest, GoodsMasterGridIsReachableOnlyWhileItsWindowIsOpen) {
  kv::RegisterDialogFactory(QStringLiteral("TGoodsMasterForm"), [](QWidget* parent) {
    return std::make_unique<GoodsMasterStandIn>(parent);
  });
  EXPECT_EQ(GoodsMasterGrid<GridStandIn>(), nullptr);
  QString goodsId;
  ShowGoodsMasterDialog(true, goodsId);
  EXPECT_TRUE(GoodsMasterStandIn::formFound);
  EXPECT_TRUE(GoodsMasterStandIn::gridFound);
  EXPECT_EQ(GoodsMasterGrid<GridStandIn>(), nullptr);
}

}  // namespace
