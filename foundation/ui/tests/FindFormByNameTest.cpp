// Reaching long-lived windows and open dialogs by their names.
#include <gtest/gtest.h>

#include <QObject>
#include <QWidget>

#include <memory>

#include "DialogOpeners.h"
#include "ModalDialog.h"

namespace {

// Checks the lookup of windows by object name. A registered top-level QWidget is found under its
// exact, case-sensitive name, while a child control, a plain QObject, an unknown name and a null
// name give nullptr, and a destroyed window is no longer returned. Dialogs take another path: a
// registered factory builds the dialog, ShowGoodsMasterDialog runs it, and the lookup is made
// inside exec(), while the dialog counts as open.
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

// A dialog opened by its opener, shown without an event loop.
class OpenedStandIn : public kv::ModalDialog {
 public:
  explicit OpenedStandIn(QWidget* parent) : ModalDialog(parent) {}
  int exec() override {
    found = FindFormByName(QStringLiteral("GoodsMasterForm")) == this;
    return kv::mrCancel;
  }
  // Static because the opener gets the dialog from the factory and the test never holds the
  // object, yet the result must be readable after ShowGoodsMasterDialog has returned.
  static inline bool found = false;
};

TEST(FindFormByNameTest, AnOpenedDialogIsFoundOnlyWhileItIsOpen) {
  // The factory is keyed with the leading T, while the lookups use the name without it.
  kv::RegisterDialogFactory(QStringLiteral("TGoodsMasterForm"), [](QWidget* parent) {
    return std::make_unique<OpenedStandIn>(parent);
  });
  EXPECT_EQ(FindFormByName(QStringLiteral("GoodsMasterForm")), nullptr);
  QString goodsId;
  ShowGoodsMasterDialog(true, goodsId);
  EXPECT_TRUE(OpenedStandIn::found);
  EXPECT_EQ(FindFormByName(QStringLiteral("GoodsMasterForm")), nullptr);
  kv::WithdrawDialogFactory(QStringLiteral("TGoodsMasterForm"));
}

}  // namespace
