// Cancelling history rows from the receiving panel's grid menus on the real
// main window: which entries a row offers, the refusals, what each
// cancellation leaves stored, the rows of the other side of a set movement
// that stay, and a row another running copy deleted first.

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <functional>

#include "../../controls/tests/GridTestUtil.h"
#include "BitBtn2.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "HistoryMovementWrites.h"
#include "MainWindowTestSupport.h"
#include "ModalResult.h"
#include "SalesDataList.h"
#include "SetDivideWrites.h"
#include "SqlQuote.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "Stockfolderdef.h"
#include "UserPassword.h"
#include "WarehousingFrm.h"
#include "WarehousingHistoryList.h"
#include "WarehousingRefFrm.h"
#include "XyxGrid.h"
#include "yxDAODataBase.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

QString Cell(const QString& sql) {
  const QStringList rows = kvtest::Rows(sql);
  return rows.isEmpty() ? QStringLiteral("<none>") : rows.front();
}

bool Exec(const QString& sql) { return kv::TheDatabase().Execute(sql); }

class ReceivingPanelHistoryTest : public kvtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // S001 received once (2); B001 received 4 and counted 6 (仕入個数 6,
    // the count, as the list shows it).
    ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("S001"), 2, QStringLiteral("2024/04/10")));
    ASSERT_TRUE(Exec(
        QStringLiteral("UPDATE 在庫データ SET 仕入日='2024/04/10', 仕入個数=2 WHERE 品番='S001'")));
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE 在庫データ SET 仕入日='2024/04/03' WHERE 品番='B001'")));
    // S002 composed once from P001 and P002: a 合成 row and two 部品 rows.
    ASSERT_TRUE(kvtest::AddSetItem(QStringLiteral("S002"),
                                   {QStringLiteral("P001"), QStringLiteral("P002")}));
    WarehousingHistoryRecord composed;
    WarehousingHistoryRecordInit(composed);
    composed.品番 = QStringLiteral("S002");
    composed.入庫数 = 1;
    composed.日付 = QStringLiteral("2024/04/11");
    composed.時刻 = QStringLiteral("100000");
    composed.種別 = 5;
    composed.通し番号 = NextSerialNumber();
    WarehousingHistoryList receipts;
    ASSERT_TRUE(receipts.AddWarehousingHistory(composed, true));
    for (const char* part : {"P001", "P002"}) {
      SalesDataRecord shipped;
      SalesDataRecordInitGoodsTurn(shipped, QString::fromLatin1(part));
      shipped.出庫数 = 1;
      shipped.販売日 = QStringLiteral("2024/04/11");
      shipped.時刻 = QStringLiteral("100000");
      shipped.種別 = 7;
      shipped.通し番号 = NextSerialNumber();
      SalesDataList sales;
      ASSERT_TRUE(sales.Add(shipped, true));
    }
    for (const char* item : {"S001", "S002", "P001", "P002"}) {
      StockRecord record;
      StockRecordInitGoodsTurn(record, QString::fromLatin1(item));
      ASSERT_TRUE(UpdateStockTotals(record, true));
    }
    ASSERT_TRUE(MoveStockToFolder({QStringLiteral("S002")}, ROOT_FOLDER_ID));
    ASSERT_TRUE(LoadAllStock(GlobalStockList));
    Open();
    panel_ = new TWarehousingForm;
    Form().SetReceivingPanelWidget(panel_);
    Form().ShowBottomPanel(true);
    Settle();
  }

  // Shows the item in reference with its history; the grid row of the first
  // line the predicate accepts (its movement in `found`), -1 for none.
  int FindLine(const QString& item, const std::function<bool(const MovementRow&)>& accepts,
               MovementRow* found = nullptr) {
    EXPECT_TRUE(GlobalStockGrid.SelectGoodsTurn(item));
    Form().ShowCurrentStock();
    P().HistoryRefTimerTimer();
    const XyxGrid& grid = *P().ShipmentGrid;
    MovementRow row;
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
      if (P().HistoryLines().GetRowAt(r, row) && accepts(row)) {
        if (found) *found = row;
        return r;
      }
    ADD_FAILURE() << "no such line";
    return -1;
  }

  // Shows the item and makes the first line of that side and kind the
  // grid's current line.
  MovementRow Pick(const QString& item, int side, int kind) {
    MovementRow row;
    const int r = FindLine(item, [&](const MovementRow& m) { return m.Side == side && m.種別 == kind; }, &row);
    if (r >= 0) P().ShipmentGrid->SetRow(r);
    return row;
  }

  bool GridShows(const QString& id) {
    P().HistoryRefTimerTimer();
    MovementRow row;
    for (int r = P().ShipmentGrid->FixedRows(); r < P().ShipmentGrid->RowCount(); ++r)
      if (P().HistoryLines().GetRowAt(r, row) && row.ID == id) return true;
    return false;
  }

  QString LastMessage() const {
    return messages_->Shown().isEmpty() ? QString() : messages_->Shown().back();
  }

  // A row stored as an older or imported file holds it: without an ID, under
  // a serial number of its own (or `serial`).
  static bool AddRowWithoutId(int side, const QString& item, kv::MovementKind kind, double quantity,
                              const QString& date, std::int32_t serial = NextSerialNumber()) {
    const QString values = kv::SqlQuote(item) + QStringLiteral(",'',") + QString::number(serial) + u',' +
                           QString::number(kv::Stored(kind)) + u',' + QString::number(quantity) + u',' +
                           kv::SqlQuote(date);
    const bool added = Exec(side == 1 ? U("INSERT INTO 販売データ (品番,ID,通し番号,種別,出庫数,販売日) VALUES (") + values + u')'
                                      : U("INSERT INTO 入庫履歴 (品番,ID,通し番号,種別,入庫数,日付) VALUES (") + values + u')');
    StockRecord record;
    StockRecordInitGoodsTurn(record, item);
    return added && UpdateStockTotals(record, true) && LoadAllStock(GlobalStockList);
  }

  // Shows the item and clicks the first line the predicate accepts.
  void ClickLine(const QString& item, const std::function<bool(const MovementRow&)>& accepts) {
    const int r = FindLine(item, accepts);
    if (r >= 0) gridtest::Click(*P().ShipmentGrid, gridtest::CellCentre(*P().ShipmentGrid, 1, r));
  }

  // The date of the movement the history's commands act on; empty for none.
  QString ChosenDate() {
    MovementRow row;
    return P().CurrentMovement(row) ? row.日付 : QString();
  }

  TWarehousingForm& P() { return *panel_; }
  TWarehousingForm* panel_ = nullptr;
};

TEST_F(ReceivingPanelHistoryTest, ARightClickOffersTheEntriesOfTheLinesKind) {
  struct Case {
    const char* item;
    int side, kind;
    QMenu* TWarehousingForm::*menu;
    QAction* TWarehousingForm::*entry;
  } cases[] = {
      {"A001", 1, 2, &TWarehousingForm::ShipmentHistPopupMenu,
       &TWarehousingForm::ShipmentCancelMenu},
      {"B001", 0, 4, &TWarehousingForm::WHistPopupMenu, &TWarehousingForm::InventoryPopupMenu},
      {"S002", 0, 5, &TWarehousingForm::WHistPopupMenu, &TWarehousingForm::CancelSynthesisMenu},
      {"P001", 1, 7, &TWarehousingForm::ShipmentHistPopupMenu,
       &TWarehousingForm::cancelPartsCancellation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Pick(U(c.item), c.side, c.kind);
    XyxGrid& grid = *P().ShipmentGrid;
    gridtest::Click(grid, gridtest::CellCentre(grid, 1, grid.Row()), Qt::NoModifier,
                    Qt::RightButton);
    QMenu* menu = P().*c.menu;
    ASSERT_TRUE(menu->isVisible());
    QStringList shown;
    for (QAction* action : menu->actions())
      if (action->isVisible() && !action->isSeparator()) {
        shown << action->objectName();
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
      }
    QStringList expected{(P().*c.entry)->objectName()};
    if (c.side == 1) expected << QStringLiteral("BillMenu");
    EXPECT_EQ(shown, expected);
    menu->hide();
  }
}

TEST_F(ReceivingPanelHistoryTest, AnEntryOnALineOfTheOtherSideIsRefused) {
  struct Case {
    const char* name;
    int side, kind;
    QAction* TWarehousingForm::*entry;
    const char* question;  // answered yes; null: none is asked
    const char* message;
  } cases[] = {
      {"出庫取消 on a receipt", 0, 0, &TWarehousingForm::ShipmentCancelMenu, nullptr,
       "出庫履歴の削除は行うことは出来ません。"},
      {"部品取消 on a receipt", 0, 0, &TWarehousingForm::cancelPartsCancellation, nullptr,
       "部品履歴の削除は行うことは出来ません。"},
      {"入庫取消 on a shipment", 1, 2, &TWarehousingForm::DeleteWHistMenu, nullptr,
       "入庫履歴の削除は行うことは出来ません。"},
      {"還元取消 on a shipment", 1, 2, &TWarehousingForm::cancelReductionMenu, nullptr,
       "還元履歴の削除は行うことは出来ません。"},
      {"分解取消 of no set", 1, 2, &TWarehousingForm::CancelDivideMenu, nullptr,
       "セット商品で無い在庫に対しては分解取消を行う事は出来ません。"},
      {"documents of a receipt", 0, 0, &TWarehousingForm::BillMenu, nullptr,
       "入庫履歴から請求書・納品書の作成を行うことは出来ません。"},
  };
  const QString before = kvtest::DumpTouchedTables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pick(QStringLiteral("A001"), c.side, c.kind);
    if (c.question) Messages().Answer(U(c.question), kv::kAnswerYes);
    (P().*c.entry)->trigger();
    EXPECT_EQ(LastMessage(), U(c.message));
  }
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
}

TEST_F(ReceivingPanelHistoryTest, CancellingAReceivingLineRecomputesTheItemAndKeepsItsComposition) {
  struct Case {
    const char* item;
    int kind;
    QAction* TWarehousingForm::*entry;
    const char* stockingDay;  // 仕入日 after: the newest remaining date
    const char* received;     // 仕入個数 after
    const char* stock;        // 在庫数 after
  } cases[] = {
      // The only receipt of a set: no date is left, its parts stay.
      {"S001", 0, &TWarehousingForm::DeleteWHistMenu, "", "0", "0"},
      // 仕入個数 unset: it does not go below 0.
      {"A'1", 0, &TWarehousingForm::DeleteWHistMenu, "", "0", "0"},
      // Without the count, 仕入個数 is the receipt of 4 again.
      {"B001", 4, &TWarehousingForm::InventoryPopupMenu, "2024/04/01", "4", "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const QString item = U(c.item);
    const MovementRow row = Pick(item, 0, c.kind);
    Messages().Answer(U("選択されている入庫履歴を削除してもよろしいですか"), kv::kAnswerYes);
    const qsizetype shown = Messages().Shown().size();
    (P().*c.entry)->trigger();
    EXPECT_EQ(Messages().Shown().size(), shown + 1) << "only the question";
    const QString where = QStringLiteral(" WHERE 品番=%1").arg(kv::SqlQuote(item));
    EXPECT_EQ(
        Cell(QStringLiteral("SELECT COUNT(*) FROM 入庫履歴 WHERE ID=%1").arg(kv::SqlQuote(row.ID))),
        "0");
    EXPECT_EQ(Cell("SELECT 仕入日, 仕入個数, 在庫数 FROM 在庫データ" + where),
              U(c.stockingDay) + '\t' + U(c.received) + '\t' + U(c.stock));
    EXPECT_FALSE(GridShows(row.ID));
    const QStringList faults = kvtest::CheckConsistency({{item}});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  }
  EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM 群体マスタ WHERE 親品番='S001'")), "2");
}

TEST_F(ReceivingPanelHistoryTest, CancellingOneSideOfASetMovementLeavesTheOtherSide) {
  kv::SetDivideRequest divide;
  divide.setGoodsTurn = QStringLiteral("S001");
  divide.quantity = 1;
  divide.date = QStringLiteral("2024/04/12");
  divide.time = QStringLiteral("120000");
  ASSERT_EQ(kv::WriteSetDivide(divide).outcome, kv::SetDivide::Done);
  const QString reductions = QStringLiteral("SELECT COUNT(*) FROM 入庫履歴 WHERE 種別=8");
  const QString partRows = QStringLiteral("SELECT COUNT(*) FROM 販売データ WHERE 種別=7");

  // 分解取消: the set gets its stock back, the parts keep theirs.
  Pick(QStringLiteral("S001"), 1, 6);
  Messages().Answer(U("選択分解履歴の取消をしてもよろしいですか？"), kv::kAnswerYes);
  P().CancelDivideMenu->trigger();
  EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM 販売データ WHERE 種別=6")), "0");
  EXPECT_EQ(Cell(reductions), "2");
  EXPECT_EQ(Cell(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='S001'")), "2");
  EXPECT_EQ(Cell(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='P001'")), "5");

  // 合成取消: the set loses its stock, the parts' 部品 rows stay.
  Pick(QStringLiteral("S002"), 0, 5);
  Messages().Answer(U("選択合成履歴の取消をしてもよろしいですか？"), kv::kAnswerYes);
  P().CancelSynthesisMenu->trigger();
  EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM 入庫履歴 WHERE 種別=5")), "0");
  EXPECT_EQ(Cell(partRows), "2");

  // 還元取消 of a part: its own row only.
  Pick(QStringLiteral("P001"), 0, 8);
  Messages().Answer(U("選択されている還元履歴を削除してもよろしいですか"), kv::kAnswerYes);
  P().cancelReductionMenu->trigger();
  EXPECT_EQ(Cell(reductions), "1");
  EXPECT_EQ(Cell(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='P001'")), "4");
  const QStringList faults = kvtest::CheckConsistency({{"S001", "S002", "P001", "P002"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM 群体マスタ WHERE 親品番 IN ('S001','S002')")),
            "4");
}

// Each cancellation asks naming the item and the line it deletes: its date,
// pieces and price (a line without a price names none). いいえ deletes
// nothing.
TEST_F(ReceivingPanelHistoryTest, EachCancellationNamesTheItemAndTheLineItDeletes) {
  kv::SetDivideRequest divide;
  divide.setGoodsTurn = QStringLiteral("S001");
  divide.quantity = 1;
  divide.date = QStringLiteral("2024/04/12");
  divide.time = QStringLiteral("120000");
  ASSERT_EQ(kv::WriteSetDivide(divide).outcome, kv::SetDivide::Done);
  const MovementRow shipped = Pick(QStringLiteral("A001"), 1, 2);
  ASSERT_TRUE(Exec(QStringLiteral("UPDATE 販売データ SET 販売価格=1980 WHERE ID=%1").arg(kv::SqlQuote(shipped.ID))));
  // P002 shipped 2 on 04/15 and took 1 back on 04/20.
  const QString takenFrom = kvtest::AddPricedShipment(QStringLiteral("P002"), 2, {300, 0, 600, 0}, QStringLiteral("2024/04/15"));
  ASSERT_FALSE(takenFrom.isEmpty());
  kv::HistoryEntry entry;
  entry.quantity = 1;
  entry.date = QStringLiteral("2024/04/20");
  entry.time = QStringLiteral("120000");
  ASSERT_EQ(kv::RegisterTakeBack(QStringLiteral("P002"), takenFrom, entry), kv::HistoryWrite::Done);
  SalesDataRecord returned;
  SalesDataRecordInitGoodsTurn(returned, QStringLiteral("A'1"));
  returned.出庫数 = 2;
  returned.販売価格 = 50;
  returned.販売日 = QStringLiteral("2024/04/21");
  returned.時刻 = QStringLiteral("090000");
  returned.種別 = 3;
  returned.通し番号 = NextSerialNumber();
  SalesDataList sales;
  ASSERT_TRUE(sales.Add(returned, true));
  ASSERT_TRUE(LoadAllStock(GlobalStockList));
  const char* divideQuestion =
      "選択分解履歴の取消をしてもよろしいですか？\n分解の取消の場合は、\nセットの履歴が消去されてその分の在庫数が増えます。\n"
      "セットを構成する商品の在庫数は変化しません。\n(※在庫情報の状態によっては処理が出来ない場合があります)\n";
  const char* composeQuestion =
      "選択合成履歴の取消をしてもよろしいですか？\n合成の取消の場合は、\nセットの履歴が消去されてその分の在庫数が減ります。\n"
      "セットを構成する商品の在庫数は変化しません。\n(※在庫情報の状態によっては処理が出来ない場合があります)\n";
  const struct {
    const char* item;
    int side, kind;
    QAction* TWarehousingForm::*entry;
    QString question;
  } cases[] = {
      {"A001", 1, 2, &TWarehousingForm::ShipmentCancelMenu,
       U("出庫履歴の削除をしてもよろしいですか\n品番[A001] 商品名[青いカップ]\n販売日[2024/04/02] 出庫数[3] 販売価格[1,980]")},
      {"A'1", 1, 3, &TWarehousingForm::ShipmentCancelPopupMenu,
       U("出庫履歴の削除をしてもよろしいですか\n品番[A'1] 商品名[引用符の品]\n販売日[2024/04/21] 出庫数[2] 販売価格[50]")},
      {"P001", 1, 7, &TWarehousingForm::cancelPartsCancellation,
       U("部品履歴の削除をしてもよろしいですか\n品番[P001] 商品名[部品一]\n販売日[2024/04/11] 出庫数[1]")},
      {"S001", 1, 6, &TWarehousingForm::CancelDivideMenu,
       U(divideQuestion) + U("品番[S001] 商品名[セット S001]\n販売日[2024/04/12] 出庫数[1] 販売価格[0]")},
      {"S001", 0, 0, &TWarehousingForm::DeleteWHistMenu,
       U("選択されている入庫履歴を削除してもよろしいですか\n品番[S001] 商品名[セット S001]\n仕入日[2024/04/10] 入庫数[2] 原価[0]")},
      {"P002", 0, 1, &TWarehousingForm::ShipmentReturnPopupMenu,
       U("選択されている入庫履歴を削除してもよろしいですか\n品番[P002] 商品名[部品二]\n仕入日[2024/04/20] 出庫数[-1] 原価[20]")},
      {"B001", 0, 4, &TWarehousingForm::InventoryPopupMenu,
       U("選択されている入庫履歴を削除してもよろしいですか\n品番[B001] 商品名[棚卸の品]\n仕入日[2024/04/03] 在庫数[6] 原価[30]")},
      {"S002", 0, 5, &TWarehousingForm::CancelSynthesisMenu,
       U(composeQuestion) + U("品番[S002] 商品名[セット S002]\n仕入日[2024/04/11] 入庫数[1] 原価[0]")},
      {"P001", 0, 8, &TWarehousingForm::cancelReductionMenu,
       U("選択されている還元履歴を削除してもよろしいですか\n品番[P001] 商品名[部品一]\n仕入日[2024/04/12] 入庫数[1] 原価[10]")},
  };
  const QString before = kvtest::DumpTouchedTables();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.item << " " << c.side << "/" << c.kind);
    Pick(U(c.item), c.side, c.kind);
    Messages().Answer(c.question.left(10), kv::kAnswerNo);
    const qsizetype shown = Messages().Shown().size();
    (P().*c.entry)->trigger();
    ASSERT_EQ(Messages().Shown().size(), shown + 1);
    EXPECT_EQ(Messages().Shown().back().toStdString(), c.question.toStdString());
  }
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
}

TEST_F(ReceivingPanelHistoryTest, ALineAnotherCopyDeletedFirstIsToldAndLeavesTheGrid) {
  struct Case {
    int side, kind;
    QAction* TWarehousingForm::*entry;
    const char* question;
    const char* table;
    const char* message;
  } cases[] = {
      {1, 2, &TWarehousingForm::ShipmentCancelMenu, "出庫履歴の削除をしてもよろしいですか",
       "販売データ", "出庫情報の削除に失敗しました。"},
      {0, 0, &TWarehousingForm::DeleteWHistMenu, "選択されている入庫履歴を削除してもよろしいですか",
       "入庫履歴", "入庫履歴の削除に失敗しました。"},
  };
  kvtest::SecondConnection other(DbPath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const MovementRow row = Pick(QStringLiteral("A001"), c.side, c.kind);
    ASSERT_EQ(
        other.Exec(
            QStringLiteral("DELETE FROM %1 WHERE ID='%2'").arg(U(c.table), row.ID).toStdString()),
        0);
    const QString before = kvtest::DumpTouchedTables();
    Messages().Answer(U(c.question), kv::kAnswerYes);
    (P().*c.entry)->trigger();
    EXPECT_EQ(LastMessage(), U(c.message));
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
    EXPECT_FALSE(GridShows(row.ID));
  }
}

// A shipment whose pieces came back is not cancelled from the panel either:
// before anything is asked the take-back is named, and nothing is written.
// The right click on its line chose it for the menu.
TEST_F(ReceivingPanelHistoryTest, AShipmentWhosePiecesCameBackIsNotCancelled) {
  const MovementRow shipment = Pick(QStringLiteral("A001"), 1, 2);
  kv::HistoryEntry entry;
  entry.quantity = 1;
  entry.date = QStringLiteral("2024/04/20");
  entry.time = QStringLiteral("120000");
  ASSERT_EQ(kv::RegisterTakeBack(QStringLiteral("A001"), shipment.ID, entry), kv::HistoryWrite::Done);
  Pick(QStringLiteral("A001"), 1, 2);
  XyxGrid& grid = *P().ShipmentGrid;
  const int shipmentLine = grid.Row();
  Pick(QStringLiteral("A001"), 0, 0);
  ASSERT_NE(grid.Row(), shipmentLine);
  const QString before = kvtest::DumpTouchedTables();
  gridtest::Click(grid, gridtest::CellCentre(grid, 1, shipmentLine), Qt::NoModifier, Qt::RightButton);
  ASSERT_EQ(grid.Row(), shipmentLine);
  ASSERT_TRUE(P().ShipmentHistPopupMenu->isVisible());
  QTest::keyClick(P().ShipmentHistPopupMenu, Qt::Key_W);
  ASSERT_EQ(messages_->Shown().size(), 1) << messages_->Shown().join(u'|').toStdString();
  EXPECT_TRUE(LastMessage().startsWith(U("この出庫には取戻があります。"))) << LastMessage().toStdString();
  EXPECT_TRUE(LastMessage().contains(U("・2024/04/20 取戻 入庫数[1]"))) << LastMessage().toStdString();
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  EXPECT_TRUE(GridShows(shipment.ID));
}

// The documents window, closed at once.
class FakeDocument : public QDialog {
 public:
  using QDialog::QDialog;
  int exec() override { return kv::mrCancel; }
};

TEST_F(ReceivingPanelHistoryTest, DocumentsOpenOnlyForAShipmentOfAStoredItem) {
  bool opened = false;
  kv::RegisterDialogFactory(QStringLiteral("TDocumentForm"), [&opened](QWidget* parent) {
    opened = true;
    return std::make_unique<FakeDocument>(parent);
  });
  Pick(QStringLiteral("A001"), 1, 2);
  P().BillMenu->trigger();
  EXPECT_TRUE(opened);
  opened = false;
  // Another copy deleted the item meanwhile.
  kvtest::SecondConnection other(DbPath());
  ASSERT_EQ(other.Exec("DELETE FROM 在庫データ WHERE 品番='A001'"), 0);
  P().BillMenu->trigger();
  EXPECT_EQ(LastMessage(),
            U("請求書・納品書の作成に伴う品番[A001]の在庫情報の取得に失敗しました。"));
  EXPECT_FALSE(opened);
}

// Two receipts stored without an ID (an older file), the 04/01 one chosen
// by a click: a click on the 入庫数 header sorts the history and that
// receipt stays chosen, where it now stands; so does a refill. Every
// command of the history acts on it: those of the shipment side refuse a
// receipt, the others name it in their question, and 入庫取消 deletes it
// alone. Then no line is chosen, and a command does nothing.
TEST_F(ReceivingPanelHistoryTest, ASortKeepsAReceiptWithoutAnIdChosenAndEveryCommandActsOnIt) {
  const QString item = QStringLiteral("N001");
  ASSERT_TRUE(kvtest::AddItem(item, U("名無しの品")));
  ASSERT_TRUE(MoveStockToFolder({item}, ROOT_FOLDER_ID));
  ASSERT_TRUE(AddRowWithoutId(0, item, kv::MovementKind::Receipt, 30, U("2024/04/01")));
  ASSERT_TRUE(AddRowWithoutId(0, item, kv::MovementKind::Receipt, 10, U("2024/04/05")));
  Form().RunStockSearch(false, false);
  Settle();
  ClickLine(item, [](const MovementRow& row) { return row.日付 == U("2024/04/01"); });
  ASSERT_EQ(ChosenDate(), U("2024/04/01"));

  XyxGrid& grid = *P().ShipmentGrid;
  int col = -1;
  for (std::size_t c = 0; c < P().HistoryLines().Columns.size(); ++c)
    if (P().HistoryLines().Columns[c].key == U("入庫数")) col = static_cast<int>(c);
  ASSERT_GT(col, 0) << "入庫数 is shown";
  grid.SetLeftCol(col);  // scrolled to, as the user would
  ASSERT_GT(grid.CellRect(col, 0).Right, grid.CellRect(col, 0).Left);
  gridtest::Click(grid, gridtest::CellCentre(grid, col, 0));
  ASSERT_TRUE(grid.GetStr(0, col).startsWith(U("▽")));
  ASSERT_EQ(grid.Row(), grid.FixedRows() + 1) << "the receipt of 30 stands below the one of 10";
  EXPECT_EQ(ChosenDate(), U("2024/04/01"));
  MovementRow atCursor;
  ASSERT_TRUE(P().HistoryLines().GetRowAt(grid.Row(), atCursor));
  EXPECT_EQ(atCursor.日付, U("2024/04/01"));
  P().HistoryRefTimerTimer();
  EXPECT_EQ(ChosenDate(), U("2024/04/01"));

  const QString named = U("仕入日[2024/04/01] 入庫数[30]");
  const struct {
    QAction* TWarehousingForm::*entry;
    const char* said;  // a refusal; null: a question naming the receipt, answered いいえ
  } commands[] = {
      {&TWarehousingForm::ShipmentCancelMenu, "出庫履歴の削除は行うことは出来ません。"},
      {&TWarehousingForm::ShipmentCancelPopupMenu, "出庫履歴の削除は行うことは出来ません。"},
      {&TWarehousingForm::cancelPartsCancellation, "部品履歴の削除は行うことは出来ません。"},
      {&TWarehousingForm::CancelDivideMenu, "セット商品で無い在庫に対しては分解取消を行う事は出来ません。"},
      {&TWarehousingForm::BillMenu, "入庫履歴から請求書・納品書の作成を行うことは出来ません。"},
      {&TWarehousingForm::ShipmentReturnPopupMenu, nullptr},
      {&TWarehousingForm::InventoryPopupMenu, nullptr},
      {&TWarehousingForm::cancelReductionMenu, nullptr},
      {&TWarehousingForm::CancelSynthesisMenu, nullptr},
  };
  const QString before = kvtest::DumpTouchedTables();
  for (const auto& command : commands) {
    SCOPED_TRACE((P().*command.entry)->objectName().toStdString());
    if (!command.said) Messages().Answer(U("してもよろしいですか"), kv::kAnswerNo);
    const qsizetype shown = Messages().Shown().size();
    (P().*command.entry)->trigger();
    ASSERT_EQ(Messages().Shown().size(), shown + 1);
    if (command.said)
      EXPECT_EQ(LastMessage(), U(command.said));
    else
      EXPECT_TRUE(LastMessage().contains(named)) << LastMessage().toStdString();
    EXPECT_EQ(ChosenDate(), U("2024/04/01"));
  }
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);

  Messages().Answer(U("選択されている入庫履歴を削除してもよろしいですか"), kv::kAnswerYes);
  P().DeleteWHistMenu->trigger();
  EXPECT_TRUE(LastMessage().contains(named)) << LastMessage().toStdString();
  EXPECT_EQ(kvtest::Rows(U("SELECT 日付, 入庫数 FROM 入庫履歴 WHERE 品番='N001'")), QStringList{U("2024/04/05\t10")});
  P().HistoryRefTimerTimer();
  EXPECT_EQ(ChosenDate(), QString());
  const qsizetype shown = Messages().Shown().size();
  P().DeleteWHistMenu->trigger();
  P().ShipmentCancelMenu->trigger();
  EXPECT_EQ(Messages().Shown().size(), shown) << "no line chosen: nothing asked, nothing said";
}

// A row stored without an ID is cancelled from the panel by its item and
// serial number: the other item's row without an ID stays (a deletion by
// the empty ID took both). A row that no key names alone (two rows of the
// item without an ID under one serial number) is refused, named, before
// anything is asked.
TEST_F(ReceivingPanelHistoryTest, ACancellationOfARowWithoutAnIdLeavesTheOtherItemsRow) {
  const struct {
    const char* name;
    int side;
    kv::MovementKind kind;
    QAction* TWarehousingForm::*entry;
    const char* question;
    const char* table;
  } cases[] = {
      {"出庫取消", 1, kv::MovementKind::Shipment, &TWarehousingForm::ShipmentCancelMenu,
       "出庫履歴の削除をしてもよろしいですか", "販売データ"},
      {"入庫取消", 0, kv::MovementKind::Receipt, &TWarehousingForm::DeleteWHistMenu,
       "選択されている入庫履歴を削除してもよろしいですか", "入庫履歴"},
      {"取戻取消", 0, kv::MovementKind::TakeBack, &TWarehousingForm::ShipmentReturnPopupMenu,
       "選択されている入庫履歴を削除してもよろしいですか", "入庫履歴"},
  };
  const auto withoutId = [](const char* table, const char* item, kv::MovementKind kind) {
    return kvtest::Rows(U("SELECT COUNT(*) FROM ") + U(table) + U(" WHERE 品番='") + U(item) +
                        U("' AND (ID IS NULL OR ID='') AND 種別=") + QString::number(kv::Stored(kind)))
        .value(0);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* item : {"A001", "B001"})
      ASSERT_TRUE(AddRowWithoutId(c.side, U(item), c.kind, 1, U("2024/04/20")));
    const QStringList othersOfA001 =
        kvtest::Rows(U("SELECT ID FROM ") + U(c.table) + U(" WHERE 品番='A001' AND ID<>'' ORDER BY ID"));
    ClickLine(U("A001"), [&](const MovementRow& row) { return row.Side == c.side && row.ID.isEmpty(); });
    Messages().Answer(U(c.question), kv::kAnswerYes);
    (P().*c.entry)->trigger();
    EXPECT_EQ(withoutId(c.table, "A001", c.kind), U("0"));
    EXPECT_EQ(withoutId(c.table, "B001", c.kind), U("1"));
    EXPECT_EQ(kvtest::Rows(U("SELECT ID FROM ") + U(c.table) + U(" WHERE 品番='A001' AND ID<>'' ORDER BY ID")),
              othersOfA001);
    const QStringList faults = kvtest::CheckConsistency({{"A001", "B001"}});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  }

  // Two shipments of A001 without an ID under one serial number.
  const std::int32_t serial = NextSerialNumber();
  ASSERT_TRUE(AddRowWithoutId(1, U("A001"), kv::MovementKind::Shipment, 1, U("2024/04/21"), serial));
  ASSERT_TRUE(AddRowWithoutId(1, U("A001"), kv::MovementKind::Shipment, 2, U("2024/04/22"), serial));
  ClickLine(U("A001"), [](const MovementRow& row) { return row.Side == 1 && row.日付 == U("2024/04/21"); });
  const QString before = kvtest::DumpTouchedTables();
  const qsizetype shown = Messages().Shown().size();
  P().ShipmentCancelMenu->trigger();
  ASSERT_EQ(Messages().Shown().size(), shown + 1) << "no question";
  EXPECT_EQ(LastMessage(), U("選択された履歴は他の履歴と区別できないため、処理を行うことは出来ません。\n"
                             "品番[A001] 通し番号[") +
                               QString::number(serial) + U("] 販売日[2024/04/21]"));
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
}

// 入庫履歴削除 of an item's latest receipt leaves its 仕入日 at the latest
// receipt left, whether the receiving reference deletes it or the panel.
TEST_F(ReceivingPanelHistoryTest, DeletingTheLatestReceiptDatesTheItemByTheReceiptsLeftOnBothRoads) {
  for (const char* item : {"D001", "D002"}) {
    ASSERT_TRUE(kvtest::AddItem(U(item), U("日付の品")));
    ASSERT_TRUE(kvtest::AddReceipt(U(item), 5, U("2024/12/01")));
    ASSERT_TRUE(kvtest::AddReceipt(U(item), 3, U("2024/12/17")));
    ASSERT_TRUE(Exec(U("UPDATE 在庫データ SET 仕入日='2024/12/17' WHERE 品番='") + U(item) + u'\''));
  }
  ASSERT_TRUE(MoveStockToFolder({U("D001"), U("D002")}, ROOT_FOLDER_ID));
  ASSERT_TRUE(LoadAllStock(GlobalStockList));
  Form().RunStockSearch(false, false);
  Settle();
  const auto latest = [](const MovementRow& row) { return row.Side == 0 && row.日付 == U("2024/12/17"); };

  // The panel's 入庫取消.
  ClickLine(U("D001"), latest);
  Messages().Answer(U("選択されている入庫履歴を削除してもよろしいですか"), kv::kAnswerYes);
  P().DeleteWHistMenu->trigger();

  // 入庫参照's 入庫履歴削除.
  FormParams::SetString(kv::FormParamName::GoodsTurn, U("D002"));
  auto reference = std::make_unique<TWarehousingRefForm>();
  reference->PrepareShow();
  reference->show();
  const QString id = kvtest::Rows(U("SELECT ID FROM 入庫履歴 WHERE 品番='D002' AND 日付='2024/12/17'")).value(0);
  ASSERT_TRUE(reference->SelectMovement(id));
  Messages().Answer(U("選択されている入庫履歴を削除してもよろしいですか"), kv::kAnswerYes);
  reference->ShipmentCancelBtn()->Click();
  reference->close();

  for (const char* item : {"D001", "D002"}) {
    SCOPED_TRACE(item);
    EXPECT_EQ(Cell(U("SELECT 仕入日, 仕入個数 FROM 在庫データ WHERE 品番='") + U(item) + u'\''), U("2024/12/01\t5"));
    EXPECT_EQ(kvtest::Rows(U("SELECT 日付 FROM 入庫履歴 WHERE 品番='") + U(item) + u'\''), QStringList{U("2024/12/01")});
  }
}

}  // namespace
