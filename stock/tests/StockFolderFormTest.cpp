// The folder window on a project database, driven as a user would.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTreeWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BitBtn2.h"
#include "DialogOpeners.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "StateLineEdit.h"
#include "MainWindowHooks.h"
#include "NullMainWindow.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "MovementData.h"
#include "PixelTest.h"
#include "QtTestPrinters.h"
#include "ProjectDbTestSupport.h"
#include "ProjectRecord.h"
#include "Srchconddef.h"
#include "SearchFrm.h"
#include "StockFolderFrm.h"
#include "StockRegistration.h"
#include "Stockfolderdef.h"
#include "TBaseEdit.h"
#include "TickCount.h"
#include "setFolderNameFrm.h"

namespace {

using kvtest::Query;
using kvtest::Scalar;
using Rows = std::vector<std::vector<std::string>>;

// The main window as far as the folder window reaches it.
class FakeMainWindow : public kvtest::NullMainWindow {
 public:
  // Copies the global condition at the moment of the call, so a test can check which condition a
  // reload ran with even if SrchCond changes later.
  void RunStockSearch(bool, bool) override {
    ++refreshes;
    searchedWith = SrchCond;
  }
  void ResetCommandState() override { ++buttonUpdates; }
  // The same id under which SelectingAFolderReadsItsConditionAndReloads stores the common
  // condition.
  QString CurrentSearchId() override { return QStringLiteral("COMMON"); }

  int refreshes = 0;
  int buttonUpdates = 0;
  SrchCondRecord searchedWith;
};

// ASSERT_TRUE returns from this helper only. After a failed statement the test is marked as failed
// but runs on.
void Exec(const std::string& sql) { ASSERT_TRUE(kv::TheDatabase().Execute(sql)) << sql; }

// Folder rows of a set: id, name, parent, rank, open, virtual.
struct Row {
  int id;
  const char* name;
  int parent;
  int rank;
  int open;
  // A GUID here makes the folder virtual and is also the id its search condition is stored under.
  // Rows that leave it out are ordinary folders.
  const char* virtualId = "";
};

// Writes the table directly, so it has to run before Open() builds the tree from it.
void AddFolders(const char* fsid, const std::vector<Row>& rows) {
  for (const Row& r : rows)
    Exec("INSERT INTO 在庫フォルダ (フォルダＩＤ,名称,PARENT,RANK,OPEN,VIRTUAL,FSID) VALUES (" +
        std::to_string(r.id) + ",'" + r.name + "'," + std::to_string(r.parent) + "," +
        std::to_string(r.rank) + "," + std::to_string(r.open) + ",'" + r.virtualId + "','" + fsid + "')");
}

void AddItem(const char* goodsTurn, int folder) {
  Exec("INSERT INTO 在庫データ (品番,フォルダＩＤ) VALUES ('" + std::string(goodsTurn) + "'," +
      std::to_string(folder) + ")");
}

// The tree as text: "name[child,child]" in node order.
QString Shape(const QTreeWidgetItem* node) {
  QString s = node->text(0);
  // A leaf gets no brackets, so A with two children reads "A[A1,A2]" and an empty folder just "B".
  if (node->childCount() == 0) return s;
  QStringList children;
  for (int i = 0; i < node->childCount(); ++i) children << Shape(node->child(i));
  return s + "[" + children.join(",") + "]";
}

// Each node comes before its children. With the root at index 0, an index in out equals the RANK
// of that folder: A 1, A1 2, A2 3, B 4 in the standard tree.
void PreOrder(QTreeWidgetItem* node, std::vector<QTreeWidgetItem*>& out) {
  out.push_back(node);
  for (int i = 0; i < node->childCount(); ++i) PreOrder(node->child(i), out);
}

// button is the one that changed and held those down afterwards: a press passes the same button
// for both, a drag move NoButton with the left one held, a release an empty held. sendEvent
// delivers at once, so results can be checked on return.
void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, const QPoint& pos,
               Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &e);
}

class StockFolderFormTest : public kvtest::ProjectDbTest {
 protected:
  void SetUp() override {
    kvtest::ProjectDbTest::SetUp();
    // The window's commands open the name dialog through this registered name, and AnswerName
    // finds the open dialog by the same name.
    kv::RegisterDialogFactory(QStringLiteral("TsetFolderNameForm"),
                              [](QWidget* parent) { return std::make_unique<TsetFolderNameForm>(parent); });
    Reset();
    CurrentProject.Name = QStringLiteral("テスト案件");
  }
  void TearDown() override {
    // The window goes first, while the folder lists, the registered dialog and the database it
    // works on still exist.
    form_.reset();
    kv::WithdrawDialogFactory(QStringLiteral("TsetFolderNameForm"));
    Reset();
    ProjectRecordInit(CurrentProject);
    kvtest::ProjectDbTest::TearDown();
  }
  // Folders, sets, current selection and search condition are globals shared by all tests, so they
  // are emptied on both sides of each one.
  static void Reset() {
    StockFolders.Items().clear();
    FolderSets.clear();
    StockFolderRecordInit(CurrentFolder);
    CurrentFolderSet = FolderSetRecord();
    SrchCondInit(SrchCond);
  }

  // Opens the window as the main window does.
  TStockFolderForm& Open(const QString& fsid = QStringLiteral("STANDARD")) {
    // The sets must be in memory before the tabs are built from them, and the tabs must exist
    // before one can be selected.
    EXPECT_TRUE(LoadFolderSets());
    // On a repeated call the new window is constructed before the assignment destroys the old one.
    // Pointers to nodes of the old tree are invalid from then on.
    form_ = std::make_unique<TStockFolderForm>();
    form_->show();
    form_->BuildFolderSetTabs();
    form_->BuildFolderTree();
    form_->SelectFolderSet(fsid);
    return *form_;
  }
  TStockFolderForm& form() { return *form_; }
  QTreeWidget* tree() { return form_->StockTreeView(); }
  std::string TreeShape() { return Shape(form_->RootNode()).toStdString(); }

  // Takes the first node with exactly this text at any depth, so a test needs distinct names.
  // Returns null when there is none.
  QTreeWidgetItem* Node(const QString& name) {
    const auto found = tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  void Select(const char* name) {
    QTreeWidgetItem* node = Node(QString::fromUtf8(name));
    ASSERT_NE(node, nullptr) << name;
    // Changing the current item runs the window's own selection handling, which sets CurrentFolder
    // and reloads the list.
    tree()->setCurrentItem(node);
  }

  // Answers the next name dialog with the text (OK) or cancels it.
  void AnswerName(const QString& text, bool ok = true) {
    // Call this before the command that opens the dialog, because a modal dialog blocks that
    // command until it is answered. The text is captured by value since the answer runs after this
    // function has returned.
    kvtest::WhenModal([] { return kv::OpenDialogInstance(QStringLiteral("TsetFolderNameForm")); },
                      [text, ok] {
                        auto* d = kv::OpenDialogAs<TsetFolderNameForm>(QStringLiteral("TsetFolderNameForm"));
                        if (!ok) return d->CancelBtn()->Click();
                        d->FolderNameEdit()->setText(text);
                        d->ShipmentChangeBtn()->Click();
                      });
  }

  // The stored rows of the set in RANK order: id, parent, rank, open.
  static Rows Stored(const char* fsid = "STANDARD") {
    // Query puts the column names in the first row, so expected results start with a heading row
    // too.
    return Query(std::string("SELECT フォルダＩＤ, PARENT, RANK, OPEN FROM 在庫フォルダ WHERE FSID='") +
                 fsid + "' ORDER BY RANK");
  }

  // The stored rows say what the tree shows: pre-order RANK from 1, the
  // parent's id below top level, the expansion.
  void ExpectTableMatchesTree(const char* what) {
    // In the standard tree A2 is the third node after the root and lies below A, so its expected
    // row is 12, 1, 3, 0.
    std::vector<QTreeWidgetItem*> nodes;
    PreOrder(form_->RootNode(), nodes);
    Rows expected{{"フォルダＩＤ", "PARENT", "RANK", "OPEN"}};
    // Starting at 1 skips the root, which has no row, and lets i serve directly as the expected
    // RANK.
    for (std::size_t i = 1; i < nodes.size(); ++i) {
      QTreeWidgetItem* n = nodes[i];
      // The trash has no row either. It is the last child of the root, so nothing that is stored
      // can follow it.
      if (n == form_->TrashNode()) break;
      // Top-level folders store PARENT 0 and not a node id, which is also what the window reads
      // back as "below the root".
      const int parent =
          n->parent() == form_->RootNode() ? 0 : n->parent()->data(0, TStockFolderForm::kFolderIdRole).toInt();
      expected.push_back({std::to_string(n->data(0, TStockFolderForm::kFolderIdRole).toInt()),
                          std::to_string(parent), std::to_string(i), n->isExpanded() ? "1" : "0"});
    }
    EXPECT_EQ(Stored(), expected) << what;
  }

  FakeMainWindow main_;
  QStringList told_;
  // Questions are answered with yes unless a test changes this first.
  int answer_ = kv::kAnswerYes;
  // Stands in for message boxes. Questions and failure messages both land in told_, so a test that
  // expects only one of them clears the list beforehand.
  kv::ScopedMessagePresenter messages_{[this](const kv::MessageRequest& r) {
    told_.append(r.text);
    return answer_;
  }};
  std::unique_ptr<TStockFolderForm> form_;
};

// root[A[A1,A2],B,C,ごみ箱], all expanded.
void AddStandardTree() {
  AddFolders("STANDARD", {{1, "A", 0, 1, 1}, {11, "A1", 1, 2, 1}, {12, "A2", 1, 3, 0}, {2, "B", 0, 4, 0},
                          {3, "C", 0, 5, 0}});
}

TEST_F(StockFolderFormTest, TreeIsBuiltFromTheSavedRows) {
  // Covers nesting, a virtual folder, a parent id 77 that no row has, and two rows naming each
  // other as parent. The last two cases must still end up in the tree and not vanish.
  AddFolders("STANDARD", {{1, "A", 0, 1, 1},
                          {11, "A1", 1, 2, 0},
                          {111, "A1a", 11, 3, 0},
                          {2, "仮想", 0, 4, 0, "{11111111-2222-3333-4444-555555555555}"},
                          {3, "迷子", 77, 5, 0},
                          // PARENT links in a ring: the first goes below the second, which
                          // cannot go below its own child and stays.
                          {4, "環1", 5, 6, 0},
                          {5, "環2", 4, 7, 0}});
  Open();
  EXPECT_EQ(TreeShape(), "テスト案件[A[A1[A1a]],仮想,迷子,環2[環1],ごみ箱]");
  EXPECT_EQ(form().RootNode(), tree()->topLevelItem(0));
  EXPECT_EQ(form().TrashNode(), form().RootNode()->child(form().RootNode()->childCount() - 1));
  EXPECT_TRUE(form().RootNode()->isExpanded());
  EXPECT_TRUE(Node("A")->isExpanded());
  EXPECT_FALSE(Node("A1")->isExpanded());
  // Picture numbers for the plain and the selected state. Ordinary and virtual folders change
  // picture when selected; the root and the trash keep theirs.
  const struct {
    const char* node;
    int image, selected;
  } images[] = {{"テスト案件", 0, 0}, {"A", 1, 2}, {"仮想", 5, 6}, {"ごみ箱", 3, 3}};
  for (const auto& c : images) {
    EXPECT_EQ(Node(QString::fromUtf8(c.node))->data(0, TStockFolderForm::kImageRole).toInt(), c.image) << c.node;
    EXPECT_EQ(Node(QString::fromUtf8(c.node))->data(0, TStockFolderForm::kSelectedImageRole).toInt(), c.selected)
        << c.node;
  }
  // Opening selects the root: the common condition and a reload.
  EXPECT_EQ(tree()->currentItem(), form().RootNode());
  EXPECT_EQ(CurrentFolder.folderId, ROOT_FOLDER_ID);
  EXPECT_GE(main_.refreshes, 1);
  EXPECT_GE(main_.buttonUpdates, 1);
}

TEST_F(StockFolderFormTest, MoveButtonsFollowTheSiblingRulesAndStoreTheTree) {
  // Shapes leave out the root and the trash. Up and down swap siblings; left puts the folder right
  // behind its former parent, as A1 in "A[A2],A1,B,C"; right makes it the last child of the
  // sibling above. Where no such place exists the tree stays as it is.
  const struct {
    const char* node;
    void (TStockFolderForm::*button)();
    const char* shape;
  } cases[] = {
      {"A2", &TStockFolderForm::UpBtnClick, "A[A2,A1],B,C"},
      {"B", &TStockFolderForm::UpBtnClick, "B,A[A1,A2],C"},
      {"A1", &TStockFolderForm::UpBtnClick, "A[A1,A2],B,C"},  // first child
      {"ごみ箱", &TStockFolderForm::UpBtnClick, "A[A1,A2],B,C"},
      {"B", &TStockFolderForm::DownBtnClick, "A[A1,A2],C,B"},
      {"A1", &TStockFolderForm::DownBtnClick, "A[A2,A1],B,C"},
      {"C", &TStockFolderForm::DownBtnClick, "A[A1,A2],B,C"},  // last before the trash
      {"テスト案件", &TStockFolderForm::DownBtnClick, "A[A1,A2],B,C"},
      {"A", &TStockFolderForm::LeftBtnClick, "A[A1,A2],B,C"},  // top level
      {"A1", &TStockFolderForm::LeftBtnClick, "A[A2],A1,B,C"},
      {"A2", &TStockFolderForm::LeftBtnClick, "A[A1],A2,B,C"},
      {"A1", &TStockFolderForm::RightBtnClick, "A[A1,A2],B,C"},  // first child
      {"B", &TStockFolderForm::RightBtnClick, "A[A1,A2,B],C"},
      {"A2", &TStockFolderForm::RightBtnClick, "A[A1[A2]],B,C"},
  };
  for (const auto& c : cases) {
    (void)kv::TheDatabase().Execute("DELETE FROM 在庫フォルダ");
    // The rows are written afresh for each case, so every move starts from the same tree and not
    // from the result of the previous one.
    AddStandardTree();
    Open();
    Select(c.node);
    (form().*c.button)();
    const std::string expected = "テスト案件[" + std::string(c.shape) + ",ごみ箱]";
    EXPECT_EQ(TreeShape(), expected) << c.node;
    EXPECT_EQ(tree()->currentItem(), Node(QString::fromUtf8(c.node))) << c.node << " stays selected";
    // Also holds for moves that do nothing: the rows must still agree with the unchanged tree.
    ExpectTableMatchesTree(c.node);
    // What was stored builds the same tree again.
    Open();
    EXPECT_EQ(TreeShape(), expected) << c.node << " after reopening";
  }
}

TEST_F(StockFolderFormTest, AMoveKeepsTheExpansionOfTheMovedSubtree) {
  AddStandardTree();
  Open();
  Select("A");
  form().DownBtnClick();
  EXPECT_EQ(TreeShape(), "テスト案件[B,A[A1,A2],C,ごみ箱]");
  // A QTreeWidget item that is taken out and inserted again comes back collapsed, so a move has to
  // restore the expansion, and do so before OPEN is written.
  EXPECT_TRUE(Node("A")->isExpanded());
  ExpectTableMatchesTree("A moved down");
  EXPECT_EQ(Scalar("SELECT OPEN FROM 在庫フォルダ WHERE フォルダＩＤ=1"), "1");
}

TEST_F(StockFolderFormTest, NewFoldersLandBeforeTheTrashOrLastBelowTheirParent) {
  AddStandardTree();
  Open();
  tree()->setCurrentItem(form().RootNode());
  AnswerName(QStringLiteral("新規"));
  form().NewFolderMenuClick();
  // With the root selected the folder goes in front of the trash, which has to stay last.
  EXPECT_EQ(TreeShape(), "テスト案件[A[A1,A2],B,C,新規,ごみ箱]");
  ExpectTableMatchesTree("top level");

  Select("A");
  // The apostrophe checks that the name is quoted properly on its way into SQL. The query below
  // has to double it for the same reason.
  AnswerName(QStringLiteral("O'Brien"));
  form().NewVirtualFolderMenuClick();
  EXPECT_EQ(TreeShape(), "テスト案件[A[A1,A2,O'Brien],B,C,新規,ごみ箱]");
  ExpectTableMatchesTree("below A");
  EXPECT_EQ(Node("O'Brien")->data(0, TStockFolderForm::kImageRole).toInt(), 5);
  const std::string guid = Scalar("SELECT VIRTUAL FROM 在庫フォルダ WHERE 名称='O''Brien'");
  // A GUID in braces: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  EXPECT_EQ(guid.size(), 38u);
  EXPECT_EQ(guid.front(), '{');

  // A name the set already has is refused; nothing changes.
  Select("B");
  const Rows before = Stored();
  // A1 lies below A while the new folder would go below B. Names are therefore unique within the
  // whole set, not just among siblings.
  AnswerName(QStringLiteral("A1"));
  form().NewFolderMenuClick();
  EXPECT_EQ(told_, QStringList{QStringLiteral("フォルダ[A1]の作成に失敗しました")});
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(TreeShape(), "テスト案件[A[A1,A2,O'Brien],B,C,新規,ごみ箱]");

  // The window shown again (the dock closed and opened) builds the same tree.
  form().hide();
  form().show();
  // Building again has to replace the nodes already there; adding to them would show each folder
  // twice.
  form().BuildFolderTree();
  EXPECT_EQ(TreeShape(), "テスト案件[A[A1,A2,O'Brien],B,C,新規,ごみ箱]");
}

// Another copy of the program holds the write lock: a new folder, a move
// and a rename are refused and told, and the tree and the folder list are
// what the table holds, so no item can be filed in a folder that is not
// stored.
TEST_F(StockFolderFormTest, ChangesTheDatabaseRefusesAreToldAndTheStoredTreeComesBack) {
  AddStandardTree();
  Open();
  const std::string shape = "テスト案件[A[A1,A2],B,C,ごみ箱]";
  const Rows stored = Stored();
  // Restores the timeout on every way out of the test, including a failed ASSERT, because the
  // database object is shared.
  struct Timeout {
    int before = kv::TheDatabase().BusyTimeout();
    ~Timeout() { kv::TheDatabase().SetBusyTimeout(before); }
  } timeout;
  kv::TheDatabase().SetBusyTimeout(50);
  // Held by pointer so the test can close the connection midway, which ends its open transaction
  // and frees the lock.
  auto other = std::make_unique<kvtest::SecondConnection>(DbPath());
  // BEGIN IMMEDIATE takes SQLite's write lock at once. Reading stays possible, so Stored() can
  // still compare the table while writes are refused.
  ASSERT_EQ(other->Exec("BEGIN IMMEDIATE"), 0);

  Select("A");
  AnswerName(QStringLiteral("新規"));
  form().NewFolderMenuClick();
  EXPECT_EQ(told_, QStringList{QStringLiteral("フォルダ[新規]の作成に失敗しました")});
  EXPECT_EQ(TreeShape(), shape);
  EXPECT_EQ(tree()->currentItem(), Node("A"));
  // The list in memory is checked apart from the tree: a folder left behind there could be chosen
  // as a target without having a row.
  EXPECT_TRUE(std::none_of(StockFolders.Items().begin(), StockFolders.Items().end(),
                           [](const StockFolderRecord& f) { return f.name == QStringLiteral("新規"); }));
  EXPECT_EQ(Stored(), stored);

  // Each of these moves changes the tree when the database is free, as the move button test shows,
  // so here only the lock can be what stops them.
  const struct {
    const char* node;
    void (TStockFolderForm::*button)();
  } moves[] = {{"B", &TStockFolderForm::UpBtnClick},
               {"A1", &TStockFolderForm::DownBtnClick},
               {"A2", &TStockFolderForm::LeftBtnClick},
               {"B", &TStockFolderForm::RightBtnClick}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.node);
    told_.clear();
    Select(m.node);
    (form().*m.button)();
    EXPECT_EQ(told_, QStringList{"フォルダ[" + QString::fromUtf8(m.node) + "]の移動に失敗しました"});
    EXPECT_EQ(TreeShape(), shape);
    EXPECT_EQ(tree()->currentItem(), Node(QString::fromUtf8(m.node)));
    // After the stored tree is rebuilt, the current folder record must again name the folder that
    // is selected, not the root.
    EXPECT_EQ(CurrentFolder.name, QString::fromUtf8(m.node));
    EXPECT_EQ(Stored(), stored);
  }

  told_.clear();
  Select("C");
  AnswerName(QStringLiteral("C2"));
  form().ChangeFolderNameMenuClick();
  EXPECT_EQ(told_, QStringList{QStringLiteral("フォルダ[C]の名称変更に失敗しました")});
  EXPECT_EQ(TreeShape(), shape);

  // With the lock gone the same move is stored.
  other.reset();
  told_.clear();
  // Selecting again is harmless and makes the retry independent of what the refused rename left
  // selected.
  Select("B");
  form().UpBtnClick();
  EXPECT_TRUE(told_.isEmpty()) << told_.join("|").toStdString();
  EXPECT_EQ(TreeShape(), "テスト案件[B,A[A1,A2],C,ごみ箱]");
  ExpectTableMatchesTree("B moved up");
}

TEST_F(StockFolderFormTest, MenusOfferWhatTheNodeAndTheSetAllow) {
  AddStandardTree();
  AddFolders("STANDARD", {{4, "仮想", 0, 6, 0, "{11111111-2222-3333-4444-555555555555}"}});
  // The project holds the standard set from its creation.
  Exec("INSERT INTO フォルダセット (FSID,NAME,RANK) VALUES ('{S2}','別',1)");
  AddFolders("{S2}", {{20, "別A", 0, 1, 0}});
  auto rightClick = [this](QTreeWidgetItem* node) {
    QWidget* viewport = tree()->viewport();
    // Without a node the press lands near the bottom of the viewport, below the last row, where no
    // item is hit.
    const QPoint pos = node ? tree()->visualItemRect(node).center() : QPoint(5, viewport->height() - 3);
    SendMouse(viewport, QEvent::MouseButtonPress, Qt::RightButton, pos, Qt::RightButton);
  };
  // Hides the menu it finds, so the next call cannot report a menu left over from an earlier
  // click.
  auto visibleMenu = [this]() -> QMenu* {
    for (QMenu* m : {form().RootNodeMenu(), form().FolderNodeMenu(), form().TrushBoxMenu()})
      if (m->isVisible()) {
        m->hide();
        return m;
      }
    return nullptr;
  };
  // Asks the action, not the menu, so the answer stays valid after visibleMenu() has closed the
  // menu.
  auto shown = [this](const char* item) { return form().MenuItem(QString::fromLatin1(item))->isVisible(); };

  for (const char* fsid : {"STANDARD", "{S2}"}) {
    const bool standard = std::string(fsid) == "STANDARD";
    Open(QString::fromLatin1(fsid));
    rightClick(form().RootNode());
    EXPECT_EQ(visibleMenu(), form().RootNodeMenu()) << fsid;
    // Ordinary folders can be made in the standard set only; other sets offer just virtual ones.
    EXPECT_EQ(shown("NewFolderMenu"), standard) << fsid;
    EXPECT_TRUE(shown("NewVirtualFolderMenu")) << fsid;

    rightClick(form().RootNode()->child(0));
    EXPECT_EQ(visibleMenu(), form().FolderNodeMenu()) << fsid;
    EXPECT_EQ(tree()->currentItem(), form().RootNode()->child(0)) << fsid;
    EXPECT_EQ(shown("NewFolderFromFolderMenu"), standard) << fsid;
    // The first folder of both sets is an ordinary one, so there is no condition of its own to
    // edit.
    EXPECT_FALSE(shown("VirtualSrchCondMenu")) << fsid;

    rightClick(form().TrashNode());
    EXPECT_EQ(visibleMenu(), form().TrushBoxMenu()) << fsid;
  }
  Open();
  rightClick(Node("仮想"));
  EXPECT_EQ(visibleMenu(), form().FolderNodeMenu());
  EXPECT_TRUE(shown("VirtualSrchCondMenu"));

  // Empty space opens the root menu and keeps the selection; a folder made
  // from it goes below the selected node.
  Select("B");
  rightClick(nullptr);
  EXPECT_EQ(visibleMenu(), form().RootNodeMenu());
  EXPECT_EQ(tree()->currentItem(), Node("B"));
  AnswerName(QStringLiteral("Bの下"));
  form().MenuItem(QStringLiteral("NewFolderMenu"))->trigger();
  EXPECT_EQ(Node("Bの下")->parent(), Node("B"));
}

TEST_F(StockFolderFormTest, RenameAndDeleteOfFolders) {
  AddStandardTree();
  // One item in A and one in B, to tell the items of the deleted folder from those that must stay
  // put.
  AddItem("X-1", 1);
  AddItem("X-2", 2);
  Open();

  // Unchanged: nothing happens. Another folder's name: refused.
  Select("B");
  // Confirming the dialog with the old name must not run into the check for names in use, which
  // would find the folder itself.
  AnswerName(QStringLiteral("B"));
  form().ChangeFolderNameMenuClick();
  EXPECT_TRUE(told_.isEmpty());
  AnswerName(QStringLiteral("A1"));
  form().ChangeFolderNameMenuClick();
  EXPECT_EQ(told_, QStringList{QStringLiteral("フォルダ[B]の名称変更に失敗しました")});
  // The refused rename must not have reached the table.
  EXPECT_EQ(Scalar("SELECT 名称 FROM 在庫フォルダ WHERE フォルダＩＤ=2"), "B");

  told_.clear();
  AnswerName(QStringLiteral("Bの新名"));
  form().ChangeFolderNameMenuClick();
  EXPECT_TRUE(told_.isEmpty());
  EXPECT_EQ(tree()->currentItem(), Node("Bの新名"));
  EXPECT_EQ(CurrentFolder.name, QStringLiteral("Bの新名"));

  // Declining the question keeps the folder.
  Select("A");
  answer_ = kv::kAnswerNo;
  form().DeleteFolderMenuClick();
  EXPECT_EQ(TreeShape(), "テスト案件[A[A1,A2],Bの新名,C,ごみ箱]");
  // Deleting a real folder: its items go to the root, its sub-folders to the top level.
  answer_ = kv::kAnswerYes;
  // Removes the question recorded when the deletion was declined, so that exactly one message is
  // expected below.
  told_.clear();
  form().DeleteFolderMenuClick();
  ASSERT_EQ(told_.size(), 1);
  EXPECT_EQ(told_.last(),
            QStringLiteral("フォルダ[A]を削除してもよろしいですか。\n(※)フォルダに存在する在庫情報はルートフォルダに移動します。"));
  // The children of A take its place in front of B, in their old order, and are not appended at
  // the end.
  EXPECT_EQ(TreeShape(), "テスト案件[A1,A2,Bの新名,C,ごみ箱]");
  EXPECT_EQ(tree()->currentItem(), form().RootNode());
  // X-1 was in A and moves to folder 0, the root. X-2 keeps folder 2, since renaming B did not
  // change its id.
  EXPECT_EQ(Query("SELECT 品番, フォルダＩＤ FROM 在庫データ ORDER BY 品番"),
            (Rows{{"品番", "フォルダＩＤ"}, {"X-1", "0"}, {"X-2", "2"}}));
}

TEST_F(StockFolderFormTest, EmptyingTheTrashDeletesItsItemsOnly) {
  AddStandardTree();
  AddItem("T-1", TRASH_FOLDER_ID);
  AddItem("K-1", 3);
  Open();
  tree()->setCurrentItem(form().TrashNode());
  // Counted after the trash is selected, because the selection reloads the list as well.
  const int refreshes = main_.refreshes;
  answer_ = kv::kAnswerNo;
  form().VoidTrushBoxMenuClick();
  EXPECT_EQ(Scalar("SELECT count(*) FROM 在庫データ"), "2");
  answer_ = kv::kAnswerYes;
  form().VoidTrushBoxMenuClick();
  EXPECT_EQ(Query("SELECT 品番 FROM 在庫データ"), (Rows{{"品番"}, {"K-1"}}));
  // One reload for the two commands: the declined one leaves the list alone.
  EXPECT_EQ(main_.refreshes, refreshes + 1);
  // An empty trash empties without a word.
  told_.clear();
  form().VoidTrushBoxMenuClick();
  // The question is still asked for an empty trash, but no message follows the answer.
  EXPECT_EQ(told_, QStringList{QStringLiteral("ごみ箱にある在庫情報を削除すると復活できません。\nごみ箱を空にしますか。")});
}

TEST_F(StockFolderFormTest, SelectingAFolderReadsItsConditionAndReloads) {
  const char* guid = "{11111111-2222-3333-4444-555555555555}";
  AddFolders("STANDARD", {{1, "実", 0, 1, 0}, {2, "仮想", 0, 2, 0, guid}});
  SrchCondInit(SrchCond);
  // WriteSearchCondition stores whatever the global SrchCond holds, so the condition is set before
  // each call and the two ids get different texts.
  SrchCond.goodsName = QStringLiteral("仮想の条件");
  ASSERT_TRUE(WriteSearchCondition(QString::fromLatin1(guid)));
  SrchCond.goodsName = QStringLiteral("共通の条件");
  ASSERT_TRUE(WriteSearchCondition(QStringLiteral("COMMON")));
  Open();
  Select("仮想");
  EXPECT_EQ(CurrentFolder.folderId, 2);
  // Checks the condition seen by the reload itself: it must be read before the list is refreshed,
  // not after.
  EXPECT_EQ(main_.searchedWith.goodsName, QStringLiteral("仮想の条件"));
  Select("実");
  EXPECT_EQ(CurrentFolder.folderId, 1);
  EXPECT_EQ(main_.searchedWith.goodsName, QStringLiteral("共通の条件"));
  EXPECT_TRUE(form().SelectFolderById(2));
  EXPECT_EQ(form().LastSelectedNode(), Node("仮想"));
  // An id without a node is reported by the result and not replaced by another folder.
  EXPECT_FALSE(form().SelectFolderById(42));
}

TEST_F(StockFolderFormTest, AVirtualFoldersConditionIsSavedUnderItsId) {
  const char* guid = "{11111111-2222-3333-4444-555555555555}";
  AddFolders("STANDARD", {{2, "仮想", 0, 1, 0, guid}});
  // Registers the search window, which the menu command opens by name, and is needed before the
  // form parameters are used.
  kv::RegisterStockLibrary();
  // Left over from a saved-search button's change.
  FormParams::SetBool(kv::FormParamName::IsSrchBtnCondChange, true);
  // With these two left set, the save could go to the id "BTN". The test requires the folder's
  // GUID to win and no row for "BTN" to appear.
  FormParams::SetString(kv::FormParamName::CondChangeID, QStringLiteral("BTN"));
  Open();
  Select("仮想");
  QString caption;
  kvtest::WhenModal([] { return kv::OpenDialogInstance(QStringLiteral("TSearchForm")); }, [&caption] {
    auto* f = kv::OpenDialogAs<TSearchForm>(QStringLiteral("TSearchForm"));
    // Read while the window is open, since it no longer exists when the caption is compared.
    caption = f->OkBtn()->GetCaption();
    f->Edit(QStringLiteral("TradeNameEdit"))->setText(QStringLiteral("仮想で探す"));
    f->OkBtn()->Click();
  });
  form().MenuItem(QStringLiteral("VirtualSrchCondMenu"))->trigger();
  EXPECT_EQ(caption, QStringLiteral("保存(SHIFT+ENTER)"));
  EXPECT_EQ(Scalar(std::string("SELECT 商品名 FROM 検索条件マスタ WHERE 検索ID='") + guid + "'"), "仮想で探す");
  EXPECT_EQ(Scalar("SELECT count(*) FROM 検索条件マスタ WHERE 検索ID='BTN'"), "0");
  // The base fixture withdraws only the name dialog, so the search window registered by this test
  // is withdrawn here.
  kv::WithdrawDialogFactory(QStringLiteral("TSearchForm"));
}

TEST_F(StockFolderFormTest, TheSelectedNodeIsDrawnWhiteOnBlue) {
  AddStandardTree();
  Open();
  form().resize(300, 400);
  Select("B");
  const QImage img = kv::test::Render(*tree()->viewport());
  const QRect b = tree()->visualItemRect(Node("B"));
  const QRect c = tree()->visualItemRect(Node("C"));
  const QColor face(16, 97, 165);
  // The row is cut out first, so bBlue is measured from the left edge of the row and not of the
  // viewport.
  const QRect bBlue = kv::test::BoundsOf(img.copy(b), face);
  EXPECT_FALSE(bBlue.isEmpty()) << "the selected text has the selection face";
  EXPECT_GT(bBlue.left(), 16) << "right of the picture";
  // White pixels within the row stand for the text, which is drawn in another colour on nodes that
  // are not selected.
  EXPECT_FALSE(kv::test::BoundsOf(img.copy(b), Qt::white).isEmpty());
  EXPECT_TRUE(kv::test::AreaLacks(img, c, face)) << "other nodes are plain";
  // The picture left of the text stays on the tree's colour.
  EXPECT_TRUE(kv::test::AreaLacks(img, QRect(b.left(), b.top(), bBlue.left() - 1, b.height()), face));
}

// A name wider than the tree is cut with "…" inside the tree, not at its
// edge, and its tooltip shows it whole; a name that fits has no tooltip.
TEST_F(StockFolderFormTest, ANameCutByTheTreeEndsInsideItAndShowsWholeAsATip) {
  const QString longName = QStringLiteral("本店倉庫　季節商品と定番商品と取り寄せ商品の在庫");
  CurrentProject.Name = longName;
  AddStandardTree();
  Open();
  form().resize(150, 400);
  // Lets the pending layout after the resize finish, so the viewport width and row positions are
  // the final ones when measured.
  QApplication::processEvents();
  tree()->setCurrentItem(form().RootNode());
  const QImage img = kv::test::Render(*tree()->viewport());
  const QRect row = tree()->visualItemRect(form().RootNode());
  const int edge = tree()->viewport()->width() - 1;
  // Cut over the full width of the viewport, starting at x 0, so face.right() can be compared with
  // edge directly.
  const QRect face = kv::test::BoundsOf(img.copy(QRect(0, row.top(), img.width(), row.height())), QColor(16, 97, 165));
  ASSERT_FALSE(face.isEmpty());
  EXPECT_LT(face.right(), edge - 2) << "the selection face ends inside the tree";
  // The white text on the face ends before it.
  const QRect text = kv::test::InkBoundsOf(img.copy(QRect(face.left(), row.top() + face.top(), face.width(), face.height())),
                                        Qt::white);
  ASSERT_FALSE(text.isEmpty());
  // text is measured within the face, so its limit is the width of the face and not a viewport
  // position.
  EXPECT_LT(text.right(), face.width() - 1);

  // The tip a pause of the pointer over the node brings up, "" for none.
  auto tipAt = [&](QTreeWidgetItem* node) {
    const QPoint at = tree()->visualItemRect(node).center();
    QHelpEvent help(QEvent::ToolTip, at, tree()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree()->viewport(), &help);
    // Both checks are needed: the tip of the root may still be on the screen when A is asked, and
    // only an accepted event means the tip belongs to this node.
    return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tipAt(form().RootNode()), longName);
  EXPECT_EQ(tipAt(Node("A")), QString());
}

// --- tabs --------------------------------------------------------------------

class FolderSetTabsTest : public StockFolderFormTest {
 protected:
  void SetUp() override {
    StockFolderFormTest::SetUp();
    // The project holds the standard set from its creation.
    ASSERT_EQ(Scalar("SELECT FSID FROM フォルダセット"), "STANDARD");
    // The sets get ranks 1 and 2 behind the standard set, so the tabs read 標準, 第二, 第三. Only the
    // third has a folder, which lets the tree shape tell which set is shown.
    Exec("INSERT INTO フォルダセット (FSID,NAME,RANK) VALUES ('{S2}','第二',1)");
    Exec("INSERT INTO フォルダセット (FSID,NAME,RANK) VALUES ('{S3}','第三',2)");
    AddFolders("{S3}", {{30, "三の棚", 0, 1, 0}});
  }
  QTabBar* tabs() { return form().FolderSetTabControl(); }
  std::string Captions() {
    QStringList out;
    for (int i = 0; i < tabs()->count(); ++i) out << tabs()->tabText(i);
    return out.join(u'|').toStdString();
  }
  // Sends no release. The left button therefore counts as held, and DragTo can carry on from here.
  void Press(int tab, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(tabs(), QEvent::MouseButtonPress, button, tabs()->tabRect(tab).center(), button);
  }
  // Needs a Press on the tab named by from beforehand. Both points are taken before the first
  // move, so a reordering during the drag cannot shift the target.
  void DragTo(int from, int to) {
    const QPoint start = tabs()->tabRect(from).center();
    const QPoint end = tabs()->tabRect(to).center();
    SendMouse(tabs(), QEvent::MouseMove, Qt::NoButton, (start + end) / 2, Qt::LeftButton);
    SendMouse(tabs(), QEvent::MouseMove, Qt::NoButton, end, Qt::LeftButton);
    SendMouse(tabs(), QEvent::MouseButtonRelease, Qt::LeftButton, end, Qt::NoButton);
  }
  static Rows StoredSets() { return Query("SELECT FSID, RANK FROM フォルダセット ORDER BY RANK"); }

  std::uint32_t now_ = 100000;
  // Replaces the tick count with now_, so the waiting times for drags are set by the test and do
  // not depend on how fast it runs.
  kv::ScopedTickSource ticks_{[this] { return now_; }};
};

TEST_F(FolderSetTabsTest, DroppingTheThirdTabOnTheFirstSwapsThem) {
  Open(QStringLiteral("{S3}"));
  EXPECT_EQ(Captions(), "標準|第二|第三");
  EXPECT_EQ(tabs()->currentIndex(), 2);
  EXPECT_EQ(TreeShape(), "テスト案件[三の棚,ごみ箱]");
  // Moves well past the 300 ms after a tab change in which a press starts no drag.
  now_ += 1000;
  Press(2);
  DragTo(2, 0);
  // A swap, not an insertion: inserting the third tab in front would give 第三|標準|第二.
  EXPECT_EQ(Captions(), "第三|第二|標準");
  EXPECT_EQ(StoredSets(), (Rows{{"FSID", "RANK"}, {"{S3}", "0"}, {"{S2}", "1"}, {"STANDARD", "2"}}));
  EXPECT_EQ(tabs()->currentIndex(), 0);
  // The selection follows the set, not the position: the same set is shown, now at index 0.
  EXPECT_EQ(CurrentFolderSet.fsid, QStringLiteral("{S3}"));
  EXPECT_EQ(TreeShape(), "テスト案件[三の棚,ごみ箱]");

  // The tabs built again keep the new order.
  form().BuildFolderSetTabs();
  EXPECT_EQ(Captions(), "第三|第二|標準");

  // The standard tab can be dragged too; dropping a tab on itself changes nothing.
  EXPECT_TRUE(form().SelectFolderSet(QStringLiteral("STANDARD")));
  now_ += 1000;
  // The standard tab is at index 2 after the first swap and is already selected, as a drag
  // requires.
  Press(2);
  DragTo(2, 2);
  EXPECT_EQ(Captions(), "第三|第二|標準");
  now_ += 1000;
  Press(2);
  DragTo(2, 1);
  EXPECT_EQ(Captions(), "第三|標準|第二");
  EXPECT_EQ(StoredSets(), (Rows{{"FSID", "RANK"}, {"{S3}", "0"}, {"STANDARD", "1"}, {"{S2}", "2"}}));
}

TEST_F(FolderSetTabsTest, NoDragRightAfterATabChangeOrOnADoubleClick) {
  Open();
  const std::string unchanged = "標準|第二|第三";
  // A press that changes the tab starts no drag.
  now_ += 1000;
  // The standard tab is current after Open(), so this press only selects the third one and the
  // movement that follows is ignored.
  Press(2);
  EXPECT_EQ(tabs()->currentIndex(), 2);
  DragTo(2, 0);
  EXPECT_EQ(Captions(), unchanged);
  // Nor a press on the current tab within 300 ms of a change.
  now_ += 5000;
  form().SelectFolderSet(QStringLiteral("{S2}"));
  // Exactly 300 ms is still too early, so the limit itself belongs to the waiting time.
  now_ += 300;
  Press(1);
  DragTo(1, 0);
  EXPECT_EQ(Captions(), unchanged);
  // Nor the second press of a double click.
  now_ += 1000;
  Press(1);
  SendMouse(tabs(), QEvent::MouseButtonRelease, Qt::LeftButton, tabs()->tabRect(1).center(), Qt::NoButton);
  // Half the system's double-click interval puts the next press inside it, while the tab change
  // lies far enough back not to be the reason.
  now_ += static_cast<std::uint32_t>(QApplication::doubleClickInterval()) / 2;
  Press(1);
  DragTo(1, 0);
  EXPECT_EQ(Captions(), unchanged);
  EXPECT_EQ(StoredSets(), (Rows{{"FSID", "RANK"}, {"STANDARD", "0"}, {"{S2}", "1"}, {"{S3}", "2"}}));
  // A press later on starts one.
  now_ += 1000;
  // The same press and drag as before, so only the elapsed time makes the difference.
  Press(1);
  DragTo(1, 0);
  EXPECT_EQ(Captions(), "第二|標準|第三");
}

TEST_F(FolderSetTabsTest, TabMenuAndItsCommands) {
  Open();
  // Closes the menu after noting whether it was open, so the next right click starts without one.
  auto menuShows = [this](int tab) {
    Press(tab, Qt::RightButton);
    QMenu* menu = form().FolderSetPopupMenu();
    const bool visible = menu->isVisible();
    menu->hide();
    return visible;
  };
  auto shown = [this](const char* item) { return form().MenuItem(QString::fromLatin1(item))->isVisible(); };
  ASSERT_TRUE(menuShows(0));
  // The standard set can be neither renamed nor deleted, but a new set can be started from its
  // tab.
  EXPECT_FALSE(shown("ChangeFolderSetNameMenu"));
  EXPECT_FALSE(shown("DeleteTabMenu"));
  EXPECT_TRUE(shown("NewFolderSetMenu"));
  ASSERT_TRUE(menuShows(1));
  EXPECT_EQ(tabs()->currentIndex(), 1) << "a right click selects the tab";
  EXPECT_EQ(CurrentFolderSet.fsid, QStringLiteral("{S2}"));
  EXPECT_TRUE(shown("ChangeFolderSetNameMenu"));
  EXPECT_TRUE(shown("DeleteTabMenu"));

  // Rename: another set's name is refused.
  AnswerName(QStringLiteral("第三"));
  form().ChangeFolderSetNameMenuClick();
  EXPECT_EQ(told_, QStringList{QStringLiteral("タブ[第二]の名称変更に失敗しました")});
  AnswerName(QStringLiteral("二番目"));
  form().ChangeFolderSetNameMenuClick();
  EXPECT_EQ(Captions(), "標準|二番目|第三");
  EXPECT_EQ(Scalar("SELECT NAME FROM フォルダセット WHERE FSID='{S2}'"), "二番目");

  // New tab: a name in use is refused; a new one is stored and the standard set is selected.
  told_.clear();
  AnswerName(QStringLiteral("標準"));
  form().NewFolderSetMenuClick();
  EXPECT_EQ(told_, QStringList{QStringLiteral("タブ[標準]は既に存在します。")});
  AnswerName(QStringLiteral("四"));
  form().NewFolderSetMenuClick();
  EXPECT_EQ(Captions(), "標準|二番目|第三|四");
  EXPECT_EQ(Scalar("SELECT count(*) FROM フォルダセット WHERE NAME='四'"), "1");
  // After a new tab is made the selection goes to the standard set, not to the new one, although
  // 第二 was selected before.
  EXPECT_EQ(tabs()->currentIndex(), 0);
  EXPECT_EQ(CurrentFolderSet.fsid, QStringLiteral("STANDARD"));

  // Delete: the set and its folders go.
  told_.clear();
  // The delete command works on the selected set, so the right click has to select the third tab
  // first.
  Press(2, Qt::RightButton);
  form().FolderSetPopupMenu()->hide();
  form().DeleteTabMenuClick();
  EXPECT_EQ(told_, QStringList{QStringLiteral("タブ[第三]を削除してもよろしいですか。")});
  EXPECT_EQ(Captions(), "標準|二番目|四");
  // The folder 三の棚 belonged to this set. Its row must not outlive the set, since no tab could show
  // it any more.
  EXPECT_EQ(Scalar("SELECT count(*) FROM 在庫フォルダ WHERE FSID='{S3}'"), "0");
  EXPECT_EQ(CurrentFolderSet.fsid, QStringLiteral("STANDARD"));
}

// While the window that owns the list holds typed input, whatever would
// choose another folder or folder set asks first (SetOnLeavingFolder): a
// press on another folder or on ごみ箱, a key in the tree, a press, key or
// wheel notch on another tab. Refused, the folder, the set, the tree, the
// tab and the list stay as they were; a press on the folder shown asks
// nothing. Allowed, the folder or the set changes and the list with it.
TEST_F(FolderSetTabsTest, ALeaveRefusedKeepsTheFolderTheSetAndTheList) {
  AddStandardTree();
  Open();
  Select("A");
  ASSERT_EQ(CurrentFolder.folderId, 1);
  int asked = 0;
  bool allow = false;
  // asked and allow are captured by reference, so the test can reset the count and change the
  // answer without setting the callback again.
  form().SetOnLeavingFolder([&] {
    ++asked;
    return allow;
  });
  const auto pressOn = [&](QTreeWidgetItem* node) {
    ASSERT_NE(node, nullptr);
    const QPoint at = tree()->visualItemRect(node).center();
    SendMouse(tree()->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
    SendMouse(tree()->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, at, Qt::NoButton);
  };
  const auto key = [](QWidget* target, int code) {
    // Gives the widget the focus first, as a user's key would arrive only there.
    target->setFocus();
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
  };
  const auto wheelOnTabs = [&] {
    const QPoint at = tabs()->tabRect(0).center();
    // Qt counts wheel movement in eighths of a degree, so -120 is one notch of 15 degrees towards
    // the user, which asks for the next tab.
    QWheelEvent notch(QPointF(at), QPointF(tabs()->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tabs(), &notch);
  };
  // The nodes are looked up when act runs, not when the table is built, so a tree rebuilt in
  // between leaves no stale pointers.
  const struct {
    const char* how;
    std::function<void()> act;
  } moves[] = {
      {"a press on B", [&] { pressOn(Node("B")); }},
      {"a press on ごみ箱", [&] { pressOn(form().TrashNode()); }},
      {"Down in the tree", [&] { key(tree(), Qt::Key_Down); }},
      {"a press on the third tab", [&] { Press(2); }},
      {"Right on the tabs", [&] { key(tabs(), Qt::Key_Right); }},
      {"a wheel notch on the tabs", wheelOnTabs},
  };
  const int refreshes = main_.refreshes;
  for (const auto& m : moves) {
    SCOPED_TRACE(m.how);
    asked = 0;
    // Keeps each press clear of the previous one, so it is not taken for a double click.
    now_ += 1000;
    m.act();
    // Exactly one question per attempt: putting the old tab or node back must not ask a second
    // time.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(CurrentFolder.folderId, 1);
    EXPECT_EQ(CurrentFolderSet.fsid, QStringLiteral("STANDARD"));
    EXPECT_EQ(tree()->currentItem(), Node("A"));
    EXPECT_EQ(tabs()->currentIndex(), 0);
    // Restoring the old selection must not reload the list either, since that would discard the
    // typed input the refusal protects.
    EXPECT_EQ(main_.refreshes, refreshes);
  }
  asked = 0;
  pressOn(Node("A"));
  // Pressing the folder already shown leaves nothing, so there is nothing to ask.
  EXPECT_EQ(asked, 0);

  allow = true;
  now_ += 1000;
  pressOn(Node("B"));
  // Only a minimum is required here; how often an allowed change asks is left open.
  EXPECT_GE(asked, 1);
  EXPECT_EQ(CurrentFolder.folderId, 2);
  EXPECT_EQ(tree()->currentItem(), Node("B"));
  EXPECT_GT(main_.refreshes, refreshes);
  now_ += 1000;
  Press(2);
  EXPECT_EQ(tabs()->currentIndex(), 2);
  EXPECT_EQ(CurrentFolderSet.fsid, QStringLiteral("{S3}"));
  EXPECT_EQ(TreeShape(), "テスト案件[三の棚,ごみ箱]");
}

TEST_F(FolderSetTabsTest, AnUnknownSavedSetFallsBackToTheStandardTab) {
  // Puts the standard tab last, so the expected index 2 proves that the fallback looks for the
  // standard set by its id and does not simply take the first tab.
  Exec("UPDATE フォルダセット SET RANK=5 WHERE FSID='STANDARD'");
  Open(QStringLiteral("{GONE}"));
  EXPECT_EQ(Captions(), "第二|第三|標準");
  EXPECT_EQ(tabs()->currentIndex(), 2);
  EXPECT_EQ(CurrentFolderSet.fsid, QStringLiteral("STANDARD"));
}

}  // namespace
