// Input of the data grid: editing, keys, clipboard, sorting, multi-selection,
// wheel and long press.

#include "GridModes.h"
#include "GridTestUtil.h"
#include "NumberBoxTestSupport.h"
#include "TickCount.h"
#include "XyxGrid.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <tuple>

using gridtest::Click;
using gridtest::GridMode;
using gridtest::Key;
using gridtest::KeyTarget;
using gridtest::Type;

namespace {

struct InputFixture : ::testing::Test {
  XyxGrid grid;
  void SetUp() override {
    grid.SetColCount(5);
    grid.SetRowCount(10);
    grid.SetDefaultRowHeight(20);
    grid.SetDefaultColWidth(50);
    grid.resize(300, 260);
    grid.show();
    grid.activateWindow();
    grid.setFocus();
    QApplication::processEvents();
  }
  void TypeText(const QString& text) {
    for (QChar ch : text) Type(KeyTarget(grid), ch);
  }
};

// What the grid does alike with its data rows in its store or in a source.
struct SharedInputFixture : InputFixture, ::testing::WithParamInterface<GridMode> {
  gridtest::ModeFiller fill{grid, GetParam()};
  void SetUp() override {
    InputFixture::SetUp();
    fill.Cover();
  }
};

INSTANTIATE_TEST_SUITE_P(BothModes, SharedInputFixture,
                         ::testing::Values(GridMode::Store, GridMode::Source), gridtest::ModeName);

// ---- clipboard

TEST_P(SharedInputFixture, CopyWritesTabsBetweenCellsAndLineFeedsBetweenRows) {
  fill.Put(0, 2, QStringLiteral("head"));
  fill.Put(1, 1, QStringLiteral("a"));
  fill.Put(1, 3, QStringLiteral("c"));
  fill.Put(2, 1, QStringLiteral("d"));
  fill.Put(2, 2, QStringLiteral("e"));
  fill.Put(2, 3, QStringLiteral("f"));
  ASSERT_TRUE(grid.CopySelection(1, 3, 1, 2));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a\t\tc\nd\te\tf"));
  // A block from the fixed row down mixes stored and shown rows.
  ASSERT_TRUE(grid.CopySelection(2, 2, 0, 2));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("head\n\ne"));

  // Ctrl+C copies the selection's display texts, and only when enabled.
  grid.SetOnDispCellStr([](QObject*, int, int, QString& s) { s = s.toUpper(); });
  grid.SetSelection({1, 2, 2, 2});
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  Key(&grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  grid.SetEnableCtrlC(true);
  Key(&grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("D\tE"));
}

TEST_F(InputFixture, PasteStoresFieldsAsEditsColumnFirst) {
  std::vector<std::tuple<int, int, QString>> edits;
  grid.SetOnSetEditText([&](QObject*, int c, int r, const QString& v) { edits.emplace_back(c, r, v); });
  QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\r\n3"));
  ASSERT_TRUE(grid.PasteText(5, 1));
  const std::vector<std::tuple<int, int, QString>> expected = {
      {1, 5, QStringLiteral("1")}, {2, 5, QStringLiteral("2")}, {1, 6, QStringLiteral("3")}};
  EXPECT_EQ(edits, expected);
  EXPECT_EQ(grid.GetStr(5, 2), QStringLiteral("2"));
  EXPECT_EQ(grid.GetStr(6, 1), QStringLiteral("3"));
}

TEST_F(InputFixture, PasteSplitsLinesAtEveryKindOfBreak) {
  struct Case {
    const char* name;
    QString text;
    std::vector<QString> rows;  // column 0 of rows 0.. afterwards
  };
  const std::vector<Case> cases = {
      {"empty middle line stores nothing", QStringLiteral("a\n\nb"), {"a", "keep", "b"}},
      {"lone CR ends a line", QStringLiteral("a\rb"), {"a", "b", "keep"}},
      {"break at the end adds no line", QStringLiteral("a\r\n"), {"a", "keep", "keep"}},
      {"tab alone stores two empty fields", QStringLiteral("\t"), {"", "keep", "keep"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XyxGrid g;
    for (int r = 0; r < 3; ++r) g.SetStr(r, 0, QStringLiteral("keep"));
    QGuiApplication::clipboard()->setText(c.text);
    g.PasteText(0, 0);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(g.GetStr(r, 0), c.rows[std::size_t(r)]) << "row " << r;
  }
}

TEST_F(InputFixture, PasteReachesBeyondTheGridButCutsOverlongLines) {
  grid.SetRowCount(2);
  grid.SetColCount(2);
  QString longLine(9000, QLatin1Char('x'));
  QStringList many;
  for (int i = 0; i < 1100; ++i) many << QString::number(i);
  QGuiApplication::clipboard()->setText(QStringLiteral("far\n") + longLine + QLatin1Char('\n') + many.join('\t'));
  grid.PasteText(30, 7);
  EXPECT_EQ(grid.GetStr(30, 7), QStringLiteral("far"));
  EXPECT_EQ(grid.GetStr(31, 7).size(), 8192);
  EXPECT_EQ(grid.GetStr(32, 7 + 1023), QStringLiteral("1023"));
  EXPECT_TRUE(grid.GetStr(32, 7 + 1024).isEmpty());
  grid.SetRowCount(40);
  EXPECT_EQ(grid.GetStr(30, 7), QStringLiteral("far"));
}

TEST_F(InputFixture, ClipboardKeysFollowTheirSwitches) {
  grid.SetCanEdit(true);
  grid.SetStr(1, 1, QStringLiteral("mine"));
  grid.SetSelection({1, 1, 1, 1});
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  Key(&grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("mine"));

  grid.SetEnableCtrlV(true);
  Key(&grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("pasted"));

  // Ctrl+X needs only CanEdit; it copies although Ctrl+C is off.
  grid.SetStr(1, 2, QStringLiteral("two"));
  grid.SetSelection({1, 1, 2, 1});
  Key(&grid, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pasted\ttwo"));
  EXPECT_TRUE(grid.GetStr(1, 1).isEmpty());
  EXPECT_TRUE(grid.GetStr(1, 2).isEmpty());

  grid.SetCanEdit(false);
  grid.SetStr(1, 1, QStringLiteral("kept"));
  Key(&grid, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("kept"));
}

// ---- editing

TEST_F(InputFixture, TypingStartsAnEditThatReplacesTheCell) {
  grid.SetCanEdit(true);
  grid.SetStr(1, 1, QStringLiteral("old"));
  grid.SetSelection({1, 1, 1, 1});

  // Ctrl or Alt with a letter is a command, not typing.
  Key(&grid, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
  Key(&grid, Qt::Key_B, Qt::AltModifier, QStringLiteral("b"));
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("old"));

  Type(&grid, QLatin1Char('a'));
  ASSERT_TRUE(grid.IsEditing());
  ASSERT_TRUE(grid.InplaceEditor()->isVisible());
  EXPECT_EQ(grid.InplaceEditor()->Text(), QStringLiteral("a"));
  TypeText(QStringLiteral("bc"));
  Key(KeyTarget(grid), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("abc"));

  // A column that is not editable does not start.
  grid.SetColInputType(2, 1, false);
  grid.SetStr(1, 2, QStringLiteral("fixed"));
  grid.SetSelection({2, 1, 2, 1});
  Type(&grid, QLatin1Char('z'));
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(grid.GetStr(1, 2), QStringLiteral("fixed"));
}

TEST_F(InputFixture, NumberColumnsDropOtherCharacters) {
  grid.SetCanEdit(true);
  grid.SetColInputType(1, 2, true);
  grid.SetSelection({1, 1, 1, 1});
  TypeText(QStringLiteral("1-.x"));
  // The line feed of Ctrl+Enter is a control character and passes.
  Key(KeyTarget(grid), Qt::Key_Return, Qt::ControlModifier);
  TypeText(QStringLiteral("2a"));
  Key(KeyTarget(grid), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  Key(KeyTarget(grid), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("1-.\r\n"));
}

// A number column takes full-width figures as the number boxes do, typed,
// committed by the input method or pasted into its editor, and says what it
// refuses; a paste holding a refused character is refused whole.
TEST_F(InputFixture, NumberColumnsTakeFullWidthFiguresAndSayWhatTheyRefuse) {
  grid.SetCanEdit(true);
  grid.SetColInputType(1, 2, true);
  grid.SetColInputType(2, 0, true);
  struct Case {
    int col;
    const char* how;
    const char* text;
    const char* stored;
    bool said;
  };
  const Case cases[] = {
      {1, "typed", "１２．５", "12.5", false},      {1, "typed", "－３ａ", "-3", true},
      {1, "committed", "４，５６", "456", true},    {1, "committed", "７８９", "789", false},
      {1, "pasted", "１．２５", "1.25", false},     {1, "pasted", "1a", "", true},
      // A column of text keeps what it is given.
      {2, "typed", "１ａ", "１ａ", false},          {2, "pasted", "ｘ１", "ｘ１", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.col << " " << c.how << " " << c.text);
    const QString text = QString::fromUtf8(c.text);
    grid.SetStr(1, c.col, QString());
    grid.SetSelection({c.col, 1, c.col, 1});
    kvtest::HideTipNow();
    if (QLatin1String(c.how) == QLatin1String("typed")) {
      TypeText(text);
    } else {
      grid.StartEdit(true);
      ASSERT_TRUE(grid.IsEditing());
      if (QLatin1String(c.how) == QLatin1String("committed")) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(grid.InplaceEditor(), &commit);
      } else {
        QGuiApplication::clipboard()->setText(text);
        grid.InplaceEditor()->paste();
      }
    }
    const bool said = kvtest::RefusalSaid();
    Key(KeyTarget(grid), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(grid.GetStr(1, c.col), QString::fromUtf8(c.stored));
    EXPECT_EQ(said, c.said);
  }
  kvtest::HideTipNow();
}

TEST_F(InputFixture, StartEditLoadsTheEditorThroughOnStartEditAndEndEditAppliesOnAfterEdit) {
  grid.SetCanEdit(true);
  grid.SetStr(2, 1, QStringLiteral("12"));
  grid.SetSelection({1, 2, 1, 2});
  std::vector<QString> started, setTexts;
  grid.SetOnStartEdit([&](QObject*, int r, int c, QString& text, TImeMode& mode) {
    started.push_back(QStringLiteral("%1,%2:%3").arg(r).arg(c).arg(text));
    text = QStringLiteral("line1\r\nline2");
    mode = imDisable;
  });
  grid.SetOnSetEditText([&](QObject*, int, int, const QString& v) { setTexts.push_back(v); });
  grid.SetOnAfterEdit([](QObject*, int, int, QString& text) {
    if (!text.endsWith(QStringLiteral(".00"))) text += QStringLiteral(".00");
  });

  // A double click keeps the text; the editor shows what OnStartEdit gave.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(gridtest::CellCentre(grid, 1, 2)), QPointF(),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grid.viewport(), &dbl);
  ASSERT_TRUE(grid.IsEditing());
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.front(), QStringLiteral("2,1:12"));
  EXPECT_EQ(grid.InplaceEditor()->Text(), QStringLiteral("line1\r\nline2"));
  EXPECT_EQ(kv::GetImeMode(grid.InplaceEditor()), imDisable);

  grid.InplaceEditor()->SetText(QStringLiteral("5"));
  grid.EndEdit();
  EXPECT_EQ(grid.GetStr(2, 1), QStringLiteral("5.00"));
  EXPECT_EQ(setTexts, std::vector<QString>{QStringLiteral("5")});
  // Ending again without an edit changes nothing.
  grid.EndEdit();
  EXPECT_EQ(grid.GetStr(2, 1), QStringLiteral("5.00"));
}

TEST_F(InputFixture, MovingToAnotherCellEndsTheEdit) {
  grid.SetCanEdit(true);
  grid.SetSelection({1, 1, 1, 1});
  TypeText(QStringLiteral("x"));
  ASSERT_TRUE(grid.IsEditing());
  Click(grid, gridtest::CellCentre(grid, 2, 3));
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("x"));
  EXPECT_EQ(grid.Row(), 3);
}

TEST(XyxGridFocus, LeavingTheGridEndsTheEdit) {
  QWidget window;
  auto* grid = new XyxGrid(&window);
  auto* other = new QLineEdit(&window);
  grid->setGeometry(0, 0, 300, 200);
  other->setGeometry(0, 210, 100, 20);
  grid->SetCanEdit(true);
  window.show();
  window.activateWindow();
  grid->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(grid->hasFocus());
  Type(grid, QLatin1Char('y'));
  ASSERT_TRUE(grid->IsEditing());
  EXPECT_TRUE(grid->InplaceEditor()->hasFocus());
  other->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_FALSE(grid->IsEditing());
  EXPECT_EQ(grid->GetStr(1, 1), QStringLiteral("y"));
}

// Backspace and Delete (X11 sends Delete with the character 0x7F) empty a
// chosen cell as an edit, and edit the text of a cell being edited, in a
// number column as in any other, without a tip.
TEST_F(InputFixture, BackspaceAndDeleteEmptyTheCellOrEditItsText) {
  grid.SetCanEdit(true);
  grid.SetColInputType(1, 2, true);
  const struct {
    Qt::Key key;
    const char* text;
  } keys[] = {{Qt::Key_Backspace, "\b"}, {Qt::Key_Delete, "\x7f"}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    grid.SetStr(1, 1, QStringLiteral("gone"));
    grid.SetSelection({1, 1, 1, 1});
    int edits = 0;
    grid.SetOnSetEditText([&](QObject*, int, int, const QString&) { ++edits; });
    Key(&grid, k.key, Qt::NoModifier, QString::fromLatin1(k.text));
    EXPECT_TRUE(grid.GetStr(1, 1).isEmpty());
    EXPECT_EQ(edits, 1);
    EXPECT_FALSE(grid.IsEditing());
    grid.SetOnSetEditText(nullptr);
  }
  // While the cell is edited: "1234", Backspace at the end, Delete at the
  // start.
  kvtest::HideTipNow();
  TypeText(QStringLiteral("1234"));
  ASSERT_TRUE(grid.IsEditing());
  Key(KeyTarget(grid), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  Key(KeyTarget(grid), Qt::Key_Home);
  Key(KeyTarget(grid), Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
  EXPECT_FALSE(kvtest::RefusalSaid()) << "Delete was refused as a character";
  Key(KeyTarget(grid), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("23"));
}

// ---- editor caret

TEST(EditorCaret, UpAndDownKeepTheColumnAndLeaveOnlyAtTheEnds) {
  // Lines of 3, 2 and 5 characters: abc CR LF de CR LF fghij.
  const QString t = QStringLiteral("abc\r\nde\r\nfghij");
  struct Case {
    const char* name;
    bool up;
    int from, to;
  };
  const std::vector<Case> cases = {
      {"third line column 4 up: end of line two", true, 13, 7},
      {"line two column 2 up: column 2 of line one", true, 7, 2},
      {"first line up: position 0", true, 2, 0},
      {"position 0 up: leaves the cell", true, 0, -1},
      {"line two column 0 up: line one column 0", true, 5, 0},
      {"first line column 1 down: line two column 1", false, 1, 6},
      {"first line end down: end of line two", false, 3, 7},
      {"line two column 1 down: line three column 1", false, 6, 10},
      {"last line down: end of the text", false, 10, 14},
      {"end of the text down: leaves the cell", false, 14, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.up ? kv::EditorCaretUp(t, c.from) : kv::EditorCaretDown(t, c.from), c.to);
  }
  // An empty line in between.
  const QString e = QStringLiteral("abc\r\n\r\nxy");
  EXPECT_EQ(kv::EditorCaretUp(e, 9), 5);
  EXPECT_EQ(kv::EditorCaretDown(e, 2), 5);
}

TEST_F(InputFixture, EditorKeysMoveWithinTheTextBeforeLeavingTheCell) {
  grid.SetCanEdit(true);
  grid.SetSelection({1, 3, 1, 3});
  TypeText(QStringLiteral("abc"));
  Key(KeyTarget(grid), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(grid.IsEditing());
  TypeText(QStringLiteral("de"));
  TInplaceEdit* ed = grid.InplaceEditor();
  EXPECT_EQ(ed->Text(), QStringLiteral("abc\r\nde"));
  EXPECT_EQ(ed->SelStart(), 7);
  Key(ed, Qt::Key_Up);
  EXPECT_EQ(ed->SelStart(), 2);
  Key(ed, Qt::Key_Down);
  EXPECT_EQ(ed->SelStart(), 7);
  Key(ed, Qt::Key_Up);
  Key(ed, Qt::Key_Up);
  EXPECT_EQ(ed->SelStart(), 0);
  EXPECT_EQ(grid.Row(), 3);
  Key(ed, Qt::Key_Up);  // at the very start: the grid moves up and the edit ends
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(grid.GetStr(3, 1), QStringLiteral("abc\r\nde"));
}

// ---- sorting

struct SortFixture : ::testing::TestWithParam<GridMode> {
  XyxGrid grid;
  gridtest::ModeFiller fill{grid, GetParam()};
  std::vector<std::pair<int, int>> swaps;
  void Fill(const std::vector<QString>& keys) {
    grid.SetRowCount(int(keys.size()) + 1);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const int r = int(i) + 1;
      fill.Put(r, 1, keys[i]);
      fill.Put(r, 2, QString::number(r));
      grid.SetCells(0, r, QStringLiteral("K%1").arg(r));
    }
    grid.SetOnSwapRow([this](QObject*, int a, int b) { swaps.emplace_back(a, b); });
  }
  void SortByKey() {
    grid.SetOnSort([this](QObject*, int a, int b, int& s) {
      s = QString::compare(grid.GetStr(a, 1), grid.GetStr(b, 1));
    });
  }
  std::vector<QString> Column(int col) {
    std::vector<QString> v;
    for (int r = 1; r < grid.RowCount(); ++r) v.push_back(grid.GetStr(r, col));
    return v;
  }
};

INSTANTIATE_TEST_SUITE_P(BothModes, SortFixture, ::testing::Values(GridMode::Store, GridMode::Source),
                         gridtest::ModeName);

TEST_P(SortFixture, SortsStablyByExchangesThatKeepKeysInStep) {
  Fill({"c", "a", "b"});
  SortByKey();
  ASSERT_TRUE(grid.SortRows(1, 3));
  EXPECT_EQ(Column(1), (std::vector<QString>{"a", "b", "c"}));
  EXPECT_EQ(swaps, (std::vector<std::pair<int, int>>{{2, 1}, {3, 2}}));
  EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("K2"));
  EXPECT_EQ(grid.Cells(0, 3), QStringLiteral("K1"));

  swaps.clear();
  grid.SetOnSwapRow(nullptr);
  Fill({"b", "a", "b", "a", "c", "a"});
  SortByKey();
  ASSERT_TRUE(grid.SortRows(1, 6));
  EXPECT_EQ(Column(2), (std::vector<QString>{"2", "4", "6", "1", "3", "5"}));
  EXPECT_LE(swaps.size(), 5u);
}

TEST_P(SortFixture, RefusesBadRangesAndLeavesUnsortedRowsAlone) {
  Fill({"c", "a", "b"});
  EXPECT_FALSE(grid.SortRows(grid.FixedRows(), grid.FixedRows()));
  EXPECT_FALSE(grid.SortRows(0, 3));
  EXPECT_FALSE(grid.SortRows(3, 2));
  grid.SetOnSort([](QObject*, int, int, int&) {});
  ASSERT_TRUE(grid.SortRows(1, 3));
  EXPECT_TRUE(swaps.empty());
  EXPECT_EQ(Column(1), (std::vector<QString>{"c", "a", "b"}));
}

TEST_P(SortFixture, InconsistentComparisonStillGivesAPermutation) {
  std::vector<QString> keys;
  for (int i = 0; i < 300; ++i) keys.push_back(QString::number(i));
  Fill(keys);
  std::mt19937 rng(7);
  grid.SetOnSort([&](QObject*, int, int, int& s) { s = int(rng() % 3) - 1; });
  ASSERT_TRUE(grid.SortRows(1, 300));
  std::vector<QString> ids = Column(2);
  std::vector<int> numbers;
  for (const QString& s : ids) numbers.push_back(s.toInt());
  std::sort(numbers.begin(), numbers.end());
  for (int i = 0; i < 300; ++i) ASSERT_EQ(numbers[std::size_t(i)], i + 1);
}

TEST_P(SortFixture, SortingFiftyThousandRowsStaysNearNLogN) {
  const int n = 50000;
  grid.SetRowCount(n + 1);
  std::mt19937 rng(11);
  std::vector<int> keys(n + 1);
  for (int r = 1; r <= n; ++r) {
    keys[std::size_t(r)] = int(rng() % 100000);
    fill.Put(r, 1, QString::number(keys[std::size_t(r)]));
    grid.SetCells(0, r, QString::number(r));
  }
  std::vector<int> current = keys;
  // The work is counted, not timed: a quadratic sort would need about
  // n * n / 4 comparisons, far above the bound.
  long long compares = 0;
  long long swaps = 0;
  grid.SetOnSwapRow([&](QObject*, int a, int b) {
    ++swaps;
    std::swap(current[std::size_t(a)], current[std::size_t(b)]);
  });
  grid.SetOnSort([&](QObject*, int a, int b, int& s) {
    ++compares;
    s = current[std::size_t(a)] < current[std::size_t(b)] ? -1 : current[std::size_t(a)] > current[std::size_t(b)];
  });
  ASSERT_TRUE(grid.SortRows(1, n));
  const long long bound = 4LL * n * 16;  // 4 n log2 n
  EXPECT_LT(compares, bound);
  EXPECT_LT(swaps, bound);
  for (int r = 2; r <= n; ++r)
    ASSERT_LE(grid.GetStr(r - 1, 1).toInt(), grid.GetStr(r, 1).toInt()) << "row " << r;
}

// ---- multi-selection, wheel, long press

TEST_P(SharedInputFixture, CtrlClickCollectsRowsAndAPlainMoveDropsThem) {
  grid.SetMultiSelect(true);
  grid.SetRowCount(12);
  ASSERT_EQ(grid.Row(), 1);
  for (int r : {3, 5, 7}) Click(grid, gridtest::CellCentre(grid, 2, r), Qt::ControlModifier);
  std::set<int> rows;
  grid.GetSelectedRows(rows);
  EXPECT_EQ(rows, (std::set<int>{1, 3, 5, 7}));
  EXPECT_EQ(grid.Row(), 7);

  // Sorting and swapping leave the chosen row numbers alone.
  grid.SwapRows(3, 4);
  grid.GetSelectedRows(rows);
  EXPECT_EQ(rows, (std::set<int>{1, 3, 5, 7}));

  // Ctrl+click on a chosen row takes it out again.
  Click(grid, gridtest::CellCentre(grid, 2, 5), Qt::ControlModifier);
  grid.GetSelectedRows(rows);
  EXPECT_EQ(rows, (std::set<int>{1, 3, 7}));

  // A right click on a chosen row keeps the whole choice.
  Click(grid, gridtest::CellCentre(grid, 1, 3), Qt::NoModifier, Qt::RightButton);
  grid.GetSelectedRows(rows);
  EXPECT_EQ(rows, (std::set<int>{1, 3, 7}));

  Key(&grid, Qt::Key_Down);
  grid.GetSelectedRows(rows);
  EXPECT_EQ(rows, (std::set<int>{4}));

  for (int r : {6, 8}) Click(grid, gridtest::CellCentre(grid, 2, r), Qt::ControlModifier);
  Click(grid, gridtest::CellCentre(grid, 2, 2));
  grid.GetSelectedRows(rows);
  EXPECT_EQ(rows, (std::set<int>{2}));
}

// A wheel event the grid leaves unaccepted goes on to the parent window
// (Qt propagates unaccepted wheel events from the platform to the parent).
TEST(XyxGridWheel, BorlandMovesTheRowNormalScrollsAndPassesTheEventOn) {
  XyxGrid grid;
  grid.resize(300, 120);
  grid.SetRowCount(20);
  grid.SetDefaultRowHeight(20);
  grid.show();
  QApplication::processEvents();

  // whBorland: one notch (also made of two half notches) moves the row.
  EXPECT_TRUE(gridtest::Wheel(grid.viewport(), -120));
  EXPECT_EQ(grid.Row(), 2);
  gridtest::Wheel(grid.viewport(), -60);
  EXPECT_EQ(grid.Row(), 2);
  gridtest::Wheel(grid.viewport(), -60);
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_TRUE(gridtest::Wheel(grid.viewport(), 120));
  EXPECT_EQ(grid.Row(), 2);

  grid.SetWheelType(whNormal);
  EXPECT_FALSE(gridtest::Wheel(grid.viewport(), -120));
  EXPECT_EQ(grid.TopRow(), 2);
  EXPECT_EQ(grid.Row(), 2);

  grid.SetTopRow(grid.RowCount() - 1);
  const int last = grid.TopRow();
  EXPECT_GT(last, 2);
  EXPECT_FALSE(gridtest::Wheel(grid.viewport(), -120));
  EXPECT_EQ(grid.TopRow(), last);
}

TEST_F(InputFixture, LongPressIsStrictlyLongerThanTheLimit) {
  std::uint32_t now = 0xFFFFF000u;  // across the wrap of the counter
  kv::ScopedTickSource clock([&] { return now; });
  int longs = 0;
  grid.SetOnLongMouseUp([&](QObject*, TMouseButton, TShiftState, int, int) { ++longs; });
  const QPoint p = gridtest::CellCentre(grid, 1, 2);
  for (std::uint32_t held : {2000u, 2001u}) {
    gridtest::Mouse(grid.viewport(), QEvent::MouseButtonPress, p, Qt::LeftButton);
    now += held;
    gridtest::Mouse(grid.viewport(), QEvent::MouseButtonRelease, p, Qt::LeftButton);
  }
  EXPECT_EQ(longs, 1);
  // A right click long after the last left press is not a long press.
  now += 10000;
  Click(grid, p, Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(longs, 1);
}

// ---- pictures

TEST(XyxGridPictures, ClipboardWithoutAPictureAddsNothing) {
  XyxGrid grid;
  QGuiApplication::clipboard()->setText(QStringLiteral("only text"));
  EXPECT_EQ(grid.AddImageFromClipboard(), 0);

  QImage img(3, 3, QImage::Format_RGB32);
  img.fill(Qt::red);
  QGuiApplication::clipboard()->setImage(img);
  const int id = grid.AddImageFromClipboard();
  EXPECT_GT(id, 0);
  EXPECT_TRUE(grid.HasImage(id));

  EXPECT_THROW(grid.AddImageFromFile(QStringLiteral(MORVANE_TEST_DATA_DIR "/missing.png")), kv::GridImageError);
}

}  // namespace

namespace {

// A composition typed on a cell that is not being edited starts an empty
// editor; the grid keeps the focus until the composition is committed.
TEST(XyxGridInputMethod, CompositionStartsAnEmptyEditor) {
  QWidget window;
  auto* grid = new XyxGrid(&window);
  grid->setGeometry(0, 0, 300, 200);
  grid->SetStr(1, 1, QStringLiteral("old"));
  EXPECT_FALSE(grid->testAttribute(Qt::WA_InputMethodEnabled));
  grid->SetCanEdit(true);
  EXPECT_TRUE(grid->testAttribute(Qt::WA_InputMethodEnabled));
  window.show();
  window.activateWindow();
  grid->setFocus();
  QApplication::processEvents();

  QInputMethodEvent preedit(QStringLiteral("か"), {});
  QApplication::sendEvent(grid, &preedit);
  ASSERT_TRUE(grid->IsEditing());
  EXPECT_TRUE(grid->GetStr(1, 1).isEmpty());
  EXPECT_TRUE(grid->hasFocus());

  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("かばん"));
  QApplication::sendEvent(grid, &commit);
  EXPECT_EQ(grid->InplaceEditor()->Text(), QStringLiteral("かばん"));
  EXPECT_TRUE(grid->InplaceEditor()->hasFocus());
  Key(grid->InplaceEditor(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_EQ(grid->GetStr(1, 1), QStringLiteral("かばん"));
}

}  // namespace

// ---- following the current row

// What the owner of the choice hears of each way the current row moves:
// the keys, the wheel, a click, in a grid whose rows have a menu a right
// click, and the program each raise OnCurrentChanged once; a step against
// the end or a right click on the current row nothing. OnClick comes for a
// click on a row alone: a click on the header (a sort) or the totals row
// neither moves the row nor is a click.
TEST(XyxGridCurrentChanged, EveryMoveOfTheRowIsToldAndAHeaderClickChoosesNothing) {
  XyxGrid grid;
  grid.SetColCount(4);
  grid.SetRowCount(30);
  grid.SetFixedRows(2);
  grid.SetDefaultRowHeight(20);
  grid.SetOptions(grid.Options() | goRowSelect);
  grid.SetRightClickChooses(true);
  grid.resize(300, 200);
  grid.show();
  grid.setFocus();
  QApplication::processEvents();
  const auto rightClick = [&](int row) { Click(grid, gridtest::CellCentre(grid, 2, row), Qt::NoModifier, Qt::RightButton); };
  int moved = 0, clicked = 0;
  grid.SetOnCurrentChanged([&](QObject* sender) {
    EXPECT_EQ(sender, &grid);
    ++moved;
  });
  grid.SetOnClick([&](QObject*) { ++clicked; });
  const int page = grid.VisibleRowCount();
  ASSERT_GT(page, 1);
  struct Step {
    const char* what;
    std::function<void()> act;
    int row;
    int moves;
    int clicks;
  };
  const Step steps[] = {
      {"Down", [&] { Key(&grid, Qt::Key_Down); }, 3, 1, 0},
      {"Page Down", [&] { Key(&grid, Qt::Key_PageDown); }, 3 + page, 1, 0},
      {"wheel down", [&] { gridtest::Wheel(grid.viewport(), -120); }, 4 + page, 1, 0},
      {"wheel up", [&] { gridtest::Wheel(grid.viewport(), 120); }, 3 + page, 1, 0},
      {"End", [&] { Key(&grid, Qt::Key_End); }, 29, 1, 0},
      {"Down at the end", [&] { Key(&grid, Qt::Key_Down); }, 29, 0, 0},
      {"wheel at the end", [&] { gridtest::Wheel(grid.viewport(), -120); }, 29, 0, 0},
      {"Home", [&] { Key(&grid, Qt::Key_Home); }, 2, 1, 0},
      {"Up at the top", [&] { Key(&grid, Qt::Key_Up); }, 2, 0, 0},
      {"Shift+Down", [&] { Key(&grid, Qt::Key_Down, Qt::ShiftModifier); }, 3, 1, 0},
      {"click", [&] { Click(grid, gridtest::CellCentre(grid, 1, 5)); }, 5, 1, 1},
      {"click on the current row", [&] { Click(grid, gridtest::CellCentre(grid, 1, 5)); }, 5, 0, 1},
      {"click on the header", [&] { Click(grid, gridtest::CellCentre(grid, 1, 0)); }, 5, 0, 0},
      {"click on the totals row", [&] { Click(grid, gridtest::CellCentre(grid, 1, 1)); }, 5, 0, 0},
      {"right click on another row", [&] { rightClick(4); }, 4, 1, 0},
      {"right click on the current row", [&] { rightClick(4); }, 4, 0, 0},
      {"by the program", [&] { grid.SetRow(7); }, 7, 1, 0},
      {"by the program, to the current row", [&] { grid.SetRow(7); }, 7, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    moved = clicked = 0;
    s.act();
    EXPECT_EQ(grid.Row(), s.row);
    EXPECT_EQ(moved, s.moves);
    EXPECT_EQ(clicked, s.clicks);
  }
  // A scrolling wheel moves no row.
  grid.SetWheelType(whNormal);
  moved = 0;
  gridtest::Wheel(grid.viewport(), -120);
  EXPECT_EQ(grid.Row(), 7);
  EXPECT_EQ(moved, 0);

  // Two rows chosen with Shift+Down: a right click on the current one keeps
  // both, on the other one chooses it alone; the fixed rows choose nothing.
  Key(&grid, Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_EQ(grid.Selection().Top, 7);
  ASSERT_EQ(grid.Selection().Bottom, 8);
  moved = 0;
  rightClick(8);
  EXPECT_EQ(grid.Selection().Top, 7);
  EXPECT_EQ(grid.Row(), 8);
  rightClick(7);
  EXPECT_EQ(grid.Row(), 7);
  EXPECT_EQ(grid.Selection().Bottom, 7);
  Click(grid, gridtest::CellCentre(grid, 2, 1), Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(grid.Row(), 7);
  EXPECT_EQ(moved, 1);
  // Without a menu a right click leaves the row where it is.
  grid.SetRightClickChooses(false);
  rightClick(5);
  EXPECT_EQ(grid.Row(), 7);
  EXPECT_EQ(moved, 1);

  // Held (a list filled again), the moves are told once, when the hold
  // ends; a quiet end tells none of them.
  moved = 0;
  grid.HoldCurrentNotice();
  grid.SetRow(9);
  grid.SetRow(10);
  EXPECT_EQ(moved, 0);
  grid.ReleaseCurrentNotice();
  EXPECT_EQ(moved, 1);
  grid.HoldCurrentNotice();
  grid.SetRow(11);
  grid.ReleaseCurrentNotice(true);
  EXPECT_EQ(grid.Row(), 11);
  EXPECT_EQ(moved, 1);

  // Fewer rows: a count that leaves the current row moves nothing; one
  // below it moves the cursor onto the last row, and that is told.
  moved = 0;
  grid.SetRowCount(20);
  EXPECT_EQ(grid.Row(), 11);
  EXPECT_EQ(moved, 0);
  grid.SetRowCount(6);
  EXPECT_EQ(grid.Row(), 5);
  EXPECT_EQ(moved, 1);
}

// After ClearChoice no row is drawn chosen and none is reported chosen;
// the first key or wheel notch chooses the row where the cursor stood (the
// user could not see where a step would start), a click or the program any
// row.
TEST(XyxGridChoice, ClearedGridDrawsNoChosenRowUntilTheUserOrTheProgramChoosesOne) {
  constexpr TColor kChosen = 0x00FFFF, kBody = 0xFFFFFF;
  XyxGrid grid;
  grid.SetColCount(4);
  grid.SetRowCount(8);
  grid.SetFixedRows(2);
  grid.SetDefaultRowHeight(20);
  grid.SetDefaultColWidth(60);
  grid.SetOptions(grid.Options() | goRowSelect | goRangeSelect);
  grid.SetRightClickChooses(true);
  grid.SetSelectCellColor(kChosen);
  grid.SetActiveCellColor(kChosen);
  grid.SetDefaultCellBackColor(kBody);
  grid.resize(300, 200);
  grid.show();
  grid.setFocus();
  QApplication::processEvents();
  // The rows drawn in the choice colour.
  auto chosenRows = [&] {
    const QImage image = kv::test::Render(grid);
    std::set<int> rows;
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
      const QPoint at = grid.viewport()->mapTo(&grid, gridtest::CellCentre(grid, 2, r)) - QPoint(0, 6);
      if (image.pixelColor(at) == kv::toQColor(kChosen)) rows.insert(r);
    }
    return rows;
  };
  int moved = 0;
  grid.SetOnCurrentChanged([&](QObject*) { ++moved; });

  grid.SetSelection({1, 3, 3, 5});
  EXPECT_EQ(chosenRows(), (std::set<int>{3, 4, 5}));
  grid.ClearChoice();
  EXPECT_FALSE(grid.HasChoice());
  EXPECT_TRUE(chosenRows().empty());
  EXPECT_EQ(moved, 2) << "the selection and its clearing are each told";

  struct Case {
    const char* what;
    std::function<void()> choose;
    int row;
    int moves;
  };
  const Case cases[] = {
      {"Down", [&] { Key(&grid, Qt::Key_Down); }, 5, 1},
      {"Up", [&] { Key(&grid, Qt::Key_Up); }, 5, 1},
      {"Page Down", [&] { Key(&grid, Qt::Key_PageDown); }, 5, 1},
      {"wheel", [&] { gridtest::Wheel(grid.viewport(), -120); }, 5, 1},
      {"End", [&] { Key(&grid, Qt::Key_End); }, 7, 1},
      {"click", [&] { Click(grid, gridtest::CellCentre(grid, 1, 3)); }, 3, 1},
      {"right click", [&] { Click(grid, gridtest::CellCentre(grid, 1, 3), Qt::NoModifier, Qt::RightButton); }, 3, 1},
      {"right click where the cursor stood", [&] { Click(grid, gridtest::CellCentre(grid, 1, 5), Qt::NoModifier, Qt::RightButton); }, 5, 1},
      {"the program", [&] { grid.SetRow(6); }, 6, 1},
      {"the program, where the cursor stood", [&] { grid.SetRow(5); }, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    grid.SetSelection({1, 5, 3, 5});
    grid.ClearChoice();
    ASSERT_TRUE(chosenRows().empty());
    moved = 0;
    c.choose();
    EXPECT_TRUE(grid.HasChoice());
    EXPECT_EQ(grid.Row(), c.row);
    EXPECT_EQ(chosenRows(), std::set<int>{c.row});
    EXPECT_EQ(moved, c.moves);
  }
}
