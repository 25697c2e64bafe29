// A text the database cannot store as it stands (half of a surrogate pair
// would turn into "?", a NUL would end it) given to any writer of the data
// library: the writer fails, nothing of its work is stored, and the
// database object names the field that held the text.
#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ClsStockDataList.h"
#include "GoodsMasterRecord.h"
#include "HistoryMovementWrites.h"
#include "MovementData.h"
#include "MovementKind.h"
#include "ReceivingWrites.h"
#include "SalesDataList.h"
#include "ShipmentWrites.h"
#include "Srchconddef.h"
#include "StockImporter.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "yxDAODataBase.h"

using namespace kvtest;

namespace {

// Reads up to the first NUL and takes UTF-8, so neither a NUL nor half of a surrogate pair can
// come through it; the texts that need one add it as a QChar.
QString U(const char* text) { return QString::fromUtf8(text); }

// Every table of the file, row by row.
QString DumpAllTables() {
  // The table names are read afresh on each call, so a table added or dropped by a writer shows up
  // as well as a changed row. Sorting by name keeps two dumps comparable, and the brackets let any
  // of the names stand in the SELECT.
  QString out;
  for (const QString& table : Rows(U("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")))
    out += table + U(":\n") + Rows(U("SELECT * FROM [") + table + U("]")).join(u'\n') + u'\n';
  return out;
}

// The quantity of 2 agrees with 仕入個数 in NewItem; the composed set lowers both to 1 together.
kv::ReceivingEntry Entry(const QString& supplier = U("仕入先A")) {
  kv::ReceivingEntry entry;
  entry.supplier = supplier;
  entry.quantity = 2;
  entry.time = U("101500");
  return entry;
}

StockRecord NewItem(const QString& goodsTurn, const QString& name) {
  StockRecord record;
  StockRecordInitGoodsTurn(record, goodsTurn);
  record.商品名 = name;
  record.原価 = 100;
  record.仕入個数 = 2;
  record.仕入日 = U("2024/05/01");
  record.初回仕入日 = record.仕入日;
  record.フォルダＩＤ = 0;
  return record;
}

SalesDataRecord Sale(kv::MovementKind kind, const QString& destination, const QString& remarks) {
  SalesDataRecord record;
  SalesDataRecordInitGoodsTurn(record, U("A001"));
  record.出庫数 = 1;
  record.出庫先 = destination;
  record.備考 = remarks;
  record.販売日 = U("2024/05/03");
  record.時刻 = U("120000");
  record.種別 = kv::Stored(kind);
  return record;
}

// The row count and column count are set by hand here, so they have to agree with the one row
// appended.
kv::ImportRows ImportRow(const QStringList& fields) {
  kv::ImportRows rows;
  rows.table.AppendRow(fields, 2);
  rows.count = 1;
  rows.columnCount = fields.size();
  return rows;
}

class UnstorableText : public MovementDataTest {
 protected:
  // A failed ASSERT leaves only SetUp, but gtest then skips the test body, so no writer runs
  // without the sample data.
  void SetUp() override {
    MovementDataTest::SetUp();
    ASSERT_TRUE(FillSmallProject());
  }
};

}  // namespace

// Eleven writers with four texts each give 44 runs. Each lambda builds its records anew and puts
// the text in one field only, so the refusal can come from no other. As a refused write stores
// nothing, the same numbers, such as N001, serve again in every run.
TEST_F(UnstorableText, EveryWriterRefusesItStoresNothingAndNamesTheField) {
  struct Case {
    const char* writer;
    const char* field;  // the column named by the refusal
    std::function<bool(const QString&)> write;  // true when the writer reports success
  };
  const Case cases[] = {
      {"receipt", "商品名",
       [](const QString& t) {
         StockRecord item = NewItem(U("N001"), t);
         return kv::ReceiveNewItem(item, Entry(), kv::NewSetReceipt::Plain).result == kv::ReceivingWrite::Done;
       }},
      {"receipt from a supplier", "入庫先",
       [](const QString& t) {
         StockRecord item = NewItem(U("N001"), U("新品"));
         return kv::ReceiveNewItem(item, Entry(t), kv::NewSetReceipt::Plain).result == kv::ReceivingWrite::Done;
       }},
      {"set composed from its parts", "商品名",
       [](const QString& t) {
         StockRecord set = NewItem(U("S900"), t);
         set.仕入個数 = 1;
         set.isSet = true;
         set.setPartsKnown = true;
         for (const char* part : {"P001", "P002"}) {
           StockSetPart p;
           p.親品番 = set.品番;
           p.子品番 = U(part);
           p.個数 = 1;
           // Taken before the push, so P001 gets 1 and P002 gets 2.
           p.順位 = static_cast<int>(set.setParts.size()) + 1;
           set.setParts.push_back(p);
         }
         kv::ReceivingEntry entry = Entry();
         entry.quantity = 1;
         return kv::ReceiveNewItem(set, entry, kv::NewSetReceipt::Composed).result == kv::ReceivingWrite::Done;
       }},
      {"change", "備考",
       [](const QString& t) {
         // Works on a copy, so the edit itself leaves the listed item alone. A001 has to be in the
         // sample data, since the result is dereferenced unchecked.
         StockRecord item = *GlobalStockList.FindItem(U("A001"));
         item.備考 = t;
         return kv::ChangeStock(item, U("A001"), Entry()).result == kv::ReceivingWrite::Done;
       }},
      {"shipment", "出庫先",
       [](const QString& t) {
         SalesDataRecord sale = Sale(kv::MovementKind::Shipment, t, QString());
         StockRecord item;
         return kv::AddSalesRow(sale, item) == kv::ShipmentWrite::Done;
       }},
      {"return to the supplier", "備考",
       [](const QString& t) {
         SalesDataRecord sale = Sale(kv::MovementKind::Return, U("仕入先A"), t);
         StockRecord item;
         return kv::AddSalesRow(sale, item) == kv::ShipmentWrite::Done;
       }},
      {"stock-taking", "担当者",
       [](const QString& t) {
         kv::HistoryEntry entry;
         entry.quantity = 9;
         entry.date = U("2024/05/04");
         entry.person = t;
         entry.time = U("130000");
         return kv::RegisterStockCount(U("B001"), entry) == kv::HistoryWrite::Done;
       }},
      {"import", "商品名",
       [](const QString& t) {
         kv::ImportLinks links;
         // Links each column to the position of its field in the row: 品番 is read from field 0, the
         // text under test from field 1.
         links.columns[U("品番")] = 0;
         links.columns[U("商品名")] = 1;
         const kv::ImportRows rows = ImportRow({U("N002"), t});
         kv::ImportCheck check;
         kv::CheckStockImport(rows, links, {}, check);
         // An early false does not pass the case by itself, because the loop also expects the name
         // of the refused field.
         if (!check.Empty()) return false;
         return kv::ImportStockRows(GlobalStockList, rows, links, check, {}, {}).result == kv::ImportResult::Done;
       }},
      {"goods master", "商品名",
       [](const QString& t) {
         GoodsMasterRecord goods;
         goods.商品ID = U("G900");
         goods.商品名 = t;
         return goods.Save();
       }},
      {"folder", "名称",
       [](const QString& t) {
         StockFolderList folders;
         if (!LoadStockFolders(folders, U("STANDARD"))) return false;
         StockFolderRecord folder;
         StockFolderRecordInitWithId(folder, NextFolderId());
         folder.name = t;
         folder.parent = 0;
         folder.rank = 1;
         folder.open = 0;
         // The list must not be empty here, or there would be no last entry to insert before.
         folders.Items().insert(folders.Items().end() - 1, folder);  // before the trash
         return SaveStockFolderList(folders, U("STANDARD"));
       }},
      {"search condition", "商品名",
       [](const QString& t) {
         // SrchCond outlives the call, so it is reset first to drop what an earlier run left in
         // it.
         SrchCondInit(SrchCond);
         SrchCond.goodsName = t;
         return WriteSearchCondition(U("S900"));
       }},
  };
  const QString texts[] = {
      U("s") + QChar(0xD800) + U("t"),  // a high half alone
      U("s") + QChar(0xDC00) + U("t"),  // a low half alone
      U("商品") + QChar(0xD83D),        // a high half at the end
      U("s") + QChar(0) + U("t"),       // a NUL
  };
  yxDAODataBase& db = kv::TheDatabase();
  // Taken once before all runs, so anything a run leaves behind fails that run and those after it.
  const QString before = DumpAllTables();
  for (const Case& c : cases) {
    for (const QString& text : texts) {
      SCOPED_TRACE(std::string(c.writer) + " " + kv::StoredUtf8(text));
      EXPECT_FALSE(c.write(text));
      // Has to follow the write whose refusal it reads. An empty optional, meaning no field was
      // named, fails too.
      EXPECT_EQ(db.TakeRefusedTextColumn(), std::optional<std::string>(c.field));
      EXPECT_EQ(DumpAllTables().toStdString(), before.toStdString());
    }
  }
  // The same writers store a pair of halves, one character, as it is.
  const QString pair = U("s") + QChar(0xD83D) + QChar(0xDE00) + U("t");
  // 0xD83D with 0xDE00 is the one character U+1F600, though the same high half was refused alone
  // above. N001 is still free because every earlier receipt of it was refused.
  StockRecord item = NewItem(U("N001"), pair);
  ASSERT_EQ(kv::ReceiveNewItem(item, Entry(), kv::NewSetReceipt::Plain).result, kv::ReceivingWrite::Done);
  // Comparing with a list of one checks both the text and that a single row was stored.
  EXPECT_EQ(Rows(U("SELECT 商品名 FROM 在庫データ WHERE 品番='N001'")), QStringList{pair});
  EXPECT_FALSE(db.RefusedTextColumn());
}
