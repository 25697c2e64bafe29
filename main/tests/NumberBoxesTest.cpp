// The number boxes of the windows: one rule, whatever window the box stands
// in: full-width figures typed, committed or pasted go in as ASCII, letters
// typed or pasted are refused and the refusal is said at the box, and what
// remains is what the window reads (a receiving of "abc10" is a receiving
// of 10, one of "１２３" a receiving of 123).

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

#include "BitBtn2.h"
#include "CellNumFrm.h"
#include "DeliveryFrm.h"
#include "DivideNumFrm.h"
#include "GoodsMasterEditFrm.h"
#include "InventoryFrm.h"
#include "Kvcontroldef.h"
#include "DispItemEditFrm.h"
#include "GoodsMasterDispItemEditFrm.h"
#include "MainWindowTestSupport.h"
#include "NumberBoxTestSupport.h"
#include "OptionFrm.h"
#include "ReturnFrm.h"
#include "SearchFrm.h"
#include "Shipdispitemeditfrm.h"
#include "StockListSettingFrm.h"
#include "TBaseEdit.h"
#include "WarehousingFrm.h"
#include "WarehousingRefFrm.h"
#include "XyxSrchItemEdit.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// The names some boxes go by in their windows, by window and box.
const std::map<std::pair<QString, QString>, const char*> kNamed = {
    {{QStringLiteral("WarehousingForm"), QStringLiteral("NStockEdit")}, "仕入個数"},
    {{QStringLiteral("WarehousingForm"), QStringLiteral("StockNumEdit")}, "在庫数"},
    {{QStringLiteral("DeliveryForm"), QStringLiteral("SalesNumberEdit")}, "出庫数"},
    {{QStringLiteral("DeliveryForm"), QStringLiteral("SellingPriceEdit")}, "販売価格"},
};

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

// Every number box of every window of the program below the reports (the
// report windows' boxes are in the reports runner): listed by name, each
// must be one of the number boxes, take full-width figures as ASCII and
// say what it refuses; the windows hold no other number box. Where the box
// holds a few characters, letters typed and pasted are refused and a
// decimal pasted is kept. A paste longer than any box holds is refused
// whole in every box, with a tip that names the box as its window labels
// it (10,000 digits in 出庫数 were cut to 123,456,789; in 仕入個数 kept).
TEST_F(NumberBoxes, TakeFullWidthFiguresAndRefuseLettersInEveryWindow) {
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
  auto search = std::make_unique<TSearchForm>();
  auto listSetting = std::make_unique<TStockListSettingForm>();
  auto dispItem = std::make_unique<TDispItemEditForm>();
  auto shipDispItem = std::make_unique<TShipDispItemEditForm>();
  auto goodsDispItem = std::make_unique<TGoodsMasterDispItemEditForm>();
  auto options = std::make_unique<TOptionForm>();

  std::vector<QString> searchBoxes;
  for (const char* range : {"SerialNumber", "StockNum", "OP", "OQ", "StockingFee", "StockingTax", "ProcessCost",
                            "DiscrimDoc", "Cost", "NumberRemain", "NumberDelivery", "StockMoney", "SellingPrice",
                            "Fee", "PaymentPrice", "GrossProfit", "ShipmentCost", "PlannedPrice"})
    for (const char* end : {"Lower", "Upper"}) searchBoxes.push_back(QString::fromLatin1(range) + end + "Edit");
  const auto names = [](std::initializer_list<const char*> list) {
    std::vector<QString> out;
    for (const char* name : list) out.push_back(QString::fromLatin1(name));
    return out;
  };
  struct Window {
    QWidget* window;
    std::vector<QString> boxes;
    bool roomy;  // every box holds "abc10" and "1.5"
  };
  const std::vector<Window> windows = {
      {panel_,
       names({"StockingFeeEdit", "StockingTaxEdit", "Cost1Edit", "Cost2Edit", "CostEdit", "PlannedPriceEdit",
              "NStockEdit", "StockNumEdit", "StockMoneyEdit", "OPEdit", "OQEdit"}),
       true},
      {delivery.get(),
       names({"SalesNumberEdit", "ShipmentMoneyEdit", "SellingPriceEdit", "FeeEdit", "PaymentMoneyEdit",
              "ProcessCostEdit", "GrossProfitEdit"}),
       true},
      {inventory.get(), names({"NumberRemainEdit"}), true},
      {takeBack.get(), names({"SalesNumberEdit"}), true},
      {reference.get(), names({"SalesNumberEdit"}), true},
      {goodsMaster.get(),
       names({"StockingFeeEdit", "StockingTaxEdit", "PlannedPriceEdit", "Cost1Edit", "Cost2Edit"}), true},
      {cellNum.get(), names({"CellNumEdit"}), true},
      {divideNum.get(), names({"CellNumEdit"}), true},
      {search.get(), searchBoxes, false},
      {listSetting.get(), names({"PhotoRowHeightEdit", "RowHeightEdit", "TitleRowHeightEdit"}), false},
      {dispItem.get(), names({"DispItemWidthEdit"}), false},
      {shipDispItem.get(), names({"DispItemWidthEdit"}), false},
      {goodsDispItem.get(), names({"DispItemWidthEdit"}), false},
      {options.get(), names({"StockingTaxRatioEdit", "StockingTaxRatioCNumEdit", "FeeEdit", "FeeCNumEdit"}), false},
  };
  for (const Window& w : windows) {
    if (w.window != panel_) w.window->show();
    QStringList numberBoxes;
    for (TBaseEdit* box : w.window->findChildren<TBaseEdit*>())
      if (IsNumberEdit(box) && box->window() == w.window->window()) numberBoxes << box->objectName();
    numberBoxes.sort();
    QStringList listed;
    for (const QString& name : w.boxes) listed << name;
    listed.sort();
    if (w.window != panel_) {
      EXPECT_EQ(numberBoxes, listed) << w.window->objectName().toStdString();
    }
    for (const QString& name : w.boxes) {
      SCOPED_TRACE(w.window->objectName().toStdString() + "." + name.toStdString());
      auto* box = w.window->findChild<TBaseEdit*>(name);
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(IsNumberEdit(box));
      kvtest::ExpectFiguresTaken(box);
      const QString named = kvtest::OverlongPasteRefusal(box);
      const auto expected = kNamed.find(std::make_pair(w.window->objectName(), name));
      if (expected != kNamed.end()) {
        EXPECT_EQ(named, U(expected->second));
      }
      if (!w.roomy) continue;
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

// The shipping window's postcode, telephone and fax boxes take the codes an
// input method in full-width mode gives, dashes and all, and say what they
// refuse.
TEST_F(NumberBoxes, DigitCodeBoxesTakeFullWidthFiguresAndDashes) {
  auto delivery = std::make_unique<TDeliveryForm>();
  delivery->show();
  QStringList codeBoxes;
  for (TBaseEdit* box : delivery->findChildren<TBaseEdit*>())
    if (box->IsDigitCodeBox()) codeBoxes << box->objectName();
  codeBoxes.sort();
  EXPECT_EQ(codeBoxes, (QStringList{"FAXEdit", "TELEdit", "ZipNumberEdit"}));
  for (const QString& name : codeBoxes) {
    SCOPED_TRACE(name.toStdString());
    auto* box = delivery->findChild<TBaseEdit*>(name);
    ASSERT_NE(box, nullptr);
    box->setReadOnly(false);
    kvtest::ExpectDigitCodesTaken(box);
  }
}

}  // namespace
