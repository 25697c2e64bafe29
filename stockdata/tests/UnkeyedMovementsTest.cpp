// A movement stored without an ID (older and imported project files hold
// such rows), or under an ID that another row holds too, is changed or
// deleted by its item and serial number when those name it alone, and is
// refused otherwise: no write reaches another item's row or another row of
// the item. Every writer that changes or deletes a row of 販売データ or
// 入庫履歴 is run on such rows.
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
