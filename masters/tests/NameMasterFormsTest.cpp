// The five small-master windows as one table: texts, list editing, saving,
// the check boxes, a refused save and the persons' KEYSTR.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QTimer>
#include <QTreeWidgetItem>

#include <deque>

#include "DialogFields.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "GoodsMasterTestSupport.h"
#include "MastersRegistration.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "NameMasterFrm.h"
#include "NameMasterTable.h"
#include "TListView2.h"

namespace {

using gmtest::U;

// The name input: records what it was asked and answers from a queue
// (an empty queue cancels).
struct NameInputLog {
  // FakeNameInput fills this struct by position, so the field order must match the braces in its
  // push_back; swapped strings would still compile.
  QString caption, message, label;
  int filter = 0, maxLength = 0;
  bool allowEmpty = true;
};
std::vector<NameInputLog> g_inputs;
std::deque<QString> g_answers;

class FakeNameInput : public kv::ModalDialog, public kv::NameInputFields {
 public:
  explicit FakeNameInput(QWidget* parent) : ModalDialog(parent) {}
  // The caption is taken from windowTitle() at the moment of this call, so a title set afterwards
  // would not be the one recorded.
  void SetNameInput(const QString& text, const QString& message, const QString& itemLabel, int keyFilterMode,
                    int maxLength, bool allowEmpty) override {
    g_inputs.push_back({windowTitle(), message, itemLabel, keyFilterMode, maxLength, allowEmpty});
    initial_ = text;
    // Calling done() right here would come before the modal loop has started, so the zero timer
    // puts the answer off until that loop runs. With `this` as context it is dropped if the dialog
    // is gone.
    QTimer::singleShot(0, this, [this] {
      if (g_answers.empty()) return done(kv::mrCancel);
      answer_ = g_answers.front();
      g_answers.pop_front();
      done(kv::mrOk);
    });
  }
  QString EnteredText() const override { return answer_; }
  QString initial_, answer_;
};

struct Member {
  const char* dialogClass;
  int (*open)();
  const char* caption;
  const char* group;
  const char* listView;
  const char* check;  // nullptr: none
  const char* table;
  const char* column;
  // Expected input texts in the order message, item label, caption; edit uses the same order. For
  // suppliers message and caption differ: 新しい仕入先を入力 against 仕入先追加.
  const char* add[3];
  const char* edit[3];
  const char* question;
  const char* word;
  int maxLength;
};

// Tests pick rows by index: 0 for places, 1 for persons, 3 for suppliers. Add new rows at the end
// or adjust those indexes.
const Member kMembers[] = {
    {"TStockPlaceMasterForm", &ShowStockPlaceMasterDialog, "保管場所マスタ管理", " 保管場所 ", "StockPlaceListView",
     "先頭の内容を入庫時設定", "保管場所マスタ", "保管場所", {"保管場所追加", "保管場所", "保管場所追加"},
     {"保管場所編集", "保管場所", "保管場所編集"}, "保管場所マスタを更新します、よろしいですか。", "保管場所", 32},
    {"TChargePersonMasterForm", &ShowChargePersonMasterDialog, "担当者マスタ管理", " 担当者一覧 ",
     "ChargePersonListView", nullptr, "担当者マスタ", "担当者", {"担当者追加", "担当者", "担当者追加"},
     {"担当者編集", "担当者", "担当者編集"}, "担当者マスタを更新します、よろしいですか。", "担当者", 32},
    {"TDelivShipmentNameMasterForm", &ShowDelivShipmentNameMasterDialog, "出庫先マスタ管理", " 出庫先一覧 ",
     "ShipmentNameListView", nullptr, "出庫先マスタ", "出庫先", {"出庫先追加", "出庫先", "出庫先追加"},
     {"出庫先編集", "出庫先", "出庫先編集"}, "出庫先マスタを更新します、よろしいですか。", "出庫先", 32},
    {"TSupplierMasterForm", &ShowSupplierMasterDialog, "仕入先マスタ管理", " 仕入先一覧 ", "SupplierListView",
     "先頭の内容を入庫/在庫追加時設定", "仕入先マスタ", "仕入先", {"新しい仕入先を入力", "仕入先", "仕入先追加"},
     {"仕入先編集", "仕入先", "仕入先編集"}, "仕入先マスタを更新します、よろしいですか。", "仕入先", 32},
    {"TUnitMasterForm", &ShowUnitMasterDialog, "単位マスタ管理", " 単位一覧 ", nullptr, nullptr, "単位マスタ", "単位",
     {"単位追加", "単位", "単位追加"}, {"単位編集", "単位", "単位編集"}, "単位マスタを更新します、よろしいですか。",
     "単位", 16},
};

class NameMasterFormsTest : public gmtest::GoodsMasterDbTest {
 protected:
  // The name caches are global and outlive a test's database, so they are emptied here and again
  // in TearDown; otherwise names from an earlier test could answer a load.
  void SetUp() override {
    gmtest::GoodsMasterDbTest::SetUp();
    kv::RegisterMastersLibrary();
    kv::RegisterDialogFactory(U("TsetFolderNameForm"),
                              [](QWidget* parent) { return std::make_unique<FakeNameInput>(parent); });
    kv::ClearNameMasterCaches();
    g_inputs.clear();
    g_answers.clear();
  }
  void TearDown() override {
    kv::WithdrawDialogFactory(U("TsetFolderNameForm"));
    kv::ClearNameMasterCaches();
    gmtest::GoodsMasterDbTest::TearDown();
  }
  // Replaces the table's rows with names numbered from 1, then drops the caches, since these rows
  // bypass them. Names go straight between SQL quotes, so they must not contain an apostrophe.
  void Fill(const Member& m, std::initializer_list<const char*> names) {
    Exec(U("DELETE FROM %1").arg(U(m.table)));
    int order = 0;
    for (const char* n : names)
      ASSERT_TRUE(Exec(U("INSERT INTO %1 (順位,%2) VALUES (%3,'%4')").arg(U(m.table), U(m.column)).arg(++order).arg(U(n))));
    kv::ClearNameMasterCaches();
  }
  // 順位:name pairs of the table in 順位 order.
  std::string Stored(const Member& m) {
    const auto rows = kvtest::Query(
        U("SELECT 順位,%2 FROM %1 ORDER BY 順位").arg(U(m.table), U(m.column)).toStdString());
    std::string out;
    // Row 0 is a heading row, so data starts at 1. Each pair ends with a blank, the last one too.
    for (std::size_t i = 1; i < rows.size(); ++i) out += rows[i][0] + ":" + rows[i][1] + " ";
    return out;
  }
  // Opens the window and runs `action` inside its modal loop. m.open() blocks until the window
  // closes, so WhenModal has to be set up first. The returned value is the modal result.
  int Open(const Member& m, std::function<void(kv::NameMasterWindow&)> action) {
    const QString cls = U(m.dialogClass);
    kvtest::WhenModal([cls] { return static_cast<QWidget*>(kv::OpenDialogInstance(cls)); }, [cls, action] {
      auto* w = dynamic_cast<kv::NameMasterWindow*>(kv::OpenDialogInstance(cls));
      action(*w);
      // The registry is asked first so that w isn't touched once the action has ended the window.
      // A window still open is cancelled, or m.open() would not return; tests that leave it open
      // therefore get mrCancel.
      if (kv::OpenDialogInstance(cls) && w->isVisible()) w->CancelBtnClick();
    });
    return m.open();
  }
  static QStringList L(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names) out << U(n);
    return out;
  }

  // messages_ and answer_ are declared ahead of presenter_, whose lambda uses both: they are built
  // before it and destroyed after it.
  std::vector<kv::MessageRequest> messages_;
  int answer_ = kv::kAnswerYes;
  kv::ScopedMessagePresenter presenter_{[this](const kv::MessageRequest& r) {
    messages_.push_back(r);
    return answer_;
  }};
};

TEST_F(NameMasterFormsTest, TextsListEditingAndSave) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.caption);
    Fill(m, {"一", "二", "三"});
    g_inputs.clear();
    messages_.clear();
    // Answers in click order: 四 and 二 for two adds, 弐 for the edit. The third add finds the queue
    // empty and is cancelled, which makes four inputs from three answers.
    g_answers = {U("四"), U("二"), U("弐")};
    const int result = Open(m, [&](kv::NameMasterWindow& w) {
      EXPECT_EQ(w.windowTitle(), U(m.caption));
      EXPECT_EQ(w.findChild<QGroupBox*>()->title(), U(m.group));
      if (m.listView) {
        EXPECT_EQ(w.ListView()->objectName(), U(m.listView));
      }
      EXPECT_EQ(w.DefaultCBox() != nullptr, m.check != nullptr);
      if (m.check) {
        EXPECT_EQ(w.DefaultCBox()->text(), U(m.check));
      }
      EXPECT_EQ(w.Names(), L({"一", "二", "三"}));

      // Nothing selected: no effect.
      w.UpBtnClick();
      w.DownBtnClick();
      w.EditBtnClick();
      w.DeleteBtnClick();
      EXPECT_EQ(w.Names(), L({"一", "二", "三"}));
      EXPECT_TRUE(g_inputs.empty());
      // At the ends: no effect.
      w.ListView()->SetItemIndex(0);
      w.UpBtnClick();
      // Index 2 is the last of three. The selection stays there after the Down without effect, and
      // the next Up starts from it: 三 goes from 2 to 1.
      w.ListView()->SetItemIndex(2);
      w.DownBtnClick();
      EXPECT_EQ(w.Names(), L({"一", "二", "三"}));
      // Up moves and keeps the moved entry selected.
      w.UpBtnClick();
      EXPECT_EQ(w.Names(), L({"一", "三", "二"}));
      EXPECT_EQ(w.ListView()->GetItemIndex(), 1);
      // Add (a duplicate too) and edit.
      w.AddBtnClick();
      w.AddBtnClick();
      EXPECT_EQ(w.Names(), L({"一", "三", "二", "四", "二"}));
      w.ListView()->SetItemIndex(0);
      w.EditBtnClick();
      w.AddBtnClick();  // cancelled input adds nothing
      w.ListView()->SetItemIndex(1);
      w.DeleteBtnClick();
      // The edit turned 一 into 弐, giving 弐, 三, 二, 四, 二; deleting index 1 removes 三.
      EXPECT_EQ(w.Names(), L({"弐", "二", "四", "二"}));

      // No keeps the window open with the list; Yes saves.
      answer_ = kv::kAnswerNo;
      w.OkBtnClick();
      EXPECT_TRUE(w.isVisible());
      answer_ = kv::kAnswerYes;
      w.OkBtnClick();
    });
    EXPECT_EQ(result, kv::mrOk);
    EXPECT_EQ(Stored(m), "1:弐 2:二 3:四 4:二 ");
    ASSERT_EQ(g_inputs.size(), 4u);
    for (std::size_t i : {0u, 1u, 3u}) {
      EXPECT_EQ(g_inputs[i].message, U(m.add[0]));
      EXPECT_EQ(g_inputs[i].label, U(m.add[1]));
      EXPECT_EQ(g_inputs[i].caption, U(m.add[2]));
    }
    EXPECT_EQ(g_inputs[2].message, U(m.edit[0]));
    EXPECT_EQ(g_inputs[2].label, U(m.edit[1]));
    EXPECT_EQ(g_inputs[2].caption, U(m.edit[2]));
    for (const NameInputLog& in : g_inputs) {
      EXPECT_EQ(in.filter, 1);
      EXPECT_EQ(in.maxLength, m.maxLength);
      EXPECT_FALSE(in.allowEmpty);
    }
    // One question for the No and one for the Yes; a successful save shows no message of its own.
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0].text, U(m.question));

    // Cancel after changes leaves the table as it was.
    g_answers = {U("捨てる")};
    EXPECT_EQ(Open(m, [&](kv::NameMasterWindow& w) {
                w.AddBtnClick();
                w.ListView()->SetItemIndex(0);
                w.DeleteBtnClick();
              }),
              kv::mrCancel);
    EXPECT_EQ(Stored(m), "1:弐 2:二 3:四 4:二 ");
  }
}

TEST_F(NameMasterFormsTest, RefusedSaveIsReportedAndTheWindowStays) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.caption);
    Fill(m, {"元"});
    // The trigger refuses only 拒否, so the unchanged 元 can be inserted again before the save fails.
    // RAISE(ABORT) undoes just the failing statement; what the save did earlier must be rolled
    // back for the old row to survive.
    RawExec(QStringLiteral("CREATE TRIGGER refuse_names BEFORE INSERT ON %1 WHEN NEW.%2='拒否' "
                           "BEGIN SELECT RAISE(ABORT,'refused'); END")
                .arg(U(m.table), U(m.column))
                .toUtf8()
                .constData());
    messages_.clear();
    const bool checkBefore = ProjectSettings.ISSUPPLIERMASTERSETTING;
    g_answers = {U("拒否")};
    const int result = Open(m, [&](kv::NameMasterWindow& w) {
      if (w.DefaultCBox()) w.DefaultCBox()->setChecked(!w.DefaultCBox()->isChecked());
      w.AddBtnClick();
      w.OkBtnClick();
      EXPECT_TRUE(w.isVisible());
      EXPECT_EQ(w.Names(), L({"元", "拒否"}));
    });
    EXPECT_EQ(result, kv::mrCancel);
    EXPECT_EQ(Stored(m), "1:元 ");
    EXPECT_EQ(ProjectSettings.ISSUPPLIERMASTERSETTING, checkBefore);
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1].text, U("%1マスタの更新に失敗しました。").arg(U(m.word)));
    // The same trigger name is used for each row, so it must go before the next CREATE TRIGGER.
    RawExec("DROP TRIGGER refuse_names");
  }
}

TEST_F(NameMasterFormsTest, CheckBoxesReachTheSettingsAsEachWindowSays) {
  ProjectSettings.ISSTOCKPLACESETTING = false;
  ProjectSettings.ISSUPPLIERMASTERSETTING = false;
  // Both flags are stored as false, so that reloading later tells a saved flag from one changed
  // only in memory.
  ASSERT_TRUE(SaveProjectSettings());
  const Member& places = kMembers[0];
  const Member& suppliers = kMembers[3];
  Open(places, [](kv::NameMasterWindow& w) {
    w.DefaultCBox()->setChecked(true);
    w.OkBtnClick();
  });
  Open(suppliers, [](kv::NameMasterWindow& w) {
    w.DefaultCBox()->setChecked(true);
    w.OkBtnClick();
  });
  EXPECT_TRUE(ProjectSettings.ISSTOCKPLACESETTING);
  EXPECT_TRUE(ProjectSettings.ISSUPPLIERMASTERSETTING);  // in memory only
  // Overwrites memory with the stored values: the place flag stays true because its window saved
  // it, the supplier flag falls back to false.
  LoadProjectSettings();
  EXPECT_TRUE(ProjectSettings.ISSTOCKPLACESETTING);
  EXPECT_FALSE(ProjectSettings.ISSUPPLIERMASTERSETTING);
  // Shown from the settings the next time.
  Open(places, [](kv::NameMasterWindow& w) { EXPECT_TRUE(w.DefaultCBox()->isChecked()); });
}

TEST_F(NameMasterFormsTest, PersonsKeepTheirKeyThroughMovesAndEdits) {
  ASSERT_TRUE(Exec(U("INSERT INTO 担当者マスタ (順位,担当者,KEYSTR) VALUES (1,'山田','K-YAMADA')")));
  ASSERT_TRUE(Exec(U("INSERT INTO 担当者マスタ (順位,担当者,KEYSTR) VALUES (2,'佐藤','K-SATO')")));
  kv::ClearNameMasterCaches();
  // The edit comes before the add, so 山田 takes the first answer and the new person the second.
  g_answers = {U("山田太郎"), U("鈴木")};
  Open(kMembers[1], [](kv::NameMasterWindow& w) {
    w.ListView()->SetItemIndex(0);
    w.DownBtnClick();  // 佐藤, 山田
    w.EditBtnClick();  // 山田 -> 山田太郎
    w.AddBtnClick();   // 鈴木, no key
    w.OkBtnClick();
  });
  const auto rows = kvtest::Query("SELECT 順位,担当者,KEYSTR FROM 担当者マスタ ORDER BY 順位");
  ASSERT_EQ(rows.size(), 4u);
  // The key travels with the entry: 佐藤 moved to 1 with K-SATO, and the renamed 山田 keeps K-YAMADA
  // at 2.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "佐藤", "K-SATO"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"2", "山田太郎", "K-YAMADA"}));
  EXPECT_EQ(rows[3][1], "鈴木");
  EXPECT_EQ(rows[3][2], "");
}

}  // namespace
