// Stock folders and folder sets on a project database.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>
#include <string>
#include <vector>

#include "MovementData.h"
#include "CipherKey.h"
#include "ProjectDataTestSupport.h"
#include "RegistrySettings.h"
#include "Srchconddef.h"
#include "Stockfolderdef.h"

namespace {

using kvtest::Query;
using kvtest::Scalar;
using Rows = std::vector<std::vector<std::string>>;

// Exercises the stock folder and folder set functions against a project database and checks what
// they leave in the tables. A test builds a list in memory, passes it to the function under test,
// then reads the tables back with plain SQL and compares whole rows, so a lost, extra or misplaced
// row shows. The functions also work on global lists and a global current folder, which the
// fixture empties around each database test. The last two tests need no database: they check the
// walk through the folder tree and the choice of the search id.
StockFolderRecord Folder(std::int32_t id, const char* name, std::int32_t parent,
                         const char* virtualId = "") {
  // Initialised before the fields are assigned, so what is not passed in, such as rank, open and
  // fsid, starts from the initialiser's values.
  StockFolderRecord f;
  StockFolderRecordInitWithId(f, id);
  f.name = QString::fromUtf8(name);
  f.parent = parent;
  f.virtualId = QString::fromUtf8(virtualId);
  return f;
}

// Root, the given folders, trash: the shape of a loaded list.
StockFolderList ListOf(const std::vector<StockFolderRecord>& folders) {
  // The given folders land at indexes 1 to n and the trash at n + 1; the tests that use IdAt or
  // compare counts rely on this.
  StockFolderList list;
  list.Items().push_back(Folder(ROOT_FOLDER_ID, "", kv::kUnsetInt));
  list.Items().back().parent = kv::kUnsetInt;
  for (const auto& f : folders) list.Items().push_back(f);
  list.Items().push_back(Folder(TRASH_FOLDER_ID, "ごみ箱", kv::kUnsetInt));
  return list;
}

// Anchored at both ends, with braces and upper-case hex digits required, so an id in lower case or
// without braces does not match.
const QRegularExpression kGuid(
    QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));

// The globals reset here outlive a single test, so a folder or set left by one test would
// otherwise be seen by the next.
class StockFolderTest : public kvtest::ProjectDbTest {
 protected:
  void SetUp() override {
    kvtest::ProjectDbTest::SetUp();
    Reset();
  }
  void TearDown() override {
    Reset();
    kvtest::ProjectDbTest::TearDown();
  }
  static void Reset() {
    StockFolders.Items().clear();
    FolderSets.clear();
    StockFolderRecordInit(CurrentFolder);
    CurrentFolderSet = FolderSetRecord();
  }
  static yxDAODataBase& db() { return kv::TheDatabase(); }
  // A failed ASSERT returns from Run only; the calling test goes on, with the failure recorded
  // against it.
  static void Run(const std::string& sql) { ASSERT_TRUE(db().Execute(sql)) << sql; }
  // The item number is put between quotes as it is, so it must hold no apostrophe; a test that
  // needs one writes its own INSERT with the quote doubled.
  static void AddItem(const char* goodsTurn, int folder) {
    Run("INSERT INTO 在庫データ (品番,フォルダＩＤ) VALUES ('" + std::string(goodsTurn) + "'," +
        std::to_string(folder) + ")");
  }
  // Query gives the column names as the first row, which is why the expected rows start with a
  // heading. The fixed order makes the comparison independent of how the rows are stored.
  static Rows Items() { return Query("SELECT 品番, フォルダＩＤ FROM 在庫データ ORDER BY 品番"); }
  static Rows FolderRows() {
    return Query(
        "SELECT フォルダＩＤ, 名称, PARENT, RANK, OPEN, VIRTUAL, FSID FROM 在庫フォルダ "
        "ORDER BY FSID, RANK");
  }
};

TEST_F(StockFolderTest, ASetWithoutRowsLoadsAsRootAndTrash) {
  // Folder 5 is in the list before loading and must be gone afterwards: loading replaces the
  // contents and does not add to them.
  StockFolderList list = ListOf({Folder(5, "古い", 0)});
  ASSERT_TRUE(LoadStockFolders(list, QStringLiteral("STANDARD")));
  ASSERT_EQ(list.Count(), 2);
  StockFolderRecord root, trash;
  StockFolderRecordInitWithId(root, 0);
  StockFolderRecordInitWithId(trash, 999999);
  trash.name = QStringLiteral("ごみ箱");
  EXPECT_EQ(list.IdAt(0), root);
  EXPECT_EQ(list.IdAt(1), trash);
}

TEST_F(StockFolderTest, SavedFoldersLoadBackInRankOrder) {
  // A row of another set, there to show that neither loading nor saving STANDARD touches it.
  Run("INSERT INTO 在庫フォルダ (フォルダＩＤ,名称,PARENT,RANK,FSID) VALUES "
      "(50,'他のセット',0,1,'{OTHER}')");
  StockFolderList list = ListOf({Folder(2, "O'Brien の棚", 0), Folder(3, "下", 2),
                                 Folder(4, "仮想", 0, "{11111111-2222-3333-4444-555555555555}")});
  for (int i = 1; i <= 3; ++i) {
    // Indexes 1, 2, 3 get ranks 3, 2, 1, so folders 2, 3, 4 must come back as 4, 3, 2. A load in
    // id or insertion order would fail.
    list.IdAt(i).rank = 4 - i;  // stored reversed
    list.IdAt(i).open = i % 2;
    // The set named in the call decides what is stored; the rows below hold STANDARD, not this
    // text.
    list.IdAt(i).fsid = QStringLiteral("ignored");
  }
  ASSERT_TRUE(SaveStockFolderList(list, QStringLiteral("STANDARD")));
  // STANDARD sorts before {OTHER} because S precedes the brace. Folder 50 was inserted without
  // OPEN and VIRTUAL, which read back as empty texts. Root and trash have no rows: they exist in
  // the list only.
  EXPECT_EQ(
      FolderRows(),
      (Rows{{"フォルダＩＤ", "名称", "PARENT", "RANK", "OPEN", "VIRTUAL", "FSID"},
            {"4", "仮想", "0", "1", "1", "{11111111-2222-3333-4444-555555555555}", "STANDARD"},
            {"3", "下", "2", "2", "0", "", "STANDARD"},
            {"2", "O'Brien の棚", "0", "3", "1", "", "STANDARD"},
            {"50", "他のセット", "0", "1", "", "", "{OTHER}"}}));

  StockFolderList loaded;
  ASSERT_TRUE(LoadStockFolders(loaded, QStringLiteral("STANDARD")));
  // Root, the three saved folders and the trash; folder 50 of the other set is not among them.
  ASSERT_EQ(loaded.Count(), 5);
  EXPECT_EQ(loaded.IdAt(1).folderId, 4);
  EXPECT_EQ(loaded.IdAt(3).name, QStringLiteral("O'Brien の棚"));
  EXPECT_EQ(loaded.IdAt(3).fsid, QStringLiteral("STANDARD"));
  EXPECT_EQ(loaded.IdAt(2).parent, 2);
  EXPECT_TRUE(StockFolderRecordIsVirtual(loaded.IdAt(1)));
  EXPECT_FALSE(StockFolderRecordIsVirtual(loaded.IdAt(2)));
  EXPECT_EQ(loaded.IdAt(4).folderId, TRASH_FOLDER_ID);

  // Saving only root and trash empties the set and leaves the other one.
  ASSERT_TRUE(SaveStockFolderList(ListOf({}), QStringLiteral("STANDARD")));
  EXPECT_EQ(Scalar("SELECT count(*) FROM 在庫フォルダ"), "1");
}

TEST_F(StockFolderTest, AFailedRowLeavesTheSavedSetAsItWas) {
  ASSERT_TRUE(SaveStockFolderList(ListOf({Folder(1, "A", 0)}), QStringLiteral("STANDARD")));
  const Rows before = FolderRows();
  // 名称 holds at most 255 characters.
  const std::string tooLong(256, 'x');
  // The first folder is acceptable and the second is not, so a save that kept its work up to the
  // failure would leave "B" in place of "A".
  ASSERT_FALSE(SaveStockFolderList(ListOf({Folder(1, "B", 0), Folder(2, tooLong.c_str(), 0)}),
                                   QStringLiteral("STANDARD")));
  EXPECT_EQ(FolderRows(), before);
}

TEST_F(StockFolderTest, RenameRefusesNamesTheListAlreadyHas) {
  const StockFolderList list = ListOf({Folder(1, "衣類", 0), Folder(2, "小物", 0)});
  ASSERT_TRUE(SaveStockFolderList(list, QStringLiteral("STANDARD")));
  // The first name is folder 1's own, so a rename to the unchanged name is refused too. The
  // trash's name is in the list but not in the table, so the check has to go by the list.
  for (const char* taken : {"衣類", "小物", "ごみ箱"}) {
    EXPECT_FALSE(RenameStockFolder(list, QStringLiteral("STANDARD"), 1, QString::fromUtf8(taken)))
        << taken;
  }
  EXPECT_EQ(Query("SELECT 名称 FROM 在庫フォルダ ORDER BY フォルダＩＤ"),
            (Rows{{"名称"}, {"衣類"}, {"小物"}}));
  ASSERT_TRUE(RenameStockFolder(list, QStringLiteral("STANDARD"), 1, QStringLiteral("靴'下")));
  EXPECT_EQ(Query("SELECT 名称 FROM 在庫フォルダ ORDER BY フォルダＩＤ"),
            (Rows{{"名称"}, {"靴'下"}, {"小物"}}));
}

TEST_F(StockFolderTest, DeletingARealFolderMovesItsItemsToTheRoot) {
  ASSERT_TRUE(SaveStockFolderList(ListOf({Folder(1, "親", 0), Folder(2, "子", 1)}),
                                  QStringLiteral("STANDARD")));
  AddItem("A", 1);
  AddItem("B", 2);
  AddItem("C", 999999);
  // A condition saved under the empty id is not the folder's.
  Run("INSERT INTO 検索条件マスタ (検索ID,品番) VALUES ('','X')");

  // The blank virtual id must count as none, so the folder is treated as a real one and its items
  // go to the root.
  ASSERT_TRUE(DeleteStockFolder(QStringLiteral("STANDARD"), Folder(1, "親", 0, "  ")));
  // Only the folder's own items move: B stays in folder 2, and the row of folder 2 keeps PARENT 1.
  EXPECT_EQ(Items(), (Rows{{"品番", "フォルダＩＤ"}, {"A", "0"}, {"B", "2"}, {"C", "999999"}}));
  EXPECT_EQ(Query("SELECT フォルダＩＤ, PARENT FROM 在庫フォルダ"),
            (Rows{{"フォルダＩＤ", "PARENT"}, {"2", "1"}}));
  EXPECT_EQ(Scalar("SELECT count(*) FROM 検索条件マスタ"), "1");
}

TEST_F(StockFolderTest, DeletingAVirtualFolderRemovesItsCondition) {
  const char* guid = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
  ASSERT_TRUE(
      SaveStockFolderList(ListOf({Folder(7, "検索", 0, guid)}), QStringLiteral("STANDARD")));
  AddItem("A", 0);
  SrchCondInit(SrchCond);
  SrchCond.goodsName = QStringLiteral("りんご");
  ASSERT_TRUE(WriteSearchCondition(QString::fromUtf8(guid)));
  // A second condition under another id, to show that the deletion takes only the one saved under
  // the folder's id.
  ASSERT_TRUE(WriteSearchCondition(QStringLiteral("COMMON")));
  SrchCondInit(SrchCond);

  ASSERT_TRUE(DeleteStockFolder(QStringLiteral("STANDARD"), Folder(7, "検索", 0, guid)));
  EXPECT_EQ(Scalar("SELECT count(*) FROM 在庫フォルダ"), "0");
  EXPECT_EQ(Query("SELECT 検索ID FROM 検索条件マスタ"), (Rows{{"検索ID"}, {"COMMON"}}));
  EXPECT_EQ(Items(), (Rows{{"品番", "フォルダＩＤ"}, {"A", "0"}}));
}

TEST_F(StockFolderTest, EmptyingTheTrashRemovesItemsAndTheirHistory) {
  // T1 gets only shipments, T2 only a receipt and K one of each, so each history table has rows to
  // lose and a row to keep.
  AddItem("T1", 999999);
  AddItem("T2", 999999);
  AddItem("K", 0);
  for (const char* row : {"('T1','s1')", "('T1','s2')", "('K','s3')"})
    Run(std::string("INSERT INTO 販売データ (品番,ID) VALUES ") + row);
  for (const char* row : {"('T2','r1')", "('K','r2')"})
    Run(std::string("INSERT INTO 入庫履歴 (品番,ID) VALUES ") + row);

  ASSERT_TRUE(DeleteFolderStock(TRASH_FOLDER_ID));
  EXPECT_EQ(Items(), (Rows{{"品番", "フォルダＩＤ"}, {"K", "0"}}));
  EXPECT_EQ(Query("SELECT ID FROM 販売データ"), (Rows{{"ID"}, {"s3"}}));
  EXPECT_EQ(Query("SELECT ID FROM 入庫履歴"), (Rows{{"ID"}, {"r2"}}));
  // An empty trash empties without complaint.
  EXPECT_TRUE(DeleteFolderStock(TRASH_FOLDER_ID));
}

// An older or copied file holds rows without an ID, with a NULL one, under
// the item number in other letters, or under an ID a row of another item
// holds too: the trashed item's rows go by its item whatever they hold,
// and no other item's row goes with them.
TEST_F(StockFolderTest, EmptyingTheTrashTakesTheItemsRowsWhateverTheirIds) {
  AddItem("T1", 999999);
  AddItem("K", 0);
  // 't1' differs from the item T1 only in case, and its row must go as well; K holds the same ids
  // and must keep both rows.
  for (const char* row : {"('T1','')", "('K','')", "('t1','{SHARED}')", "('K','{SHARED}')"})
    Run(std::string("INSERT INTO 販売データ (品番,ID) VALUES ") + row);
  for (const char* row : {"('T1',NULL)", "('K',NULL)", "('T1','{R}')", "('K','{R}')"})
    Run(std::string("INSERT INTO 入庫履歴 (品番,ID) VALUES ") + row);

  ASSERT_TRUE(DeleteFolderStock(TRASH_FOLDER_ID));
  EXPECT_EQ(Items(), (Rows{{"品番", "フォルダＩＤ"}, {"K", "0"}}));
  const Rows left{{"品番", "ID"}, {"K", "<none>"}, {"K", "{R}"}};
  EXPECT_EQ(Query("SELECT 品番, IFNULL(ID,'<none>') AS ID FROM 販売データ ORDER BY ID"),
            (Rows{{"品番", "ID"}, {"K", ""}, {"K", "{SHARED}"}}));
  EXPECT_EQ(Query("SELECT 品番, IFNULL(ID,'<none>') AS ID FROM 入庫履歴 ORDER BY ID"), left);
}

TEST_F(StockFolderTest, MovedItemsChangeFolder) {
  AddItem("A", 0);
  Run("INSERT INTO 在庫データ (品番,フォルダＩＤ) VALUES ('O''Brien',0)");
  AddItem("C", 0);
  // "none" matches no item, and that does not make the move fail. C is not listed and stays where
  // it is.
  ASSERT_TRUE(MoveStockToFolder(
      {QStringLiteral("A"), QStringLiteral("O'Brien"), QStringLiteral("none")}, 3));
  EXPECT_EQ(Items(), (Rows{{"品番", "フォルダＩＤ"}, {"A", "3"}, {"C", "0"}, {"O'Brien", "3"}}));
}

TEST_F(StockFolderTest, NextFolderIdCountsOverAllSets) {
  EXPECT_EQ(NextFolderId(), 1);
  Run("INSERT INTO 在庫フォルダ (フォルダＩＤ,名称,FSID) VALUES (12,'a','STANDARD')");
  Run("INSERT INTO 在庫フォルダ (フォルダＩＤ,名称,FSID) VALUES (40,'b','{S2}')");
  // The highest id, 40, belongs to {S2}, and 40 + 1 = 41; counting within STANDARD alone would
  // give 13.
  EXPECT_EQ(NextFolderId(), 41);
  (void)db().Execute("DROP TABLE 在庫フォルダ");
  // With the table gone the highest id cannot be read, and the function falls back to 1000.
  EXPECT_EQ(NextFolderId(), 1000);
}

TEST_F(StockFolderTest, FolderSetsLoadWithTheStandardSetFirst) {
  ASSERT_TRUE(LoadFolderSets());
  EXPECT_EQ(FolderSets, (std::vector<FolderSetRecord>{{"STANDARD", "標準", 0}}));

  Run("DELETE FROM フォルダセット");
  // Inserted with rank 2 before rank 1, so the order expected below can come only from RANK.
  Run("INSERT INTO フォルダセット (FSID,NAME,RANK) VALUES ('{B}','二',2)");
  Run("INSERT INTO フォルダセット (FSID,NAME,RANK) VALUES ('{A}','一',1)");
  ASSERT_TRUE(LoadFolderSets());
  EXPECT_EQ(FolderSets, (std::vector<FolderSetRecord>{
                            {"STANDARD", "標準", 0}, {"{A}", "一", 1}, {"{B}", "二", 2}}));
  // Only held in memory until the list is saved.
  EXPECT_EQ(Scalar("SELECT count(*) FROM フォルダセット WHERE FSID='STANDARD'"), "0");
  ASSERT_TRUE(SaveFolderSetList());
  EXPECT_EQ(Query("SELECT FSID, NAME, RANK FROM フォルダセット ORDER BY RANK"),
            (Rows{{"FSID", "NAME", "RANK"},
                  {"STANDARD", "標準", "0"},
                  {"{A}", "一", "1"},
                  {"{B}", "二", "2"}}));
}

TEST_F(StockFolderTest, FolderSetLifecycle) {
  ASSERT_TRUE(LoadFolderSets());
  const QString fsid = AddFolderSet(QStringLiteral("Bob's"));
  EXPECT_TRUE(kGuid.match(fsid).hasMatch()) << fsid.toStdString();
  // STANDARD has rank 0, so the first added set gets rank 1.
  EXPECT_EQ(Scalar("SELECT NAME FROM フォルダセット WHERE RANK=1"), "Bob's");
  ASSERT_EQ(FolderSets.size(), 2u);
  EXPECT_EQ(FolderSets[1], (FolderSetRecord{fsid, "Bob's", 1}));

  // Names already used are refused; a changed name reaches table and list.
  EXPECT_FALSE(RenameFolderSet(fsid, QStringLiteral("標準")));
  ASSERT_TRUE(RenameFolderSet(fsid, QStringLiteral("倉'庫")));
  FolderSetRecord found;
  ASSERT_TRUE(FindFolderSet(fsid, found));
  EXPECT_EQ(found.name, QStringLiteral("倉'庫"));
  EXPECT_EQ(Scalar("SELECT NAME FROM フォルダセット WHERE RANK=1"), "倉'庫");
  // A set without a row is not renamed.
  EXPECT_FALSE(RenameFolderSet(QStringLiteral("{NONE}"), QStringLiteral("新")));

  // Deleting the set removes its folders and keeps their conditions.
  ASSERT_TRUE(SaveStockFolderList(ListOf({Folder(9, "v", 0, "{V}")}), fsid));
  ASSERT_TRUE(SaveStockFolderList(ListOf({Folder(1, "r", 0)}), QStringLiteral("STANDARD")));
  Run("INSERT INTO 検索条件マスタ (検索ID) VALUES ('{V}')");
  ASSERT_TRUE(DeleteFolderSet(fsid));
  EXPECT_FALSE(FindFolderSet(fsid, found));
  EXPECT_EQ(Query("SELECT FSID FROM フォルダセット"), (Rows{{"FSID"}, {"STANDARD"}}));
  EXPECT_EQ(Query("SELECT フォルダＩＤ FROM 在庫フォルダ"), (Rows{{"フォルダＩＤ"}, {"1"}}));
  EXPECT_EQ(Scalar("SELECT count(*) FROM 検索条件マスタ"), "1");
}

TEST_F(StockFolderTest, AFailedSetInsertIsRolledBack) {
  ASSERT_TRUE(LoadFolderSets());
  // Stores the STANDARD row first, so that the final query can tell a rolled-back save from one
  // that emptied the table.
  ASSERT_TRUE(SaveFolderSetList());
  const std::vector<FolderSetRecord> before = FolderSets;
  // One character over the 255 that a name may hold; the failure is told by an empty id, and the
  // list in memory must not gain the set.
  EXPECT_EQ(AddFolderSet(QString(256, QLatin1Char('n'))), QString());
  EXPECT_EQ(FolderSets, before);
  // Put straight into the list, past AddFolderSet, so that the save itself meets the name that is
  // too long.
  FolderSets.push_back({QStringLiteral("{X}"), QString(256, QLatin1Char('n')), 1});
  EXPECT_FALSE(SaveFolderSetList());
  EXPECT_EQ(Query("SELECT FSID FROM フォルダセット"), (Rows{{"FSID"}, {"STANDARD"}}));
}

// While another copy of the program holds the write lock a write fails; once
// it lets go, the next write of the same store goes through.
TEST_F(StockFolderTest, AWriteRefusedWhileAnotherCopyWritesLeavesLaterWritesPossible) {
  ASSERT_TRUE(LoadFolderSets());
  const struct {
    const char* store;
    std::function<bool()> write;
  } cases[] = {
      {"folder sets", [] { return SaveFolderSetList(); }},
      {"folders",
       [] {
         return SaveStockFolderList(ListOf({Folder(1, "棚A", ROOT_FOLDER_ID)}),
                                    QStringLiteral("STANDARD"));
       }},
      {"search conditions", [] { return DeleteSearchCondition(QStringLiteral("{none}")); }},
  };
  const int timeout = db().BusyTimeout();
  // A short wait, so that each refused write gives up quickly; the former value is put back at the
  // end.
  db().SetBusyTimeout(50);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.store);
    {
      kvtest::SecondConnection other(DbPath());
      // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything. The block
      // ends the other connection before the write is tried again.
      ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), 0);
      EXPECT_FALSE(c.write());
      EXPECT_EQ(other.Exec("ROLLBACK"), 0);
    }
    // The refusal must not linger on the connection, or the repeated write below would be affected
    // by it.
    EXPECT_FALSE(db().TransactionRefused());
    EXPECT_TRUE(c.write());
  }
  db().SetBusyTimeout(timeout);
}

TEST(StockFolderListTest, SubtreesAreCollectedDepthFirstAndCyclesEnd) {
  StockFolderList list = ListOf({Folder(1, "a", 0), Folder(2, "b", 0), Folder(3, "c", 1),
                                 Folder(4, "d", 3), Folder(5, "e", kv::kUnsetInt)});
  std::vector<std::int32_t> ids;
  list.CollectSubtree(0, ids);
  // Each branch is followed to its end before the next: 1, its child 3 and grandchild 4 come
  // before 2. Folder 5 and the trash have no parent set and still count as the root's.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{0, 1, 3, 4, 2, 5, 999999}));
  ids.clear();
  list.CollectSubtree(1, ids);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 3, 4}));

  // 6 -> 7 -> 8 -> 6
  StockFolderList cycle = ListOf({Folder(6, "x", 8), Folder(7, "y", 6), Folder(8, "z", 7)});
  ids.clear();
  cycle.CollectSubtree(7, ids);
  // From 7 the walk reaches its child 8, then 6, whose child is 7 again; being collected already,
  // 7 ends the walk.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{7, 8, 6}));
}

TEST(StockFolderListTest, SearchIdOfTheCurrentFolder) {
  struct Case {
    const char* name;
    StockFolderRecord folder;
    const char* id;
  };
  // Has a virtual id but was never given a folder id, so the virtual id alone must not be enough
  // to leave COMMON.
  StockFolderRecord noId;
  noId.virtualId = QStringLiteral("{V}");
  const std::vector<Case> cases = {
      {"root", Folder(0, "", kv::kUnsetInt), "COMMON"},
      {"real", Folder(3, "r", 0), "COMMON"},
      {"virtual", Folder(4, "v", 0, "{V}"), "{V}"},
      {"virtual without id", noId, "COMMON"},
  };
  for (const Case& c : cases) {
    CurrentFolder = c.folder;
    EXPECT_EQ(CurrentFolderSearchId(), QString::fromUtf8(c.id)) << c.name;
  }
  // These tests run without the fixture and its reset, so the global folder is cleared here by
  // hand.
  StockFolderRecordInit(CurrentFolder);
}

}  // namespace
