// The figures of one item through a run of movements worked out by hand:
// receipts at two costs, shipments with a fraction, partial and whole
// take-backs (and one more than the shipment still holds), a count that
// lowers and one that raises the stock, an imported shipment and a change
// of 原価. After each movement the stock list's texts, the totals stored
// for the searches, the search by each range and, at the end, the item's
// history in the take-back window say the same.
#include <QFile>

#include <functional>
#include <map>

#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "HistoryMovementWrites.h"
#include "HistoryWindowTestSupport.h"
#include "ImportRun.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "ProjectRecord.h"
#include "ReturnFrm.h"
#include "SalesDataList.h"
#include "ShipmentImporter.h"
#include "Srchconddef.h"
#include "Stockfolderdef.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockListQuery.h"
#include "StockRecord.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "UserPassword.h"
#include "WarehousingHistoryList.h"

namespace {

using kvtest::HistoryWindowTest;

QString U(const char* text) { return QString::fromUtf8(text); }

const QString kItem = QStringLiteral("F001");

// The stock-list columns the figures are read from, by their ids.
enum Figure { kStock, kShipped, kStockValue, kPrice, kFee, kTransfer, kProfit, kShippedValue, kRate, kFigures };
constexpr int kColumnIds[kFigures] = {14, 16, 22, 26, 27, 28, 30, 31, 32};
constexpr const char* kFigureNames[kFigures] = {"在庫数", "出庫数", "在庫金額", "販売価格", "手数料",
                                                "振込金額", "粗利", "出庫金額", "利益率(%)"};

class ItemFigures : public HistoryWindowTest {
 protected:
  void SetUp() override {
    HistoryWindowTest::SetUp();
    ASSERT_TRUE(kvtest::AddItem(kItem, U("数字の品"), 100));
    ASSERT_TRUE(kv::TheDatabase().Execute(U("UPDATE 在庫データ SET フォルダＩＤ=0 WHERE 品番='F001'")));
    saved_ = SrchCond;
  }
  void TearDown() override {
    SrchCond = saved_;
    form_.reset();
    HistoryWindowTest::TearDown();
  }

  static bool Reload() { return ReloadStockItem(GlobalStockList, kItem, true); }

  // A receipt whose row carries its own 原価.
  static bool Receive(double quantity, double cost, const char* date) {
    return kvtest::AddReceiptAtCost(kItem, quantity, cost, U(date));
  }
  // A shipment as the shipping window stores it. Gives its ID.
  static QString Ship(double quantity, double price, double fee, double transfer, double profit, const char* date) {
    return kvtest::AddPricedShipment(kItem, quantity, {price, fee, transfer, profit}, U(date));
  }
  static bool Count(double counted, const char* date) {
    kv::HistoryEntry entry;
    entry.quantity = counted;
    entry.date = U(date);
    entry.time = QStringLiteral("150000");
    return kv::RegisterStockCount(kItem, entry) == kv::HistoryWrite::Done;
  }
  // A shipment read from a file: 品番, 出庫数, 販売日, 販売価格, 振込金額.
  static bool Import(const QStringList& fields) { return kvtest::ImportShipment(fields); }
  static bool ChangeCost(double cost) { return kvtest::ChangeCost(kItem, cost); }
  // Takes back pieces of the shipment `shipmentId` in the take-back window.
  void TakeBack(const QString& shipmentId, const char* quantity, const char* date) {
    form_ = std::make_unique<TReturnForm>();
    form_->PrepareShow(kItem);
    form_->show();
    ASSERT_TRUE(form_->SelectMovement(shipmentId));
    form_->ReturnBtn()->Click();
    ASSERT_EQ(form_->Mode(), 11);
    form_->SalesNumberEdit()->setText(U(quantity));
    form_->SalesDayEdit()->setText(U(date));
    form_->ReturnBtnClick();
  }

  // The item's texts in the stock list.
  static std::vector<QString> ListTexts() {
    std::vector<QString> texts(kFigures);
    const StockRecord* item = GlobalStockList.FindItem(kItem);
    if (!item) return {};
    for (int f = 0; f < kFigures; ++f) StockFieldText(*item, texts[f], kColumnIds[f]);
    return texts;
  }
  // The totals stored in the item's row, as the shown figures (the
  // crossed columns put back, a rate computed from them).
  static std::vector<QString> StoredTexts() {
    const QStringList rows = kvtest::Rows(
        U("SELECT 在庫数,出庫数,在庫金額,販売価格,振込金額,手数料,粗利 FROM 在庫データ WHERE 品番='F001'"));
    if (rows.size() != 1) return {};
    const QStringList cells = rows[0].split(QLatin1Char('\t'));
    return {cells.begin(), cells.end()};
  }
  // Whether the search with the range [value, value] on the figure finds
  // the item.
  static bool Found(Figure figure, double value) {
    return kvtest::FoundByRange(U(kFigureNames[figure]), value, kItem);
  }
  // The text of the history's totals row under in/out column `id`.
  QString HistoryTotal(int id) const {
    const ShipmentDispList& list = form_->Movements();
    for (std::size_t c = 0; c < list.Columns.size(); ++c)
      if (!list.Columns[c].key.isEmpty() && list.Columns[c].id == id)
        return form_->ShipmentGrid()->GetStr(1, static_cast<int>(c));
    return U("<no column>");
  }

  SrchCondRecord saved_;
  std::unique_ptr<TReturnForm> form_;
};

TEST_F(ItemFigures, EveryViewShowsTheFiguresWorkedOutByHand) {
  QString shipmentOf4, imported;
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* figures[kFigures];  // 在庫数 出庫数 在庫金額 販売価格 手数料 振込金額 粗利 出庫金額 利益率
  };
  const Step steps[] = {
      {"10 received at 100", [&] { ASSERT_TRUE(Receive(10, 100, "2024/05/01")); },
       {"10", "", "1,000", "", "", "", "", "", ""}},
      {"10 more at 200: the stock is valued at the item's 原価", [&] { ASSERT_TRUE(Receive(10, 200, "2024/05/02")); },
       {"20", "", "2,000", "", "", "", "", "", ""}},
      {"4 shipped at 150 (fee 15): the sales and fees are amounts",
       [&] { shipmentOf4 = Ship(4, 150, 15, 600, 140, "2024/05/03"); },
       {"16", "4", "1,600", "600", "60", "600", "140", "400", "23.3"}},
      {"2.5 shipped at 200 (fee 20): the fraction is kept",
       [&] { ASSERT_FALSE(Ship(2.5, 200, 20, 500, 200, "2024/05/04").isEmpty()); },
       {"13.5", "6.5", "1,350", "1,100", "110", "1,100", "340", "650", "30.9"}},
      {"2 of the 4 taken back: their pieces, sales, fees, profit and money go back",
       [&] { TakeBack(shipmentOf4, "2", "2024/05/05"); },
       {"15.5", "4.5", "1,550", "800", "80", "800", "270", "450", "33.8"}},
      {"3 more of them are refused: 2 remain", [&] { TakeBack(shipmentOf4, "3", "2024/05/06"); },
       {"15.5", "4.5", "1,550", "800", "80", "800", "270", "450", "33.8"}},
      {"the 2 that remain taken back", [&] { TakeBack(shipmentOf4, "2", "2024/05/07"); },
       {"17.5", "2.5", "1,750", "500", "50", "500", "200", "250", "40.0"}},
      {"counted 15: the money sums stay", [&] { ASSERT_TRUE(Count(15, "2024/05/08")); },
       {"15", "", "1,500", "500", "50", "500", "200", "", "40.0"}},
      {"2 imported for 2,000 at 1,000: a profit of 2,000 − 2 × 100",
       [&] {
         ASSERT_TRUE(Import({U("F001"), U("2"), U("2024/05/09"), U("1000"), U("2000")}));
         ASSERT_TRUE(Reload());
         imported = kvtest::Rows(U("SELECT ID FROM 販売データ WHERE 品番='F001' AND 販売日='2024/05/09'")).value(0);
       },
       {"13", "2", "1,300", "2,500", "50", "2,500", "2,000", "200", "80.0"}},
      // The take-backs of the 4 now reverse their shares of 出庫金額 at 120
      // (480): 300 − 30 − 240 = 30, the last the rest, 140 − 30 = 110; all
      // 4 came back, so 粗利 stays.
      {"原価 100 becomes 120", [&] { ASSERT_TRUE(ChangeCost(120)); },
       {"13", "2", "1,560", "2,500", "50", "2,500", "2,000", "240", "80.0"}},
      {"counted 20", [&] { ASSERT_TRUE(Count(20, "2024/05/10")); },
       {"20", "", "2,400", "2,500", "50", "2,500", "2,000", "", "80.0"}},
      // It pays back 1,000 and its share of 出庫金額 at today's 120 × 2 is
      // 120: 粗利 −(1,000 − 120) = −880 (the shipment booked 1,800 at 100);
      // 2,000 − 880 = 1,120, 1,120 / 1,500 = 74.7 %.
      {"1 of the imported 2 taken back after the count: 1 came back since it",
       [&] { TakeBack(imported, "1", "2024/05/11"); },
       {"21", "-1", "2,520", "1,500", "50", "1,500", "1,120", "-120", "74.7"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    shown_.clear();
    step.act();
    if (HasFatalFailure()) return;
    if (std::string(step.what).find("refused") != std::string::npos) {
      EXPECT_EQ(shown_, QStringList{U("この出庫の取戻可能数[2]より入庫数[3]が大きいです。\n入庫数は取戻可能数以下に設定してください。")});
    } else {
      EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
    }

    const std::vector<QString> listed = ListTexts();
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(kFigures));
    for (int f = 0; f < kFigures; ++f) EXPECT_EQ(listed[f], U(step.figures[f])) << kFigureNames[f];

    // Stored as shown: no separators, none stored as NULL but 出庫数 (0).
    const std::vector<QString> stored = StoredTexts();
    ASSERT_EQ(stored.size(), 7u);
    const int storedFigures[] = {kStock, kShipped, kStockValue, kPrice, kFee, kTransfer, kProfit};
    for (int k = 0; k < 7; ++k) {
      QString want = U(step.figures[storedFigures[k]]).remove(QLatin1Char(','));
      if (storedFigures[k] == kShipped && want.isEmpty()) want = QStringLiteral("0");
      EXPECT_EQ(stored[static_cast<std::size_t>(k)], want) << "stored " << kFigureNames[storedFigures[k]];
    }

    // The search by range finds what the list shows.
    for (const Figure f : {kStockValue, kPrice, kFee, kTransfer, kProfit}) {
      const QString text = U(step.figures[f]).remove(QLatin1Char(','));
      if (!text.isEmpty()) {
        EXPECT_TRUE(Found(f, text.toDouble())) << "search by " << kFigureNames[f] << " " << text.toStdString();
      }
    }
  }

  // The item's history: its totals row says what the list says, but for
  // 販売価格, whose rows are unit prices and whose total adds them up.
  form_ = std::make_unique<TReturnForm>();
  form_->PrepareShow(kItem);
  form_->show();
  EXPECT_EQ(HistoryTotal(6), U("3.5"));     // 出庫数: 4 + 2.5 + 2, less 2 + 2 + 1 taken back
  EXPECT_EQ(HistoryTotal(7), U("20"));      // 入庫数: the take-backs and the counts are no receipts
  // 販売価格: the unit prices its rows show, the shipments' 150 + 200 + 1,000 (a
  // take-back shows none of its own)
  EXPECT_EQ(HistoryTotal(12), U("1,350"));
  EXPECT_EQ(HistoryTotal(14), U("1,500"));  // 振込金額 less what the take-backs paid back
  EXPECT_EQ(HistoryTotal(18), U("1,120"));  // 粗利 less the take-backs' shares
  EXPECT_EQ(HistoryTotal(8), U("21"));      // 在庫数
  EXPECT_EQ(kvtest::Rows(U("SELECT 入庫数,仕入,粗利 FROM 入庫履歴 WHERE 品番='F001' AND 種別=1 ORDER BY 日付")),
            (QStringList{U("2\t300\t-30"), U("2\t300\t-110"), U("1\t1000\t-880")}));
  const QStringList faults = kvtest::CheckConsistency({{kItem}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// Taking back never exceeds what a shipment still holds: its pieces less
// those taken back from it, whoever took them, and no more than the item's
// shipments hold beyond all of its take-backs, those stored without a tie
// to their shipment included.
TEST_F(ItemFigures, ATakeBackIsRefusedBeyondWhatItsShipmentStillHolds) {
  ASSERT_TRUE(Receive(20, 100, "2024/05/01"));
  const QString four = Ship(4, 150, 0, 600, 200, "2024/05/02");
  const QString half = Ship(2.5, 100, 0, 250, 0, "2024/05/03");
  ASSERT_FALSE(four.isEmpty());
  ASSERT_FALSE(half.isEmpty());
  // A take-back stored before the tie existed: another ID.
  WarehousingHistoryRecord old;
  old.品番 = kItem;
  old.通し番号 = NextSerialNumber();
  old.入庫数 = 1;
  old.日付 = U("2024/05/04");
  old.種別 = 1;
  WarehousingHistoryList rows;
  ASSERT_TRUE(rows.AddWarehousingHistory(old, true));

  struct Case {
    const char* what;
    const QString& id;
    double quantity;
    bool done;
    double remaining;  // what the shipment holds after the case
  };
  // The shipments hold 6.5 pieces, 1 of which came back untied.
  const Case cases[] = {
      {"more than the shipment", four, 4.01, false, 4},
      {"part of it", four, 1.5, true, 2.5},
      {"the other shipment's are its own", half, 2.5, true, 0},
      {"the old take-back leaves the item 1.5", four, 2.51, false, 1.5},
      {"exactly what the item still holds", four, 1.5, true, 0},
      {"nothing remains", four, 0.01, false, 0},
      {"nothing remains of the other", half, 0.01, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString before = kvtest::DumpTouchedTables();
    kv::HistoryEntry entry;
    entry.quantity = c.quantity;
    entry.date = U("2024/05/10");
    entry.time = QStringLiteral("100000");
    kv::TakeBackRefusal refusal;
    const kv::HistoryWrite result = kv::RegisterTakeBack(kItem, c.id, entry, &refusal);
    EXPECT_EQ(result, c.done ? kv::HistoryWrite::Done : kv::HistoryWrite::HistoryFailed);
    if (c.done) {
      EXPECT_EQ(refusal.reason, kv::TakeBackRefusal::Reason::None);
    } else {
      EXPECT_EQ(refusal.reason, kv::TakeBackRefusal::Reason::Exceeds);
      EXPECT_EQ(refusal.remaining, c.remaining);
      EXPECT_EQ(kvtest::DumpTouchedTables(), before) << "nothing written";
    }
    EXPECT_EQ(kv::TakeBackRemaining(kItem, c.id), c.remaining);
  }
  const QStringList faults = kvtest::CheckConsistency({{kItem}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// A take-back of a shipment read from a file (which has no time) on the
// shipment's day is listed after the shipment, the running stock never
// above what was received; one dated before the shipment is refused.
TEST_F(ItemFigures, ATakeBackOfAnImportedShipmentIsListedAfterIt) {
  ASSERT_TRUE(Receive(10, 100, "2024/05/01"));
  ASSERT_TRUE(Import({U("F001"), U("10"), U("2024/05/05"), U("1000"), U("10000")}));
  ASSERT_TRUE(Reload());
  const QString imported = kvtest::Rows(U("SELECT ID FROM 販売データ WHERE 品番='F001'")).value(0);
  shown_.clear();
  const QString before = kvtest::DumpTouchedTables();
  TakeBack(imported, "1", "2024/05/04");
  EXPECT_EQ(shown_, QStringList{U("仕入日[2024/05/04]が取戻す出庫の販売日[2024/05/05]より前です。\n"
                                  "仕入日は出庫の販売日以降に設定してください。")});
  EXPECT_EQ(form_->Mode(), 11);
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);

  shown_.clear();
  form_->SalesDayEdit()->setText(U("2024/05/05"));
  form_->ReturnBtnClick();
  EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
  std::vector<std::pair<int, double>> listed;  // kind and running stock, in the history's order
  for (const MovementRow& row : form_->Movements().Rows) listed.emplace_back(row.種別, row.在庫数);
  EXPECT_EQ(listed, (std::vector<std::pair<int, double>>{{0, 10}, {2, 0}, {1, 1}}));
}

// A project whose totals an earlier version stored (the stock valued by
// its receipts, the money sums emptied by a count) has them stored by
// today's rules at its first opening, once: the project file records the
// rules, so a copy from before that record (an earlier version's backup
// put back, registered again under another symbol) is refreshed whatever
// this computer remembers of its symbol, and a project refreshed once is
// not written again when another computer opens it.
TEST_F(ItemFigures, StoredTotalsOfAnEarlierVersionAreRefreshedOnceInEveryCopyOfTheProject) {
  ASSERT_TRUE(Receive(10, 100, "2024/05/01"));
  ASSERT_TRUE(Receive(10, 200, "2024/05/02"));
  ASSERT_FALSE(Ship(5, 150, 15, 750, 175, "2024/05/03").isEmpty());
  const QString all = U("SELECT * FROM 在庫データ ORDER BY 品番");
  const QStringList today = kvtest::Rows(all);
  const QString old = U("UPDATE 在庫データ SET 在庫金額=2500,販売価格=150,手数料=NULL,振込金額=NULL,粗利=NULL "
                        "WHERE 品番='F001'");
  // The file as the earlier version left it: its totals, and a VERSION
  // without the record of their rules.
  for (const char* sql : {"DROP TABLE VERSION", "CREATE TABLE VERSION (VERSION INTEGER)",
                          "INSERT INTO VERSION (VERSION) VALUES (45)"})
    ASSERT_TRUE(kv::TheDatabase().ExecuteAccepted(U(sql))) << sql;
  ASSERT_TRUE(kv::TheDatabase().Execute(old));
  const QStringList written = kvtest::Rows(all);
  ASSERT_NE(written, today);
  // The earlier version marked the project refreshed on this computer,
  // under its symbol.
  WriteSystemSetting(CurrentProject.Symbol + U("-在庫集計"), U("2"));
  kvtest::CloseMovementProject();
  const QString file = DbPath();
  const QString backup = tmp_.filePath(QStringLiteral("backup.mdb"));
  ASSERT_TRUE(QFile::copy(file, backup));
  const QString settings = kv::SettingsFilePath();
  const QString elsewhere = tmp_.filePath(QStringLiteral("elsewhere/Ferrowyn/Morvane.ini"));

  struct Case {
    const char* what;
    bool backupPutBack;
    bool otherComputer;
    const char* symbol;
    bool refreshed;
  };
  const Case cases[] = {
      {"the earlier version's file opened here", false, false, "MVTEST", true},
      {"refreshed once, opened on another computer", false, true, "MVTEST", false},
      {"its backup put back", true, false, "MVTEST", true},
      {"its backup put back and registered under another symbol", true, false, "MVOLD", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.backupPutBack) {
      ASSERT_TRUE(QFile::remove(file));
      ASSERT_TRUE(QFile::copy(backup, file));
    }
    kv::SetSettingsFilePath(c.otherComputer ? elsewhere : settings);
    ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir(), U(c.symbol)));
    EXPECT_EQ(kvtest::Rows(all), c.refreshed ? today : written);
    // Written wrong again, as a refreshed project does not write them:
    // the next case sees whether its opening stores them anew.
    ASSERT_TRUE(kv::TheDatabase().Execute(old));
    kvtest::CloseMovementProject();
    kv::SetSettingsFilePath(settings);
  }
  // A file whose totals were stored by the rules before take-backs counted
  // as returned sales is refreshed once more.
  ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
  ASSERT_TRUE(kv::TheDatabase().Execute(old));
  ASSERT_TRUE(kv::TheDatabase().ExecuteAccepted(U("UPDATE VERSION SET 集計規則=2")));
  kvtest::CloseMovementProject();
  ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
  EXPECT_EQ(kvtest::Rows(all), today);
}

}  // namespace
