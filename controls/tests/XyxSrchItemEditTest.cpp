// The incremental search box: which entries its list offers, where the
// shared list window appears, the 400 ms delay, taking an entry by key and
// by mouse, and the one list window shared by every box.

#include "PixelTest.h"
#include "TickCount.h"
#include "XyxSrchItemEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

namespace {

// Reads whatever the shared list holds, whichever box filled it and whether or not its window is
// visible. An empty result therefore does not prove that the list is closed; the tests ask
// GetListShowing for that.
QStringList Shown() {
  QStringList texts;
  if (QListWidget* list = XyxSrchItemEdit::SharedListBox())
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// A dialog with two search boxes; time runs only when the test says so.
class SrchEditTest : public ::testing::Test {
 protected:
  // Only box_ gets entries; other_ starts empty. The window has to be shown and activated before
  // Focus runs, because a widget in an inactive window does not report hasFocus.
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window_);
    box_ = new XyxSrchItemEdit;
    other_ = new XyxSrchItemEdit;
    layout->addWidget(box_);
    layout->addWidget(other_);
    for (const char* text : {"ABC", "ABD", "abc"}) box_->Items().Add(QString::fromLatin1(text));
    window_.show();
    window_.activateWindow();
    QApplication::processEvents();
    Focus(box_);
  }

  // A failed ASSERT leaves only this helper, not the calling test, so the test body would run on
  // without the focus it counts on.
  void Focus(XyxSrchItemEdit* box) {
    box->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
  }

  // Moves the fake clock only. No timer runs because of it, so a test pairs it with FireTimer to
  // let the box notice the new time.
  void Elapse(std::uint32_t ms) { now_ += ms; }

  // The platform timer of the box fires now.
  static void FireTimer(XyxSrchItemEdit* box) {
    // The timer is found by its object name, so renaming it in the box breaks these tests. The
    // signal is raised by name through the meta-object, which works whether or not the timer is
    // active.
    QTimer* timer = box->findChild<QTimer*>(QStringLiteral("ListTimer"));
    ASSERT_NE(timer, nullptr);
    QMetaObject::invokeMethod(timer, "timeout");
    QApplication::processEvents();
  }

  // Requests the list and wakes the box exactly when the delay ends. The default force lists
  // entries even for an empty text, which is the state box_ is in after SetUp.
  void Open(XyxSrchItemEdit* box, bool force = true) {
    box->RequestList(force);
    Elapse(XyxSrchItemEdit::kListDelay);
    FireTimer(box);
  }

  static void Key(QWidget* w, Qt::Key key) { QTest::keyClick(w, key); }

  static QWidget* List() { return XyxSrchItemEdit::SharedListWindow(); }

  std::uint32_t now_ = 5000;
  // Declared after now_, which its lambda reads, and before window_, so that the fake clock is
  // still in place while the window destroys its boxes.
  kv::ScopedTickSource ticks_{[this] { return now_; }};
  QDialog window_;
  // Both boxes belong to window_ once the layout has them. A test that deletes one sets the
  // pointer to null; Qt takes the deleted child out of the window, so it is not deleted twice.
  XyxSrchItemEdit* box_ = nullptr;
  XyxSrchItemEdit* other_ = nullptr;
};

TEST_F(SrchEditTest, ListsTheEntriesThatBeginWithTheTextCodeUnitByCodeUnit) {
  struct Case {
    const char* text;
    bool extract;
    bool force;
    QStringList shown;
  };
  // With extraction on, case counts: "AB" finds ABC and ABD, while "ab" finds only abc. With it
  // off, "zz" still offers all three, although none begins with it. The forced "x" finds nothing,
  // and then no list opens.
  const Case cases[] = {
      {"AB", true, false, {"ABC", "ABD"}},
      {"ab", true, false, {"abc"}},
      {"", true, true, {"ABC", "ABD", "abc"}},  // forced: every entry begins with ""
      {"zz", false, false, {"ABC", "ABD", "abc"}},
      {"x", true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Closes the list of the previous case, so that the showing state checked below comes from
    // this case alone.
    HideSrchItemList();
    box_->SetExtract(c.extract);
    box_->SetText(QString::fromLatin1(c.text));
    Open(box_, c.force);
    EXPECT_EQ(box_->GetListShowing(), !c.shown.isEmpty());
    if (!c.shown.isEmpty()) {
      EXPECT_EQ(Shown(), c.shown);
    }
  }
}

// The handler decides through its bool reference. "bd" begins none of the entries, so finding ABD
// proves that the prefix test was not applied as well.
TEST_F(SrchEditTest, TheWindowsOwnTestReplacesThePrefixTestAndAFailingTestShowsNoList) {
  box_->SetOnExtractItem([](QObject*, const QString& typed, const QString& entry, bool& extract) {
    extract = entry.contains(typed, Qt::CaseInsensitive);
  });
  box_->SetText(QStringLiteral("bd"));
  Open(box_);
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("ABD")});

  HideSrchItemList();
  // ABC passes before the throw at ABD, so a partly filled list would be possible. The exception
  // has to end inside the box, and the list stays closed as a whole.
  box_->SetOnExtractItem([](QObject*, const QString&, const QString& entry, bool&) {
    if (entry == QStringLiteral("ABD")) throw std::runtime_error("broken master");
  });
  Open(box_);
  EXPECT_FALSE(box_->GetListShowing());
  EXPECT_FALSE(List()->isVisible());
}

// Extraction is off, so any text that is not blank would list every entry. Only the three spaces
// can be what closes the list here.
TEST_F(SrchEditTest, ARequestWithoutForceOnABlankTextHidesTheList) {
  box_->SetExtract(false);
  Open(box_);
  ASSERT_TRUE(box_->GetListShowing());
  box_->SetText(QStringLiteral("   "));
  box_->RequestList(false);
  EXPECT_FALSE(box_->GetListShowing());
  // Well past the delay, a late wake-up must not bring the list back: the blank request leaves
  // nothing pending.
  Elapse(1000);
  FireTimer(box_);
  EXPECT_FALSE(box_->GetListShowing());
}

// Open forces its request, so this also shows that ShowList takes precedence over force.
TEST_F(SrchEditTest, ShowList_OffStopsEveryRequest) {
  box_->SetShowList(false);
  Open(box_);
  EXPECT_FALSE(box_->GetListShowing());
}

// Each request restarts the delay. The requests come at 0, 300 and 600 ms; the list stays closed
// at 999 ms, which is 399 after the last one, and opens at 1000 ms.
TEST_F(SrchEditTest, TheListFollowsFourHundredMillisecondsAfterTheLastRequest) {
  box_->SetText(QStringLiteral("AB"));
  for (int i = 0; i < 3; ++i) {
    box_->RequestList(false);
    Elapse(300);
    FireTimer(box_);  // a wake-up before the delay of the last request ends
    EXPECT_FALSE(box_->GetListShowing()) << "after request " << i;
  }
  Elapse(99);
  FireTimer(box_);
  EXPECT_FALSE(box_->GetListShowing());
  Elapse(1);
  FireTimer(box_);
  EXPECT_TRUE(box_->GetListShowing());
  EXPECT_EQ(Shown().size(), 2);
}

// Even a forced request lapses when the focus has moved on by the time the timer fires.
TEST_F(SrchEditTest, TheListIsOnlyFilledForTheFocusedBox) {
  box_->RequestList(true);
  Focus(other_);
  Elapse(400);
  FireTimer(box_);
  EXPECT_FALSE(box_->GetListShowing());
}

// A row takes 16 pixels and the border 2 in all: 3 entries give 50 and 1 gives 18. With 25 entries
// the default limit of 20 rows holds the height at 322.
TEST_F(SrchEditTest, WindowHeightFollowsTheEntriesUpToMaxDispItems) {
  struct Case {
    int entries;
    int height;
  };
  for (const Case c : {Case{25, 20 * 16 + 2}, Case{3, 50}, Case{1, 18}}) {
    box_->Items().Clear();
    for (int i = 0; i < c.entries; ++i) box_->Items().Add(QStringLiteral("K%1").arg(i));
    Open(box_);
    ASSERT_TRUE(box_->GetListShowing());
    EXPECT_EQ(List()->height(), c.height) << c.entries << " entries";
  }
  // One entry is left from the last case, so ten more make 11. The limit of 5 cuts the window to
  // 82 pixels.
  box_->SetMaxDispItems(5);
  for (int i = 0; i < 10; ++i) box_->Items().Add(QStringLiteral("L%1").arg(i));
  Open(box_);
  EXPECT_EQ(List()->height(), 5 * 16 + 2);
}

// The list starts 2 pixels left of the box and directly below it. Its width is the box width,
// unless the widest entry plus 22 pixels needs more.
TEST_F(SrchEditTest, WindowStandsUnderTheBoxAsWideAsTheBoxOrTheWidestEntry) {
  Open(box_);
  const QPoint boxAt = box_->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(List()->geometry().topLeft(), QPoint(boxAt.x() - 2, boxAt.y() + box_->height()));
  EXPECT_EQ(List()->width(), box_->width());

  const QString wide = QStringLiteral("在庫管理の長い長い長い仕入先名称のテスト用エントリー");
  box_->Items().Add(wide);
  Open(box_);
  QFont font = kv::toQFont(box_->GetListFont());
  // Text widths can differ with the font's style strategy, so the expected width is measured in
  // the list font with antialiasing off. A change to the font used for measuring must be made on
  // both sides.
  font.setStyleStrategy(QFont::NoAntialias);
  const int textWidth = QFontMetrics(font).horizontalAdvance(wide);
  // Makes sure that the entry really is wider than the box; otherwise the box width would win and
  // the next check would test nothing about the entry.
  ASSERT_GT(textWidth + 22, box_->width());
  EXPECT_EQ(List()->width(), textWidth + 22);
}

TEST_F(SrchEditTest, ABoxNearTheDesktopBottomOpensItsListAboveItself) {
  const QRect desktop = box_->screen()->availableGeometry();
  // QRect::bottom() is the last row inside the rectangle, hence the + 1: the window frame then
  // ends exactly on the last row of the desktop.
  window_.move(window_.x(), desktop.bottom() - window_.frameGeometry().height() + 1);
  QApplication::processEvents();
  Open(box_);
  ASSERT_TRUE(box_->GetListShowing());
  const QPoint boxAt = box_->mapToGlobal(QPoint(0, 0));
  // bottom() + 1 is the first row below the list, so 4 free rows remain between the list and the
  // box. The height is still that of all three entries.
  EXPECT_EQ(List()->geometry().bottom() + 1, boxAt.y() - 4);
  EXPECT_EQ(List()->height(), 3 * 16 + 2);
}

// Records the list events and changes in the order they come.
struct Journal {
  QStringList log;
  // Replaces handlers the box already had. The new ones hold this, so the journal must stay in
  // place for as long as the box can raise them.
  void Attach(XyxSrchItemEdit* box) {
    box->SetOnChange([this](QObject*) { log << QStringLiteral("change"); });
    box->SetOnSetEditTextFromList([this](QObject*, QString& text) { log << QStringLiteral("text:") + text; });
    box->SetOnSetEditObjectFromList([this](QObject*, QString& text, const QVariant& object) {
      log << QStringLiteral("object:%1=%2").arg(text, object.toString());
    });
    box->SetOnAfterEditTextFromList([this](QObject*, QString& text, const QVariant& object) {
      log << QStringLiteral("after:%1=%2").arg(text, object.toString());
    });
  }
};

TEST_F(SrchEditTest, EnterOnTheSelectedEntryRaisesTheThreeListEventsInOrderAndNoChange) {
  box_->Items().Clear();
  box_->Items().AddObject(QStringLiteral("東京倉庫"), QStringLiteral("S01"));
  box_->Items().AddObject(QStringLiteral("大阪倉庫"), QStringLiteral("S02"));
  box_->SetOnSetEditObjectFromList([](QObject*, QString&, const QVariant&) {});
  Journal journal;
  journal.Attach(box_);
  // With this on, a change could request the list again, so the inactive timer checked further
  // down shows that taking an entry does not count as a typed change.
  box_->SetUpdateListAtChange(true);

  Key(box_, Qt::Key_Down);  // the box is empty: every entry is offered
  Elapse(400);
  FireTimer(box_);
  ASSERT_TRUE(box_->GetListShowing());
  EXPECT_EQ(XyxSrchItemEdit::SharedListBox()->count(), 2);

  // Nothing is selected when the list opens: the first Down selects index 0 and the second index
  // 1. Return then takes that entry.
  Key(box_, Qt::Key_Down);
  Key(box_, Qt::Key_Down);
  Key(box_, Qt::Key_Return);
  // Comparing the whole log fixes both the order of the three events and the absence of "change".
  EXPECT_EQ(journal.log, (QStringList{QStringLiteral("text:大阪倉庫"), QStringLiteral("object:大阪倉庫=S02"),
                                      QStringLiteral("after:大阪倉庫=S02")}));
  EXPECT_EQ(box_->text(), QStringLiteral("大阪倉庫"));
  EXPECT_EQ(box_->GetItemIndex(), 1);
  EXPECT_EQ(box_->GetSelection(), QStringLiteral("大阪倉庫"));
  EXPECT_FALSE(box_->GetListShowing());
  // OnChange is back after the take, and no list was requested by it.
  EXPECT_FALSE(box_->findChild<QTimer*>(QStringLiteral("ListTimer"))->isActive());
  QTest::keyClicks(box_, QStringLiteral("x"));
  EXPECT_EQ(journal.log.last(), QStringLiteral("change"));
}

// Down selects index 0 and Up goes back to -1, the state without a selection. Return then has no
// entry to take, so the typed "AB" stays and no list event is raised.
TEST_F(SrchEditTest, UpOnTheFirstEntryClearsTheSelectionAndEnterThenKeepsTheText) {
  box_->SetText(QStringLiteral("AB"));
  // Attached after SetText, whose change would otherwise be in the log that has to stay empty.
  Journal journal;
  journal.Attach(box_);
  Open(box_);
  Key(box_, Qt::Key_Down);
  Key(box_, Qt::Key_Up);
  Key(box_, Qt::Key_Return);
  EXPECT_EQ(box_->GetItemIndex(), -1);
  EXPECT_EQ(box_->text(), QStringLiteral("AB"));
  EXPECT_TRUE(journal.log.isEmpty());
  EXPECT_EQ(box_->GetSelection(), QString());
}

TEST_F(SrchEditTest, EscapeLeavingAndComposingHideTheList) {
  bool escapeSeen = false;
  // Records whether Escape reaches the OnKeyDown handler. While the list is open, the box must use
  // the key up itself.
  box_->SetOnKeyDown([&](QObject*, int& key, TShiftState) { escapeSeen |= key == Qt::Key_Escape; });
  Open(box_);
  Key(box_, Qt::Key_Escape);
  EXPECT_FALSE(box_->GetListShowing());
  // A QDialog rejects itself on Escape, so a key passed on to the parent would close the window.
  EXPECT_TRUE(window_.isVisible()) << "Escape on the list must not cancel the dialog";
  EXPECT_FALSE(escapeSeen);

  Open(box_);
  Focus(other_);
  EXPECT_FALSE(box_->GetListShowing());

  Focus(box_);
  Open(box_);
  // Preedit text is what an input method shows before it is committed. The event is sent straight
  // to the box, so no input method has to be installed.
  QInputMethodEvent preedit(QStringLiteral("とうき"), {});
  QApplication::sendEvent(box_, &preedit);
  EXPECT_FALSE(box_->GetListShowing());

  Open(box_);
  // Activating another top-level window takes the focus away without any box of this dialog
  // getting it, a different case from the step to other_ above.
  QWidget elsewhere;
  elsewhere.show();
  elsewhere.activateWindow();
  QApplication::processEvents();
  EXPECT_FALSE(box_->GetListShowing());
}

TEST_F(SrchEditTest, SettingItemIndexPutsInTheEntryOrEmptiesTheBoxOutsideItems) {
  box_->Items().Clear();
  box_->Items().AddObject(QStringLiteral("個"), 7);
  box_->Items().AddObject(QStringLiteral("箱"), 8);
  Journal journal;
  journal.Attach(box_);
  // Replaces the journal's handler for this event. The text comes by reference, and what the
  // handler appends ends up in the box: 箱 becomes 箱入.
  box_->SetOnAfterEditTextFromList([](QObject*, QString& text, const QVariant&) { text += QStringLiteral("入"); });

  box_->SetItemIndex(1);
  EXPECT_EQ(box_->text(), QStringLiteral("箱入"));
  EXPECT_EQ(box_->GetItemIndex(), 1);
  // With two entries, 2 is the first index past the end and -5 lies before the start. Both become
  // -1 with an empty text, which the handler still extends to 入.
  for (int index : {2, -5}) {
    // A text has to be there first, or emptying the box would not show. SetText itself raises
    // OnChange, so the log is cleared only afterwards.
    box_->SetText(QStringLiteral("残り"));
    journal.log.clear();
    box_->SetItemIndex(index);
    EXPECT_EQ(box_->GetItemIndex(), -1) << index;
    EXPECT_EQ(box_->text(), QStringLiteral("入")) << index;
    EXPECT_FALSE(journal.log.contains(QStringLiteral("change"))) << index;
  }
  EXPECT_FALSE(box_->GetListShowing());
}

TEST_F(SrchEditTest, TypedChangesRequestTheListButTextsSetByTheProgramDoNot) {
  QTimer* timer = box_->findChild<QTimer*>(QStringLiteral("ListTimer"));
  box_->SetUpdateListAtChange(true);
  // UpdateListAtChange alone is not enough: the request also depends on an OnChange handler being
  // set.
  QTest::keyClicks(box_, QStringLiteral("A"));
  EXPECT_FALSE(timer->isActive()) << "no OnChange handler: nothing is requested";

  QStringList changes;
  box_->SetOnChange([&](QObject*) { changes << box_->text(); });
  // The handler does run for this text, as the changes list shows below, yet no request follows.
  // The two are separate: only typing leads to a request.
  box_->SetText(QStringLiteral("AB"));
  EXPECT_FALSE(timer->isActive());
  QTest::keyClicks(box_, QStringLiteral("C"));
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(changes, (QStringList{QStringLiteral("AB"), QStringLiteral("ABC")}));
  Elapse(400);
  FireTimer(box_);
  // The typed C leaves ABC alone: ABD differs in its last letter and abc in case.
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("ABC")});
}

// A right click does not even reach the OnMouseDown handler. A left click reaches it once, but in
// the default style it requests no list.
TEST_F(SrchEditTest, OnlyALeftPressActsInTheBoxAndADropDownListStyleOpensTheList) {
  QStringList presses;
  box_->SetOnMouseDown([&](QObject*, TMouseButton b, TShiftState, int, int) { presses << QString::number(b); });
  QTest::mouseClick(box_, Qt::RightButton);
  EXPECT_TRUE(presses.isEmpty());
  QTest::mouseClick(box_, Qt::LeftButton);
  EXPECT_EQ(presses, QStringList{QString::number(mbLeft)});
  EXPECT_FALSE(box_->findChild<QTimer*>(QStringLiteral("ListTimer"))->isActive());

  // In this style a click in the text area itself makes a request, and the list still waits for
  // the full delay.
  box_->SetStyle(csDropDownList);
  QTest::mouseClick(box_, Qt::LeftButton);
  Elapse(400);
  FireTimer(box_);
  EXPECT_TRUE(box_->GetListShowing());
}

TEST_F(SrchEditTest, TheSideButtonOpensAndClosesTheListAndNarrowsTheText) {
  const int rightWithout = box_->GetEditRect().right();
  // ButtonDisp and ButtonUse must both be on before the button shows; a read-only box hides it
  // again, whatever the two say.
  box_->SetButtonDisp(true);
  EXPECT_FALSE(box_->GetButton()->isVisible());
  box_->SetButtonUse(true);
  QToolButton* button = box_->GetButton();
  ASSERT_TRUE(button->isVisible());
  // The button is 16 pixels wide and stands one pixel in from the top, right and bottom edges. The
  // text rectangle has to end left of it, so typed text does not run underneath.
  EXPECT_EQ(button->geometry(), QRect(box_->width() - 16 - 1, 1, 16, box_->height() - 2));
  EXPECT_EQ(button->text(), QStringLiteral("▼"));
  EXPECT_LT(box_->GetEditRect().right(), button->x());
  EXPECT_LT(box_->GetEditRect().right(), rightWithout);

  // Takes the focus away first, so the click has to bring it back. Without the focus, the box
  // would not fill its list when the delay ends.
  Focus(other_);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(box_->hasFocus());
  Elapse(400);
  FireTimer(box_);
  EXPECT_TRUE(box_->GetListShowing());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(box_->GetListShowing());

  box_->SetReadOnly(true);
  EXPECT_FALSE(button->isVisible());
}

// A modal dialog blocks input to unrelated windows. The list is a separate window, so it must
// belong to the dialog to get the mouse at all.
TEST_F(SrchEditTest, TheListTakesHoverAndClicksInsideAModalDialog) {
  QDialog modal(&window_);
  modal.setModal(true);
  auto* layout = new QVBoxLayout(&modal);
  auto* box = new XyxSrchItemEdit;
  layout->addWidget(box);
  box->Items().Add(QStringLiteral("担当A"));
  box->Items().Add(QStringLiteral("担当B"));
  Journal journal;
  journal.Attach(box);
  modal.show();
  modal.activateWindow();
  QApplication::processEvents();
  Focus(box);
  Open(box);
  ASSERT_TRUE(box->GetListShowing());

  QWidget* viewport = XyxSrchItemEdit::SharedListBox()->viewport();
  // Over the first entry, then over the second: the selection follows.
  QTest::mouseMove(List()->windowHandle(), viewport->mapTo(List(), QPoint(21, 5)));
  // Sent through the window handle, so that the move takes Qt's way for window input, where
  // modality counts. With 16-pixel rows, y 21 lies in the second entry.
  QTest::mouseMove(List()->windowHandle(), viewport->mapTo(List(), QPoint(20, 16 + 5)));
  QApplication::processEvents();
  // The list has a one-pixel border, so y 18 lies in the second row and y 2 in the first. Their
  // colours show that the selection left the first entry.
  const QImage shot = kv::test::Render(*List());
  EXPECT_TRUE(kv::test::PixelIs(shot, 3, 1 + 16 + 1, kv::toQColor(box->GetSelectListColor())));
  EXPECT_TRUE(kv::test::PixelIs(shot, 3, 1 + 1, kv::toQColor(box->GetListColor())));

  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, 16 + 5));
  EXPECT_EQ(box->text(), QStringLiteral("担当B"));
  EXPECT_EQ(journal.log.first(), QStringLiteral("text:担当B"));
  EXPECT_FALSE(box->GetListShowing());
}

TEST_F(SrchEditTest, TwoBoxesShareOneListThatRebindsToTheBoxThatFilledIt) {
  XyxSrchItemEdit keeper;  // keeps the list window alive after both boxes go
  other_->Items().Add(QStringLiteral("単位:個"));
  Open(box_);
  QWidget* shared = List();
  const QRect underFirst = shared->geometry();

  Focus(other_);
  Open(other_);
  ASSERT_TRUE(other_->GetListShowing());
  EXPECT_EQ(List(), shared);
  EXPECT_EQ(shared->y(), other_->mapToGlobal(QPoint(0, other_->height())).y());
  EXPECT_NE(shared->geometry(), underFirst);
  // The three entries of box_ must be gone: each box refills the shared list from its own items.
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("単位:個")});

  // The first box goes while the second box's list is open.
  delete box_;
  box_ = nullptr;
  ASSERT_TRUE(other_->GetListShowing());
  // The click must go to other_, the box that filled the list last, and not to the deleted box_.
  QTest::mouseClick(XyxSrchItemEdit::SharedListBox()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_EQ(other_->text(), QStringLiteral("単位:個"));

  // The box the list belongs to goes while it is open.
  Open(other_);
  ASSERT_TRUE(other_->GetListShowing());
  delete other_;
  other_ = nullptr;
  // The keeper still counts as a box, so the window stays but has to be hidden. The click and the
  // hide call that follow must do nothing, as no box is bound to the list any more.
  ASSERT_NE(List(), nullptr);
  EXPECT_FALSE(List()->isVisible());
  QTest::mouseClick(XyxSrchItemEdit::SharedListBox()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
  HideSrchItemList();
}

// The window lives as long as at least one box exists: it outlasts box_ and goes with other_. A
// new box creates it at once, before any list is requested.
TEST_F(SrchEditTest, TheListWindowGoesWithTheLastBoxAndComesBackWithTheNext) {
  delete box_;
  box_ = nullptr;
  ASSERT_NE(List(), nullptr);
  delete other_;
  other_ = nullptr;
  EXPECT_EQ(List(), nullptr);
  XyxSrchItemEdit again;
  EXPECT_NE(List(), nullptr);
}

// By character code, C would come before a and b; ignoring case puts it last. Entry b was added
// first, yet its index is 1, its place in the sorted list.
TEST_F(SrchEditTest, ASortedListIsOrderedWithoutCaseAndItemIndexCountsInTheShownList) {
  box_->Items().Clear();
  for (const char* text : {"b", "C", "a"}) box_->Items().Add(QString::fromLatin1(text));
  box_->SetSorted(true);
  Open(box_);
  EXPECT_EQ(Shown(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C")}));
  Key(box_, Qt::Key_Down);
  Key(box_, Qt::Key_Down);
  Key(box_, Qt::Key_Return);
  EXPECT_EQ(box_->text(), QStringLiteral("b"));
  EXPECT_EQ(box_->GetItemIndex(), 1);
}

TEST_F(SrchEditTest, TopLayoutStartsTheTextRectangleAtTheMarginLessTwo) {
  box_->SetLayout(tlTop);
  EXPECT_EQ(box_->GetEditRect().top(), 1);
  EXPECT_EQ(box_->GetEditRect().left(), 3);
  box_->SetLayout(tlCenter);
  const int lineHeight = QFontMetrics(kv::toQFont(box_->GetFont())).height();
  // Both halves are rounded down separately: height 24 and line height 15 give 12 - 7 = 5. A line
  // taller than the box would give a negative top, so 1 is the least.
  EXPECT_EQ(box_->GetEditRect().top(), std::max(box_->height() / 2 - lineHeight / 2, 1));
}

// The result tells whether the entry was already there. BOX matches Box and is not added, so the
// first spelling stays; Boxes only shares its beginning and is added.
TEST(SrchItems, AddItemIfNewComparesWithoutCase) {
  XyxSrchItemEdit box;
  EXPECT_FALSE(box.AddItemIfNew(QStringLiteral("Box")));
  EXPECT_TRUE(box.AddItemIfNew(QStringLiteral("BOX")));
  EXPECT_FALSE(box.AddItemIfNew(QStringLiteral("Boxes")));
  EXPECT_EQ(box.GetItems().Texts(), (QStringList{QStringLiteral("Box"), QStringLiteral("Boxes")}));
}

}  // namespace

namespace {

// Stands outside the fixture because the fixture's second box would keep the list window alive,
// and here the last box must go together with the window.
TEST(SrchItemList, ClosingTheWindowThatHoldsTheOpenListAndItsOnlyBoxIsSafe) {
  std::uint32_t now = 100;
  kv::ScopedTickSource ticks([&] { return now; });
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  auto* box = new XyxSrchItemEdit;
  layout->addWidget(box);
  box->Items().Add(QStringLiteral("仕入先A"));
  window->show();
  window->activateWindow();
  QApplication::processEvents();
  box->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(box->hasFocus());
  box->RequestList(true);
  now += 400;
  // The slots run before this call returns, so the list can be checked without processing events.
  QMetaObject::invokeMethod(box->findChild<QTimer*>(QStringLiteral("ListTimer")), "timeout");
  ASSERT_TRUE(box->GetListShowing());
  // The open list is a child of the box's window, so destroying that window deletes both the list
  // and the box. The shared pointer must end up null, whichever goes first.
  EXPECT_EQ(XyxSrchItemEdit::SharedListWindow()->parentWidget(), window.get());
  window.reset();
  EXPECT_EQ(XyxSrchItemEdit::SharedListWindow(), nullptr);
  HideSrchItemList();

  XyxSrchItemEdit next;  // a new box gets a new list window
  EXPECT_NE(XyxSrchItemEdit::SharedListWindow(), nullptr);
}

}  // namespace
