// The set-goods dialogs of the receiving panel (component adder, component
// quantity, divide count, composition tree, set method), opened through
// their openers on a project database and used as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <vector>

#include "AddSetFrm.h"
#include "BitBtn2.h"
#include "CellNumFrm.h"
#include "ClsStockDataList.h"
#include "DiagramFrm.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "DivideNumFrm.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "MainRegistration.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "MovementTestSupport.h"
#include "SetMethodFrm.h"
#include "StavrokStart.h"
#include "StockItemStore.h"
#include "StockRecord.h"
#include "TBaseEdit.h"
#include "TListView2.h"
#include "Waresummarylistdef.h"

namespace {

namespace fp = kv::FormParamName;

// Once the dialog of that class is open and modal, does to it what a user
// would. The action must end the dialog.
template <class Dialog>
void WhenOpen(const char* dialogClass, std::function<void(Dialog&)> action) {
  // The name is held by value, since both lambdas below run later, inside the event loop of the
  // opener's modal call, when this function has long returned. That is why a test calls WhenOpen
  // first and the blocking opener after it.
  const QString name = QString::fromLatin1(dialogClass);
  kvtest::WhenModal([name] { return static_cast<QWidget*>(kv::OpenDialogInstance(name)); },
                    [name, action = std::move(action)] {
                      // The dialog is looked up again by name here, so no pointer to it has to
                      // exist before it opens.
                      auto* dialog = kv::OpenDialogAs<Dialog>(name);
                      // ASSERT_NE returns from this lambda alone; the test body that called the
                      // opener runs on.
                      ASSERT_NE(dialog, nullptr) << name.toStdString();
                      action(*dialog);
                    });
}

// The texts of one column of every line of a list, top to bottom.
QStringList Column(QTreeWidget* list, int column) {
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
  return texts;
}

// A set item whose components are stored with the given quantities.
bool AddSet(const QString& goodsTurn, const QString& name,
            const std::vector<std::pair<QString, double>>& parts) {
  StockRecord record;
  StockRecordInitGoodsTurn(record, goodsTurn);
  record.商品名 = name;
  record.原価 = 0;
  record.isSet = true;
  record.setPartsKnown = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    StockSetPart part;
    part.親品番 = goodsTurn;
    part.子品番 = parts[i].first;
    part.個数 = parts[i].second;
    // Positions count from 1 in the order given: {P001, s-in, GONE} are stored as 1, 2 and 3, the
    // order in which the tree later shows them.
    part.順位 = static_cast<std::int32_t>(i + 1);
    record.setParts.push_back(part);
  }
  // The insert's result is passed on, so a test can stop in ASSERT_TRUE when its data is not
  // there.
  return InsertStockRecord(GlobalStockList, record, {.ownTransaction = true, .recomputeTotals = true});
}

// The fixture of all tests here: a project database from the base class, the dialogs registered on
// top of it, and a presenter that notes messages in told_. A test arranges the user's action with
// WhenOpen, calls the opener, and compares the result, the data handed back and TakeMessages().
class SetGoodsDialogs : public kvtest::MovementProjectTest {
 protected:
  void SetUp() override {
    kvtest::MovementProjectTest::SetUp();
    // Puts the dialog factories in place that the openers depend on; TearDown withdraws them one
    // by one.
    kv::RegisterMainLibrary();
  }
  void TearDown() override {
    for (const char* name : {"TAddSetForm", "TCellNumForm", "TDiagramForm", "TDivideNumForm"})
      kv::WithdrawDialogFactory(QString::fromLatin1(name));
    // The set method window is no factory dialog but a long-lived window, so it is left out of the
    // loop above. Its registration is cleared and the instance deleted, or the next test would
    // meet a window with the choice of this one.
    kv::RegisterLongLivedWindow(QStringLiteral("TSetMethodForm"), nullptr);
    // Deleting null does nothing, so tests that never made the window pass here too.
    delete FindFormByName(QStringLiteral("SetMethodForm"));  // made on first use
    kvtest::MovementProjectTest::TearDown();
  }

  // Hands over the noted messages and forgets them, so each check sees just what was said since
  // the last call. A step that leaves its messages untaken would spoil the check of the next one.
  QStringList TakeMessages() {
    QStringList texts;
    for (const kv::MessageRequest& r : told_) texts << r.text;
    told_.clear();
    return texts;
  }

  // Must stay declared before presenter_: members are destroyed in reverse order, so the
  // presenter, whose callback writes here, goes first.
  std::vector<kv::MessageRequest> told_;
  // Notes the request and answers 0 at once, whatever the message, so no message needs a user to
  // close it.
  kv::ScopedMessagePresenter presenter_{[this](const kv::MessageRequest& r) {
    told_.push_back(r);
    return 0;
  }};
};

// ------------------------------------------------------------------ search

TEST_F(SetGoodsDialogs, SearchFindsWhatWasTypedWithQuotesAndPercentAsPlainCharacters) {
  // The items come in pairs that a wrongly read special character would mix up. Taken as SQL
  // wildcards, "50%" would find 500 as well as 50%OFF, and "a_b" would find axb as well as a_b.
  ASSERT_TRUE(kvtest::AddItem("A'1", "引用符の品") && kvtest::AddItem("AB1", "エービー") &&
              kvtest::AddItem("50%OFF", "半額の品") && kvtest::AddItem("500", "五百") &&
              kvtest::AddItem("a_b", "下線の品") && kvtest::AddItem("axb", "エックスの品") &&
              kvtest::AddReceipt("AB1", 12.5) && kvtest::AddReceipt("500", 1200));

  // Arranged now, run when ShowAddSetDialog at the end of the test opens the dialog; the same
  // holds for the other tests with an opener.
  WhenOpen<TAddSetForm>("TAddSetForm", [this](TAddSetForm& form) {
    // A text is found anywhere in the number and without regard to case, so "ab1" finds AB1. "?"
    // stands for one character, so "A?1" finds both A'1 and AB1. "[0-9]" is one digit, and
    // "[0-9]0" matches the "50" in 50%OFF and in 500.
    const struct {
      const char* typed;
      QStringList found;
    } cases[] = {
        {"A'1", {"A'1"}},
        {"50%", {"50%OFF"}},
        {"a_b", {"a_b"}},
        {"A?1", {"A'1", "AB1"}},
        {"ab1", {"AB1"}},
        {"[0-9]0", {"50%OFF", "500"}},
    };
    for (const auto& c : cases) {
      form.GoodsTurnEdit()->setText(QString::fromUtf8(c.typed));
      form.GoodsTurnBtn()->Click();
      EXPECT_EQ(Column(form.CellListView(), 0), c.found) << c.typed;
      // Expects silence, and also empties the list for the next case.
      EXPECT_EQ(TakeMessages(), QStringList()) << c.typed;
    }

    // Goods names are searched the same way; Enter in the edit searches.
    form.TradeNameEdit()->setFocus();
    // Japanese text reaches an edit as one committed string, not as single key presses, so the
    // event is sent directly.
    QInputMethodEvent typed;  // what the input method hands over
    typed.setCommitString(QStringLiteral("引用符"));
    QApplication::sendEvent(form.TradeNameEdit(), &typed);
    EXPECT_EQ(form.TradeNameEdit()->text(), QStringLiteral("引用符"));
    QTest::keyClick(form.TradeNameEdit(), Qt::Key_Return);
    EXPECT_EQ(Column(form.CellListView(), 0), QStringList{"A'1"});
    // Enter must search and not press a button that would close the dialog.
    EXPECT_TRUE(form.isVisible());

    // What a line shows: name and stock with separators, no trailing zeros.
    form.GoodsTurnEdit()->setText(QStringLiteral("*"));
    QTest::keyClick(form.GoodsTurnEdit(), Qt::Key_Return);
    // "*" finds all six. They are sorted by character code, although the search ignores case: "%"
    // comes before "0", "'" before "B", and capitals before small letters.
    EXPECT_EQ(Column(form.CellListView(), 0),
              (QStringList{"50%OFF", "500", "A'1", "AB1", "a_b", "axb"}));
    EXPECT_EQ(Column(form.CellListView(), 1).at(1), QStringLiteral("五百"));
    // In the same order as the numbers above: 500 received 1200 and AB1 received 12.5; the four
    // without a receipt show 0.
    EXPECT_EQ(Column(form.CellListView(), 2), (QStringList{"0", "1,200", "0", "12.5", "0", "0"}));
    form.CancelBtn()->Click();
  });
  kv::SetComponentEntry entry;
  // Blocks until the action above clicks Cancel, which is the result expected here.
  EXPECT_EQ(ShowAddSetDialog(QStringLiteral("S1"), entry), kv::mrCancel);
}

TEST_F(SetGoodsDialogs, SearchRefusesEmptyTextsAndKeepsTheLinesWhenNothingIsFound) {
  ASSERT_TRUE(kvtest::AddItem("A001", "青いカップ") && kvtest::AddItem("A002", "赤いカップ"));

  WhenOpen<TAddSetForm>("TAddSetForm", [this](TAddSetForm& form) {
    EXPECT_EQ(form.focusWidget(), form.GoodsTurnEdit());
    form.GoodsTurnEdit()->setText(QStringLiteral("A00"));
    form.GoodsTurnBtn()->Click();
    // The lines of a search that succeeded; each refused or fruitless search below must leave them
    // as they are.
    const QStringList before = Column(form.CellListView(), 0);
    EXPECT_EQ(before, (QStringList{"A001", "A002"}));

    // Two blanks count as empty, yet they stay in the edit. A search without a hit has its own
    // message for each of the two edits.
    const struct {
      TBaseEdit* edit;
      TBitBtn2* button;
      const char* typed;
      const char* message;
    } cases[] = {
        {form.GoodsTurnEdit(), form.GoodsTurnBtn(), "  ", "検索する品番の全部または一部を一文字以上入力してください"},
        {form.TradeNameEdit(), form.TradeNameBtn(), "", "検索する商品名の全部または一部を一文字以上入力してください"},
        {form.GoodsTurnEdit(), form.GoodsTurnBtn(), "ZZ",
         "検索に該当する在庫情報は一件もありません。\n検索品番を確認してください。"},
        {form.TradeNameEdit(), form.TradeNameBtn(), "緑",
         "検索に該当する在庫情報は一件もありません。\n検索商品名を確認してください。"},
    };
    for (const auto& c : cases) {
      c.edit->setText(QString::fromUtf8(c.typed));
      // Focus is first moved away, so the check below proves that the refusal brought it back to
      // the edit at fault.
      form.AddBtn()->setFocus();
      c.button->Click();
      EXPECT_EQ(TakeMessages(), QStringList{QString::fromUtf8(c.message)}) << c.typed;
      EXPECT_EQ(Column(form.CellListView(), 0), before) << c.typed;
      EXPECT_EQ(form.focusWidget(), c.edit) << c.typed;
      EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.typed)) << "the input stays as typed";
    }
    form.CancelBtn()->Click();
  });
  kv::SetComponentEntry entry;
  ShowAddSetDialog(QStringLiteral("S1"), entry);
}

TEST_F(SetGoodsDialogs, SearchRefillsTheSumsOfTheItemsItFindsOnly) {
  ASSERT_TRUE(kvtest::AddItem("A001", "一") && kvtest::AddReceipt("A001", 3) &&
              kvtest::AddItem("B001", "二") && kvtest::AddReceipt("B001", 4));
  // Starts from no sums at all, so that whatever is in the list afterwards was put there by the
  // search.
  GlobalWareSummaryList.Clear();

  WhenOpen<TAddSetForm>("TAddSetForm", [](TAddSetForm& form) {
    form.GoodsTurnEdit()->setText(QStringLiteral("A001"));
    form.GoodsTurnBtn()->Click();
    // The 3 received shows that the cleared sum was read again and not taken as 0.
    EXPECT_EQ(Column(form.CellListView(), 2), QStringList{"3"});
    form.CancelBtn()->Click();
  });
  kv::SetComponentEntry entry;
  ShowAddSetDialog(QStringLiteral("S1"), entry);
  // The list outlives the dialog, so it can be examined after the close.
  EXPECT_NE(GlobalWareSummaryList.Find(QStringLiteral("A001")), nullptr);
  EXPECT_EQ(GlobalWareSummaryList.Find(QStringLiteral("B001")), nullptr)
      << "a search must not re-read the sums of every item";
}

// ------------------------------------------------------------------ adding

TEST_F(SetGoodsDialogs, AddingNeedsALineAndAQuantity) {
  ASSERT_TRUE(kvtest::AddItem("P001", "部品一") && kvtest::AddItem("P002", "部品二"));

  // The three ways an attempt to add can end, each run with a fresh dialog and a fresh entry.
  enum class Step { NoLine, QuantityCancelled, QuantityGiven };
  for (Step step : {Step::NoLine, Step::QuantityCancelled, Step::QuantityGiven}) {
    bool stayedOpen = false;
    // Capturing by reference is sound here, because the action runs inside ShowAddSetDialog, while
    // this pass of the loop is still under way.
    WhenOpen<TAddSetForm>("TAddSetForm", [&](TAddSetForm& form) {
      form.GoodsTurnEdit()->setText(QStringLiteral("P00"));
      form.GoodsTurnBtn()->Click();
      if (step == Step::NoLine) {
        form.AddBtn()->Click();
        EXPECT_EQ(TakeMessages(), QStringList{"追加する商品の行を選択してください"});
        // Read before Cancel is clicked; afterwards the dialog is closed in any case.
        stayedOpen = form.isVisible();
        form.CancelBtn()->Click();
        return;
      }
      // Arranged before the Enter below, because that key press opens the quantity dialog modally
      // and returns only once it has ended.
      WhenOpen<TCellNumForm>("TCellNumForm", [step](TCellNumForm& quantity) {
        if (step == Step::QuantityCancelled) {
          // A valid quantity is typed before the cancel, to show that it is dropped and does not
          // reach the entry.
          quantity.CellNumEdit()->setText(QStringLiteral("3"));
          quantity.CancelBtn()->Click();
        } else {
          // Blanks around the number and the thousands separator are accepted; the entry receives
          // 1250.5.
          quantity.CellNumEdit()->setText(QStringLiteral(" 1,250.5 "));
          quantity.SetBtn()->Click();
        }
      });
      // Lines count from 0, so 1 is the second one found, P002.
      form.CellListView()->SetItemIndex(1);
      form.CellListView()->setFocus();
      // Enter on a line does what the add button does.
      QTest::keyClick(form.CellListView(), Qt::Key_Return);
    });
    kv::SetComponentEntry entry;
    const int result = ShowAddSetDialog(QStringLiteral("SET1"), entry);
    switch (step) {
      case Step::NoLine:
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(result, kv::mrCancel);
        EXPECT_EQ(entry, kv::SetComponentEntry{});
        break;
      case Step::QuantityCancelled:
        // Nothing clicked Cancel in the adder itself: cancelling the quantity ends the adder too,
        // with the same result and an untouched entry.
        EXPECT_EQ(result, kv::mrCancel);
        EXPECT_EQ(entry, kv::SetComponentEntry{});
        break;
      case Step::QuantityGiven:
        EXPECT_EQ(result, kv::mrOk);
        EXPECT_EQ(entry, (kv::SetComponentEntry{"SET1", "P002", "部品二", 1250.5, 0}));
        break;
    }
  }
}

// ------------------------------------------------------------------ quantity

TEST_F(SetGoodsDialogs, QuantityMustBeANumberAboveZero) {
  // "abc" gets the message for values not above zero, while "1e999", too large for a double, gets
  // the one for a failed conversion.
  const struct {
    const char* typed;
    const char* message;  // null: accepted
  } cases[] = {
      {"", "個数を入力してください"},
      {"   ", "個数を入力してください"},
      {"0", "個数は０より大きい、整数または実数を入力してください。"},
      {"-2", "個数は０より大きい、整数または実数を入力してください。"},
      {"abc", "個数は０より大きい、整数または実数を入力してください。"},
      {"1e999", "個数の数値への変換が出来ません。\n不正な文字が入力されていないかチェックして下さい。"},
      {"0.5", nullptr},
      {"2", nullptr},
      {"1,000", nullptr},
      {" 3 ", nullptr},
  };
  for (const auto& c : cases) {
    bool stayedOpen = false;
    WhenOpen<TCellNumForm>("TCellNumForm", [&](TCellNumForm& form) {
      EXPECT_EQ(form.CellNumEdit()->text(), QString()) << "emptied on show";
      EXPECT_EQ(form.focusWidget(), form.CellNumEdit());
      form.CellNumEdit()->setText(QString::fromUtf8(c.typed));
      QTest::keyClick(form.CellNumEdit(), Qt::Key_Return);  // the default button セット
      // Still open after Enter means refused. The dialog must then be cancelled here, or the
      // opener would never return.
      stayedOpen = form.isVisible();
      if (stayedOpen) {
        EXPECT_EQ(form.CellNumEdit()->text(), QString::fromUtf8(c.typed)) << "kept as typed";
        form.CancelBtn()->Click();
      }
    });
    // A start value that no case types, so a text left unwritten by the dialog would show.
    QString text = QStringLiteral("given");
    const int result = ShowCellNumDialog(text);
    EXPECT_EQ(result, c.message ? kv::mrCancel : kv::mrOk) << c.typed;
    EXPECT_EQ(stayedOpen, c.message != nullptr) << c.typed;
    EXPECT_EQ(TakeMessages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.typed;
    // What comes back is text, not a number: "1,000" keeps its separator, and the caller has to
    // convert it. After a refusal and Cancel the typed text is returned as well, so the caller
    // must go by the result.
    EXPECT_EQ(text, QString::fromUtf8(c.typed).trimmed()) << "the trimmed text comes back either way";
  }
}

// ------------------------------------------------------------------ divide

TEST_F(SetGoodsDialogs, DivideCountIsCheckedInOrderAgainstTheStock) {
  // A comma is dropped wherever it stands, so "1,5" is 15: too many for a stock of 3, accepted for
  // 20. Reading stops at the first character that fits no number, so "2abc" is 2, while "abc"
  // gives none and is refused.
  const struct {
    double stock;
    const char* typed;
    const char* message;  // null: accepted
    double stored;
  } cases[] = {
      {3, "3", nullptr, 3},
      {3, "1,5", "分解数は在庫数以下で入力してください。", 0},
      {20, "1,5", nullptr, 15},
      {3, "3.5", "分解数は在庫数以下で入力してください。", 0},
      {0, "0.1", "分解数は在庫数以下で入力してください。", 0},
      {0, "7", "分解数は在庫数以下で入力してください。", 0},
      {3, " ", "分解数を入力してください", 0},
      {3, "abc", "分解数を数値に変換することが出来ません。\n正しい数値を入力してください。", 0},
      {3, "0", "分解数は０より大きい数値を入力してください。", 0},
      {0, "0", "分解数は０より大きい数値を入力してください。", 0},
      {3, "2abc", nullptr, 2},
  };
  for (const auto& c : cases) {
    // Overwritten before each case, so that a count left by an earlier one cannot pass for this
    // one's.
    FormParams::SetDouble(fp::DivideNum, -1);
    WhenOpen<TDivideNumForm>("TDivideNumForm", [&](TDivideNumForm& form) {
      EXPECT_EQ(form.CellNumEdit()->text(), QString());
      form.CellNumEdit()->setText(QString::fromUtf8(c.typed));
      form.DivideBtn()->Click();
      if (form.isVisible()) form.CancelBtn()->Click();
    });
    // A mark no case stores: after a refusal it must still be -5, since the opener writes the
    // count only on OK.
    double divided = -5;
    const int result = ShowDivideNumDialog(c.stock, divided);
    EXPECT_EQ(TakeMessages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList())
        << c.stock << " " << c.typed;
    EXPECT_EQ(result, c.message ? kv::mrCancel : kv::mrOk) << c.typed;
    EXPECT_EQ(divided, c.message ? -5 : c.stored) << c.typed;
  }
}

TEST_F(SetGoodsDialogs, DivideShowsTheStockWithSeparators) {
  // Decimals beyond the second are cut, not rounded: 0.129 shows as 0.12, where rounding would
  // give 0.13.
  for (const auto& [stock, label] : std::vector<std::pair<double, QString>>{
           {1234.5, "現在の在庫数は[1,234.5]です。"},
           {3, "現在の在庫数は[3]です。"},
           {0.129, "現在の在庫数は[0.12]です。"}}) {
    // The init capture gives the action its own copy of label, which is a structured binding here.
    WhenOpen<TDivideNumForm>("TDivideNumForm", [&, label = label](TDivideNumForm& form) {
      EXPECT_EQ(form.MesLabel()->text(), label);
      EXPECT_EQ(form.focusWidget(), form.CellNumEdit());
      form.CancelBtn()->Click();
    });
    double divided = 0;
    EXPECT_EQ(ShowDivideNumDialog(stock, divided), kv::mrCancel);
  }
}

// ------------------------------------------------------------------ tree

struct TreeNode {
  QString text;
  int image;
  bool expanded;
  int depth;
  // Compares text, image, expansion and depth, so EXPECT_EQ can check a whole tree at once.
  bool operator==(const TreeNode&) const = default;
};

// GoogleTest finds this function by its argument's type and uses it for failure messages, so it
// has to stay in the namespace of TreeNode. Each level indents by two blanks.
void PrintTo(const TreeNode& n, std::ostream* os) {
  *os << std::string(static_cast<std::size_t>(n.depth) * 2, ' ') << n.text.toStdString() << " img"
      << n.image << (n.expanded ? " open" : "");
}

// Every node in display order with its depth.
std::vector<TreeNode> Nodes(QTreeWidget* tree) {
  std::vector<TreeNode> out;
  // A std::function, so that the lambda can call itself by name.
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int depth) {
    // The node is added before its children, which gives the order in which the lines are
    // displayed.
    out.push_back({node->text(0), TDiagramForm::NodeImageOf(node), node->isExpanded(), depth});
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), depth + 1);
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  return out;
}

std::vector<TreeNode> ShowTree(const QString& goodsTurn) {
  std::vector<TreeNode> nodes;
  WhenOpen<TDiagramForm>("TDiagramForm", [&](TDiagramForm& form) {
    // Copied into plain values while the dialog is open, so the check does not depend on its tree
    // items afterwards.
    nodes = Nodes(form.TreeView());
    form.CancelBtn()->Click();
  });
  EXPECT_EQ(ShowDiagramDialog(goodsTurn), kv::mrCancel);
  return nodes;
}

TEST_F(SetGoodsDialogs, TreeShowsNestedSetsOneLevelDeeperAndMissingComponentsAsErrors) {
  // P003 and GONE are named as components but never stored, which makes them the error nodes.
  // "s-in" is written in small letters to show that a component finds its item regardless of case.
  ASSERT_TRUE(kvtest::AddItem("P001", "部品一") && kvtest::AddItem("P002", "部品二") &&
              AddSet("S-IN", "内側のセット", {{"P002", 2.5}, {"P003", 1}}) &&
              AddSet("S-OUT", "外側のセット", {{"P001", 1200}, {"s-in", 3}, {"GONE", 1}}));
  const int set = TDiagramForm::SetImage, part = TDiagramForm::ComponentImage,
            error = TDiagramForm::ErrorImage;
  // The nested set shows (1) although S-OUT holds 3 of it, and its component shows the 2.5 stored
  // in S-IN, not 2.5 × 3. Sets are expanded; components and errors are not.
  EXPECT_EQ(ShowTree("S-OUT"), (std::vector<TreeNode>{
                                   {"S-OUT:外側のセット(1)", set, true, 0},
                                   {"P001:部品一(1,200)", part, false, 1},
                                   {"S-IN:内側のセット(1)", set, true, 1},
                                   {"P002:部品二(2.5)", part, false, 2},
                                   {"P003:エラー", error, false, 2},
                                   {"GONE:エラー", error, false, 1},
                               }));
  // A component item itself, and an item that is not stored.
  EXPECT_EQ(ShowTree("P001"), (std::vector<TreeNode>{{"P001:部品一(1)", set, true, 0}}));
  EXPECT_EQ(ShowTree("NONE"), std::vector<TreeNode>{});
}

TEST_F(SetGoodsDialogs, TreeEndsACompositionThatLeadsBackToItsOwnPath) {
  // A holds B, and B holds "a", which is A again; C holds itself. Followed without an end, these
  // would never stop.
  ASSERT_TRUE(kvtest::AddItem("P001", "部品一") && AddSet("A", "セットA", {{"B", 1}, {"P001", 1}}) &&
              AddSet("B", "セットB", {{"P001", 2}, {"a", 1}}) && AddSet("C", "セットC", {{"C", 1}}));
  const int set = TDiagramForm::SetImage, part = TDiagramForm::ComponentImage,
            error = TDiagramForm::ErrorImage;
  // The walk ends at "a" with an error, shown as the component is written. P001 occurs twice
  // without being an error, since just an item on the node's own path counts as leading back.
  EXPECT_EQ(ShowTree("A"), (std::vector<TreeNode>{
                               {"A:セットA(1)", set, true, 0},
                               {"B:セットB(1)", set, true, 1},
                               {"P001:部品一(2)", part, false, 2},
                               {"a:エラー", error, false, 2},
                               {"P001:部品一(1)", part, false, 1},
                           }));
  EXPECT_EQ(ShowTree("C"), (std::vector<TreeNode>{{"C:セットC(1)", set, true, 0}, {"C:エラー", error, false, 1}}));
}

// ------------------------------------------------------------------ set method

TEST_F(SetGoodsDialogs, SetMethodKeepsTheChoiceOfTheLastOk) {
  // One window serves all the steps, so its choice carries over from one exec to the next.
  TSetMethodForm* form = SetMethodForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(FindFormByName(QStringLiteral("SetMethodForm")), form);
  // After Cancel the flag expected is that of the OK before it: true after CollectBtn, false after
  // NormalBtn.
  const struct {
    // A pointer to the getter, so that the table can name the button to click in each step.
    TBitBtn2* (TSetMethodForm::*button)() const;
    int result;
    bool flag;
  } steps[] = {
      {&TSetMethodForm::CollectBtn, kv::mrOk, true},
      {&TSetMethodForm::CancelBtn, kv::mrCancel, true},
      {&TSetMethodForm::NormalBtn, kv::mrOk, false},
      {&TSetMethodForm::CancelBtn, kv::mrCancel, false},
      {&TSetMethodForm::CollectBtn, kv::mrOk, true},
  };
  for (const auto& s : steps) {
    // WhenModal is used directly, because this window is at hand as a pointer and needs no look-up
    // by dialog name.
    kvtest::WhenModal([form] { return form; }, [form, &s] { (form->*s.button)()->Click(); });
    EXPECT_EQ(form->exec(), s.result);
    EXPECT_EQ(form->CollectExisting, s.flag);
  }
}

// ------------------------------------------------------------------ registration

TEST_F(SetGoodsDialogs, EveryDialogIsRegisteredAndEscapeCancelsIt) {
  // The start-up's window table creates the set method window.
  std::vector<std::unique_ptr<QWidget>> windows = kv::CreateLongLivedWindows();
  // Points into windows, which owns the window and destroys it at the end of the test, before
  // TearDown runs.
  TSetMethodForm* method = nullptr;
  for (const auto& window : windows)
    if (auto* found = dynamic_cast<TSetMethodForm*>(window.get())) method = found;
  ASSERT_NE(method, nullptr);
  // The accessor must return the window made by the table, not create a second one.
  EXPECT_EQ(SetMethodForm(), method);

  // The variables the openers fill are thrown away; just the returned result matters here.
  const struct {
    const char* dialogClass;
    std::function<int()> open;
  } openers[] = {
      {"TAddSetForm", [] { kv::SetComponentEntry e; return ShowAddSetDialog(QStringLiteral("S"), e); }},
      {"TCellNumForm", [] { QString t; return ShowCellNumDialog(t); }},
      {"TDivideNumForm", [] { double d = 0; return ShowDivideNumDialog(5, d); }},
      {"TDiagramForm", [] { return ShowDiagramDialog(QStringLiteral("S")); }},
  };
  for (const auto& o : openers) {
    EXPECT_TRUE(kv::HasDialogFactory(QString::fromLatin1(o.dialogClass))) << o.dialogClass;
    WhenOpen<QDialog>(o.dialogClass, [](QDialog& dialog) {
      // A real key press goes to the focused widget, so Escape is sent there and has to get from
      // the edit to the dialog. Without a focused widget the dialog itself receives it.
      QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
      QTest::keyClick(target, Qt::Key_Escape);
    });
    EXPECT_EQ(o.open(), kv::mrCancel) << o.dialogClass;
  }
  // The set method window has no opener in the table above, so it is run and cancelled through its
  // pointer.
  kvtest::WhenModal([method] { return method; }, [method] { QTest::keyClick(method, Qt::Key_Escape); });
  EXPECT_EQ(method->exec(), kv::mrCancel);
}

}  // namespace
