// A movement stored without an ID (older and imported project files hold
// such rows), or under an ID that another row holds too, is changed or
// deleted by its item and serial number when those name it alone, and is
// refused otherwise: no write reaches another item's row or another row of
// the item. Every writer that changes or deletes a row of 販売データ or
// 入庫履歴 is run on such rows, and so is a take-back from such a shipment,
// which is tied to it by its item alone.
#include <gtest/gtest.h>

#include <functional>

#include "HistoryMovementWrites.h"
#include "MovementData.h"
#include "MovementKeys.h"
#include "MovementKind.h"
#include "SalesDataList.h"
#include "ShipmentWrites.h"
#include "SqlQuote.h"
#include "StockItemStore.h"
#include "StockRecord.h"
#include "TakeBackBounds.h"
#include "UserPassword.h"
#include "Wshistorydef.h"
#include "yxDAODataBase.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

using Kind = kv::MovementKind;

// The stored row of a movement as a window's history shows it.
struct Stored {
  int side;  // 1 販売データ, 0 入庫履歴
  QString goodsTurn, id;
  std::int32_t serial;
  Kind kind;
  double quantity;
  QString date;
};

QString Table(int side) { return side == 1 ? U("販売データ") : U("入庫履歴"); }

// Inserted as an older file holds it: the ID as given ("" for none).
bool Insert(const Stored& row) {
  const QString serial = kv::IsUnsetInt(row.serial) ? U("NULL") : QString::number(row.serial);
  const QString quantity = QString::number(row.quantity);
  const QString values = kv::SqlQuote(row.goodsTurn) + u',' + kv::SqlQuote(row.id) + u',' + serial + u',' +
                         QString::number(kv::Stored(row.kind)) + u',' + quantity + u',' + kv::SqlQuote(row.date);
  const QString sql = row.side == 1
                          ? U("INSERT INTO 販売データ (品番,ID,通し番号,種別,出庫数,販売日) VALUES (") + values + u')'
                          : U("INSERT INTO 入庫履歴 (品番,ID,通し番号,種別,入庫数,日付) VALUES (") + values + u')';
  if (!kv::TheDatabase().Execute(sql)) return false;
  StockRecord item;
  StockRecordInitGoodsTurn(item, row.goodsTurn);
  return UpdateStockTotals(item, true);
}

MovementRow Shown(const Stored& row) {
  MovementRow shown;
  shown.Side = row.side;
  shown.種別 = kv::Stored(row.kind);
  shown.品番 = row.goodsTurn;
  shown.ID = row.id;
  shown.通し番号 = row.serial;
  shown.日付 = row.date;
  return shown;
}

// The item's rows of the movement's table, as stored.
QStringList RowsOf(int side, const QString& goodsTurn) {
  const QString quantity = side == 1 ? U("出庫数") : U("入庫数");
  return kvtest::Rows(U("SELECT ID,通し番号,種別,") + quantity + U(" FROM ") + Table(side) +
                      U(" WHERE 品番=") + kv::SqlQuote(goodsTurn) + U(" ORDER BY 通し番号"));
}

kv::HistoryEntry Entry(double quantity) {
  kv::HistoryEntry entry;
  entry.quantity = quantity;
  entry.date = U("2024/05/20");
  entry.time = U("120000");
  return entry;
}

// Each writer as its window runs it on the chosen movement; true when it
// wrote.
struct Writer {
  const char* name;
  int side;
  Kind kind;
  bool deletes;  // else it changes the row's quantity to 9
  std::function<bool(const MovementRow& row)> write;
};

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"出庫取消", 1, Kind::Shipment, true,
       [](const MovementRow& row) {
         StockRecord item;
         return kv::DeleteSalesRow(row.品番, kv::KeyOf(row), item) == kv::ShipmentWrite::Done;
       }},
      {"出庫変更", 1, Kind::Shipment, false,
       [](const MovementRow& row) {
         SalesDataRecord record;
         SalesDataRecordInitGoodsTurn(record, row.品番);
         record.ID = row.ID;
         record.通し番号 = row.通し番号;
         record.出庫数 = 9;
         record.販売日 = row.日付;
         record.種別 = row.種別;
         StockRecord item;
         return kv::ChangeSalesRow(record, item) == kv::ShipmentWrite::Done;
       }},
      {"入庫取消", 0, Kind::Receipt, true,
       [](const MovementRow& row) {
         return kv::DeleteReceivingRow(row.品番, kv::KeyOf(row), Kind::Receipt) == kv::HistoryWrite::Done;
       }},
      {"入庫変更", 0, Kind::Receipt, false,
       [](const MovementRow& row) {
         return kv::ChangeReceiving(row.品番, kv::KeyOf(row), Entry(9)) == kv::HistoryWrite::Done;
       }},
      {"還元取消", 0, Kind::Restored, true,
       [](const MovementRow& row) {
         return kv::DeleteReceivingRow(row.品番, kv::KeyOf(row), Kind::Restored) == kv::HistoryWrite::Done;
       }},
      {"取戻取消", 0, Kind::TakeBack, true,
       [](const MovementRow& row) {
         return kv::DeleteReceivingRow(row.品番, kv::KeyOf(row), Kind::TakeBack) == kv::HistoryWrite::Done;
       }},
      {"棚卸取消", 0, Kind::StockTaking, true,
       [](const MovementRow& row) {
         return kv::CancelStockCount(row.品番, kv::KeyOf(row)) == kv::HistoryWrite::Done;
       }},
      {"合成取消", 0, Kind::Composed, true,
       [](const MovementRow& row) {
         return kv::CancelSynthesisRow(row.品番, kv::KeyOf(row)) == kv::HistoryWrite::Done;
       }},
  };
  return writers;
}

class UnkeyedMovements : public kvtest::MovementDataTest {
 protected:
  // Two items, each received 20 on 2024/05/01 (the shipments need stock).
  void AddItems(const QString& a, const QString& b) {
    for (const QString& item : {a, b}) {
      ASSERT_TRUE(kvtest::AddItem(item, U("名前のない履歴の品")));
      ASSERT_TRUE(kvtest::AddReceipt(item, 20, U("2024/05/01")));
    }
  }
  // A pair of item numbers of its own for each case.
  std::pair<QString, QString> NextItems() {
    const QString stem = QString::number(++cases_);
    return {U("A") + stem, U("B") + stem};
  }
  int cases_ = 0;
};

// Rows of two items stored without an ID, or under the same ID: the row
// chosen is written by its item and serial number, the other item's row
// stays as it was.
TEST_F(UnkeyedMovements, AWriteTouchesTheChosenRowAndNoOtherItems) {
  for (const Writer& writer : Writers()) {
    for (const char* id : {"", "{SAME-ID-IN-BOTH}"}) {
      SCOPED_TRACE(testing::Message() << writer.name << " ID[" << id << "]");
      const auto [a, b] = NextItems();
      AddItems(a, b);
      const Stored chosen{writer.side, a, U(id), NextSerialNumber(), writer.kind, 3, U("2024/05/10")};
      const Stored other{writer.side, b, U(id), NextSerialNumber(), writer.kind, 3, U("2024/05/10")};
      ASSERT_TRUE(Insert(chosen));
      ASSERT_TRUE(Insert(other));
      const QStringList otherBefore = RowsOf(writer.side, b);
      const QStringList chosenBefore = RowsOf(writer.side, a);
      ASSERT_FALSE(kv::IsUnkeyed(Shown(chosen)));

      EXPECT_TRUE(writer.write(Shown(chosen)));
      EXPECT_EQ(RowsOf(writer.side, b), otherBefore);
      const QStringList chosenAfter = RowsOf(writer.side, a);
      if (writer.deletes) {
        EXPECT_EQ(chosenAfter.size(), chosenBefore.size() - 1) << chosenAfter.join(u'|').toStdString();
      } else {
        ASSERT_EQ(chosenAfter.size(), chosenBefore.size());
        EXPECT_NE(chosenAfter, chosenBefore);
        EXPECT_TRUE(chosenAfter.join(u'|').contains(U("\t9"))) << chosenAfter.join(u'|').toStdString();
      }
      const QStringList faults = kvtest::CheckConsistency({{a, b}});
      EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
  }
}

// A row that neither its ID nor its item and serial number name alone (two
// rows of the item without an ID under one serial number, or none) is
// refused: nothing is written, and the windows can tell before they ask.
TEST_F(UnkeyedMovements, ARowNoKeyNamesAloneIsRefusedAndNothingIsWritten) {
  for (const Writer& writer : Writers()) {
    for (const bool withSerial : {true, false}) {
      SCOPED_TRACE(testing::Message() << writer.name << (withSerial ? " one serial twice" : " no serial"));
      const auto [a, b] = NextItems();
      AddItems(a, b);
      const std::int32_t serial = withSerial ? NextSerialNumber() : kv::kUnsetInt;
      const Stored chosen{writer.side, a, QString(), serial, writer.kind, 3, U("2024/05/10")};
      const Stored twin{writer.side, a, QString(), serial, writer.kind, 4, U("2024/05/11")};
      ASSERT_TRUE(Insert(chosen));
      if (withSerial) {
        ASSERT_TRUE(Insert(twin));
      }
      ASSERT_TRUE(Insert({writer.side, b, QString(), NextSerialNumber(), writer.kind, 3, U("2024/05/10")}));
      EXPECT_TRUE(kv::IsUnkeyed(Shown(chosen)));
      const QString before = kvtest::DumpTouchedTables();
      EXPECT_FALSE(writer.write(Shown(chosen)));
      EXPECT_EQ(kvtest::DumpTouchedTables(), before);
    }
  }
}

// A shipment with money as an older file holds it; `idSql` is its ID as
// SQL ('' , NULL or a quoted text), `serial` NULL when unset.
bool InsertShipment(const QString& goodsTurn, const QString& idSql, std::int32_t serial) {
  const QString serialSql = kv::IsUnsetInt(serial) ? U("NULL") : QString::number(serial);
  if (!kv::TheDatabase().Execute(
          U("INSERT INTO 販売データ (品番,ID,通し番号,種別,出庫数,販売価格,手数料,振込金額,粗利,販売日,時刻) VALUES (") +
          kv::SqlQuote(goodsTurn) + u',' + idSql + u',' + serialSql + U(",2,4,500,10,1960,1560,'2024/05/10','100000')")))
    return false;
  StockRecord item;
  StockRecordInitGoodsTurn(item, goodsTurn);
  return UpdateStockTotals(item, true);
}

// A take-back from a shipment stored without an ID ('' or NULL) or under an
// ID that another item's shipment holds too is written from the shipment's
// full key: one without an ID takes one first (its row, by its engine row
// id), the take-back is tied to it and holds its shares, and the other
// item's rows stay as they were. One that no key names alone among its
// item's rows, or whose ID another shipment of the item holds too, is
// refused, by the check the window asks before its question and by the
// write, and nothing is written.
TEST_F(UnkeyedMovements, ATakeBackIsTiedToItsShipmentByItsItemOrRefused) {
  using Reason = kv::TakeBackRefusal::Reason;
  struct Case {
    const char* what;
    const char* idSql;       // the chosen shipment's ID
    const char* otherIdSql;  // the other item's shipment's ID
    bool withSerial;
    const char* twinIdSql;   // a second shipment of the chosen item; null for none
    bool twinSameSerial;
    Reason reason;
  };
  const Case cases[] = {
      {"ID ''", "''", "''", true, nullptr, false, Reason::None},
      {"ID NULL", "NULL", "NULL", true, nullptr, false, Reason::None},
      {"ID another item's shipment holds", "'{SHARED}'", "'{SHARED}'", true, nullptr, false, Reason::None},
      {"ID another item's shipment holds, no serial", "'{SHARED}'", "'{SHARED}'", false, nullptr, false,
       Reason::None},
      {"ID '' beside another of the item", "''", "''", true, "''", false, Reason::None},
      {"ID '' without a serial", "''", "''", false, nullptr, false, Reason::Unkeyed},
      {"ID '' under a serial the item holds twice", "''", "''", true, "''", true, Reason::Unkeyed},
      {"ID another shipment of the item holds", "'{SHARED}'", "'{OTHER}'", true, "'{SHARED}'", false,
       Reason::Unkeyed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [a, b] = NextItems();
    AddItems(a, b);
    const std::int32_t serial = c.withSerial ? NextSerialNumber() : kv::kUnsetInt;
    ASSERT_TRUE(InsertShipment(a, U(c.idSql), serial));
    const QString chosenRow =
        kvtest::Rows(U("SELECT rowid FROM 販売データ WHERE 品番=") + kv::SqlQuote(a)).value(0);
    if (c.twinIdSql) {
      ASSERT_TRUE(InsertShipment(a, U(c.twinIdSql), c.twinSameSerial ? serial : NextSerialNumber()));
    }
    ASSERT_TRUE(InsertShipment(b, U(c.otherIdSql), NextSerialNumber()));
    const QStringList other = {RowsOf(1, b).join(u'|'), RowsOf(0, b).join(u'|')};
    const QString idBefore = kvtest::Rows(U("SELECT ID FROM 販売データ WHERE rowid=") + chosenRow).value(0);
    const kv::MovementKey key(idBefore, serial);
    const QString before = kvtest::DumpTouchedTables();

    EXPECT_EQ(kv::CheckTakeBack(a, key, 1, U("2024/05/20")).reason, c.reason) << "asked before the question";
    kv::TakeBackRefusal refusal;
    QString tiedTo;
    const kv::HistoryWrite result = kv::RegisterTakeBack(a, key, Entry(1), &refusal, &tiedTo);
    EXPECT_EQ(refusal.reason, c.reason);
    if (c.reason != Reason::None) {
      EXPECT_EQ(result, kv::HistoryWrite::HistoryFailed);
      EXPECT_EQ(kvtest::DumpTouchedTables(), before) << "nothing written";
      continue;
    }
    ASSERT_EQ(result, kv::HistoryWrite::Done);
    const QString idAfter = kvtest::Rows(U("SELECT ID FROM 販売データ WHERE rowid=") + chosenRow).value(0);
    EXPECT_EQ(tiedTo, idAfter);
    if (idBefore.isEmpty()) {
      EXPECT_FALSE(idAfter.isEmpty()) << "the shipment takes an ID to tie its take-backs to";
    } else {
      EXPECT_EQ(idAfter, idBefore);
    }
    const QStringList takeBack = kvtest::Rows(U("SELECT ID,通し番号,入庫数 FROM 入庫履歴 WHERE 種別=1 AND 品番=") +
                                              kv::SqlQuote(a));
    ASSERT_EQ(takeBack.size(), 1);
    const QStringList cells = takeBack.front().split(u'\t');
    EXPECT_TRUE(kv::TakenBackFrom(cells.value(0), cells.value(1).toInt(), idAfter)) << takeBack.front().toStdString();
    EXPECT_EQ(cells.value(2), U("1"));
    EXPECT_EQ((QStringList{RowsOf(1, b).join(u'|'), RowsOf(0, b).join(u'|')}), other);
    const QStringList faults = kvtest::CheckConsistency({{a, b}});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  }
}

// A take-back's shares are stored on its own row: a receipt of another
// item stored under the take-back's ID (a copied file) keeps its figures
// when the take-back's shares follow the item's 原価.
TEST_F(UnkeyedMovements, ATakeBacksSharesAreStoredOnItsOwnRowOnly) {
  const auto [a, b] = NextItems();
  AddItems(a, b);
  const QString shipment = kvtest::AddPricedShipment(a, 4, {500, 10, 1960, 1560}, U("2024/05/10"));
  ASSERT_FALSE(shipment.isEmpty());
  ASSERT_TRUE(kvtest::TakeBack(a, shipment, 1, U("2024/05/20")));
  const QString takeBackId =
      kvtest::Rows(U("SELECT ID FROM 入庫履歴 WHERE 種別=1 AND 品番=") + kv::SqlQuote(a)).value(0);
  ASSERT_FALSE(takeBackId.isEmpty());
  ASSERT_TRUE(kv::TheDatabase().Execute(U("INSERT INTO 入庫履歴 (品番,ID,通し番号,種別,入庫数,仕入,粗利,日付) VALUES (") +
                                        kv::SqlQuote(b) + u',' + kv::SqlQuote(takeBackId) + u',' +
                                        QString::number(NextSerialNumber()) + U(",0,2,123,45,'2024/05/11')")));
  StockRecord otherItem;
  StockRecordInitGoodsTurn(otherItem, b);
  ASSERT_TRUE(UpdateStockTotals(otherItem, true));
  const QStringList other = RowsOf(0, b);
  const QString otherMoney =
      kvtest::Rows(U("SELECT 仕入,粗利 FROM 入庫履歴 WHERE 品番=") + kv::SqlQuote(b) + U(" AND 入庫数=2")).value(0);
  ASSERT_EQ(otherMoney, U("123\t45"));

  ASSERT_TRUE(kvtest::ChangeCost(a, 250));
  EXPECT_EQ(kvtest::Rows(U("SELECT 仕入,粗利 FROM 入庫履歴 WHERE 品番=") + kv::SqlQuote(b) + U(" AND 入庫数=2")).value(0),
            otherMoney);
  EXPECT_EQ(RowsOf(0, b), other);
  const QStringList faults = kvtest::CheckConsistency({{a, b}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// What the windows say of such a row: its item, serial number and date,
// each by its display name.
TEST_F(UnkeyedMovements, TheRefusalNamesTheRow) {
  const Stored shipped{1, U("A001"), QString(), 12, Kind::Shipment, 3, U("2024/05/10")};
  EXPECT_EQ(kv::UnkeyedMovementMessage(Shown(shipped)),
            U("選択された履歴は他の履歴と区別できないため、処理を行うことは出来ません。\n"
              "品番[A001] 通し番号[12] 販売日[2024/05/10]"));
  const Stored received{0, U("A001"), QString(), kv::kUnsetInt, Kind::Receipt, 3, U("2024/05/01")};
  EXPECT_EQ(kv::UnkeyedMovementMessage(Shown(received)),
            U("選択された履歴は他の履歴と区別できないため、処理を行うことは出来ません。\n"
              "品番[A001] 仕入日[2024/05/01]"));
}

}  // namespace
