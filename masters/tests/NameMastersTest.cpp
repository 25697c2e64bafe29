// The five small masters: loading through the cache, whole-table saves and
// their roll-back, and what survives a round trip through the table.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include "../../foundation/core/tests/DatabaseTestSupport.h"
#include "Chargepersonmasterdef.h"
#include "MastersRegistration.h"
#include "NameMasterNames.h"
#include "SchemaTestSupport.h"
#include "Shipmentnamemasterdef.h"
#include "Stockplacemasterdef.h"
#include "Suppliermasterdef.h"
#include "Unitnamemasterdef.h"
#include "yxDAODataBase.h"

namespace {

yxDAODataBase& Db() { return kv::TheDatabase(); }

// A database of its own with the five master tables, as the project schema
// defines them, and empty caches.
class NameMasters : public ::testing::Test {
 protected:
  // The tables are made for each test in a fresh keyed file. The caches are global, so without
  // clearing them a load could answer with names of the previous test and never touch this file.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(Db().CreateEngine());
    path_ = testdb::NewFile(dir_);
    ASSERT_TRUE(Db().Open(path_, false, false, testdb::kKey));
    kvtest::CreateProjectTables(Db(), {"担当者マスタ", "出庫先マスタ", "保管場所マスタ", "仕入先マスタ", "単位マスタ"});
    kv::ClearNameMasterCaches();
  }
  void TearDown() override {
    kv::ClearNameMasterCaches();
    Db().Close();
  }
  static std::string Scalar(const std::string& sql) { return testdb::Scalar(Db(), sql); }
  // SQLite's own SQL past the program's dialect layer (for triggers).
  void Raw(const char* sql) {
    // A second connection to the same file. The key must be given before the first statement, or
    // the encrypted pages can't be read. Without the create flag a wrong path fails instead of
    // leaving a new file.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_key(raw, testdb::kKey.data(), int(testdb::kKey.size()));
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
  }

  QTemporaryDir dir_;
  std::string path_;
};

// Lets one test body run on the four masters that share NameMasterList. Persons carry KEYSTR in a
// list type of their own and have a separate test.
struct MasterOps {
  const char* table;
  bool (*load)(NameMasterList&);
  bool (*save)(const NameMasterList&);
  NameMasterList* cache;
};

const MasterOps kNameMasters[] = {
    {"出庫先マスタ", &LoadShipmentNames, &SaveShipmentNames, &ShipmentNameCache},
    {"保管場所マスタ", &LoadStockPlaces, &SaveStockPlaces, &StockPlaceCache},
    {"仕入先マスタ", &LoadSuppliers, &SaveSuppliers, &SupplierCache},
    {"単位マスタ", &LoadUnitNames, &SaveUnitNames, &UnitNameCache},
};

TEST_F(NameMasters, EmptyTableLoadsEmptyAndIsReadAgainNextTime) {
  for (const MasterOps& m : kNameMasters) {
    SCOPED_TRACE(m.table);
    // Old content in the caller's list must be replaced, not added to, even when the table has no
    // rows.
    NameMasterList list{{1, QStringLiteral("前の内容")}};
    ASSERT_TRUE(m.load(list));
    EXPECT_TRUE(list.empty());
    // A row written behind the program's back is found, as the cache stayed empty.
    (void)Db().Execute(std::string("INSERT INTO ") + m.table + " VALUES(1,'外から')");
    ASSERT_TRUE(m.load(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, QStringLiteral("外から"));
    // Now the cache answers, whatever the table holds.
    (void)Db().Execute(std::string("DELETE FROM ") + m.table);
    // The table is empty by now; the one name can only come from the cache, which the load before
    // filled.
    ASSERT_TRUE(m.load(list));
    EXPECT_EQ(list.size(), 1u);
  }
}

TEST_F(NameMasters, SaveRoundTripsQuotesOrderAndUnsetOrder) {
  // Three cases in one list: an apostrophe that must survive the SQL, entries out of order, and an
  // order of kUnsetInt, which is stored as NULL.
  const NameMasterList saved{{2, QStringLiteral("O'Brien 倉庫")}, {1, QStringLiteral("第一")},
                             {kv::kUnsetInt, QStringLiteral("順位なし")}};
  for (const MasterOps& m : kNameMasters) {
    SCOPED_TRACE(m.table);
    (void)Db().Execute(std::string("INSERT INTO ") + m.table + " VALUES(9,'消える行')");
    ASSERT_TRUE(m.save(saved));
    // The cache takes the list as given, 2 before 1; only a load from the table brings 順位 order.
    EXPECT_EQ(*m.cache, saved);
    EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM ") + m.table), "3");
    EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM ") + m.table + " WHERE 順位 IS NULL"), "1");
    // A fresh run reads the table in 順位 order (NULL first in this engine).
    m.cache->clear();
    NameMasterList loaded;
    ASSERT_TRUE(m.load(loaded));
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0], (NameMasterEntry{kv::kUnsetInt, QStringLiteral("順位なし")}));
    EXPECT_EQ(loaded[1], (NameMasterEntry{1, QStringLiteral("第一")}));
    EXPECT_EQ(loaded[2], (NameMasterEntry{2, QStringLiteral("O'Brien 倉庫")}));
  }
}

TEST_F(NameMasters, SavingAnEmptyListEmptiesTableAndCache) {
  ASSERT_TRUE(SaveUnitNames({{1, QStringLiteral("個")}}));
  ASSERT_TRUE(SaveUnitNames({}));
  EXPECT_TRUE(UnitNameCache.empty());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 単位マスタ"), "0");
}

TEST_F(NameMasters, PersonInChargeKeepsItsKeyText) {
  // The null key of the second person is stored as NULL and has to come back equal to the saved
  // entry.
  const ChargePersonList saved{{1, QStringLiteral("山田"), QStringLiteral("K-01")},
                               {2, QStringLiteral("佐藤"), QString()}};
  ASSERT_TRUE(SaveChargePersons(saved));
  EXPECT_EQ(Scalar("SELECT KEYSTR FROM 担当者マスタ WHERE 順位=1"), "K-01");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 担当者マスタ WHERE 順位=2 AND KEYSTR IS NULL"), "1");
  ChargePersonCache.clear();
  ChargePersonList loaded;
  ASSERT_TRUE(LoadChargePersons(loaded));
  EXPECT_EQ(loaded, saved);
}

TEST_F(NameMasters, RefusedInsertRollsBackAndKeepsTheCache) {
  ASSERT_TRUE(SaveSuppliers({{1, QStringLiteral("旧仕入先")}}));
  Raw("CREATE TRIGGER refuse BEFORE INSERT ON 仕入先マスタ WHEN NEW.仕入先='拒否' "
      "BEGIN SELECT RAISE(ABORT,'refused'); END");
  // 新 passes the trigger and 拒否 doesn't, so the save fails halfway and has something to undo.
  const NameMasterList attempt{{1, QStringLiteral("新")}, {2, QStringLiteral("拒否")}};
  EXPECT_FALSE(SaveSuppliers(attempt));
  // The cache may change only when the table write succeeds; otherwise later loads would show
  // names the table doesn't hold.
  EXPECT_EQ(SupplierCache, (NameMasterList{{1, QStringLiteral("旧仕入先")}}));
  EXPECT_EQ(Scalar("SELECT 仕入先 FROM 仕入先マスタ"), "旧仕入先");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 仕入先マスタ"), "1");
}

TEST_F(NameMasters, MissingTableFailsTheLoadAndLeavesTheList) {
  (void)Db().Execute("DROP TABLE 保管場所マスタ");
  // The caches are empty here, so the load has to turn to the dropped table. On failure the
  // caller's list keeps its content.
  NameMasterList list{{1, QStringLiteral("そのまま")}};
  EXPECT_FALSE(LoadStockPlaces(list));
  EXPECT_EQ(list, (NameMasterList{{1, QStringLiteral("そのまま")}}));
}

// The search dialog of the stock library reads the masters through the
// reader this library registers: each kind from its own table.
TEST_F(NameMasters, TheRegisteredReaderGivesEachMastersNames) {
  // 棚B goes in before 棚A but with 順位 2, so the expected 棚A, 棚B shows sorting by 順位 and not by
  // insertion.
  for (const char* sql : {"INSERT INTO 担当者マスタ (順位,担当者,KEYSTR) VALUES (1,'佐藤','k')",
                          "INSERT INTO 保管場所マスタ (順位,保管場所) VALUES (2,'棚B')",
                          "INSERT INTO 保管場所マスタ (順位,保管場所) VALUES (1,'棚A')",
                          "INSERT INTO 仕入先マスタ (順位,仕入先) VALUES (1,'問屋')",
                          "INSERT INTO 単位マスタ (順位,単位) VALUES (1,'個')"})
    ASSERT_TRUE(Db().Execute(sql)) << sql;
  kv::RegisterMastersLibrary();
  EXPECT_EQ(kv::NameMasterNames(kv::NameMaster::ChargePerson), QStringList{"佐藤"});
  EXPECT_EQ(kv::NameMasterNames(kv::NameMaster::StockPlace), (QStringList{"棚A", "棚B"}));
  EXPECT_EQ(kv::NameMasterNames(kv::NameMaster::Supplier), QStringList{"問屋"});
  EXPECT_EQ(kv::NameMasterNames(kv::NameMaster::Unit), QStringList{"個"});
  (void)Db().Execute("DROP TABLE 単位マスタ");
  // The read above cached 個; left in place it would answer for the dropped table. With the cache
  // empty the load fails and the reader gives an empty list.
  kv::ClearNameMasterCaches();
  EXPECT_TRUE(kv::NameMasterNames(kv::NameMaster::Unit).isEmpty());
  // The reader is global, so it is taken out again for the tests that follow.
  kv::SetNameMasterNamesReader({});
}

}  // namespace
