// The quantity typed into the stock-taking, take-back and receiving-
// reference windows is what they ask about and what they store: a fifth
// decimal is asked and stored as the column keeps it, and a quantity
// beyond the column's range is refused before any question with the
// column's own words, naming the field as typed.
#include "BitBtn2.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "HistoryWindowTestSupport.h"
#include "InventoryFrm.h"
#include "ReturnFrm.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "WarehousingRefFrm.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// One window's entry of a quantity on "T001" (10 received on 2024/04/01, 3
// shipped on 2024/04/02), the field's name, and the stored quantity it
// writes.
struct Entry {
  const char* window;
  const char* field;
  std::function<std::unique_ptr<kv::HistoryEntryWindow>(const QString& quantity)> enter;
  const char* stored;  // the row the entry writes, its quantity as `v`
};

class EntryQuantity : public kvtest::HistoryWindowTest {
 protected:
  static std::vector<Entry> Entries() {
    return {
        {"棚卸", "在庫数",
         [](const QString& quantity) {
           auto w = std::make_unique<TInventoryForm>();
           w->PrepareShow(U("T001"));
           w->show();
           w->InventoryBtn()->Click();
           w->NumberRemainEdit()->setText(quantity);
           w->StockingDayEdit()->setText(U("2024/04/05"));
           w->InventoryBtnClick();
           return std::unique_ptr<kv::HistoryEntryWindow>(std::move(w));
         },
         "SELECT 入庫数 AS v FROM 入庫履歴 WHERE 品番='T001' AND 種別=4"},
        {"取戻", "入庫数",
         [](const QString& quantity) {
           auto w = std::make_unique<TReturnForm>();
           w->PrepareShow(U("T001"));
           w->show();
           ClickRow(*w, 1, 2);
           w->ReturnBtn()->Click();
           w->SalesNumberEdit()->setText(quantity);
           w->SalesDayEdit()->setText(U("2024/04/05"));
           w->ReturnBtnClick();
           return std::unique_ptr<kv::HistoryEntryWindow>(std::move(w));
         },
         "SELECT 入庫数 AS v FROM 入庫履歴 WHERE 品番='T001' AND 種別=1"},
        {"入庫変更", "入庫数",
         [](const QString& quantity) {
           FormParams::SetString(kv::FormParamName::GoodsTurn, U("T001"));
           auto w = std::make_unique<TWarehousingRefForm>();
           w->PrepareShow();
           w->show();
           ClickRow(*w, 0, 0);
           w->ShipmentChangeBtn()->Click();
           w->SalesNumberEdit()->setText(quantity);
           w->SalesDayEdit()->setText(U("2024/04/01"));
           w->ShipmentChangeBtnClick();
           return std::unique_ptr<kv::HistoryEntryWindow>(std::move(w));
         },
         "SELECT 入庫数 AS v FROM 入庫履歴 WHERE 品番='T001' AND 種別=0"},
    };
  }
};

// 2.99995 is kept as 3 by the column: the question names 3 (the reference
// window's names the row as stored) and 3 is stored.
TEST_F(EntryQuantity, AFifthDecimalIsAskedAsItIsStored) {
  for (const Entry& e : Entries()) {
    SCOPED_TRACE(e.window);
    asked_.clear();
    shown_.clear();
    const auto window = e.enter(U("2.99995"));
    EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
    ASSERT_EQ(asked_.size(), 1);
    EXPECT_FALSE(asked_.front().contains(U("2.9999"))) << asked_.front().toStdString();
    if (std::string(e.window) != "入庫変更") {
      EXPECT_TRUE(asked_.front().contains(U(e.field) + U("[3]"))) << asked_.front().toStdString();
    }
    EXPECT_EQ(Number(U(e.stored)), 3);
  }
}

// A quantity beyond what the column holds is refused before anything is
// asked, with the column's words and the field named as typed; nothing is
// written.
TEST_F(EntryQuantity, AQuantityBeyondTheColumnIsRefusedBeforeTheQuestion) {
  for (const Entry& e : Entries()) {
    for (const char* typed : {"1e308", "-1e308", "9e15"}) {
      SCOPED_TRACE(std::string(e.window) + " " + typed);
      asked_.clear();
      shown_.clear();
      const QString before = kvtest::DumpTouchedTables();
      const auto window = e.enter(U(typed));
      EXPECT_TRUE(asked_.isEmpty()) << asked_.join('\n').toStdString();
      EXPECT_EQ(shown_, QStringList{U(e.field) + u'[' + U(typed) + U("]\n値が通貨型の範囲を超えています。")});
      EXPECT_EQ(kvtest::DumpTouchedTables(), before);
    }
  }
}

}  // namespace
