// The stock picker as the item store's chooser: what the user is shown and
// what the store gets back.
#include <gtest/gtest.h>

#include <QLabel>

#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "ModalTestSupport.h"
#include "SelectStockDataFrm.h"
#include "StockItemStore.h"
#include "StockPicker.h"
#include "TListView2.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

StockRecord Item(const char* goodsTurn, const char* name) {
  StockRecord record;
  StockRecordInitGoodsTurn(record, U(goodsTurn));
  record.商品名 = U(name);
  return record;
}

TEST(StockPickerTest, ThePickOfThePickerIsTheListCopy) {
  ClsStockDataList list;
  // C2 goes in first and is also asked for first below, so getting C1 shows that the rows are
  // sorted by item number and not by arrival.
  list.SetItem(Item("C2", "二番"));
  list.SetItem(Item("C1", "一番"));
  kv::StockPickerChooser picker;
  StockRecord chosen;
  int rowsShown = -1;
  // Set up before the call, because ChooseStockRecord returns only once the form has been
  // answered. The rows are counted before the click that closes it.
  kvtest::WhenModal([] { return SelectStockDataForm(); }, [&] {
    rowsShown = SelectStockDataForm()->StockListView()->topLevelItemCount();
    SelectStockDataForm()->OkBtn()->click();
  });
  ASSERT_TRUE(ChooseStockRecord(list, {U("C2"), U("C1")}, chosen, U("出庫を行う在庫データを選択してください"), picker));
  EXPECT_EQ(chosen.品番, U("C1"));  // the first row in item-number order
  EXPECT_EQ(chosen.商品名, U("一番"));
  EXPECT_EQ(rowsShown, 2);
  EXPECT_EQ(SelectStockDataForm()->TitleLbl()->text(), U("出庫を行う在庫データを選択してください"));

  kvtest::WhenModal([] { return SelectStockDataForm(); }, [] { SelectStockDataForm()->CancelBtn()->click(); });
  EXPECT_FALSE(ChooseStockRecord(list, {U("C2"), U("C1")}, chosen, U("x"), picker));
  // chosen still held C1 from the first pick, so a cancel must clear the item number as well as
  // return false.
  EXPECT_TRUE(chosen.品番.isEmpty());
}

}  // namespace
