// Set goods in the receiving panel on the real main window: the set list's
// buttons and their refusals, the composition tree's refusals, and dividing
// sets into their parts (the rows written, the refusals, a part gone).

#include <QDate>
#include <QDialog>
#include <functional>

#include "BitBtn2.h"
#include "DialogFields.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "MainWindowTestSupport.h"
#include "ModalResult.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "Stockfolderdef.h"
#include "TBaseEdit.h"
#include "TListView2.h"
#include "WarehousingFrm.h"
#include "XyxSrchItemEdit.h"
#include "yxDAODataBase.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// Dialogs that answer at once, as the user would have.
struct Answers {
  kv::SetComponentEntry component;
  QString askedSet;
  QString countText;
  double divideCount = 0;
  int result = kv::mrOk;
};
// Shared by the fakes and the tests: the program makes the dialogs itself through the registered
// factories, so a test has no instance to set up and leaves its answers here instead. SetUp resets
// it for each test.
Answers answers;

// exec returns at once without showing a window, and the component comes from answers, so that
// must be filled before the button is clicked.
class FakeAddSet : public QDialog, public kv::AddSetFields {
 public:
  using QDialog::QDialog;
  void SetSetGoodsTurn(const QString& setGoodsTurn) override { answers.askedSet = setGoodsTurn; }
  kv::SetComponentEntry AddedComponent() const override { return answers.component; }
  int exec() override { return answers.result; }
};

class FakeCellNum : public QDialog, public kv::CellNumField {
 public:
  using QDialog::QDialog;
  void SetCellNumText(const QString&) override {}
  QString CellNumText() const override { return answers.countText; }
  int exec() override { return answers.result; }
};

// Its number travels through FormParams rather than through an interface like the two dialogs
// above. It is written even when the result is a cancel.
class FakeDivideNum : public QDialog {
 public:
  using QDialog::QDialog;
  int exec() override {
    FormParams::SetDouble(QString(kv::FormParamName::DivideNum), answers.divideCount);
    return answers.result;
  }
};

class WarehousingSetTest : public kvtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    answers = Answers{};
    kv::RegisterDialogFactory(QStringLiteral("TAddSetForm"),
                              [](QWidget* parent) { return std::make_unique<FakeAddSet>(parent); });
    kv::RegisterDialogFactory(QStringLiteral("TCellNumForm"), [](QWidget* parent) {
      return std::make_unique<FakeCellNum>(parent);
    });
    kv::RegisterDialogFactory(QStringLiteral("TDivideNumForm"), [](QWidget* parent) {
      return std::make_unique<FakeDivideNum>(parent);
    });
    // The set "S'1" holds 5 and is made of two of "A'1" and one of P001.
    StockRecord set;
    // The apostrophe puts the quoting of item numbers in SQL to the test: unescaped, it would end
    // the string literal.
    StockRecordInitGoodsTurn(set, QStringLiteral("S'1"));
    set.商品名 = U("引用符のセット");
    set.isSet = true;
    set.setPartsKnown = true;
    set.setParts = {{QStringLiteral("S'1"), QStringLiteral("A'1"), QString(), 2, 1},
                    {QStringLiteral("S'1"), QStringLiteral("P001"), QString(), 1, 2}};
    ASSERT_TRUE(InsertStockRecord(GlobalStockList, set, {.ownTransaction = true, .recomputeTotals = true}));
    ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("S'1"), 5));
    ASSERT_TRUE(MoveStockToFolder({QStringLiteral("S'1")}, ROOT_FOLDER_ID));
    Open();
    panel_ = new TWarehousingForm;
    Form().SetReceivingPanelWidget(panel_);
    Form().ShowBottomPanel(true);
    Settle();
  }

  void Select(const QString& goodsTurn) {
    ASSERT_TRUE(GlobalStockGrid.SelectGoodsTurn(goodsTurn));
    Form().ShowCurrentStock();
  }

  // One string per listed part, as number|name|count, so that content and order are compared in
  // one go.
  QStringList ListRows() const {
    QStringList rows;
    for (int i = 0; i < panel_->SetListView->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = panel_->SetListView->topLevelItem(i);
      rows << item->text(0) + '|' + item->text(1) + '|' + item->text(2);
    }
    return rows;
  }

  TWarehousingForm& P() { return *panel_; }
  TWarehousingForm* panel_ = nullptr;
};

TEST_F(WarehousingSetTest, TheSetListTakesNewPartsOnlyAndNeedsASelectedRow) {
  P().StartReceiving();
  P().GoodsTurnEdit->setText(QStringLiteral(" K0009 "));
  // The cases build on one another: "p001" is refused only because "P001" was listed before it,
  // which also shows that case makes no difference. 1234.567 is listed as 1,234.56, cut to two
  // decimals and not rounded.
  struct Case {
    const char* part;
    double count;
    const char* message;  // null: the part is listed
  } cases[] = {
      {"P001", 1234.567, nullptr},
      {"p001", 1, "セット商品構成の中で同じ品番は設定できません"},
      {"K0009", 1, "品番とセット商品構成の品番は同じ品番は設定できません"},
      {"A'1", 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    answers.component = {QString(), U(c.part), U("名前"), c.count, 0};
    // Counted before the click, so a message from an earlier case is not taken for this one.
    const qsizetype shown = Messages().Shown().size();
    P().AddSetBtnClick();
    EXPECT_EQ(answers.askedSet, QStringLiteral("K0009")) << "the dialog gets the trimmed number";
    if (c.message) {
      ASSERT_EQ(Messages().Shown().size(), shown + 1);
      EXPECT_EQ(Messages().Shown().back(), U(c.message));
    } else {
      EXPECT_EQ(Messages().Shown().size(), shown);
    }
  }
  EXPECT_EQ(ListRows(), (QStringList{U("P001|名前|1,234.56"), U("A'1|名前|2")}));
  // A cancelled dialog adds nothing.
  answers.result = kv::mrCancel;
  answers.component = {QString(), U("B001"), U("名前"), 1, 0};
  P().AddSetBtnClick();
  EXPECT_EQ(P().SetListView->topLevelItemCount(), 2);
  answers.result = kv::mrOk;

  // Changing and deleting work on the selected row only.
  P().SetListView->clearSelection();
  P().ModifySetBtnClick();
  P().DeleteSetBtnClick();
  EXPECT_EQ(Messages().Shown().mid(Messages().Shown().size() - 2),
            (QStringList{U("セット商品構成の行を選択してください"),
                         U("セット商品構成の行を選択してください")}));
  // The second row is A'1; the counts typed below go to it, and the delete leaves P001 alone in
  // the list.
  P().SetListView->topLevelItem(1)->setSelected(true);
  // Extra decimals are cut (12,345.678 gives 12,345.67), an empty text stays empty, and a text
  // that is no number becomes 0.
  for (const auto& [typed, shown] : std::vector<std::pair<const char*, const char*>>{
           {"12,345.678", "12,345.67"}, {"", ""}, {"abc", "0"}}) {
    answers.countText = U(typed);
    P().ModifySetBtnClick();
    EXPECT_EQ(P().SetListView->topLevelItem(1)->text(2), U(shown)) << typed;
  }
  P().DeleteSetBtnClick();
  EXPECT_EQ(ListRows(), QStringList{U("P001|名前|1,234.56")});
}

TEST_F(WarehousingSetTest, TheTreeIsForASetInReferenceOnly) {
  // Each case breaks one condition only: A001 is in reference but no set, S001 is a set but its
  // stock is being changed.
  struct Case {
    std::function<void(TWarehousingForm&)> enter;
    const char* message;
  } cases[] = {
      {[](TWarehousingForm& p) { p.ShowReference(QStringLiteral("A001")); },
       "構成図はセット商品のみ表示の対象となります。\n処理を中止します。"},
      {[](TWarehousingForm& p) { p.StartChangingStock(QStringLiteral("S001")); },
       "構成図は在庫参照時のみのご利用となります。\n処理を中止します。"},
  };
  for (const Case& c : cases) {
    Select(QStringLiteral("A001"));
    c.enter(P());
    P().DiagramBtnClick();
    ASSERT_FALSE(Messages().Shown().isEmpty());
    EXPECT_EQ(Messages().Shown().back(), U(c.message));
  }
}

TEST_F(WarehousingSetTest, DividingTakesThePartsBackAndShipsTheSetInOneGo) {
  // The answer is placed before the call, because the question is asked and answered inside
  // DivideSetStock.
  Messages().Answer(U("を分解してもよろしいですか"), kv::kAnswerYes);
  Select(QStringLiteral("S'1"));
  P().SupplierEdit->setText(QStringLiteral(" 戻し先 "));
  // Divides 2 of the 5 sets, so 3 remain.
  ASSERT_TRUE(P().DivideSetStock(QStringLiteral("S'1"), 2));
  EXPECT_EQ(Messages().Shown(),
            QStringList{U("品番[S'1] 商品名[引用符のセット]を分解してもよろしいですか")});
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
  // Two sets of two A'1 and one P001 come back as 2 x 2 = 4 and 2 x 1 = 2, with the supplier name
  // trimmed.
  EXPECT_EQ(kvtest::Rows(QStringLiteral(
                "SELECT 品番, 入庫数, 入庫先, 日付 FROM 入庫履歴 WHERE 種別=8 ORDER BY 品番")),
            (QStringList{U("A'1\t4\t戻し先\t") + today, U("P001\t2\t戻し先\t") + today}));
  // The two divided sets leave as one shipment row that carries no money.
  EXPECT_EQ(kvtest::Rows(QStringLiteral(
                "SELECT 品番, 出庫数, 販売価格, 振込金額, 粗利 FROM 販売データ WHERE 種別=6")),
            QStringList{U("S'1\t2\t0\t0\t0")});
  // The parts' dates and every stored total follow.
  EXPECT_EQ(
      kvtest::Rows(QStringLiteral("SELECT 品番, 仕入日, 在庫数 FROM 在庫データ WHERE 品番 IN "
                                  "('A''1','P001','S''1') ORDER BY 品番")),
      (QStringList{U("A'1\t") + today + U("\t11"), U("P001\t") + today + U("\t7"), U("S'1\t\t3")}));
  const QStringList faults = kvtest::CheckConsistency({{"A'1", "P001", "S'1"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  // The list in memory must agree with the table after the 4 returned pieces.
  EXPECT_DOUBLE_EQ(GlobalStockList.FindItem(QStringLiteral("A'1"))->在庫数, 11);

  // Below 1 the count is asked for.
  answers.divideCount = 1;
  Messages().Answer(U("を分解してもよろしいですか"), kv::kAnswerYes);
  // -1 is below 1, so the count of 1 comes from the dialog. With the 2 sets divided before, 3 have
  // been shipped in all.
  ASSERT_TRUE(P().DivideSetStock(QStringLiteral("S'1"), -1.0));
  EXPECT_EQ(kvtest::Rows(QStringLiteral("SELECT SUM(出庫数) FROM 販売データ WHERE 種別=6")),
            QStringList{"3"});
}

TEST_F(WarehousingSetTest, RefusedDivisionsWriteNothing) {
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("S'1"), 1229.567));  // 1234.567 in stock
  struct Case {
    // before runs just ahead of the division, asked tells whether the yes/no question comes up,
    // and a null message stands for a refusal without an error message.
    const char* name;
    std::function<void()> before;
    const char* item;
    double count;
    bool asked;
    const char* message;
  } cases[] = {
      {"more than the stock", [] {}, "S'1", 2000, false,
       "品番[S'1]の在庫数[1,234.56]"
       "より分解数が大きいです。\n分解数は在庫数以下に設定してください。"},
      {"no set", [] {}, "A001", 1, false, "分解はセット商品以外行う事は出来ません。"},
      {"gone", [] {}, "Z999", 1, false, "品番[Z999]の在庫情報取得に失敗しました。"},
      {"count dialog cancelled", [] { answers.result = kv::mrCancel; }, "S'1", 0, false, nullptr},
      {"no to the question", [] {}, "S'1", 1, true, nullptr},
      // A part deleted by another copy: found missing under the lock.
      {"a part gone",
       [] {
         // The row stays deleted for the rest of the test, so this case comes last.
         ASSERT_TRUE(
             kv::TheDatabase().Execute(QStringLiteral("DELETE FROM 在庫データ WHERE 品番='P001'")));
       },
       "S'1", 1, true, "分解に関するデータベース操作に失敗しました。\n処理を中止します。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the reset the cancelled result of one case would carry over to the next.
    answers = Answers{};
    c.before();
    // A case with both a question and a message is answered yes, to get as far as the failing
    // write; without a message the answer no is itself the refusal.
    if (c.asked)
      Messages().Answer(U("を分解してもよろしいですか"),
                        c.message ? kv::kAnswerYes : kv::kAnswerNo);
    // Taken after c.before(), so the row that step deletes is not counted as a write of the
    // division.
    const QString before = kvtest::DumpTouchedTables();
    // A refused division must not use up serial numbers either, not even the one that fails after
    // the question.
    const QStringList counter = kvtest::Rows(QStringLiteral("SELECT * FROM 通し番号テーブル"));
    const qsizetype shown = Messages().Shown().size();
    EXPECT_FALSE(P().DivideSetStock(U(c.item), c.count));
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
    EXPECT_EQ(kvtest::Rows(QStringLiteral("SELECT * FROM 通し番号テーブル")), counter);
    if (c.message) {
      // The question may have been shown as well, so only the last message is compared exactly.
      ASSERT_GT(Messages().Shown().size(), shown);
      EXPECT_EQ(Messages().Shown().back(), U(c.message));
    } else {
      // The question itself counts as a shown message, hence one more after a no.
      EXPECT_EQ(Messages().Shown().size(), shown + (c.asked ? 1 : 0));
    }
  }
}

}  // namespace
