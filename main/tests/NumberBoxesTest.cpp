// The number boxes of the windows: letters typed or pasted are refused by
// one rule, whatever window the box stands in, and what remains is what the
// window reads (a receiving of "abc10" is a receiving of 10).

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <functional>
#include <memory>

#include "BitBtn2.h"
#include "CellNumFrm.h"
#include "DeliveryFrm.h"
#include "DivideNumFrm.h"
#include "GoodsMasterEditFrm.h"
#include "InventoryFrm.h"
#include "Kvcontroldef.h"
#include "MainWindowTestSupport.h"
#include "ReturnFrm.h"
#include "TBaseEdit.h"
#include "WarehousingFrm.h"
#include "WarehousingRefFrm.h"
#include "XyxSrchItemEdit.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

class NumberBoxes : public kvtest::MainWindowTest {
 protected:
  void OpenWithPanel() { panel_ = OpenWithReceivingPanel(); }

  TWarehousingForm* panel_ = nullptr;
};

// What a user gets in a box: the text after typing "abc10", after pasting
// "xyz7" into the emptied box, and after pasting "1.5".
struct Typed {
  QString typed;
  QString pastedLetters;
  QString pastedNumber;
};

Typed TypeInto(TBaseEdit* box) {
  Typed seen;
  box->setFocus();
  box->clear();
  QTest::keyClicks(box, QStringLiteral("abc10"));
  seen.typed = box->text();
  box->clear();
  QApplication::clipboard()->setText(QStringLiteral("xyz7"));
  box->paste();
  seen.pastedLetters = box->text();
  box->clear();
  QApplication::clipboard()->setText(QStringLiteral("1.5"));
  box->paste();
  seen.pastedNumber = box->text();
  return seen;
}

// Every number box of the windows where items are received, shipped,
// counted and kept.
TEST_F(NumberBoxes, RefuseLettersTypedAndPastedInEveryWindow) {
  OpenWithPanel();
  panel_->StartReceiving();
  ASSERT_EQ(panel_->Mode(), 2);

  auto delivery = std::make_unique<TDeliveryForm>();
  auto inventory = std::make_unique<TInventoryForm>();
  inventory->PrepareShow(QStringLiteral("A001"));
  auto takeBack = std::make_unique<TReturnForm>();
  takeBack->PrepareShow(QStringLiteral("A001"));
  auto reference = std::make_unique<TWarehousingRefForm>();
  auto goodsMaster = std::make_unique<TGoodsMasterEditForm>();
  auto cellNum = std::make_unique<TCellNumForm>();
  auto divideNum = std::make_unique<TDivideNumForm>();

  struct Window {
    QWidget* window;
    std::vector<const char*> boxes;
  };
  const std::vector<Window> windows = {
      {panel_,
       {"StockingFeeEdit", "StockingTaxEdit", "Cost1Edit", "Cost2Edit", "CostEdit", "PlannedPriceEdit", "NStockEdit",
        "StockNumEdit", "StockMoneyEdit", "OPEdit", "OQEdit"}},
      {delivery.get(),
       {"SalesNumberEdit", "ShipmentMoneyEdit", "SellingPriceEdit", "FeeEdit", "PaymentMoneyEdit", "ProcessCostEdit",
        "GrossProfitEdit"}},
      {inventory.get(), {"NumberRemainEdit"}},
      {takeBack.get(), {"SalesNumberEdit"}},
      {reference.get(), {"SalesNumberEdit"}},
      {goodsMaster.get(), {"StockingFeeEdit", "StockingTaxEdit", "PlannedPriceEdit", "Cost1Edit", "Cost2Edit"}},
      {cellNum.get(), {"CellNumEdit"}},
      {divideNum.get(), {"CellNumEdit"}},
  };
  for (const Window& w : windows) {
    if (w.window != panel_) w.window->show();
    for (const char* name : w.boxes) {
      SCOPED_TRACE(w.window->objectName().toStdString() + "." + name);
      auto* box = w.window->findChild<TBaseEdit*>(QString::fromLatin1(name));
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(IsNumberEdit(box));
      // Locked boxes take nothing; the rule is the box's own, so open it.
      const bool locked = box->isReadOnly();
      box->setReadOnly(false);
      const Typed seen = TypeInto(box);
      box->setReadOnly(locked);
      EXPECT_EQ(seen.typed, QStringLiteral("10"));
      EXPECT_EQ(seen.pastedLetters, QString());
      EXPECT_EQ(seen.pastedNumber, QStringLiteral("1.5"));
    }
    if (w.window != panel_) w.window->hide();
  }
}

// The fault a user met: "abc10" typed into 仕入個数 booked a receipt of 0.
TEST_F(NumberBoxes, LettersTypedIntoTheReceivedQuantityLeaveTheFigures) {
  OpenWithPanel();
  panel_->WarehousingManagementBtn->click();
  ASSERT_EQ(panel_->Mode(), 2);
  panel_->GoodsTurnEdit->setText(QStringLiteral("K0010"));
  panel_->TradeNameEdit->setText(U("新しい商品"));
  panel_->NStockEdit->setFocus();
  panel_->NStockEdit->clear();
  QTest::keyClicks(panel_->NStockEdit, QStringLiteral("abc10"));
  EXPECT_EQ(panel_->NStockEdit->text(), QStringLiteral("10"));
  EXPECT_EQ(panel_->StockNumEdit->text(), QStringLiteral("10"));
  Messages().Answer(U("品番[K0010]"), kv::kAnswerYes);
  panel_->WarehousingManagementBtn->click();
  EXPECT_EQ(kvtest::Rows(QStringLiteral("SELECT 入庫数 FROM 入庫履歴 WHERE 品番='K0010'")), QStringList{QStringLiteral("10")});
  EXPECT_EQ(kvtest::Rows(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='K0010'")), QStringList{QStringLiteral("10")});
}

}  // namespace
