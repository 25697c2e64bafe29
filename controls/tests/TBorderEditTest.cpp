/*
 * Checks how TBorderEdit paints its text, cells, placeholder and frame, and how typing moves into
 * an inner edit and back. The cell tests share a fixture with a 70 x 20 box and find text by
 * looking for the font colour in each cell. The placeholder and frame tests build their own box
 * and search the image for one telling colour. The typing test needs real focus: text is loaded
 * into the inner edit on entering, changed there, and read from the box again after leaving.
 */
#include "EditTestSupport.h"
#include "PixelTest.h"
#include "TBorderEdit.h"

#include <QLineEdit>

using kv::test::BoundsOf;
using kv::test::Render;
using kv::test::Type;
using kv::toQColor;

namespace {

// Face, text and separator lines have different colours, so a search for one of them cannot hit
// the others.
constexpr TColor kFace = 0xFFFFFF, kText = 0x800000, kLines = 0x0000FF;

// A 70 x 20 box of seven 10-pixel cells.
struct CellFixture : ::testing::Test {
  CellFixture() {
    box.resize(70, 20);
    box.SetColor(kFace);
    kv::VclFont font;
    font.color = kText;
    box.SetFont(font);
    box.SetColPen(kv::Pen{kLines, 1, psSolid, {}});
    // The number of cells is not set here; the fixture relies on the default of seven, which gives
    // 70 / 7 = 10 pixels per cell.
    box.SetColSeparateDraw(true);
  }
  // Columns of the box that hold text pixels.
  std::vector<int> CellsWithText() {
    const QImage img = Render(box);
    std::vector<int> cells;
    // Each slice skips the first pixel column of its cell, where the separator line stands: index
    // 2 covers x = 21 to 29 and is reported as cell 3.
    for (int cell = 0; cell < 7; ++cell)
      if (!BoundsOf(img.copy(cell * 10 + 1, 0, 9, 20), toQColor(kText)).isNull()) cells.push_back(cell + 1);
    return cells;
  }
  TBorderEdit box;
};

TEST_F(CellFixture, TextStandsRightAlignedInTheCells) {
  box.SetText(QStringLiteral("1234"));
  EXPECT_EQ(CellsWithText(), (std::vector<int>{4, 5, 6, 7}));
  // Only the last seven characters fit.
  box.SetText(QStringLiteral("123456789"));
  // Nine characters in seven cells lose the first two, so the picture must equal that of
  // "3456789".
  const QImage long9 = Render(box);
  box.SetText(QStringLiteral("3456789"));
  EXPECT_EQ(Render(box), long9);
  EXPECT_EQ(box.GetText(), QStringLiteral("3456789"));
}

TEST_F(CellFixture, FirstCellsTakeTheRestOfTheWidth) {
  box.resize(73, 20);  // 73 = 7 x 10 + 3: the first three cells are 11 wide
  const QImage img = Render(box);
  std::vector<int> lines;
  for (int x = 0; x < 73; ++x)
    if (img.pixel(x, 5) == toQColor(kLines).rgb()) lines.push_back(x);
  // A line stands at the left edge of each cell but the first: 11, 22, 33 after the wide cells,
  // then 43, 53, 63 in steps of 10.
  EXPECT_EQ(lines, (std::vector<int>{11, 22, 33, 43, 53, 63}));
}

TEST_F(CellFixture, LessThanOneCellIsRefused) {
  box.SetText(QStringLiteral("12"));
  for (int n : {0, -3}) {
    // A refused number leaves the old one in force, so the two characters stay in cells 6 and 7.
    box.SetColSeparateNum(n);
    EXPECT_EQ(box.GetColSeparateNum(), 7);
    EXPECT_EQ(CellsWithText(), (std::vector<int>{6, 7}));
  }
  box.SetColSeparateNum(2);
  EXPECT_EQ(box.GetColSeparateNum(), 2);
}

TEST_F(CellFixture, DispStrChangesWhatIsShownOnly) {
  box.SetText(QStringLiteral("12"));
  // The handler edits the string by reference before drawing. "12" becomes "912", three
  // characters, hence cells 5 to 7.
  box.SetOnDispStr([](QObject*, QString& text) { text = QStringLiteral("9") + text; });
  EXPECT_EQ(CellsWithText(), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(box.GetText(), QStringLiteral("12"));
}

TEST(BorderEdit, PlaceholderOnlyForABlankTextWithoutCells) {
  TBorderEdit box;
  box.resize(120, 20);
  box.SetColor(kFace);
  box.SetNoCaption(QStringLiteral("未入力"));
  // Blanks alone count as no text, so the placeholder may stand in for them.
  box.SetText(QStringLiteral("  "));
  const QColor green = toQColor(clMoneyGreen);
  EXPECT_TRUE(BoundsOf(Render(box), green).isNull()) << "shown without NoCaptionDraw";
  box.SetNoCaptionDraw(true);
  EXPECT_FALSE(BoundsOf(Render(box), green).isNull());
  box.SetColSeparateDraw(true);
  EXPECT_TRUE(BoundsOf(Render(box), green).isNull()) << "shown in cells";
  box.SetColSeparateDraw(false);
  box.SetText(QStringLiteral("A"));
  EXPECT_TRUE(BoundsOf(Render(box), green).isNull()) << "shown over a text";
}

TEST(BorderEdit, FrameInBorderColour) {
  TBorderEdit box;
  box.resize(50, 20);
  box.SetColor(kFace);
  box.SetBorderColor(kLines);
  EXPECT_TRUE(BoundsOf(Render(box), toQColor(kLines)).isNull());
  box.SetBorderDraw(true);
  EXPECT_EQ(BoundsOf(Render(box), toQColor(kLines)), QRect(0, 0, 50, 20));
}

TEST(BorderEdit, TypingHappensInTheInnerEditAndComesBackOnLeaving) {
  auto* box = new TBorderEdit;
  kv::test::FocusHost host(box, new QLineEdit);
  box->SetText(QStringLiteral("abc"));
  EXPECT_EQ(box->GetSelLength(), 0);
  EXPECT_FALSE(box->GetCanUndo());
  int changes = 0;
  QObject* changeSender = nullptr;
  // Connected after the first SetText, so the counter covers only what happens from entering the
  // box onwards.
  box->SetOnChange([&](QObject* sender) {
    ++changes;
    changeSender = sender;
  });
  if (!host.Enter()) GTEST_SKIP() << "the platform gives no focus";
  ASSERT_TRUE(box->IsEditing());
  EXPECT_TRUE(box->GetEdit()->hasFocus());
  EXPECT_EQ(box->GetEdit()->text(), QStringLiteral("abc"));
  EXPECT_EQ(changes, 0) << "loading the text is no change";

  // The cursor goes to the end without a selection, so that "d" is appended to "abc" and does not
  // replace it.
  box->GetEdit()->end(false);
  Type(*box->GetEdit(), QStringLiteral("d"));
  EXPECT_EQ(changes, 1);
  // OnChange reports the inner edit as sender, while OnExit below reports the box itself.
  EXPECT_EQ(changeSender, box->GetEdit());
  EXPECT_EQ(box->GetText(), QStringLiteral("abcd"));
  box->SetText(QStringLiteral("xyz"));  // while typing: into the inner edit
  EXPECT_EQ(box->GetEdit()->text(), QStringLiteral("xyz"));

  bool exited = false;
  box->SetOnExit([&](QObject* sender) { exited = sender == box; });
  host.Leave();
  EXPECT_TRUE(exited);
  EXPECT_FALSE(box->IsEditing());
  EXPECT_EQ(box->GetText(), QStringLiteral("xyz"));
  EXPECT_EQ(box->GetSelLength(), 0);
}

}  // namespace
