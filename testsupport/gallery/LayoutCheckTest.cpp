// The layout check on small windows made to break one rule each, and on one
// that breaks none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include "BitBtn2.h"
#include "LayoutCheck.h"
#include "SpeedButtonBase.h"
#include "TAALabel.h"
#include "TWinLabel.h"
#include "XyxGrid.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// The parent owns the new widget, so a case frees nothing itself. A widget placed later is stacked
// above its earlier siblings, which the overlap cases depend on.
template <class W>
W* Place(QWidget* parent, const char* name, QRect geometry) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(geometry);
  return w;
}

struct Case {
  const char* name;
  // Fills an empty 300 x 200 window before it is shown, so that the children become visible
  // together with it; a child added after show() would stay hidden.
  std::function<void(QWidget&)> build;
  // Expected findings as "rule widget", in the check's order; empty: none.
  QStringList expected;
};

class LayoutCheckTest : public ::testing::TestWithParam<Case> {};

// Pending events are processed after show() so that the check meets widgets already shown and laid
// out. Text and measured sizes are dropped from the result.
QStringList Found(QWidget& window) {
  window.show();
  QApplication::processEvents();
  QStringList found;
  for (const kvtest::LayoutFinding& f : kvtest::CheckLayout(&window, QStringLiteral("test")))
    found << f.rule + QLatin1Char(' ') + f.widget;
  return found;
}

TEST_P(LayoutCheckTest, FindsWhatTheWindowBreaks) {
  QWidget window;
  window.resize(300, 200);
  GetParam().build(window);
  const QStringList found = Found(window);
  // Whole lists are compared: an extra finding or another order fails too, so a case must break
  // nothing but its own rule.
  EXPECT_EQ(found, GetParam().expected) << found.join(QStringLiteral("; ")).toStdString();
}

// Rectangles are x, y, width, height in the parent's coordinates. The table is built before main()
// runs, when no QApplication exists yet, so widgets may only be created inside the lambdas.
const Case kCases[] = {
    {"WholeWindow",
     [](QWidget& w) {
       Place<QLabel>(&w, "Caption", {10, 10, 80, 20})->setText(U("在庫追加"));
       Place<QPushButton>(&w, "Ok", {10, 40, 80, 26})->setText(U("閉じる"));
       Place<QLineEdit>(&w, "Edit", {100, 10, 120, 22});
       auto* panel = Place<QFrame>(&w, "Panel", {10, 80, 200, 100});
       panel->setFrameShape(QFrame::Box);
       // A sibling of the panel, not its child: it lies wholly inside the panel's rectangle and
       // above it, which is the allowed overlap.
       auto* inPanel = Place<QPushButton>(&w, "OnPanel", {20, 90, 80, 26});
       inPanel->setText(U("検索"));
       auto* bit = Place<TBitBtn2>(&w, "Bit", {220, 40, 70, 26});
       bit->SetCaption(U("終了"));
     },
     {}},
    {"LabelNarrowerThanItsText",
     [](QWidget& w) { Place<QLabel>(&w, "Caption", {10, 10, 30, 20})->setText(U("詳細検索")); },
     {"cut Caption"}},
    {"LabelLowerThanItsGlyphs",
     [](QWidget& w) { Place<QLabel>(&w, "Caption", {10, 10, 100, 6})->setText(U("詳細検索")); },
     {"cut Caption"}},
    {"PushButtonNarrowerThanItsCaption",
     [](QWidget& w) { Place<QPushButton>(&w, "Button", {10, 10, 30, 26})->setText(U("入庫参照")); },
     {"cut Button"}},
    {"CheckBoxTextCut",
     [](QWidget& w) { Place<QCheckBox>(&w, "Check", {10, 10, 40, 20})->setText(U("小さく表示")); },
     {"cut Check"}},
    {"HouseButtonCaptionCut",
     [](QWidget& w) { Place<TBitBtn2>(&w, "Bit", {10, 10, 30, 26})->SetCaption(U("キャンセル")); },
     {"cut Bit"}},
    {"HouseLabelCaptionCut",
     [](QWidget& w) { Place<TAALabel>(&w, "Title", {10, 10, 30, 20})->SetCaption(U("在庫変更")); },
     {"cut Title"}},
    {"GroupTitleCut",
     [](QWidget& w) { Place<QGroupBox>(&w, "Group", {10, 10, 40, 60})->setTitle(U("仮想フォルダ条件")); },
     {"cut Group"}},
    {"TabBeyondItsBar",
     [](QWidget& w) {
       auto* tabs = Place<QTabBar>(&w, "Tabs", {10, 10, 130, 24});
       // Without scroll buttons and elision the bar neither hides nor shortens tabs, so two
       // captions of six full-width characters run past its 130 pixels.
       tabs->setUsesScrollButtons(false);
       tabs->setElideMode(Qt::ElideNone);
       tabs->addTab(U("標準フォルダ"));
       tabs->addTab(U("仮想フォルダ"));
       tabs->setGeometry(10, 10, 130, 24);
     },
     {"cut Tabs"}},
    {"InputTooNarrow", [](QWidget& w) { Place<QLineEdit>(&w, "GoodsTurn", {10, 10, 20, 22}); }, {"narrow GoodsTurn"}},
    {"ButtonsOverlap",
     [](QWidget& w) {
       // Make covers x 10 to 129 and Close starts at 100, so they share 30 pixels; the finding
       // names Close, the upper of the two.
       Place<QPushButton>(&w, "Make", {10, 10, 120, 26})->setText(U("請求書・納品書作成"));
       Place<QPushButton>(&w, "Close", {100, 10, 80, 26})->setText(U("閉じる"));
     },
     {"overlap Close"}},
    {"PanelDrawnOverAButton",
     [](QWidget& w) {
       // The panel holds the button wholly, but it is placed later and so covers it. A surface is
       // excused only when it lies beneath the button.
       Place<QPushButton>(&w, "Hidden", {20, 20, 80, 26})->setText(U("検索"));
       Place<QFrame>(&w, "Panel", {10, 10, 200, 100})->setFrameShape(QFrame::Box);
     },
     {"overlap Panel"}},
    {"LabelBehindAPanelAndBackgroundPictureAreMeant",
     [](QWidget& w) {
       // The label lies wholly behind Grid, which is allowed for a label though not for a button.
       // Backdrop spans -20 to 380 by -20 to 280: it leaves the window but covers all of it.
       Place<QLabel>(&w, "NoData", {20, 20, 240, 20})->setText(U("表示対象となる在庫情報は存在しません。"));
       Place<QFrame>(&w, "Grid", {10, 10, 280, 100})->setFrameShape(QFrame::Box);
       Place<QLabel>(&w, "Backdrop", {-20, -20, 400, 300})->lower();
     },
     {}},
    {"WidgetOutsideItsWindow",
     [](QWidget& w) { Place<QPushButton>(&w, "Far", {260, 10, 80, 26})->setText(U("終了")); },
     {"outside Far"}},
    {"ButtonWithoutCaptionOrPicture",
     [](QWidget& w) {
       Place<QPushButton>(&w, "Empty", {10, 10, 80, 26});
       Place<TBitBtn2>(&w, "EmptyBit", {10, 40, 80, 26});
       Place<kv::SpeedButton>(&w, "EmptySpeed", {10, 70, 80, 26});
     },
     {"blank Empty", "blank EmptyBit", "blank EmptySpeed"}},
    {"PlaceholderCrossedByItsOwnFrame",
     [](QWidget& w) {
       // As the document page had them: an 11-pixel placeholder in a
       // label of about its height, right-justified, framed while it shows.
       auto* label = Place<TWinLabel>(&w, "CompanyNameLabel", {10, 10, 184, 12});
       label->SetAlignment(taRightJustify);
       label->SetNoCaption(U("自社名"));
       label->SetNoCaptionFont({QStringLiteral("ＭＳ Ｐゴシック"), 11, 0, clSilver});
       label->SetNoCaptionDraw(true);
     },
     {"crossed CompanyNameLabel"}},
    {"PlaceholderSmallEnoughForItsFrame",
     [](QWidget& w) {
       // One pixel lower than the label of the case before, so it is the font size of 8 instead of
       // 11 that keeps the glyphs off the frame.
       auto* label = Place<TWinLabel>(&w, "CompanyNameLabel", {10, 10, 184, 11});
       label->SetAlignment(taRightJustify);
       label->SetNoCaption(U("自社名"));
       label->SetNoCaptionFont({QStringLiteral("ＭＳ Ｐゴシック"), 8, 0, clSilver});
       label->SetNoCaptionDraw(true);
     },
     {}},
    {"LabelCrossedByLinesOfItsParent",
     [](QWidget& w) {
       // Rule runs through y 18 to 20 of a label at 10 to 29; Bar is 2 pixels wide, thin enough to
       // count as a line; Boxed starts at x 150, right on the left edge of Box.
       Place<QLabel>(&w, "Struck", {10, 10, 120, 20})->setText(U("御件名"));
       Place<QFrame>(&w, "Rule", {0, 18, 300, 3})->setFrameShape(QFrame::HLine);
       Place<QLabel>(&w, "Barred", {10, 50, 120, 20})->setText(U("ご請求金額"));
       Place<QWidget>(&w, "Bar", {60, 40, 2, 40});
       auto* box = Place<QFrame>(&w, "Box", {150, 100, 100, 30});
       box->setFrameShape(QFrame::Box);
       Place<QLabel>(&w, "Boxed", {150, 105, 60, 20})->setText(U("小計"));
     },
     {"crossed Struck", "crossed Barred", "crossed Boxed"}},
    {"LabelsClearOfTheLinesAroundThem",
     [](QWidget& w) {
       // The label ends at y 29 and the line starts at 32; Boxed now starts 5 pixels inside the
       // left edge of its box.
       Place<QLabel>(&w, "Above", {10, 10, 120, 20})->setText(U("御件名"));
       Place<QFrame>(&w, "Rule", {0, 32, 300, 3})->setFrameShape(QFrame::HLine);
       auto* box = Place<QFrame>(&w, "Box", {150, 100, 100, 30});
       box->setFrameShape(QFrame::Box);
       Place<QLabel>(&w, "Boxed", {155, 105, 60, 20})->setText(U("小計"));
     },
     {}},
    {"ListsInUseWithoutRows",
     [](QWidget& w) {
       Place<QTreeWidget>(&w, "History", {10, 10, 130, 80});
       // Three rows do not satisfy the rule, as no cell was given any text.
       Place<XyxGrid>(&w, "Grid", {150, 10, 140, 80})->SetRowCount(3);
       auto* greyed = Place<QTreeWidget>(&w, "Parts", {10, 100, 130, 80});
       greyed->setEnabled(false);
       auto* filled = Place<QTreeWidget>(&w, "Masters", {150, 100, 140, 80});
       new QTreeWidgetItem(filled, QStringList{U("本店　第一倉庫")});
     },
     {"empty History", "empty Grid"}},
    {"ChildLabelOfAPanelIsNamedByItsPath",
     [](QWidget& w) {
       auto* panel = Place<QWidget>(&w, "Band", {0, 0, 300, 40});
       Place<QLabel>(panel, "Hint", {10, 10, 20, 20})->setText(U("クイック検索"));
     },
     {"cut Band/Hint"}},
};

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// a new case needs such a name.
INSTANTIATE_TEST_SUITE_P(Rules, LayoutCheckTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(LayoutCheck, FindingNamesWindowRuleWidgetAndText) {
  QWidget window;
  window.resize(200, 100);
  Place<QLabel>(&window, "Caption", {10, 10, 30, 20})->setText(U("詳細検索"));
  window.show();
  QApplication::processEvents();
  const auto found = kvtest::CheckLayout(&window, QStringLiteral("メイン"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Key(), U("メイン|cut|Caption|詳細検索"));
  // An unframed label gives its text the whole width, hence 30 pixels.
  EXPECT_TRUE(found[0].detail.contains(QStringLiteral("room 30 px"))) << found[0].detail.toStdString();
}

}  // namespace
