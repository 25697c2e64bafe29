// The house combo box (state colours, owner-drawn entries, own painting)
// and the small flat-framed boxes.

#include "BorderComboBox.h"
#include "ComboBox2.h"
#include "PixelTest.h"
#include "TBorderEdit2.h"
#include "TEditAlignment.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

namespace {

using kv::test::AreaIs;
using kv::test::AreaLacks;
using kv::test::BoundsOf;
using kv::test::PixelIs;
using kv::test::Render;

// The pixel helpers compare QColor, while the controls take TColor.
QColor C(TColor c) { return kv::toQColor(c); }

// TColor keeps red in the lowest byte, so 0x0000FF is red and 0x00FFFF is yellow, the reverse of
// the usual RGB order.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00C000;
constexpr TColor kYellow = 0x00FFFF;
constexpr TColor kPurple = 0x800080;

TEST(ComboBox2, ColorFollowsEnabledStateAndFocus) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* box = new TComboBox2;
  auto* other = new QLineEdit;
  layout->addWidget(box);
  layout->addWidget(other);
  window.show();
  window.activateWindow();
  // Showing and activating the window must be processed first, since the focus steps need an
  // active window.
  QApplication::processEvents();
  EXPECT_EQ(box->GetColor(), 0xFFFFFFu);

  struct Step {
    const char* what;
    std::function<void()> act;
    TColor color;
  };
  // The steps build on each other, so their order matters. A colour set for the state the box is
  // not in is stored and shows later: the green EnableColor appears on enabling, and the purple
  // DisableColor only in the last step, where the parent is disabled rather than the box. After
  // focus out the colour is white, not the green EnableColor.
  const Step steps[] = {
      {"disable", [&] { box->SetEnabled(false); }, 0xC0C0C0},
      {"DisableColor while disabled", [&] { box->SetDisableColor(kRed); }, kRed},
      {"EnableColor while disabled", [&] { box->SetEnableColor(kGreen); }, kRed},
      {"enable", [&] { box->SetEnabled(true); }, kGreen},
      {"DisableColor while enabled", [&] { box->SetDisableColor(kPurple); }, kGreen},
      {"EnterColor", [&] { box->SetEnterColor(kYellow); }, kGreen},
      {"focus in", [&] { box->setFocus(Qt::TabFocusReason); }, kYellow},
      {"focus out", [&] { other->setFocus(Qt::TabFocusReason); }, 0xFFFFFF},
      {"disabled by its parent", [&] { window.setEnabled(false); }, kPurple},
  };
  for (const Step& s : steps) {
    s.act();
    // Handles pending events, such as focus changes, before the colour is read.
    QApplication::processEvents();
    EXPECT_EQ(box->GetColor(), s.color) << s.what;
  }
}

// A drop-down list with three entries, rendered on its own.
class ComboPaint : public ::testing::Test {
 protected:
  // The fixture makes a new box for each test, so colours set in one test do not reach another.
  // The fixed 120x22 size is what the pixel positions below are worked out from.
  void SetUp() override {
    box_.SetStyle(csDropDownList);
    box_.addItems({QStringLiteral("ゴシック"), QStringLiteral("明朝"), QStringLiteral("等幅")});
    box_.resize(120, 22);
    box_.SetEditBoxColor(kGreen);
    box_.SetEditBoxFontColor(kPurple);
  }

  // Asks the style where the entry is drawn, so that the tests hold no margins of their own. The
  // option is not editable, to match csDropDownList.
  QRect EditField() {
    QStyleOptionComboBox option;
    option.initFrom(&box_);
    option.editable = false;
    return box_.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box_);
  }

  // One list entry drawn by the box's list.
  QImage ListEntry(int row, bool selected) {
    // Calls the list's delegate directly, so no popup has to open. The fill colour shows up
    // wherever the delegate leaves a pixel unpainted.
    QImage image(100, box_.GetItemHeight(), QImage::Format_RGB32);
    image.fill(kv::test::kUnpainted);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    // The entry is marked enabled whatever the state of the box, as the list keeps its own colours
    // while the box is disabled.
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    box_.view()->itemDelegate()->paint(&painter, option, box_.model()->index(row, 0));
    return image;
  }

  TComboBox2 box_;
};

TEST_F(ComboPaint, EditPartShowsTheEntryOrNothingForANegativeIndex) {
  box_.SetItemIndex(-1);
  QImage shot = Render(box_);
  EXPECT_TRUE(AreaLacks(shot, shot.rect(), C(kGreen)));
  EXPECT_TRUE(AreaLacks(shot, shot.rect(), C(kPurple)));

  box_.SetItemIndex(1);
  shot = Render(box_);
  const QRect field = EditField();
  // The corner of the field shows the background, because the text starts at least three pixels
  // further in.
  EXPECT_TRUE(PixelIs(shot, field.left(), field.top(), C(kGreen)));
  const QRect text = BoundsOf(shot, C(kPurple));
  ASSERT_FALSE(text.isNull());
  EXPECT_TRUE(field.contains(text));
  EXPECT_GE(text.left(), field.left() + 3);
}

TEST_F(ComboPaint, ADisabledEditPartUsesTheDisabledColoursAndTheListKeepsItsOwn) {
  box_.SetItemIndex(0);
  box_.SetDisableColor(kYellow);
  box_.SetDisableFontColor(kRed);
  box_.SetEnabled(false);
  const QImage shot = Render(box_);
  const QRect field = EditField();
  EXPECT_TRUE(PixelIs(shot, field.left(), field.top(), C(kYellow)));
  EXPECT_FALSE(BoundsOf(shot, C(kRed)).isNull());
  // The purple font colour from SetUp must give way fully to the disabled one.
  EXPECT_TRUE(AreaLacks(shot, shot.rect(), C(kPurple)));

  box_.SetListColor(kGreen);
  box_.SetListFontColor(kPurple);
  // The selected colours are the plain ones swapped, so a delegate that ignored the selection
  // would fail both checks on the selected entry.
  box_.SetSelectedListColor(kPurple);
  box_.SetSelectedListFontColor(kGreen);
  const QImage plain = ListEntry(0, false);
  EXPECT_TRUE(PixelIs(plain, 0, 0, C(kGreen)));
  EXPECT_FALSE(BoundsOf(plain, C(kPurple)).isNull());
  const QImage selected = ListEntry(0, true);
  EXPECT_TRUE(PixelIs(selected, 0, 0, C(kPurple)));
  EXPECT_FALSE(BoundsOf(selected, C(kGreen)).isNull());
  // The height is 16 until it is set, and a change reaches the list that already exists.
  EXPECT_EQ(box_.view()->sizeHintForRow(0), 16);
  box_.SetItemHeight(17);
  EXPECT_EQ(box_.view()->sizeHintForRow(0), 17);
}

TEST_F(ComboPaint, ExtendDrawPaintsFrameDropMarkAndTextAtFour) {
  box_.SetItemIndex(0);
  box_.SetBorderColor(kRed);
  QImage shot = Render(box_);
  EXPECT_TRUE(AreaLacks(shot, shot.rect(), C(kRed))) << "BorderColor has no effect without ExtendDraw";

  box_.SetExtendDraw(true);
  box_.SetColor(kYellow);
  shot = Render(box_);
  const int w = box_.width();
  const int h = box_.height();
  EXPECT_TRUE(AreaIs(shot, QRect(0, 0, w, 1), C(kRed)));
  EXPECT_TRUE(AreaIs(shot, QRect(0, h - 1, w, 1), C(kRed)));
  EXPECT_TRUE(PixelIs(shot, 1, 1, C(kYellow)));
  // The copy leaves out the frame, which is also red, and translated() puts the found bounds back
  // into box coordinates. At 120x22 it takes columns 100 to 117 and rows 2 to 19, and the mark
  // must lie within columns 103 to 115 and rows 7 to 15.
  const QRect mark = BoundsOf(shot.copy(w - 20, 2, 18, h - 4), C(kRed)).translated(w - 20, 2);
  EXPECT_GE(mark.left(), w - 17);
  EXPECT_LE(mark.right(), w - 5);
  EXPECT_GE(mark.top(), h / 2 - 4);
  EXPECT_LE(mark.bottom(), h / 2 + 4);
  const QRect text = BoundsOf(shot, C(clBlack));
  ASSERT_FALSE(text.isNull());
  EXPECT_GE(text.left(), 4);
  // The text is placed at 4; up to two pixels more are allowed for the blank space to the left of
  // the glyph.
  EXPECT_LE(text.left(), 6);

  box_.SetEnabled(false);
  shot = Render(box_);
  EXPECT_TRUE(BoundsOf(shot, C(clBlack)).isNull());
  EXPECT_FALSE(BoundsOf(shot, C(box_.GetDisableFontColor())).isNull());
}

TEST_F(ComboPaint, ABitmapReplacesTheDropMarkWithItsKeyColourInTheBoxColour) {
  QImage bitmap = kv::test::Solid(8, 6, C(kPurple));
  bitmap.setPixelColor(0, 5, C(kGreen));  // bottom-left: the key colour
  // A second key pixel away from the corner shows that the key is replaced by colour, not by
  // position.
  bitmap.setPixelColor(7, 0, C(kGreen));
  bitmap.setPixelColor(3, 3, C(kRed));
  box_.SetBitmap(bitmap);
  box_.SetExtendDraw(true);
  // SetUp gave the entry the same green and purple as the bitmap. Without an entry, what is found
  // comes from the bitmap alone.
  box_.SetItemIndex(-1);
  const QImage shot = Render(box_);
  // Three pixels stay free at the right and the height is centred: x = 120 - 8 - 3 = 109 and y =
  // (22 - 6) / 2 = 8.
  const int x = box_.width() - 8 - 3;
  const int y = (box_.height() - 6) / 2;
  // The bounds are still the full 8x6, since purple touches all four edges even without the two
  // key corners.
  EXPECT_EQ(BoundsOf(shot, C(kPurple)), QRect(x, y, 8, 6));
  EXPECT_TRUE(PixelIs(shot, x + 7, y, C(clWhite)));
  EXPECT_TRUE(PixelIs(shot, x + 3, y + 3, C(kRed)));
  EXPECT_TRUE(AreaLacks(shot, shot.rect(), C(kGreen)));
}

TEST(ComboBox2, TrimTextDropsBlanksAndControlCharacters) {
  TComboBox2 box;
  box.setEditText(QStringLiteral(" \t在庫 一覧\r "));
  EXPECT_EQ(box.GetTrimText(), QStringLiteral("在庫 一覧"));
  // The ideographic space is kept, unlike with QString::trimmed(), which would remove it. The
  // blank inside the text above stays as well.
  box.setEditText(QStringLiteral("　全角　"));
  EXPECT_EQ(box.GetTrimText(), QStringLiteral("　全角　"));
}

TEST(BorderComboBox, PaintsItsFrameAndDropMarkAtEveryPaint) {
  TBorderComboBox box;
  box.addItem(QStringLiteral("A"));
  box.resize(100, 22);
  box.SetBorderColor(kRed);
  const QImage shot = Render(box);
  EXPECT_TRUE(AreaIs(shot, QRect(0, 0, 100, 1), C(kRed)));
  EXPECT_TRUE(AreaIs(shot, QRect(0, 0, 1, 22), C(kRed)));
  // Columns 80 to 97 and rows 2 to 19 lie inside the frame, so red found here belongs to the drop
  // mark.
  EXPECT_FALSE(BoundsOf(shot.copy(80, 2, 18, 18), C(kRed)).isNull());
  const QRect text = BoundsOf(shot, C(clBlack));
  ASSERT_FALSE(text.isNull());
  EXPECT_GE(text.left(), 4);
}

TEST(EditAlignment, FlatFrameAndAlignmentChangedWhileShown) {
  TEditAlignment edit;
  edit.resize(160, 24);
  edit.setText(QStringLiteral("123"));
  edit.SetBorderColor(kRed);
  edit.SetColor(kYellow);
  edit.show();
  QImage shot = Render(edit);
  EXPECT_TRUE(AreaIs(shot, QRect(0, 0, 160, 1), C(kRed)));
  EXPECT_TRUE(AreaIs(shot, QRect(159, 0, 1, 24), C(kRed)));
  EXPECT_TRUE(PixelIs(shot, 1, 1, C(kYellow)));
  const QRect left = kv::test::InkBoundsOf(shot, C(clBlack));
  ASSERT_FALSE(left.isNull());
  // Column 80 is the middle of the box: left-aligned text must end before it, and right-aligned
  // text must start after it.
  EXPECT_LT(left.right(), 80);

  // Changed after the box has been shown and painted, so the new alignment has to take effect on a
  // live control.
  edit.SetAlignment(taRightJustify);
  shot = Render(edit);
  const QRect right = kv::test::InkBoundsOf(shot, C(clBlack));
  EXPECT_GT(right.left(), 80);
  EXPECT_LT(right.right(), 159);

  edit.SetBorderStyle(bsNone);
  shot = Render(edit);
  // Without the border the corner takes the box colour, so no frame pixel is left there.
  EXPECT_TRUE(PixelIs(shot, 0, 0, C(kYellow)));
}

TEST(BorderEdit2, AnEmptyUnfocusedBoxShowsTheSearchIconAtTheRight) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* box = new TBorderEdit2;
  auto* other = new QLineEdit;
  layout->addWidget(box);
  layout->addWidget(other);
  box->setFixedSize(120, 20);
  QImage icon = kv::test::Solid(16, 16, C(kPurple));
  icon.setPixelColor(0, 15, C(kGreen));  // transparent key
  box->SetBitmap(icon);
  box->SetBorderColor(kRed);
  box->SetDispSrchIcon(true);
  window.show();
  window.activateWindow();
  QApplication::processEvents();
  // The icon shows only without focus, so the focus is moved to the other field first.
  other->setFocus();
  QApplication::processEvents();

  QImage shot = Render(*box);
  EXPECT_TRUE(AreaIs(shot, QRect(0, 0, 120, 1), C(kRed)));
  // The icon sits against the one-pixel frame: x = 120 - 1 - 16 = 103, covering columns 103 to 118
  // and rows 2 to 17. Its key pixel at the bottom left, (103, 17), shows the white of the box.
  EXPECT_TRUE(PixelIs(shot, 120 - 1 - 16, 2, C(kPurple)));
  EXPECT_TRUE(PixelIs(shot, 120 - 2, 2 + 14, C(kPurple)));
  EXPECT_TRUE(PixelIs(shot, 120 - 1 - 16, 2 + 15, C(clWhite)));

  box->setEditText(QStringLiteral("x"));
  shot = Render(*box);
  EXPECT_TRUE(AreaLacks(shot, shot.rect(), C(kPurple)));
  // The text is emptied again before the box gets the focus, so that the focus alone is what hides
  // the icon.
  box->setEditText(QString());
  box->setFocus();
  QApplication::processEvents();
  shot = Render(*box);
  EXPECT_TRUE(AreaLacks(shot, shot.rect(), C(kPurple)));
}

}  // namespace
