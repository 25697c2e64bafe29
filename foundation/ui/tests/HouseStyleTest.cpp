/*
 * Checks the house look that the Style functions give to forms, buttons, edits, combo boxes,
 * grids, title bars and list rows. Simple controls are styled and then asked for their colours and
 * fonts, often after being given odd values, so that what is overwritten can be told from what is
 * kept. Title bars and list rows are rendered to an image and judged by pixels, which needs the
 * window shown and its events processed first. ColorSettings and the native title bar switch are
 * shared by the whole program, so the tests that change them put them back.
 */
#include "BitBtn2.h"
#include "ComboBox2.h"
#include "ControlClasses.h"
#include "DerivedControls.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "PixelTest.h"
#include "ProjectSettings.h"
#include "SpeedButton2.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "TListView2.h"
#include "TitleBar.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

using kv::test::AreaIs;
using kv::test::BoundsOf;
using kv::test::PixelIs;
using kv::test::Render;

namespace {

const QString kPGothic = QStringLiteral("ＭＳ Ｐゴシック");
const QString kMeiryo = QStringLiteral("メイリオ");

TEST(HouseStyle, FormsAndPanelsShowTheOffWhiteFace) {
  QWidget form;
  form.resize(60, 40);
  auto* panel = new QWidget(&form);
  panel->setGeometry(10, 10, 20, 20);
  EXPECT_TRUE(StyleForm(&form));
  kv::SetControlColor(panel, clRed);
  EXPECT_TRUE(StylePanel(panel));
  const QImage img = Render(form);
  // The point 2,2 lies on the form and 15,15 inside the panel, which was red until StylePanel
  // replaced its colour.
  EXPECT_TRUE(PixelIs(img, 2, 2, kv::toQColor(0xFEFEFE)));
  EXPECT_TRUE(PixelIs(img, 15, 15, kv::toQColor(0xFEFEFE)));
}

TEST(HouseStyle, ButtonsTakeTheirKindsColours) {
  struct Case {
    bool (*style)(TBitBtn2*);
    // Colours of type TColor carry blue in the high byte and red in the low one: 0xF9DFBF is red
    // 191, green 223, blue 249.
    TColor font, enter, down;
  };
  const Case cases[] = {{StyleButton, 0x331A00, 0xF9DFBF, 0xF1B872},
                        {StyleButtonRed, 0x000033, 0xE3E3FF, 0xB5B5FF},
                        {StyleButtonGreen, 0x003300, 0xCFFFBF, 0x82FF57}};
  for (const Case& c : cases) {
    TBitBtn2 b;
    kv::VclFont f = b.GetFont();
    // A size set beforehand must survive: the button styles replace the font's name and colour but
    // not its size.
    f.SetSize(11);
    b.SetFont(f);
    EXPECT_TRUE(c.style(&b));
    EXPECT_EQ(b.GetFont().name, kMeiryo);
    EXPECT_EQ(b.GetFont().Size(), 11);
    EXPECT_EQ(b.GetFont().color, c.font);
    EXPECT_EQ(b.GetColor(), 0xFFFFFFu);
    EXPECT_EQ(b.GetMouseEnterColor(), c.enter);
    EXPECT_EQ(b.GetDownColor(), c.down);
    EXPECT_EQ(b.GetBorderColor(), 0x808080u);
    EXPECT_EQ(b.GetDisableFontColor(), 0x808080u);
  }

  TSpeedButton2 s;
  EXPECT_TRUE(StyleSpeedButton(&s));
  EXPECT_EQ(s.GetFont().name, kMeiryo);
  EXPECT_EQ(s.GetFont().color, 0x301E05u);
  const std::pair<TColor, TColor> colours[] = {
      {s.GetColor(), 0xFFFFFF},          {s.GetDownColor(), 0xF7E7C6},       {s.GetMouseEnterColor(), 0xF7E7C6},
      {s.GetMouseDownColor(), 0xF1B872}, {s.GetDisableFontColor(), 0x808080}, {s.GetBorderColor(), 0xC0C0C0},
      {s.GetDownBorderColor(), 0x8C6129}, {s.GetDownFontColor(), 0xFF0000}};
  for (const auto& [got, want] : colours) EXPECT_EQ(got, want);
}

// Holds the checks common to the plain, search and date edits, which share the base StateLineEdit.
// Font name and size are left to the callers, because StyleBaseEditColors does not touch them.
void ExpectEditColours(const kv::StateLineEdit& e) {
  EXPECT_EQ(e.GetEnterColor(), 0xAAFFFFu);
  EXPECT_EQ(e.GetExitColor(), 0xFFFFFFu);
  EXPECT_EQ(e.GetReadOnlyColor(), 0xEBEBEBu);
  EXPECT_EQ(e.GetBorderColor(), 0x808080u);
  EXPECT_EQ(e.GetLayout(), tlCenter);
  EXPECT_EQ(e.GetFont().color, clBlack);
}

TEST(HouseStyle, EditsTakeTheHouseFontAndColours) {
  // Differs from the house font in name, height and colour, so each of the three shows whether a
  // style function replaced or kept it.
  const kv::VclFont odd{QStringLiteral("ＭＳ 明朝"), 20, 0, clRed};

  TBaseEdit base;
  base.SetFont(odd);
  // Set away from the centre, so that the tlCenter found later must come from the style function.
  base.SetLayout(tlTop);
  EXPECT_TRUE(StyleBaseEdit(&base));
  ExpectEditColours(base);
  EXPECT_EQ(base.GetFont().name, kPGothic);
  EXPECT_EQ(base.GetFont().Size(), 10);

  TBaseEdit colours;
  colours.SetFont(odd);
  EXPECT_TRUE(StyleBaseEditColors(&colours));
  ExpectEditColours(colours);
  EXPECT_EQ(colours.GetFont().name, odd.name);  // name and size kept
  EXPECT_EQ(colours.GetFont().height, odd.height);

  XyxSrchItemEdit search;
  EXPECT_TRUE(StyleSearchEdit(&search));
  ExpectEditColours(search);
  EXPECT_EQ(search.GetFont().name, kPGothic);
  EXPECT_EQ(search.GetListColor(), 0xF0FBFFu);
  EXPECT_EQ(search.GetSelectListColor(), 0xA56110u);
  EXPECT_EQ(search.GetListFont().name, QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(search.GetListFont().Size(), 9);
  EXPECT_EQ(search.GetListFontColor(), clBlack);

  TDateEdit date;
  EXPECT_TRUE(StyleDateEdit(&date));
  ExpectEditColours(date);
  EXPECT_EQ(date.GetFont().Size(), 10);
  EXPECT_EQ(date.GetErrorColor(), 0xD5D5FFu);
  EXPECT_TRUE(date.GetButtonUse());
  // The date box must end with an input-method mode that does not switch input on.
  EXPECT_FALSE(kv::ImeModeEnablesInput(date.GetImeMode()));

  TComboBox2 combo;
  combo.SetFont(odd);
  EXPECT_TRUE(StyleComboBox(&combo));
  EXPECT_EQ(combo.GetFont().name, odd.name);
  // A combo box keeps its font name, unlike the size and colour, which are replaced.
  EXPECT_EQ(combo.GetFont().Size(), 9);
  EXPECT_EQ(combo.GetFont().color, clBlack);
  EXPECT_EQ(combo.GetItemHeight(), 17);
  const std::pair<TColor, TColor> comboColours[] = {
      {combo.GetEnableColor(), 0xFFFFFF},         {combo.GetEditBoxColor(), 0xFFFFFF},
      {combo.GetSelectedEditBoxColor(), 0xA56110}, {combo.GetEditBoxFontColor(), 0x000000},
      {combo.GetSelectedEditBoxFontColor(), 0xFFFFFF}, {combo.GetListColor(), 0xFFFFFF},
      {combo.GetListFontColor(), 0x000000},       {combo.GetSelectedListColor(), 0xA56110},
      {combo.GetSelectedListFontColor(), 0xFFFFFF}};
  for (const auto& [got, want] : comboColours) EXPECT_EQ(got, want);
}

TEST(HouseStyle, PanelEditsStylesOnlyTheDirectBaseEdits) {
  QWidget panel;
  auto* direct = new TBaseEdit(&panel);
  auto* derived = new DerivedBaseEdit(&panel);
  auto* date = new TDateEdit(&panel);
  auto* nested = new QWidget(&panel);
  auto* inner = new TBaseEdit(nested);
  EXPECT_TRUE(StylePanelEdits(&panel));
  EXPECT_EQ(direct->GetEnterColor(), 0xAAFFFFu);
  // A class derived from TBaseEdit is styled too. The date box is passed over, and so is the edit
  // inside the nested widget, because only the panel's own children count; both still have the
  // white enter colour of an unstyled box.
  EXPECT_EQ(derived->GetEnterColor(), 0xAAFFFFu);
  EXPECT_EQ(date->GetEnterColor(), 0xFFFFFFu);
  EXPECT_EQ(inner->GetEnterColor(), 0xFFFFFFu);
  EXPECT_NE(inner->GetFont().Size(), 10);
}

TEST(HouseStyle, GridTakesTheSelectionColourOfTheSettingsAndItsParentsColour) {
  // An empty settings record makes the selection colour fall back to 0xC4FFC4. The record is
  // global, so it is cleared here whatever an earlier test left in it.
  ColorSettings = ColorSettingsRecord{};  // no project opened yet
  QWidget form;
  StyleForm(&form);
  auto* grid = new XyxGrid(&form);
  EXPECT_TRUE(StyleGrid(grid));
  EXPECT_EQ(grid->ActiveCellColor(), 0xC4FFC4u);
  EXPECT_EQ(grid->SelectCellColor(), 0xC4FFC4u);
  EXPECT_EQ(grid->CellBorderColor(), 0xB99D7Fu);
  EXPECT_EQ(grid->FixedColor(), 0xF1F1F1u);
  EXPECT_EQ(grid->Color(), 0xFEFEFEu);
  kv::SetControlColor(&form, 0x00FF00);
  // The grid is not styled again here: it follows its parent, so a later colour change of the form
  // shows through.
  EXPECT_EQ(grid->Color(), 0x00FF00u);

  ColorSettings.COLOR_GRIDSELROWCOLOR = 0x123456;
  // Unlike the parent's colour, the selection colour is taken from the settings when StyleGrid
  // runs, hence the second call.
  StyleGrid(grid);
  EXPECT_EQ(grid->SelectCellColor(), 0x123456u);
  ColorSettings = ColorSettingsRecord{};
}

TEST(SizeFormToButton, UsesTheButtonsPlaceInTheForm) {
  QWidget form;
  auto* outer = new QWidget(&form);
  outer->setGeometry(5, 7, 300, 200);
  auto* inner = new QWidget(outer);
  inner->setGeometry(11, 13, 200, 150);
  auto* button = new QPushButton(inner);
  button->setGeometry(20, 30, 75, 25);
  EXPECT_TRUE(SizeFormToButton(&form, button));
  // The button's offset is summed through both containers and its own size and a margin of 13 are
  // added: 5 + 11 + 20 + 75 + 13 = 124 wide and 7 + 13 + 30 + 25 + 13 = 88 high.
  EXPECT_EQ(form.size(), QSize(5 + 11 + 20 + 75 + 13, 7 + 13 + 30 + 25 + 13));
}

// Sends a mouse event straight to the widget and returns once it is handled. Qt expects a move to
// name no button and the held buttons to be the state after the event, so a press passes
// LeftButton and a release NoButton.
void MouseAt(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST(TitleBar, FramelessWindowGetsTheHouseBarAboveItsControls) {
  QWidget form;
  form.setWindowTitle(QStringLiteral("在庫案件"));
  form.resize(300, 100);
  auto* button = new QPushButton(&form);
  button->setGeometry(10, 10, 50, 20);
  EXPECT_TRUE(StyleTitleBar(&form));
  kv::TitleBar* bar = kv::TitleBar::Find(&form);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(bar->GetHeight(), 35);
  EXPECT_FALSE(bar->GetSystemButtons() || bar->GetSystemColors() || bar->GetSystemHeight());
  // The bar takes 35 pixels at the top: the button moves from 10 to 45 and the form grows from 100
  // to 135, so the room for the controls stays the same.
  EXPECT_EQ(button->pos(), QPoint(10, 45));
  EXPECT_EQ(form.height(), 135);

  form.show();
  QApplication::setActiveWindow(&form);
  // The bar's colours depend on whether the window is active, so the activation has to be
  // processed before anything is rendered.
  QApplication::processEvents();
  ASSERT_TRUE(form.isActiveWindow()) << QApplication::activeWindow();
  const QRect close = bar->ButtonRect(kv::TitleBar::CloseButton);
  ASSERT_FALSE(close.isEmpty());
  QImage img = Render(form);
  EXPECT_TRUE(PixelIs(img, 2, 2, QColor(16, 97, 165)));
  EXPECT_TRUE(PixelIs(img, close.left() + 2, 2, QColor(16, 97, 165)));
  // The search stops at the minimize button, so white in the button pictures cannot pass for
  // caption text.
  const QRect caption = BoundsOf(img.copy(0, 0, bar->ButtonRect(kv::TitleBar::MinimizeButton).left(), 35), Qt::white);
  EXPECT_FALSE(caption.isNull());  // white caption text

  MouseAt(bar, QEvent::MouseMove, close.center(), Qt::NoButton);
  img = Render(form);
  // Under the pointer the close button changes from the bar's blue to 0xCE7918, which is red 24,
  // green 121, blue 206.
  EXPECT_TRUE(PixelIs(img, close.left() + 2, 2, kv::toQColor(0xCE7918)));

  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  QApplication::processEvents();
  img = Render(form);
  // Once another window is active, both the bar and its caption change colour, so no pure white
  // may remain in the caption area.
  EXPECT_TRUE(PixelIs(img, 2, 2, kv::toQColor(0xB58242)));
  const QRect captionArea(0, 0, bar->ButtonRect(kv::TitleBar::MinimizeButton).left(), 35);
  EXPECT_TRUE(BoundsOf(img.copy(captionArea), Qt::white).isNull());
  EXPECT_FALSE(BoundsOf(img.copy(captionArea), kv::toQColor(0xD6BA94)).isNull());

  // The close button closes the window.
  MouseAt(bar, QEvent::MouseButtonPress, close.center(), Qt::LeftButton);
  MouseAt(bar, QEvent::MouseButtonRelease, close.center(), Qt::NoButton);
  EXPECT_FALSE(form.isVisible());
}

TEST(TitleBar, NativeDecorationsCanBeKept) {
  kv::TitleBar::SetUseNative(true);
  QWidget form;
  form.resize(100, 50);
  EXPECT_TRUE(StyleTitleBar(&form));
  EXPECT_EQ(kv::TitleBar::Find(&form), nullptr);
  EXPECT_FALSE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form.height(), 50);
  // The switch is static and would otherwise hold for later tests as well. The checks above are
  // EXPECTs, so a failure does not skip this line.
  kv::TitleBar::SetUseNative(false);
}

// A list of three rows in two columns.
struct ListFixture {
  TListView2 view;
  ListFixture(TListView2::TCustomDrawItemEvent draw) {
    view.resize(220, 120);
    view.setColumnCount(2);
    view.setHeaderLabels({QStringLiteral("項目"), QStringLiteral("幅")});
    view.setColumnWidth(0, 120);
    // The first caption has blanks around it to show the trimming, and the first row alone is
    // checked. The last row is empty in both columns.
    for (auto [caption, width, checked] : {std::tuple{"  品番 ", "80", true}, {"商品名", "120", false}, {"", "", false}}) {
      auto* item = new QTreeWidgetItem(&view, {QString::fromUtf8(caption), QString::fromUtf8(width)});
      item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    view.SetOnCustomDrawItem(std::move(draw));
    view.SetItemIndex(0);
    view.show();
    QApplication::processEvents();
  }
  // The row's label area of a column, in view coordinates.
  QRect Label(int row, int column) {
    // The item rectangle is relative to the viewport, but the rendered image covers the whole view
    // with its header, so the viewport's offset is added.
    return view.ItemLabelRect(view.topLevelItem(row), column).translated(view.viewport()->pos());
  }
  QRect Row(int row) { return view.ItemBounds(view.topLevelItem(row)).translated(view.viewport()->pos()); }
};

TEST(ListItemDrawing, SelectedRowIsBlueWithWhiteTextAndCheckPictures) {
  ListFixture f(DrawCheckListItem);
  const QImage img = Render(f.view);
  const QColor blue(16, 97, 165);
  const QRect row0 = f.Row(0), row1 = f.Row(1);
  const int blank = f.Label(0, 0).right() - 2;  // right of the short captions
  EXPECT_TRUE(PixelIs(img, blank, row0.bottom(), blue));
  EXPECT_TRUE(PixelIs(img, blank, row1.bottom(), Qt::white));

  // Caption at the label's left + 22, trimmed; second column after a blank at + 4.
  const QRect label0 = f.Label(0, 0);
  // The copy starts 17 pixels into the label to leave out the check picture, so 17 is added back
  // below. The text starts at 22, and up to 3 more pixels are allowed for the space before the
  // first glyph.
  const QRect text0 = BoundsOf(img.copy(label0.adjusted(17, 0, 0, 0)), Qt::white);
  ASSERT_FALSE(text0.isNull());
  EXPECT_GE(text0.left() + 17, 22);
  EXPECT_LE(text0.left() + 17, 25);
  const QRect label1 = f.Label(1, 0);
  const QRect text1 = BoundsOf(img.copy(label1.adjusted(17, 0, 0, 0)), Qt::black);
  ASSERT_FALSE(text1.isNull());
  EXPECT_GE(text1.left() + 17, 22);
  EXPECT_LE(text1.left() + 17, 25);
  const QRect col1 = f.Label(1, 1);
  const QRect width1 = BoundsOf(img.copy(col1), Qt::black);
  ASSERT_FALSE(width1.isNull());
  // Here the bounds are relative to the column's label: 4 for the start of the text plus 3 to 8
  // for the width of the blank, which depends on the font.
  EXPECT_GE(width1.left(), 4 + 3);  // the leading blank
  EXPECT_LE(width1.left(), 4 + 8);

  // The check picture by the check state, at the label's top-left.
  const QImage set = kv::CheckListPicture(true);
  const QImage clear = kv::CheckListPicture(false);
  EXPECT_EQ(img.copy(QRect(label0.topLeft(), set.size())).convertToFormat(QImage::Format_RGB32),
            [&] {
              // The expected image is the picture painted over the selection blue, so that
              // see-through pixels match. QImage also compares formats, which is why both sides
              // are RGB32.
              QImage expected(set.size(), QImage::Format_RGB32);
              expected.fill(blue);
              QPainter p(&expected);
              p.drawImage(0, 0, set);
              return expected;
            }());
  // Black tells the two pictures apart: the clear one has none, the checked one has some.
  EXPECT_TRUE(BoundsOf(img.copy(QRect(label1.topLeft(), clear.size())), Qt::black).isNull());
  EXPECT_FALSE(BoundsOf(img.copy(QRect(label0.topLeft(), set.size())), Qt::black).isNull());
}

TEST(ListItemDrawing, PlainRowsStartAtFourAndGreyWhenDisabled) {
  ListFixture f(DrawListItem);
  f.view.setEnabled(false);
  const QImage img = Render(f.view);
  const QRect label1 = f.Label(1, 0);
  // Row 1 is not selected, so its text would be black if the view were enabled. Disabled, it must
  // be 0x2D2D2D, with no black left.
  const QRect text = BoundsOf(img.copy(label1), kv::toQColor(0x2D2D2D));
  ASSERT_FALSE(text.isNull());
  EXPECT_GE(text.left(), 4);
  EXPECT_LE(text.left(), 7);
  EXPECT_TRUE(BoundsOf(img.copy(label1), Qt::black).isNull());
  EXPECT_TRUE(AreaIs(img, QRect(label1.left(), label1.top(), 3, label1.height()), Qt::white));
}

}  // namespace
