/*
 * Checks a menu bar that opens its menus by a system key command or by Alt and a letter, a helper
 * that strips accelerator suffixes, and a button whose handler takes navigation keys. The bar
 * tests build an active window with three menus, send a key and ask which menu is visible. A
 * command opens its menu at once, while an Alt letter needs a turn of the event loop first.
 */
#include "ActionMainMenuBar2.h"
#include "BitBtn2.h"
#include "ButtonEx.h"
#include "InputEvents.h"
#include "PixelTest.h"
#include "TCustomMenuButton2.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

using kv::test::BoundsOf;
using kv::test::PixelIs;
using kv::test::Render;

namespace {

// The suffix goes only when it ends the text or is followed just by three dots, which go with it.
// A blank before it goes too. Other text behind it, or a letter without its ampersand, leaves the
// input unchanged.
TEST(CustomMenuButton2, HotKeySuffixIsStrippedOnlyWhenItIsOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"棚卸(&I)", "棚卸"},         {"ファイル (&F)", "ファイル"}, {"設定(&S)...", "設定"},
      {"A&&B", "A&&B"},             {"保存(S)", "保存(S)"},       {"(&X)", ""},
      {"印刷(&P)(メモ)", "印刷(&P)(メモ)"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(TCustomMenuButton2::StripHotKeySuffix(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// A window with a bar of three menus, shown and active.
struct BarFixture {
  // Must stay ahead of the bar: the bar's initialiser takes its address, and as the parent it
  // deletes the bar.
  QWidget window;
  TActionMainMenuBar2* bar = new TActionMainMenuBar2(&window);
  QMenu* file;
  QMenu* stock;
  QMenu* help;

  BarFixture() {
    window.resize(300, 100);
    bar->setGeometry(0, 0, 300, 24);
    file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(QStringLiteral("終了(&X)"));
    stock = bar->addMenu(QStringLiteral("棚卸(&I)"));
    stock->addAction(QStringLiteral("開始"));
    help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->addAction(QStringLiteral("情報"));
    window.show();
    QApplication::setActiveWindow(&window);
  }
  // Runs before the members are destroyed, so the menus still exist and no popup stays open for
  // the next fixture.
  ~BarFixture() {
    for (QMenu* m : {file, stock, help}) m->hide();
  }
  QMenu* OpenMenu() const {
    for (QMenu* m : {file, stock, help})
      if (m->isVisible()) return m;
    return nullptr;
  }
};

TEST(ActionMainMenuBar2, KeyMenuOpensTheItemOfTheAcceleratorOrTheFirstItem) {
  using Bar = TActionMainMenuBar2;
  {
    BarFixture f;
    // The low word holds the command and the high word the key: 'I' is 0x49, so this adds
    // 0x490000. The shift binds tighter than the or.
    f.bar->HandleKeyMenu(Bar::SC_KEYMENU | 'I' << 16);
    EXPECT_EQ(f.OpenMenu(), f.stock);
    EXPECT_FALSE(f.bar->GetPersistentHotKeys());
    // While a menu is open nothing else opens.
    f.bar->HandleKeyMenu(Bar::SC_KEYMENU | 'H' << 16);
    EXPECT_EQ(f.OpenMenu(), f.stock);
  }
  {
    BarFixture f;
    f.bar->HandleKeyMenu(Bar::SC_KEYMENU | 'h' << 16);  // either case
    EXPECT_EQ(f.OpenMenu(), f.help);
  }
  for (quint32 key : {0u, 32u, 45u}) {
    SCOPED_TRACE(key);
    BarFixture f;
    f.bar->HandleKeyMenu(Bar::SC_KEYMENU | key << 16);
    EXPECT_EQ(f.OpenMenu(), f.file);
    EXPECT_TRUE(f.bar->GetPersistentHotKeys());
    f.file->hide();
    EXPECT_TRUE(f.bar->GetPersistentHotKeys());  // stays on after the menu closed
  }
  {
    // No item for the key, another command, or a disabled bar: nothing opens.
    BarFixture f;
    f.bar->HandleKeyMenu(Bar::SC_KEYMENU | 'Q' << 16);
    f.bar->HandleKeyMenu(0xF060u | 'F' << 16);
    f.bar->setEnabled(false);
    f.bar->HandleKeyMenu(Bar::SC_KEYMENU | 'F' << 16);
    EXPECT_EQ(f.OpenMenu(), nullptr);
    EXPECT_FALSE(f.bar->GetPersistentHotKeys());
  }
}

TEST(ActionMainMenuBar2, NothingOpensUnderAModalWindowOfAnotherForm) {
  BarFixture f;
  QDialog dialog;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
  f.bar->HandleKeyMenu(TActionMainMenuBar2::SC_KEYMENU | 'F' << 16);
  f.bar->HandleKeyMenu(TActionMainMenuBar2::SC_KEYMENU);
  EXPECT_EQ(f.OpenMenu(), nullptr);
  EXPECT_FALSE(f.bar->GetPersistentHotKeys());
  dialog.hide();
}

TEST(ActionMainMenuBar2, TitlesShowTheirAcceleratorOnlyWithPersistentHotKeys) {
  BarFixture f;
  kv::MenuColorMap map;
  map.Color = 0x00FFFF;
  map.FontColor = 0xFF0000;
  f.bar->SetColorMap(map);
  // Both renderings are cropped to this rectangle, so their ink bounds are relative to the item
  // and can be compared.
  const QRect item = f.bar->actionGeometry(f.stock->menuAction());
  const QColor text = kv::toQColor(map.FontColor);

  const QImage hidden = Render(*f.bar);
  EXPECT_TRUE(PixelIs(hidden, item.left() + 1, item.top() + 1, kv::toQColor(map.Color)));
  const QRect plain = kv::test::InkBoundsOf(hidden.copy(item), text);

  f.bar->SetPersistentHotKeys(true);
  const QImage shown = Render(*f.bar);
  const QRect marked = kv::test::InkBoundsOf(shown.copy(item), text);
  ASSERT_FALSE(plain.isNull());
  ASSERT_FALSE(marked.isNull());
  // "棚卸(I)" is wider than "棚卸", and its I is underlined below the text.
  EXPECT_GE(marked.width(), plain.width() + 6);
  EXPECT_GT(marked.bottom(), plain.bottom());
  // The widths match the plain texts drawn in the item's font.
  const QFontMetrics fm(f.bar->font());
  // The advance includes the blank margins of the glyphs and the ink bounds do not, hence the
  // tolerance.
  EXPECT_NEAR(plain.width(), fm.horizontalAdvance(QStringLiteral("棚卸")), 3);
}

TEST(ButtonEx, KeyHandlerTakesNavigationKeysFromTheWindow) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* button = new TButtonEx(&dialog);
  auto* edit = new QLineEdit(&dialog);
  auto* ok = new TBitBtn2(&dialog);
  layout->addWidget(button);
  layout->addWidget(edit);
  layout->addWidget(ok);
  // If the dialog got the Return key it would click this button, and okClicks would show it.
  ok->SetDefault(true);
  int okClicks = 0;
  ok->SetOnClick([&](QObject*) { ++okClicks; });
  dialog.show();
  QApplication::setActiveWindow(&dialog);

  // Without a handler Tab moves on.
  button->setFocus();
  kv::test::Key(*button, Qt::Key_Tab);
  EXPECT_FALSE(button->hasFocus());

  std::vector<int> keys;
  // The handler records the key and leaves it unchanged, so having a handler is enough to keep the
  // four keys from moving the focus, clicking the default button or closing the dialog.
  button->SetOnKeyDown([&](QObject*, int& key, Qt::KeyboardModifiers) { keys.push_back(key); });
  button->setFocus();
  for (int key : {int(Qt::Key_Tab), int(Qt::Key_Return), int(Qt::Key_Escape), int(Qt::Key_Down)})
    kv::test::Key(*button, key);
  EXPECT_TRUE(button->hasFocus());
  EXPECT_EQ(okClicks, 0);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Down}));
}

TEST(ActionMainMenuBar2, AltLetterOpensItsMenuAfterTheKeyEvent) {
  BarFixture f;
  int key = Qt::Key_I;
  EXPECT_TRUE(TActionMainMenuBar2::HandleAltLetter(f.bar, key, ssAlt));
  // Zero marks the key as consumed; a refused key keeps its value, as the loop below checks.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(f.OpenMenu(), nullptr);  // not before the event loop turns
  QApplication::processEvents();
  EXPECT_EQ(f.OpenMenu(), f.stock);

  const std::pair<int, TShiftState> refused[] = {{Qt::Key_5, ssAlt}, {Qt::Key_F, 0}, {Qt::Key_F, ssCtrl}};
  for (auto [k, shift] : refused) {
    BarFixture g;
    int kept = k;
    EXPECT_FALSE(TActionMainMenuBar2::HandleAltLetter(g.bar, kept, shift)) << k;
    EXPECT_EQ(kept, k);
    QApplication::processEvents();
    EXPECT_EQ(g.OpenMenu(), nullptr);
  }
}

}  // namespace
