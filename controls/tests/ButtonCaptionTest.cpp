#include "BitBtn2.h"
#include "BorderSpeedButton.h"
#include "PixelTest.h"
#include "SpeedButton2.h"
#include "SpeedButtonEx.h"
#include "WSpeedButton.h"

#include <QShortcutEvent>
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

}  // namespace
