// What the data grid shows: pixels of the rendered grid.

#include "GridModes.h"
#include "GridTestUtil.h"
#include "PixelTest.h"
#include "XyxGrid.h"

#include <gtest/gtest.h>

#include <functional>

using gridtest::GridMode;
using kv::test::AreaIs;
using kv::test::AreaLacks;
using kv::test::PixelIs;

namespace {

const QColor kWhite(255, 255, 255), kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 128, 0), kYellow(255, 255, 0),
    kSilver(192, 192, 192), kAqua(0, 255, 255), kLime(0, 255, 0), kMagenta(255, 0, 255);

// A grid of cols x rows cells of 40 x 20 pixels with one fixed row and
// column; the body is white, fixed cells silver, frames red, the current
// cell green, selected cells yellow and the area beyond the cells aqua.
struct PaintFixture : ::testing::Test {
  XyxGrid grid;
  QPoint origin;

  void Make(int cols, int rows, QSize viewport) {
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.SetColCount(cols);
    grid.SetRowCount(rows);
    grid.SetFixedCols(1);
    grid.SetFixedRows(1);
    grid.SetDefaultColWidth(40);
    grid.SetDefaultRowHeight(20);
    grid.SetFixedColor(clSilver);
    grid.SetColor(clAqua);
    grid.SetCellBorderColor(clRed);
    grid.SetActiveCellColor(clGreen);
    grid.SetSelectCellColor(clYellow);
    const int frame = grid.frameWidth();
    grid.resize(viewport.width() + 2 * frame, viewport.height() + 2 * frame);
    grid.show();
    origin = grid.viewport()->geometry().topLeft();
  }

  // Renders twice: merged blocks take their attributes from the second
  // painting on, as on screen.
  QImage Render() {
    kv::test::Render(grid);
    return kv::test::Render(grid).copy(QRect(origin, grid.viewport()->size()));
  }
};

// What the grid draws alike from its store or from a source.
struct SharedPaintFixture : PaintFixture, ::testing::WithParamInterface<GridMode> {
  gridtest::ModeFiller fill{grid, GetParam()};
  void Make(int cols, int rows, QSize viewport) {
    PaintFixture::Make(cols, rows, viewport);
    fill.Cover();
  }
};

INSTANTIATE_TEST_SUITE_P(BothModes, SharedPaintFixture, ::testing::Values(GridMode::Store, GridMode::Source),
                         gridtest::ModeName);

TEST_P(SharedPaintFixture, PlainGridColoursFramesAndEdges) {
  Make(3, 3, QSize(130, 70));
  const QImage img = Render();
  EXPECT_TRUE(AreaIs(img, QRect(1, 1, 39, 19), kSilver));     // fixed corner
  EXPECT_TRUE(AreaIs(img, QRect(1, 21, 39, 19), kSilver));    // fixed column
  EXPECT_TRUE(AreaIs(img, QRect(41, 21, 39, 19), kGreen));    // current cell
  EXPECT_TRUE(AreaIs(img, QRect(81, 21, 38, 19), kYellow));   // rest of the selected row
  EXPECT_TRUE(AreaIs(img, QRect(41, 41, 39, 18), kWhite));    // body
  // Frames: left and top edge of every cell; the right and bottom edges lie
  // on the neighbours' first pixels.
  EXPECT_TRUE(AreaIs(img, QRect(40, 40, 1, 20), kRed));
  EXPECT_TRUE(AreaIs(img, QRect(40, 40, 40, 1), kRed));
  // Last column: right edge one pixel in; last row: bottom edge one pixel in.
  EXPECT_TRUE(AreaIs(img, QRect(119, 0, 1, 60), kRed));
  EXPECT_TRUE(AreaIs(img, QRect(0, 59, 120, 1), kRed));
  EXPECT_TRUE(AreaIs(img, QRect(120, 0, 10, 70), kAqua));
  EXPECT_TRUE(AreaIs(img, QRect(0, 60, 130, 10), kAqua));
}

TEST_P(SharedPaintFixture, LastRowCutOffByTheGridEdgeGetsItsBottomEdgeOnTheLastPixel) {
  Make(3, 3, QSize(130, 50));
  const QImage img = Render();
  EXPECT_TRUE(AreaIs(img, QRect(41, 49, 78, 1), kRed));
  EXPECT_TRUE(AreaIs(img, QRect(41, 41, 39, 8), kWhite));
}

TEST_F(PaintFixture, MarkerColourPaintsTheLowerRightHalfWhite) {
  Make(4, 4, QSize(170, 90));
  grid.SetOnCellAttr([](QObject*, int r, int c, TColor& back, int&, StrPosX&, StrPosY&, std::int16_t&, int&, int&, int&,
                        int&, std::int16_t&, int&) {
    if (r == 2 && c == 2) back = 0x08000000u | clBlue;
  });
  const QImage img = Render();
  // Cell (2,2): x 80..119, y 40..59.
  EXPECT_TRUE(PixelIs(img, 83, 43, kBlue));
  EXPECT_TRUE(PixelIs(img, 100, 45, kBlue));
  EXPECT_TRUE(PixelIs(img, 115, 56, kWhite));
  EXPECT_TRUE(PixelIs(img, 95, 55, kWhite));
}

// A 2 x 2 block over columns 1-2 and rows 1-2, merged when OnCellAttr
// answers -1; both (1,1) and (2,2) hold a blue text.
void CheckMergedBlock(PaintFixture& fx, std::int16_t mergeFlag, bool merged) {
  XyxGrid& grid = fx.grid;
  fx.Make(5, 5, QSize(210, 110));
  grid.SetStr(1, 1, QStringLiteral("■"));
  grid.SetStr(2, 2, QStringLiteral("■"));
  kv::VclFont f = grid.Font();
  f.color = clBlue;
  grid.SetFont(f);
  grid.SetOnCellAttr([=](QObject*, int r, int c, TColor&, int&, StrPosX&, StrPosY&, std::int16_t& merge, int& l,
                         int& rt, int& t, int& b, std::int16_t&, int&) {
    if (r >= 1 && r <= 2 && c >= 1 && c <= 2) {
      merge = mergeFlag;
      l = 1, rt = 2, t = 1, b = 2;
    }
  });
  gridtest::Click(grid, gridtest::CellCentre(grid, 4, 4));
  const QImage img = fx.Render();
  // Block: x 40..119, y 20..59. Its inner lines exist only without a merge.
  EXPECT_EQ(kv::test::Same(img.pixel(80, 30), kRed), !merged);
  EXPECT_EQ(kv::test::Same(img.pixel(60, 40), kRed), !merged);
  EXPECT_TRUE(PixelIs(img, 40, 30, kRed));
  EXPECT_TRUE(PixelIs(img, 60, 20, kRed));
  // The text of (2,2) shows only without a merge; the top-left text shows.
  EXPECT_EQ(bool(AreaLacks(img, QRect(81, 41, 38, 18), kBlue)), merged);
  EXPECT_FALSE(AreaLacks(img, QRect(41, 21, 38, 18), kBlue));

  gridtest::Click(grid, gridtest::CellCentre(grid, 2, 2));
  fx.Render();
  if (merged)
    EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 2, 2}));
  else
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 2, 2, 2}));
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.Col(), 2);
}

TEST_F(PaintFixture, MergedBlockShowsOneTextOneFrameAndSelectsAsAWhole) { CheckMergedBlock(*this, -1, true); }

TEST_F(PaintFixture, MergeFlagOneIsNotTrue) { CheckMergedBlock(*this, 1, false); }

TEST_F(PaintFixture, MergeRecordsMoveWithInsertedRows) {
  Make(4, 5, QSize(170, 110));
  grid.SetOnCellAttr([&](QObject*, int r, int c, TColor&, int&, StrPosX&, StrPosY&, std::int16_t& merge, int& l,
                         int& rt, int& t, int& b, std::int16_t&, int&) {
    if (r >= 1 && r <= 2 && c >= 1 && c <= 2) {
      merge = -1;
      l = 1, rt = 2, t = 1, b = 2;
    }
  });
  for (int r = 0; r < 5; ++r) grid.SetStr(r, 3, QString::number(r));
  Render();
  ASSERT_NE(grid.StoredCellAttr(1, 1), nullptr);
  ASSERT_TRUE(grid.InsertRows(0, 2));
  EXPECT_EQ(grid.StoredCellAttr(1, 1), nullptr);
  ASSERT_NE(grid.StoredCellAttr(3, 1), nullptr);
  EXPECT_EQ(grid.StoredCellAttr(3, 1)->Row, 3);
  EXPECT_EQ(grid.GetStr(3, 3), QStringLiteral("1"));
}

TEST_P(SharedPaintFixture, MultiSelectedRowsShowTheSelectColourInBodyCellsOnly) {
  Make(4, 6, QSize(170, 130));
  grid.SetMultiSelect(true);
  grid.SetOnCellAttr([](QObject*, int, int, TColor& back, int&, StrPosX&, StrPosY&, std::int16_t&, int&, int&, int&,
                        int&, std::int16_t&, int&) { back = clLime; });
  gridtest::Click(grid, gridtest::CellCentre(grid, 1, 2), Qt::ControlModifier);
  gridtest::Click(grid, gridtest::CellCentre(grid, 1, 4), Qt::ControlModifier);
  ASSERT_EQ(grid.MultiSelection(), (std::set<int>{1, 2, 4}));
  const QImage img = Render();
  // Row 2 lies outside the selection rectangle (row 4 is current).
  EXPECT_TRUE(AreaIs(img, QRect(41, 41, 39, 19), kYellow));
  EXPECT_TRUE(AreaIs(img, QRect(121, 41, 38, 19), kYellow));
  EXPECT_TRUE(AreaIs(img, QRect(1, 41, 39, 19), kLime));  // fixed column keeps its colour
  EXPECT_TRUE(AreaIs(img, QRect(41, 61, 39, 19), kLime));  // row 3 is not chosen
}

// Rows of a cell in which text pixels of the colour appear.
std::vector<bool> TextBands(const QImage& img, QRect cell, int top, int lineHeight, int lines, const QColor& colour) {
  std::vector<bool> bands;
  for (int k = 0; k < lines; ++k) {
    const QRect band(cell.left(), top + k * lineHeight, cell.width(), lineHeight);
    bands.push_back(!AreaLacks(img, band.intersected(cell), colour));
  }
  return bands;
}

TEST_P(SharedPaintFixture, WrappedTextDrawsTheLinesThatFit) {
  Make(3, 3, QSize(300, 200));
  kv::VclFont f = grid.Font();
  f.color = clBlue;
  grid.SetFont(f);
  const int h = grid.Canvas().TextHeight(QStringLiteral("あ"));
  ASSERT_GT(h, 0);

  // Column 1 row 1: two lines high (inner height 3h-1 would hold 2), a text
  // three times as wide as the cell.
  grid.SetColWidths(1, 66);
  grid.SetRowHeights(1, 3 * h + 3);
  grid.SetDefaultCellX(spCenterWrap);
  QString text;
  while (grid.Canvas().TextWidth(text) < 3 * 60) text += QStringLiteral("あ");
  fill.Put(1, 1, text);
  grid.SetSelection({2, 2, 2, 2});
  grid.SetActiveCellColor(clWhite);
  grid.SetSelectCellColor(clWhite);
  QImage img = Render();
  const TRect r = grid.CellRect(1, 1);
  const QRect cell(r.Left + 1, r.Top + 1, r.Width() - 1, r.Height() - 1);
  EXPECT_EQ(TextBands(img, cell, r.Top + 2, h, 3, kBlue), (std::vector<bool>{true, true, false}));
}

TEST_P(SharedPaintFixture, CharacterWiderThanTheCellLeavesAnEmptyLineBetween) {
  Make(3, 3, QSize(300, 200));
  kv::VclFont f = grid.Font();
  f.color = clBlue;
  grid.SetFont(f);
  const int h = grid.Canvas().TextHeight(QStringLiteral("あ"));
  grid.SetColWidths(1, 10);  // inner width 4: each character is wider
  grid.SetRowHeights(1, 3 * h + 4);
  grid.SetDefaultCellX(spLeftWrap);
  fill.Put(1, 1, QStringLiteral("あい"));
  grid.SetSelection({2, 2, 2, 2});
  grid.SetActiveCellColor(clWhite);
  grid.SetSelectCellColor(clWhite);
  const QImage img = Render();
  const TRect r = grid.CellRect(1, 1);
  const QRect cell(r.Left + 1, r.Top + 1, r.Width() - 1, r.Height() - 1);
  EXPECT_EQ(TextBands(img, cell, r.Top + 2, h, 3, kBlue), (std::vector<bool>{true, false, true}));
}

TEST_F(PaintFixture, PicturesDrawUnscaledUntilTheWindowFreesThem) {
  Make(3, 3, QSize(130, 70));
  grid.SetSelection({2, 2, 2, 2});
  const int id1 = grid.AddImage(kv::test::Solid(10, 8, kMagenta));
  const int id2 = grid.AddImage(kv::test::Solid(4, 4, kMagenta));
  EXPECT_GT(id1, 0);
  EXPECT_GT(id2, id1);
  bool freeIt = false;
  grid.SetOnCellAttr([&](QObject*, int r, int c, TColor&, int&, StrPosX&, StrPosY&, std::int16_t&, int&, int&, int&,
                         int&, std::int16_t& img, int& imgId) {
    if (r == 1 && c == 1) {
      img = -1;
      imgId = id1;
    }
  });
  grid.SetOnImageFree([&](QObject*, int id, bool& isFree) { isFree = freeIt && id == id1; });
  grid.SetStr(1, 1, QStringLiteral("text"));

  QImage img = Render();
  // Inner rectangle of (1,1) starts at (44, 22).
  EXPECT_TRUE(AreaIs(img, QRect(44, 22, 10, 8), kMagenta));
  EXPECT_TRUE(AreaLacks(img, QRect(54, 22, 20, 16), kMagenta));
  EXPECT_TRUE(grid.HasImage(id1));

  freeIt = true;
  Render();
  EXPECT_FALSE(grid.HasImage(id1));
  EXPECT_TRUE(grid.HasImage(id2));
  img = Render();
  EXPECT_TRUE(AreaLacks(img, QRect(41, 21, 39, 19), kMagenta));
}

TEST_P(SharedPaintFixture, UserDrawnCellsSkipTheDefaultPainterButNotTheLaterEvents) {
  Make(3, 3, QSize(130, 70));
  grid.SetSelection({1, 1, 1, 1});
  int after = 0;
  grid.SetOnUserDrawCell([](QObject*, bool& defaultDraw, int c, int r, TRect&, TGridDrawState) {
    if (c == 2 && r == 2) defaultDraw = false;
  });
  grid.SetOnAfterDrawCell([&](QObject* sender, int c, int r, const TRect& rect, TGridDrawState) {
    if (c == 2 && r == 2) {
      ++after;
      auto* g = static_cast<XyxGrid*>(sender);
      g->Canvas().brush.color = clLime;
      g->Canvas().FillRect(QRect(rect.Left + 10, rect.Top + 5, 5, 5));
    }
  });
  const QImage img = Render();
  EXPECT_GT(after, 0);
  EXPECT_TRUE(AreaIs(img, QRect(81, 41, 9, 4), kAqua));  // no background, no frame
  EXPECT_TRUE(AreaIs(img, QRect(90, 45, 5, 5), kLime));
}

}  // namespace

namespace {

TEST_P(SharedPaintFixture, TextPositionsInsideTheInnerRectangle) {
  Make(3, 3, QSize(300, 120));
  kv::VclFont f = grid.Font();
  f.color = clBlue;
  grid.SetFont(f);
  grid.SetColWidths(1, 120);
  grid.SetRowHeights(1, 60);
  grid.SetSelection({2, 2, 2, 2});
  const int h = grid.Canvas().TextHeight(QStringLiteral("H"));
  const TRect r = grid.CellRect(1, 1);
  const QRect inner(r.Left + 4, r.Top + 2, r.Width() - 6, r.Height() - 4);
  const QRect cell(r.Left + 1, r.Top + 1, r.Width() - 1, r.Height() - 1);

  struct Case {
    const char* name;
    StrPosX x;
    StrPosY y;
    QString text;
    std::function<void(const QRect& ink, const QImage& img)> check;
  };
  const std::vector<Case> cases = {
      {"right and bottom", spRight, spBottom, QStringLiteral("HH"),
       [&](const QRect& ink, const QImage&) {
         EXPECT_LE(ink.right(), inner.right());
         EXPECT_GE(ink.right(), inner.right() - 3);
         EXPECT_LE(ink.bottom(), inner.bottom());
         EXPECT_GE(ink.top(), inner.bottom() - h);
       }},
      {"middle", spLeft, spMiddle, QStringLiteral("HH"),
       [&](const QRect& ink, const QImage&) {
         const int top = inner.top() + (inner.height() - h) / 2;
         EXPECT_GE(ink.top(), top);
         EXPECT_LT(ink.bottom(), top + h);
         EXPECT_LE(ink.left(), inner.left() + 2);
       }},
      {"right wrap with a line feed: two right-aligned lines", spRightWrap, spTop, QStringLiteral("HH\r\nH"),
       [&](const QRect& ink, const QImage& img) {
         EXPECT_GE(ink.right(), inner.right() - 3);
         EXPECT_FALSE(AreaLacks(img, QRect(inner.left(), inner.top(), inner.width(), h), kBlue));
         EXPECT_FALSE(AreaLacks(img, QRect(inner.left(), inner.top() + h, inner.width(), h), kBlue));
         EXPECT_LT(ink.bottom(), inner.top() + 2 * h);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid.SetDefaultCellX(c.x);
    grid.SetDefaultCellY(c.y);
    fill.Put(1, 1, c.text);
    const QImage img = Render();
    const QRect ink = kv::test::BoundsOf(img.copy(cell), kBlue).translated(cell.topLeft());
    ASSERT_FALSE(ink.isNull());
    c.check(ink, img);
  }
}

}  // namespace

namespace {

// The look of a data cell comes through OnCellAttr from the store and from
// the source's look in the source mode; both draw the same.
TEST_P(SharedPaintFixture, EachCellsLookChoosesItsFontPositionAndBackColour) {
  Make(3, 4, QSize(300, 160));
  kv::VclFont blue = grid.Font();
  blue.color = clBlue;
  grid.SetCustomFont1(blue);
  grid.SetColWidths(1, 120);
  grid.SetRowHeights(1, 60);
  grid.SetSelection({2, 3, 2, 3});
  fill.Put(1, 1, QStringLiteral("HH"));
  fill.Put(2, 1, QStringLiteral("HH"));
  fill.SetLook([](int row, int col, CellAttr& a) {
    if (row != 1 || col != 1) return;
    a.FontNumber = 1;
    a.PosX = spRight;
    a.PosY = spBottom;
    a.BackColor = clLime;
  });
  const QImage img = Render();
  const int h = grid.Canvas().TextHeight(QStringLiteral("H"));
  const TRect r = grid.CellRect(1, 1);
  const QRect inner(r.Left + 4, r.Top + 2, r.Width() - 6, r.Height() - 4);
  const QRect cell(r.Left + 1, r.Top + 1, r.Width() - 1, r.Height() - 1);
  EXPECT_TRUE(PixelIs(img, r.Left + 2, r.Top + 2, kLime));
  const QRect ink = kv::test::BoundsOf(img.copy(cell), kBlue).translated(cell.topLeft());
  ASSERT_FALSE(ink.isNull());
  EXPECT_GE(ink.right(), inner.right() - 3);
  EXPECT_LE(ink.bottom(), inner.bottom());
  EXPECT_GE(ink.top(), inner.bottom() - h);
  // The row below keeps the grid's own look: white, in the grid's font.
  const TRect below = grid.CellRect(1, 2);
  EXPECT_TRUE(PixelIs(img, below.Left + 2, below.Top + 2, kWhite));
  EXPECT_TRUE(AreaLacks(img, QRect(below.Left + 1, below.Top + 1, below.Width() - 1, below.Height() - 1), kBlue));
  EXPECT_FALSE(AreaLacks(img, QRect(below.Left + 1, below.Top + 1, below.Width() - 1, below.Height() - 1),
                         QColor(0, 0, 0)));
}

}  // namespace

namespace {

// A figure, date or code of digits is never shown cut: a cell too narrow
// for it draws it smaller (down to 70 % of the font) or fills itself with
// "#"; other text too wide ends with "…" inside the cell, so that a cut
// item number never reads as another one. Column 1 holds the
// case, column 2 (wide) the same text drawn whole as the reference.
TEST_P(SharedPaintFixture, FiguresAreDrawnWholeSmallerOrAsHashesNeverCut) {
  Make(3, 4, QSize(420, 80));
  kv::VclFont f = grid.Font();
  f.color = clBlue;
  grid.SetFont(f);
  grid.SetColWidths(2, 250);
  grid.SetSelection({2, 3, 2, 3});

  enum class Shown { Whole, Smaller, SmallerStill, Hashes, Ended };
  struct Case {
    const char* name;
    QString text;
    StrPosX x;
    double room;  // the cell's inner width in parts of the text's width
    Shown shown;
  };
  const std::vector<Case> cases = {
      {"a figure that fits", QStringLiteral("1,234,567"), spRight, 1.0, Shown::Whole},
      {"a figure that fits only smaller", QStringLiteral("1,234,567"), spRight, 0.88, Shown::Smaller},
      {"a negative figure that fits only smaller", QStringLiteral("-1,234.5"), spRight, 0.88, Shown::Smaller},
      {"a date in a wrapping cell of one line", QStringLiteral("2025/01/01"), spLeftWrap, 0.88, Shown::Smaller},
      {"a 13-digit code, left", QStringLiteral("4901234000123"), spLeft, 0.85, Shown::Smaller},
      {"a figure that cannot fit", QStringLiteral("1,234,567"), spRight, 0.5, Shown::Hashes},
      {"a date too wide even at 70 %", QStringLiteral("2025/01/01"), spLeftWrap, 0.6, Shown::SmallerStill},
      {"ordinary text ends with a mark", QStringLiteral("ABCDEFGHIJ"), spLeft, 0.6, Shown::Ended},
      {"an item number with letters ends with a mark", QStringLiteral("BP-2025-0001-ITEM"), spLeft, 0.6,
       Shown::Ended},
      {"right-aligned text ends with a mark", QStringLiteral("北海道産　鮭とば　徳用"), spRight, 0.7, Shown::Ended},
  };
  const auto cellArea = [&](int col) {
    const TRect r = grid.CellRect(col, 1);
    return QRect(r.Left + 1, r.Top + 1, r.Width() - 1, r.Height() - 1);
  };
  const auto inkOf = [&](const QImage& img, int col) {
    const QRect cell = cellArea(col);
    return kv::test::BoundsOf(img.copy(cell), kBlue).translated(cell.topLeft());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid.SetDefaultCellX(c.x);
    grid.SetDefaultCellY(spMiddle);
    const int full = grid.Canvas().TextWidth(c.text);
    const int innerW = static_cast<int>(full * c.room);
    grid.SetColWidths(1, innerW + 6);
    fill.Put(1, 1, c.text);
    fill.Put(1, 2, c.text);
    const QImage img = Render();
    const QRect ref = inkOf(img, 2), ink = inkOf(img, 1);
    ASSERT_FALSE(ref.isNull());
    ASSERT_FALSE(ink.isNull());
    const TRect r = grid.CellRect(1, 1);
    const QRect inner(r.Left + 4, r.Top + 2, innerW, r.Height() - 4);
    EXPECT_TRUE(inner.contains(ink)) << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                     << ink.height();
    switch (c.shown) {
      case Shown::Whole:
        EXPECT_EQ(img.copy(ink), img.copy(ref));
        break;
      case Shown::Smaller:
        // Every character, at a smaller size not below 70 %, on the same
        // baseline (the lowest ink row, commas aside, lies within a pixel).
        EXPECT_LT(ink.height(), ref.height());
        EXPECT_GE(ink.height(), ref.height() * 7 / 10 - 1);
        EXPECT_LT(ink.width(), ref.width());
        EXPECT_GE(ink.width(), ref.width() * 7 / 10 - 1);
        EXPECT_NEAR(ink.bottom(), ref.bottom(), 1);
        break;
      case Shown::SmallerStill:
        // A date is never "#": it goes on shrinking below 70 %.
        EXPECT_LT(ink.height(), ref.height() * 7 / 10);
        EXPECT_LT(ink.width(), ref.width() * 7 / 10);
        EXPECT_GE(ink.width(), ref.width() * 5 / 10);
        EXPECT_NEAR(ink.bottom(), ref.bottom(), 1);
        break;
      case Shown::Hashes: {
        // The cell looks exactly like a cell that holds a row of "#" that
        // fills it to within one mark.
        const QImage shown = img.copy(cellArea(1));
        const int mark = grid.Canvas().TextWidth(QStringLiteral("#"));
        int matched = 0;
        for (int k = 1; k <= 40 && grid.Canvas().TextWidth(QString(k, QLatin1Char('#'))) <= innerW; ++k) {
          fill.Put(1, 1, QString(k, QLatin1Char('#')));
          if (Render().copy(cellArea(1)) == shown) matched = k;
        }
        EXPECT_GT(matched, 0);
        EXPECT_GT(matched * mark, innerW - 2 * mark);
        break;
      }
      case Shown::Ended: {
        // The longest start of the text that fits with "…" after it, drawn
        // at the full size: the cell looks like the wide cell holding it.
        QString start = c.text;
        while (!start.isEmpty() && grid.Canvas().TextWidth(start + QStringLiteral("…")) > innerW) start.chop(1);
        ASSERT_FALSE(start.isEmpty());
        ASSERT_LT(start.size(), c.text.size());
        fill.Put(1, 2, start + QStringLiteral("…"));
        const QImage marked = Render();
        EXPECT_EQ(img.copy(ink), marked.copy(inkOf(marked, 2)));
        EXPECT_EQ(ink.height(), ref.height());
        break;
      }
    }
  }
}

}  // namespace

namespace {

// A code column (item numbers, goods IDs): a code too long for its cell is
// drawn smaller, then at 70 % as its start and its end around "…", never as
// "#" and never as its start alone, so that codes which differ only at the
// end stay different on screen. Column 1 is the code column; column 2, as
// narrow, is not: there a code of digits is a figure and shows "#". The
// header row keeps the text rule, and swapping columns takes the mark along.
TEST_P(SharedPaintFixture, CodeColumnsShowTheStartAndTheEndOfTheirCodes) {
  Make(3, 5, QSize(300, 100));
  kv::VclFont f = grid.Font();
  f.color = clBlue;
  grid.SetFont(f);
  grid.SetDefaultCellY(spMiddle);
  grid.SetColWidths(1, 76);
  grid.SetColWidths(2, 76);
  grid.SetCodeColumn(1, true);
  std::map<std::pair<int, int>, std::pair<QString, double>> drawn;
  grid.SetOnTextDrawn([&](int col, int row, const QString& text, double scale) { drawn[{col, row}] = {text, scale}; });
  const QStringList codes = {QStringLiteral("123456789012345678901234567890"),
                             QStringLiteral("123456789012345678901234567891"),
                             QStringLiteral("BP-2025-0001-ITEM-NUMBER-LONG1"),
                             QStringLiteral("BP-2025-0001-ITEM-NUMBER-LONG2")};
  fill.Put(0, 1, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  for (int r = 0; r < codes.size(); ++r) {
    fill.Put(r + 1, 1, codes[r]);
    fill.Put(r + 1, 2, codes[r]);
  }
  const QImage img = Render();

  QStringList shown;
  for (int r = 0; r < codes.size(); ++r) {
    SCOPED_TRACE(codes[r].toStdString());
    const auto& [text, scale] = drawn[{1, r + 1}];
    const qsizetype mark = text.indexOf(QStringLiteral("…"));
    ASSERT_GT(mark, 0) << text.toStdString();
    EXPECT_TRUE(codes[r].startsWith(text.left(mark))) << text.toStdString();
    EXPECT_TRUE(codes[r].endsWith(text.mid(mark + 1))) << text.toStdString();
    EXPECT_GE(text.size() - mark - 1, 2) << text.toStdString();
    EXPECT_DOUBLE_EQ(scale, 0.7);
    EXPECT_FALSE(text.contains(QLatin1Char('#')));
    shown << text;
    // The ink lies inside the cell's inner rectangle.
    const TRect cell = grid.CellRect(1, r + 1);
    const QRect inner(cell.Left + 4, cell.Top + 2, cell.Width() - 6, cell.Height() - 4);
    const QRect ink = kv::test::BoundsOf(img.copy(cell.toQRect()), kBlue).translated(cell.Left, cell.Top);
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(inner.contains(ink));
  }
  shown.removeDuplicates();
  EXPECT_EQ(shown.size(), codes.size()) << shown.join(' ').toStdString();
  // Beside it, not a code column: digits are a figure ("#"), letters a text.
  EXPECT_EQ(drawn[std::make_pair(2, 1)].first.count(QLatin1Char('#')), drawn[std::make_pair(2, 1)].first.size());
  EXPECT_TRUE(drawn[std::make_pair(2, 3)].first.endsWith(QStringLiteral("…")));
  // The header is a caption: its start, ended with the mark.
  EXPECT_TRUE(drawn[std::make_pair(1, 0)].first.endsWith(QStringLiteral("…")));
  EXPECT_DOUBLE_EQ(drawn[std::make_pair(1, 0)].second, 1.0);

  if (fill.Mode() == GridMode::Store) {
    ASSERT_TRUE(grid.SwapCols(1, 2));
    EXPECT_FALSE(grid.IsCodeColumn(1));
    EXPECT_TRUE(grid.IsCodeColumn(2));
    drawn.clear();
    Render();
    EXPECT_TRUE(drawn[std::make_pair(2, 1)].first.contains(QStringLiteral("…")));
    EXPECT_TRUE(drawn[std::make_pair(1, 1)].first.startsWith(QLatin1Char('#')));
  }
}

}  // namespace
