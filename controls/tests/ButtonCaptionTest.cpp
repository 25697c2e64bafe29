#include "BitBtn2.h"
#include "BorderSpeedButton.h"
#include "PixelTest.h"
#include "SpeedButton2.h"
#include "SpeedButtonEx.h"
#include "WSpeedButton.h"

#include <QApplication>
#include <QHelpEvent>
#include <QShortcutEvent>
#include <QToolTip>
#include <functional>
#include <memory>

using kv::test::Render;

namespace {

// Every house button draws the caption a window gave it, whichever way it
// was given: SetCaption, setText on the button, or setText through Qt's base
// class (as Qt's own helpers do).
TEST(ButtonCaption, EveryPathDrawsTheSameCaptionAndMakesNoShortcut) {
  struct Kind {
    const char* name;
    std::function<std::unique_ptr<QAbstractButton>()> make;
    std::function<void(QAbstractButton&, const QString&)> setCaption, setTextOnClass;
    std::function<QString(QAbstractButton&)> getCaption;
  };
  auto kind = [](const char* name, auto tag) {
    using B = typename decltype(tag)::type;
    return Kind{name, [] { return std::unique_ptr<QAbstractButton>(new B); },
                [](QAbstractButton& b, const QString& t) { static_cast<B&>(b).SetCaption(t); },
                [](QAbstractButton& b, const QString& t) { static_cast<B&>(b).setText(t); },
                [](QAbstractButton& b) { return static_cast<B&>(b).GetCaption(); }};
  };
  const Kind kinds[] = {
      kind("TBitBtn2", std::type_identity<TBitBtn2>{}),
      kind("TSpeedButton2", std::type_identity<TSpeedButton2>{}),
      kind("TBorderSpeedButton", std::type_identity<TBorderSpeedButton>{}),
      kind("TSpeedButtonEx", std::type_identity<TSpeedButtonEx>{}),
      kind("TWSpeedButton", std::type_identity<TWSpeedButton>{}),
  };
  const QString caption = QStringLiteral("終了(&X)");
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    auto blank = k.make();
    blank->resize(96, 28);
    const QImage empty = Render(*blank);

    auto reference = k.make();
    reference->resize(96, 28);
    k.setCaption(*reference, caption);
    const QImage drawn = Render(*reference);
    ASSERT_TRUE(drawn != empty) << "SetCaption draws nothing";

    struct Path {
      const char* name;
      std::function<void(QAbstractButton&)> set;
    };
    const Path paths[] = {
        {"setText on the class", [&](QAbstractButton& b) { k.setTextOnClass(b, caption); }},
        {"setText through QAbstractButton", [&](QAbstractButton& b) { b.setText(caption); }},
    };
    for (const Path& p : paths) {
      SCOPED_TRACE(p.name);
      auto b = k.make();
      b->resize(96, 28);
      int clicks = 0;
      QObject::connect(b.get(), &QAbstractButton::clicked, [&] { ++clicks; });
      p.set(*b);
      EXPECT_EQ(k.getCaption(*b), caption);
      EXPECT_TRUE(Render(*b) == drawn) << "the drawn caption differs from the one SetCaption draws";
      // The '&' is drawn as it stands: Alt+X does not click the button.
      QShortcutEvent alt(QKeySequence(QStringLiteral("Alt+X")), 0);
      QApplication::sendEvent(b.get(), &alt);
      EXPECT_EQ(clicks, 0);
    }
  }
}


// A button laid narrower than its caption draws the caption's start ended
// with "…" and shows the whole caption as its tooltip, unless it has a
// tooltip of its own; a caption that fits is drawn as it is.
TEST(ButtonCaption, ACaptionWiderThanTheButtonEndsWithTheMarkAndShowsWholeInTheTooltip) {
  const std::function<std::unique_ptr<QAbstractButton>()> kinds[] = {
      [] { return std::make_unique<TBitBtn2>(); },
      [] { return std::make_unique<TSpeedButton2>(); },
      [] { return std::make_unique<TBorderSpeedButton>(); },
  };
  const QString caption = QStringLiteral("仮想フォルダ条件");
  const QString mark(QChar(0x2026));
  auto tip = [](QAbstractButton& b) {
    QHelpEvent help(QEvent::ToolTip, b.rect().center(), b.mapToGlobal(b.rect().center()));
    QApplication::sendEvent(&b, &help);
    return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  for (const auto& make : kinds) {
    auto button = make();
    SCOPED_TRACE(button->metaObject()->className());
    auto drawnAs = [&](const QString& text) {
      auto other = make();
      other->resize(button->size());
      other->setText(text);
      return Render(*other);
    };
    button->setText(caption);
    button->resize(button->fontMetrics().horizontalAdvance(caption) + 8, 24);
    EXPECT_TRUE(Render(*button) == drawnAs(caption));
    EXPECT_EQ(tip(*button), QString());

    button->resize(50, 24);
    const QImage cut = Render(*button);
    // Drawn as a start of the caption and the mark, whole within the button.
    bool marked = false;
    for (int n = 0; n < caption.size() && !marked; ++n) {
      const QString shown = caption.left(n) + mark;
      marked = button->fontMetrics().horizontalAdvance(shown) < button->width() && cut == drawnAs(shown);
    }
    EXPECT_TRUE(marked) << "the caption is not drawn as its start and the mark";
    EXPECT_EQ(tip(*button), caption);
    button->setToolTip(QStringLiteral("条件の設定"));
    EXPECT_EQ(tip(*button), QStringLiteral("条件の設定"));
    QToolTip::hideText();
  }
}

}  // namespace
