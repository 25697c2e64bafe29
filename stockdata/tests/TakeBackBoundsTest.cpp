// Take-backs stay within their shipment whatever is written afterwards: a
// shipment whose pieces came back is neither cancelled nor lowered below
// them nor dated after them, take-backs without a tie to their shipment
// are bounded by the item's shipments together, a take-back reads its
// shipment again under the write lock (another running copy's cancel or
// change included), and it comes after its shipment in the history.
#include <gtest/gtest.h>

#include "HistoryMovementWrites.h"
#include "MovementData.h"
#include "RowStatements.h"
#include "SalesDataList.h"
#include "ShipmentWrites.h"
#include "StockItemStore.h"
#include "StockRecord.h"
#include "TSLtabCL.h"
#include "TakeBackBounds.h"
#include "UserPassword.h"
#include "WarehousingHistoryList.h"
#include "Wshistorydef.h"
#include "yxDAODataBase.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

const QString kItem = QStringLiteral("T001");

QString Scalar(const QString& sql) {
  TSLtabCL table;
  if (!table.LoadQueryW(kv::TheDatabase(), sql, true) || table.GetRowCount() < 1) return QStringLiteral("<none>");
  return QString::fromStdString(table.GetCell(1, 1));
}

double Stock() { return Scalar(U("SELECT 在庫数 FROM 在庫データ WHERE 品番='T001'")).toDouble(); }

kv::HistoryEntry Entry(double quantity, const char* date, const char* time = "120000") {
  kv::HistoryEntry entry;
  entry.quantity = quantity;
  entry.date = U(date);
  entry.time = U(time);
  return entry;
}

// The shipment row as stored.
SalesDataRecord StoredShipment(const QString& id) {
  SalesDataList sales;
  if (sales.QueryGoodsTurnOnly(kItem))
    for (const SalesDataRecord& s : sales.Records())
      if (s.ID == id) return s;
  return {};
}

// A take-back stored the way an earlier version wrote it: no tie to its
// shipment.
bool AddUntiedTakeBack(double quantity, const char* date) {
  WarehousingHistoryRecord row;
  WarehousingHistoryRecordInit(row);
  row.品番 = kItem;
  row.通し番号 = NextSerialNumber();
  row.入庫数 = quantity;
  row.日付 = U(date);
  row.時刻 = U("130000");
  row.種別 = kv::Stored(kv::MovementKind::TakeBack);
  WarehousingHistoryList rows;
  StockRecord item;
  StockRecordInitGoodsTurn(item, kItem);
  return rows.AddWarehousingHistory(row, true) && UpdateStockTotals(item, true);
}

class TakeBackBounds : public kvtest::MovementDataTest {
 protected:
  // The item received `received` on 2024/05/01 and shipped `shipped` on
  // 2024/05/02 at 10:00.
  void Prepare(double received, double shipped) {
    ASSERT_TRUE(kvtest::AddItem(kItem, U("取戻の品")));
    ASSERT_TRUE(kvtest::AddReceipt(kItem, received, U("2024/05/01")));
    shipment_ = kvtest::AddPricedShipment(kItem, shipped, {300, 0, 300 * shipped, 200 * shipped}, U("2024/05/02"));
    ASSERT_FALSE(shipment_.isEmpty());
    ASSERT_EQ(Stock(), received - shipped);
  }

  // The shipment changed as the shipping window changes it.
  kv::ShipmentWrite Change(double quantity, const char* date, kv::ShipmentHold* hold) {
    SalesDataRecord record = StoredShipment(shipment_);
    record.出庫数 = quantity;
    record.販売日 = U(date);
    StockRecord item;
    return kv::ChangeSalesRow(record, item, hold);
  }
  kv::ShipmentWrite Cancel(kv::ShipmentHold* hold) {
    StockRecord item;
    return kv::DeleteSalesRow(kItem, shipment_, item, hold);
  }

  QString shipment_;
};

// Only an ID made from a shipment can tie a take-back to it; the summaries
// read no shipment for the others.
TEST(TakeBackTie, OnlyAnIdMadeFromAShipmentMayTieATakeBack) {
  const QString tied = kv::TakeBackRowId(U("{A1B2C3D4-0000-4000-8000-000000000001}"), 7);
  const struct {
    QString id;
    bool mayBeTied;
  } cases[] = {
      {tied, true},
      {tied.toLower(), true},
      {kv::TakeBackRowId(QString(), 7), false},  // a shipment without an ID gets a new GUID
      {kv::NewRowId(), false},
      {U("{0000002A-0000-4000-8000-00000000002A}"), false},
      {U(""), false},
      {U("not a guid"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::MayBeTakenBackFromAShipment(c.id), c.mayBeTied) << c.id.toStdString();
  EXPECT_TRUE(kv::TakenBackFrom(tied, 7, U("{A1B2C3D4-0000-4000-8000-000000000001}")));
  EXPECT_FALSE(kv::TakenBackFrom(tied, 8, U("{A1B2C3D4-0000-4000-8000-000000000001}")));
}

// Receive 50, ship 3, take back 2: the shipment stays as long as its
// take-back, never below 2 pieces and never dated after it; each refusal
// names the take-back, writes nothing, and the window's check before its
// question says the same.
TEST_F(TakeBackBounds, AShipmentIsNeitherCancelledNorLoweredNorMovedPastItsTakeBacks) {
  Prepare(50, 3);
  ASSERT_EQ(kv::RegisterTakeBack(kItem, shipment_, Entry(2, "2024/05/03")), kv::HistoryWrite::Done);
  ASSERT_EQ(Stock(), 49);
  using Reason = kv::ShipmentHold::Reason;
  struct Case {
    const char* what;
    bool cancel;
    double quantity;
    const char* date;
    Reason reason;  // None: written
  };
  const Case cases[] = {
      {"cancelled", true, 0, "", Reason::TakenBack},
      {"lowered below what came back", false, 1, "2024/05/02", Reason::TakenBack},
      {"moved past its take-back", false, 3, "2024/05/04", Reason::TakenBackEarlier},
      {"lowered to what came back", false, 2, "2024/05/02", Reason::None},
      {"moved to the take-back's day, before its time", false, 2, "2024/05/03", Reason::None},
      {"raised again", false, 3, "2024/05/02", Reason::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString before = kvtest::DumpTouchedTables();
    SalesDataRecord changed;
    changed.出庫数 = c.quantity;
    changed.販売日 = U(c.date);
    changed.時刻 = StoredShipment(shipment_).時刻;
    const kv::ShipmentHold asked = kv::HoldOnShipment(kItem, shipment_, c.cancel ? nullptr : &changed);
    EXPECT_EQ(asked.reason, c.reason);
    kv::ShipmentHold hold;
    const kv::ShipmentWrite result = c.cancel ? Cancel(&hold) : Change(c.quantity, c.date, &hold);
    EXPECT_EQ(hold.reason, c.reason);
    if (c.reason == Reason::None) {
      EXPECT_EQ(result, kv::ShipmentWrite::Done);
      EXPECT_EQ(Stock(), 50 - c.quantity + 2);
      continue;
    }
    EXPECT_EQ(result, kv::ShipmentWrite::Held);
    EXPECT_EQ(kvtest::DumpTouchedTables(), before) << "nothing written";
    ASSERT_EQ(hold.takeBacks.size(), 1u);
    EXPECT_EQ(hold.takeBacks[0].日付, U("2024/05/03"));
    const QString message = kv::ShipmentHoldMessage(hold, c.cancel, &changed);
    EXPECT_TRUE(message.contains(U("・2024/05/03 取戻 入庫数[2]"))) << message.toStdString();
  }

  // Once its take-back is cancelled, the shipment goes.
  const QString takeBack = Scalar(U("SELECT ID FROM 入庫履歴 WHERE 種別=1"));
  ASSERT_EQ(kv::DeleteReceivingRow(kItem, takeBack, kv::MovementKind::TakeBack), kv::HistoryWrite::Done);
  kv::ShipmentHold hold;
  EXPECT_EQ(Cancel(&hold), kv::ShipmentWrite::Done);
  EXPECT_EQ(Stock(), 50);
  const QStringList faults = kvtest::CheckConsistency({{kItem}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// Take-backs stored before the tie count against the item's shipments
// together: of a shipment of 4 whose 2 came back that way only 2 more come
// back (stock 10 of 10 received), and the shipment is not cancelled or
// lowered below them.
// A take-back returns pieces: the write itself refuses 0, a quantity that
// is 0 at the four decimals stored, and below, whoever calls it; nothing is
// written.
TEST_F(TakeBackBounds, TheWriteItselfRefusesZeroPiecesOrFewer) {
  Prepare(10, 4);
  const QString before = kvtest::DumpTouchedTables();
  for (const double quantity : {0.0, 0.00001, -1.0}) {
    SCOPED_TRACE(quantity);
    kv::TakeBackRefusal why;
    EXPECT_EQ(kv::RegisterTakeBack(kItem, shipment_, Entry(quantity, "2024/05/03"), &why),
              kv::HistoryWrite::HistoryFailed);
    EXPECT_EQ(why.reason, kv::TakeBackRefusal::Reason::NoPieces);
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  }
  // The least a quantity holds is taken back.
  EXPECT_EQ(kv::RegisterTakeBack(kItem, shipment_, Entry(0.0001, "2024/05/03")), kv::HistoryWrite::Done);
}

TEST_F(TakeBackBounds, UntiedTakeBacksAreBoundedByTheItemsShipmentsTogether) {
  Prepare(10, 4);
  ASSERT_TRUE(AddUntiedTakeBack(2, "2024/05/03"));
  ASSERT_EQ(Stock(), 8);
  EXPECT_EQ(kv::TakeBackRemaining(kItem, shipment_), 2);

  kv::TakeBackRefusal refusal;
  EXPECT_EQ(kv::RegisterTakeBack(kItem, shipment_, Entry(4, "2024/05/04"), &refusal), kv::HistoryWrite::HistoryFailed);
  EXPECT_EQ(refusal.reason, kv::TakeBackRefusal::Reason::Exceeds);
  EXPECT_EQ(refusal.remaining, 2);
  EXPECT_EQ(Stock(), 8);

  using Reason = kv::ShipmentHold::Reason;
  kv::ShipmentHold hold;
  EXPECT_EQ(Cancel(&hold), kv::ShipmentWrite::Held);
  EXPECT_EQ(hold.reason, Reason::ItemTakenBack);
  EXPECT_EQ(hold.takenBack, 2);
  EXPECT_EQ(hold.holds, 0);
  ASSERT_EQ(hold.takeBacks.size(), 1u);
  EXPECT_EQ(hold.takeBacks[0].入庫数, 2);
  EXPECT_EQ(Change(1, "2024/05/02", &hold), kv::ShipmentWrite::Held);
  EXPECT_EQ(hold.reason, Reason::ItemTakenBack);

  EXPECT_EQ(kv::RegisterTakeBack(kItem, shipment_, Entry(2, "2024/05/04"), &refusal), kv::HistoryWrite::Done);
  EXPECT_EQ(Stock(), 10);
  EXPECT_EQ(kv::TakeBackRemaining(kItem, shipment_), 0);
  // Its own take-back now holds 2 of the 4; the old ones the other 2.
  EXPECT_EQ(Change(3, "2024/05/02", &hold), kv::ShipmentWrite::Held);
  EXPECT_EQ(hold.reason, Reason::ItemTakenBack);
  EXPECT_EQ(Change(1, "2024/05/02", &hold), kv::ShipmentWrite::Held);
  EXPECT_EQ(hold.reason, Reason::TakenBack);
  const QStringList faults = kvtest::CheckConsistency({{kItem}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// A shipment stored without an ID, or under an ID another of the item's
// shipments holds too, is held by the row its key names (its serial
// number): of 4 and 1 pieces with 2 taken back untied, the 1 may go but not
// the 4, whichever of them the table holds first; without an ID the 4 are
// held as well. The window's check and the write say the same.
TEST_F(TakeBackBounds, AShipmentKnownByItsSerialNumberIsHeldAsThatRow) {
  Prepare(10, 4);
  ASSERT_TRUE(kvtest::AddShipmentRow(kItem, 1, U("2024/05/02")));
  ASSERT_TRUE(AddUntiedTakeBack(2, "2024/05/03"));
  const auto serialOf = [](double pieces) {
    return Scalar(U("SELECT 通し番号 FROM 販売データ WHERE 品番='T001' AND 出庫数=") + QString::number(pieces)).toInt();
  };
  using Reason = kv::ShipmentHold::Reason;
  const struct {
    const char* what;
    const char* id;   // the ID both shipments are stored under
    double pieces;    // the one cancelled
    Reason reason;    // None: it goes
  } cases[] = {
      {"the 4 without an ID", "", 4, Reason::ItemTakenBack},
      {"the 4 under a shared ID", "X", 4, Reason::ItemTakenBack},
      {"the 1 under a shared ID", "X", 1, Reason::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(kv::TheDatabase().Execute(U("UPDATE 販売データ SET ID='") + U(c.id) + U("' WHERE 品番='T001'")));
    const kv::MovementKey key(U(c.id), serialOf(c.pieces));
    EXPECT_EQ(kv::HoldOnShipment(kItem, key, nullptr).reason, c.reason);
    kv::ShipmentHold hold;
    StockRecord item;
    const kv::ShipmentWrite result = kv::DeleteSalesRow(kItem, key, item, &hold);
    EXPECT_EQ(hold.reason, c.reason);
    if (c.reason == Reason::None) {
      EXPECT_EQ(result, kv::ShipmentWrite::Done);
      EXPECT_EQ(Scalar(U("SELECT GROUP_CONCAT(出庫数) FROM 販売データ WHERE 品番='T001'")), U("4"));
      continue;
    }
    EXPECT_EQ(result, kv::ShipmentWrite::Held);
    EXPECT_EQ(hold.takenBack, 2);
  }
  // The shipment that stays holds the take-back.
  const QStringList faults = kvtest::CheckConsistency({{kItem}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// A take-back dated before its shipment is refused; one on the shipment's
// day comes after it in the history: with its time when that does, else
// without one, after every shipment of the day (a shipment read from a
// file has no time).
TEST_F(TakeBackBounds, ATakeBackComesAfterItsShipmentInTheHistory) {
  Prepare(50, 3);
  struct Case {
    const char* what;
    const char* shipmentTime;
    const char* date;
    const char* time;
    bool done;
    const char* storedTime;
  };
  const Case cases[] = {
      {"dated before the shipment", "100000", "2024/05/01", "120000", false, ""},
      {"a later day", "100000", "2024/05/05", "080000", true, "080000"},
      {"the same day, later", "100000", "2024/05/02", "120000", true, "120000"},
      {"the same day, earlier", "100000", "2024/05/02", "080000", true, ""},
      {"the same day, the same time", "100000", "2024/05/02", "100000", true, ""},
      {"a shipment without a time", "", "2024/05/02", "120000", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(kv::TheDatabase().Execute(
        U("UPDATE 販売データ SET 時刻='%1' WHERE 品番='T001'").arg(U(c.shipmentTime))));
    const QString before = kvtest::DumpTouchedTables();
    kv::TakeBackRefusal refusal;
    const kv::HistoryWrite result = kv::RegisterTakeBack(kItem, shipment_, Entry(0.5, c.date, c.time), &refusal);
    if (!c.done) {
      EXPECT_EQ(result, kv::HistoryWrite::HistoryFailed);
      EXPECT_EQ(refusal.reason, kv::TakeBackRefusal::Reason::DatedBefore);
      EXPECT_EQ(refusal.shipmentDate, U("2024/05/02"));
      EXPECT_EQ(kvtest::DumpTouchedTables(), before) << "nothing written";
      continue;
    }
    ASSERT_EQ(result, kv::HistoryWrite::Done);
    const QStringList written = kvtest::Rows(U("SELECT ID,日付,時刻 FROM 入庫履歴 WHERE 種別=1"));
    ASSERT_EQ(written.size(), 1);
    const QStringList cells = written[0].split(QLatin1Char('\t'));
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[2], U(c.storedTime));
    MovementRow sold, back;
    sold.Side = 1;
    sold.種別 = 2;
    sold.日付 = U("2024/05/02");
    sold.時刻 = U(c.shipmentTime);
    back.種別 = 1;
    back.日付 = cells[1];
    back.時刻 = cells[2];
    EXPECT_TRUE(kv::MovementRowDayOrderBefore(sold, back));
    EXPECT_FALSE(kv::MovementRowDayOrderBefore(back, sold));
    ASSERT_EQ(kv::DeleteReceivingRow(kItem, cells[0], kv::MovementKind::TakeBack), kv::HistoryWrite::Done);
  }
}

// Two running copies: another copy cancels or lowers the shipment while
// this one's take-back window still shows it; the take-back, reading the
// shipment again under the write lock, is refused and writes nothing. The
// other way round, the other copy's cancel of a shipment this copy took
// pieces back from is refused.
class TakeBackCopies : public kvtest::MovementProcessTest {
 protected:
  void SetUp() override {
    MovementProcessTest::SetUp();
    ASSERT_TRUE(kvtest::AddItem(kItem, U("取戻の品")));
    ASSERT_TRUE(kvtest::AddReceipt(kItem, 50, U("2024/05/01")));
    ASSERT_FALSE(kvtest::AddPricedShipment(kItem, 3, {100, 0, 300, 0}, U("2024/05/02")).isEmpty());
    PrepareBefore();
  }
};

TEST_F(TakeBackCopies, ATakeBackReadsItsShipmentAgainUnderTheWriteLock) {
  struct Case {
    const char* what;
    const char* other;      // what the other copy does first
    double takeBack;        // then this copy
    kv::TakeBackRefusal::Reason refused;
    double stock;
  };
  const Case cases[] = {
      {"the shipment cancelled", "cancel-shipment", 2, kv::TakeBackRefusal::Reason::ShipmentGone, 50},
      {"the shipment lowered to 1", "lower-shipment", 2, kv::TakeBackRefusal::Reason::Exceeds, 49},
      {"the shipment lowered to 1, 1 taken back", "lower-shipment", 1, kv::TakeBackRefusal::Reason::None, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreBefore();
    ASSERT_TRUE(kvtest::OpenProjectData(ProjectDir()));
    // This copy's window holds the shipment.
    const QString shipment = Scalar(U("SELECT ID FROM 販売データ WHERE 品番='T001'"));
    EXPECT_EQ(kv::CheckTakeBack(kItem, shipment, c.takeBack, U("2024/05/03")).reason,
              kv::TakeBackRefusal::Reason::None);
    const kvtest::HelperRun other = RunHelper(U(c.other), kItem, 1);
    ASSERT_EQ(other.exitCode, 0) << other.output.toStdString();
    const QString before = kvtest::DumpTouchedTables();
    kv::TakeBackRefusal refusal;
    const kv::HistoryWrite result = kv::RegisterTakeBack(kItem, shipment, Entry(c.takeBack, "2024/05/03"), &refusal);
    EXPECT_EQ(refusal.reason, c.refused);
    if (c.refused == kv::TakeBackRefusal::Reason::None) {
      EXPECT_EQ(result, kv::HistoryWrite::Done);
    } else {
      EXPECT_EQ(result, kv::HistoryWrite::HistoryFailed);
      EXPECT_EQ(kvtest::DumpTouchedTables(), before) << "nothing written";
    }
    if (c.refused == kv::TakeBackRefusal::Reason::Exceeds) {
      EXPECT_EQ(refusal.remaining, 1);
    }
    EXPECT_EQ(Stock(), c.stock);
    const QStringList faults = kvtest::CheckConsistency({{kItem}});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    kvtest::CloseMovementProject();
  }
}

TEST_F(TakeBackCopies, AnotherCopyNeitherCancelsNorLowersAShipmentWhosePiecesCameBack) {
  for (const char* other : {"cancel-shipment", "lower-shipment"}) {
    SCOPED_TRACE(other);
    RestoreBefore();
    ASSERT_TRUE(kvtest::OpenProjectData(ProjectDir()));
    const QString shipment = Scalar(U("SELECT ID FROM 販売データ WHERE 品番='T001'"));
    ASSERT_EQ(kv::RegisterTakeBack(kItem, shipment, Entry(2, "2024/05/03")), kv::HistoryWrite::Done);
    const QString before = kvtest::DumpTouchedTables();
    kvtest::CloseMovementProject();
    const kvtest::HelperRun run = RunHelper(U(other), kItem, 1);
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    ASSERT_TRUE(kvtest::OpenProjectData(ProjectDir()));
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
    EXPECT_EQ(Stock(), 49);
    kvtest::CloseMovementProject();
  }
}

}  // namespace
