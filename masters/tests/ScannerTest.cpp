// The scanner component against the SANE library's "test" backend, and
// the picture window's scan steps.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "CaptureTestSupport.h"
#include "MessageRoutines.h"
#include "RegistrySettings.h"
#include "yxZTWAIN.h"

using namespace capturetest;

namespace {

// Scans for real through SANE's "test" backend, whose simulated scanner is set up by configuration
// text written before the component opens it. The first half checks the component alone: page
// size, decoding, the order of events, and the feeder. The second half runs the picture window's
// whole capture, with waiting helpers that operate the choice and scan dialogs as they appear.
// Those helpers must exist before the scan starts, because the call that starts it returns when
// everything is over.
const QString kFeeder = QStringLiteral("Automatic Document Feeder");

class SaneScanTest : public ::testing::Test {
 protected:
  // A component with device `name` open, nothing shown.
  std::unique_ptr<yxZTWAIN> OpenDevice(const QString& name = QStringLiteral("test:0")) {
    auto twain = std::make_unique<yxZTWAIN>();
    // These are EXPECT checks because GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(twain->LoadAndOpenDSM());
    twain->SetSelectedSource(name);
    EXPECT_EQ(twain->OpenSource(), kv::kTwrcSuccess);
    return twain;
  }
  // The one page of a scan with the backend set up by `conf`.
  QImage ScanOne(const QByteArray& conf, int width = 10, int height = 5) {
    // The configuration goes first, so that the backend started by OpenDevice already finds it.
    config_.Configure(conf, width, height);
    auto twain = OpenDevice();
    EXPECT_TRUE(twain->Acquire());
    // Acquire comes back with the scan finished, so the source must be disabled again by now.
    EXPECT_FALSE(twain->IsSourceEnabled());
    EXPECT_EQ(twain->PictureCount(), 1) << conf.constData();
    // The image is returned by value and stays valid after the component is destroyed at the end
    // of this function.
    return twain->Picture();
  }
  // Also true for an image without pixels, so callers need a size check beside it to notice a
  // missing page.
  static bool AllPixels(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != colour) return false;
    return true;
  }

  SaneTestConfig config_;
};

TEST_F(SaneScanTest, PagesAreSizedFromTheParametersAndDecodedByFormatAndDepth) {
  struct Case {
    const char* conf;
    QImage::Format format;
    QRgb colour;
    // 10 mm at 50 dpi are 19.7 pixels and 5 mm are 9.8; both are cut, not rounded, to 19 x 9.
    QSize size = QSize(19, 9);  // 10 mm x 5 mm at 50 dpi
  };
  // Colour at 16 bits must come out with 8 bits a channel, and line art as 8-bit grey, so users of
  // a page meet just two image formats.
  const Case cases[] = {
      {"mode Color\ndepth 8\ntest-picture \"Solid white\"\n", QImage::Format_RGB888, qRgb(255, 255, 255)},
      {"mode Color\ndepth 16\ntest-picture \"Solid white\"\n", QImage::Format_RGB888, qRgb(255, 255, 255)},
      {"mode Gray\ndepth 8\ntest-picture \"Solid black\"\n", QImage::Format_Grayscale8, qRgb(0, 0, 0)},
      // Line art: a set bit is black.
      {"mode Gray\ndepth 1\ntest-picture \"Solid black\"\n", QImage::Format_Grayscale8, qRgb(0, 0, 0)},
      {"mode Gray\ndepth 1\ntest-picture \"Solid white\"\n", QImage::Format_Grayscale8, qRgb(255, 255, 255)},
      // A hand scanner tells its height only at the end: every line it
      // delivered is kept.
      {"mode Color\nhand-scanner true\ntest-picture \"Solid white\"\n", QImage::Format_RGB888,
       qRgb(255, 255, 255), QSize(216, 334)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conf);
    const QImage page = ScanOne(c.conf);
    EXPECT_EQ(page.size(), c.size);
    EXPECT_EQ(page.format(), c.format);
    EXPECT_TRUE(AllPixels(page, c.colour));
  }
}

TEST_F(SaneScanTest, GreyGridHasBlackAndWhiteTenMillimetreSquares) {
  config_.Configure("mode Gray\ndepth 8\ntest-picture \"Grid\"\n", 40, 40);
  auto twain = OpenDevice();
  ASSERT_TRUE(twain->Acquire());
  const QImage page = twain->Picture();
  // 40 mm at 50 dpi are 78.7 pixels, cut to 78.
  ASSERT_EQ(page.size(), QSize(78, 78));
  // The centres of neighbouring squares differ, diagonal ones agree.
  const int a = qGray(page.pixel(10, 10)), b = qGray(page.pixel(29, 10)), d = qGray(page.pixel(29, 29));
  // A 10 mm square is about 19.7 pixels wide, so pixel 10 lies in the first square and pixel 29 in
  // the second. Which of the two is black is left open; the test asks just for pure black beside
  // pure white.
  EXPECT_TRUE((a == 0 && b == 255) || (a == 255 && b == 0)) << a << " " << b;
  EXPECT_EQ(a, d);
  EXPECT_EQ(qGray(page.pixel(10, 29)), b);
}

TEST_F(SaneScanTest, EveryWayOfDeliveringAColourPageGivesTheSamePicture) {
  struct Case {
    const char* picture;
    const char* variant;
  };
  // The backend draws its colour pattern differently at 16 bits; its grid
  // is the same at every depth.
  const Case cases[] = {
      {"Grid", "depth 16\n"},
      {"Color pattern", "three-pass true\n"},
      {"Color pattern", "three-pass true\nthree-pass-order BGR\n"},
      {"Color pattern", "read-limit true\nread-limit-size 7\n"},
      {"Grid", "read-limit true\nread-limit-size 5\n"},
  };
  // The read limits of 7 and 5 bytes fit neither a pixel of 3 bytes nor a line of 59 * 3 = 177, so
  // pixels and lines are split between reads and must be put together again.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + c.variant);
    const QByteArray picture = QByteArray("mode Color\ntest-picture \"") + c.picture + "\"\n";
    // The plain way, one pass at 8 bits, is the yardstick for every variant.
    const QImage reference = ScanOne(picture + "depth 8\n", 30, 20);
    ASSERT_EQ(reference.size(), QSize(59, 39));
    // A page of one colour would look the same with lines or channels mixed up, so the comparison
    // below would prove nothing.
    ASSERT_FALSE(AllPixels(reference, reference.pixel(0, 0)));
    const QImage page = ScanOne(picture + c.variant, 30, 20);
    EXPECT_EQ(page.size(), reference.size());
    EXPECT_TRUE(page == reference);
  }
}

TEST_F(SaneScanTest, TheCallerKeepsServingEventsWhileTheScannerReads) {
  // Small reads with a pause after them stretch the scan, which gives the timer a chance to fire
  // in the middle of it.
  config_.Configure("mode Gray\ndepth 8\nread-limit true\nread-limit-size 16\nread-delay true\nread-delay-duration 20000\n");
  auto twain = OpenDevice();
  bool served = false;
  QTimer tick;
  // An interval of 0 fires whenever the event loop gets a turn.
  tick.setInterval(0);
  // Once true, it stays true: the last ticks may come after the source was disabled and must not
  // wipe out what was seen earlier.
  QObject::connect(&tick, &QTimer::timeout, [&] { served = twain->IsSourceEnabled() || served; });
  tick.start();
  ASSERT_TRUE(twain->Acquire());
  EXPECT_TRUE(served);
  EXPECT_EQ(twain->PictureCount(), 1);
}

// Events of one scan, in order.
struct EventLog {
  explicit EventLog(yxZTWAIN& twain, int cancelAfter = 0) {
    // The handlers keep a pointer to this log, so it must not be copied or moved and has to live
    // for as long as the component may fire events.
    twain.SetOnScanningSuccess([this](QObject*, int code, int) { events << QStringLiteral("success %1").arg(code); });
    twain.SetOnNextScanning([this, cancelAfter](QObject*, int remain, bool& cancel) {
      events << QStringLiteral("next %1").arg(remain);
      // Counted before comparing, so the first page is 1 and a cancelAfter of 0 never cancels.
      // With 2, the first call lets the scan go on and the second stops it.
      ++pages;
      cancel = pages == cancelAfter;
    });
    twain.SetOnScanningCancel([this](QObject*, int code, int status) {
      events << QStringLiteral("cancel %1 %2").arg(code).arg(status);
    });
    twain.SetOnScanningFailure([this](QObject*, int code, int status) {
      events << QStringLiteral("failure %1 %2").arg(code).arg(status);
    });
    twain.SetOnCancelBeforeScanning([this](QObject*, int code, int) { events << QStringLiteral("closed %1").arg(code); });
  }
  QStringList events;
  int pages = 0;
};

TEST_F(SaneScanTest, FeederGivesPagesUntilEmptyOrCancelledAndAFlatbedOnePage) {
  struct Case {
    QString source;
    int cancelAfter;
    int pages;
  };
  // The feeder runs empty after ten pages, stops at two when the handler cancels, and the flatbed
  // gives a single page.
  const Case cases[] = {{kFeeder, 0, 10}, {kFeeder, 2, 2}, {QStringLiteral("Flatbed"), 0, 1}};
  config_.Configure("mode Gray\ndepth 8\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.toStdString() + " " + std::to_string(c.cancelAfter));
    auto twain = OpenDevice();
    EventLog log(*twain, c.cancelAfter);
    // The source is picked in the scan dialog, so the component has to show its own window in this
    // test.
    twain->SetShowUI(true);
    WhenShown scan(QStringLiteral("ScanDialog"), [&](QWidget* w) {
      auto* dialog = static_cast<kv::ScanDialog*>(w);
      ASSERT_NE(dialog->SourceBox(), nullptr);
      dialog->SourceBox()->setCurrentText(c.source);
      dialog->ScanButton()->click();
    });
    ASSERT_TRUE(twain->Acquire());
    EXPECT_TRUE(scan.Done());
    EXPECT_FALSE(twain->IsSourceEnabled());
    EXPECT_EQ(twain->PictureCount(), c.pages);
    // However many pages came in, the current one is the first, not the last scanned.
    EXPECT_EQ(twain->CurrentPictureIndex(), 0);
    EXPECT_EQ(log.events.count(QStringLiteral("success 6")), c.pages);
    EXPECT_FALSE(log.events.join(' ').contains(QStringLiteral("failure")));
    // The feeder asks before going on and passes -1 for the remaining pages; a flatbed scan has no
    // such question.
    EXPECT_EQ(log.events.contains(QStringLiteral("next -1")), c.source == kFeeder);
    // The dialog closes by itself when the source is disabled.
    EXPECT_TRUE(twain->Dialog() == nullptr || !twain->Dialog()->isVisible());
  }
}

TEST_F(SaneScanTest, ClearingDefaultDropsThePageButTheTransferSucceeds) {
  config_.Configure("mode Gray\n");
  auto twain = OpenDevice();
  EventLog log(*twain);
  QSize raw;
  // Called with the raw page before it becomes a picture. A grey page has one frame, already in
  // its final size, and setting the flag to false keeps the page out of the picture list.
  twain->SetOnBeforeImageGetting([&](QObject*, bool& keep, const kv::RawScanPage& page) {
    ASSERT_EQ(page.frames.size(), 1u);
    raw = QSize(page.frames[0].parameters.pixelsPerLine, page.frames[0].parameters.lines);
    keep = false;
  });
  ASSERT_TRUE(twain->Acquire());
  EXPECT_EQ(raw, QSize(19, 9));
  EXPECT_EQ(twain->PictureCount(), 0);
  // Dropping the page is no failure: the scan still reports success, so a handler that takes the
  // raw data itself sees a normal end.
  EXPECT_EQ(log.events, QStringList{QStringLiteral("success 6")});
}

// --- the picture window's scan

struct Messages {
  // The presenter's function writes into `texts` of this very object, so `texts` is declared first
  // and a Messages object must stay where it was built.
  Messages()
      : presenter([this](const kv::MessageRequest& r) {
          texts << r.text;
          return kv::kAnswerYes;
        }) {}
  QStringList texts;
  kv::ScopedMessagePresenter presenter;
};

const QString kInitFailed = QStringLiteral("TWAINの初期化に失敗しました。スキャナーが使用出来ない可能性があります。");
const QString kScanError = QStringLiteral("スキャナーから取り込み中にエラーが発生しました、処理を中止します。");

// Chooses `device` in the choice dialog and scans, or closes the scan
// dialog unused when `scan` is false.
struct ScanDriver {
  // Must be created before the capture starts and kept until it returns. Its handlers store a
  // pointer to it, so it cannot be copied.
  ScanDriver(const QString& device, bool scan, const QString& source = QString())
      : choose(QStringLiteral("ScannerChoiceDialog"),
               [this, device](QWidget* w) {
                 auto* d = static_cast<kv::ScannerChoiceDialog*>(w);
                 // Read before the row is changed, as it is the dialog's own suggestion that the
                 // tests want to see.
                 preselected = d->ChosenDevice();
                 // Looks for the name inside the row's text, which may hold more than the name. If
                 // no row contains it, the suggestion stays selected.
                 for (int i = 0; i < d->List()->count(); ++i)
                   if (d->List()->item(i)->text().contains(device)) d->List()->setCurrentRow(i);
                 d->accept();
               }),
        run(QStringLiteral("ScanDialog"), [scan, source](QWidget* w) {
          auto* d = static_cast<kv::ScanDialog*>(w);
          // An empty source leaves the box as the dialog set it.
          if (!source.isEmpty()) d->SourceBox()->setCurrentText(source);
          if (scan) d->ScanButton()->click();
          else d->close();
        }) {}
  QString preselected;
  WhenShown choose;
  WhenShown run;
};

TEST_F(SaneScanTest, WindowTakesTheFirstFeederPageAndASecondScanWorks) {
  // Clears the remembered device, so that the first suggestion does not depend on an earlier run.
  KVRegIni().WriteString(QStringLiteral("STANDARD"), QStringLiteral("SCANNER_DEVICE"), QString());
  config_.Configure("mode Color\ntest-picture \"Solid white\"\n");
  Messages messages;
  FakeWindow window;
  {
    // The block ends the first driver before the second is built, so its waiting handlers cannot
    // answer the next pair of dialogs.
    ScanDriver driver(QStringLiteral("test:1"), true, kFeeder);
    EXPECT_TRUE(kv::CaptureFromScanner(window));
    EXPECT_EQ(driver.preselected, QStringLiteral("test:0"));  // the first device
  }
  EXPECT_TRUE(window.began);
  EXPECT_EQ(window.picture.size(), QSize(19, 9));
  EXPECT_TRUE(AllPixels(window.picture, qRgb(255, 255, 255)));
  // The device was closed and the library left: the scanner can be used again,
  // and the last choice comes preselected.
  window.picture = QImage();
  {
    ScanDriver driver(QStringLiteral("test:0"), true);
    EXPECT_TRUE(kv::CaptureFromScanner(window));
    EXPECT_EQ(driver.preselected, QStringLiteral("test:1"));
  }
  EXPECT_EQ(window.picture.size(), QSize(19, 9));
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(SaneScanTest, WindowEmptiesThePictureWhenTheDialogIsClosedUnused) {
  Messages messages;
  FakeWindow window;
  bool closed = false;
  ScanDriver driver(QStringLiteral("test:0"), false);
  // Closing the scan dialog without scanning still counts as a completed capture: the result is
  // true and the window's picture is replaced by an empty one.
  ASSERT_TRUE(kv::CaptureFromScanner(window));
  closed = driver.run.Done();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(window.replaced);
  EXPECT_TRUE(window.picture.isNull());
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(SaneScanTest, WindowKeepsItsPictureWhenTheChoiceIsCancelled) {
  Messages messages;
  FakeWindow window;
  // One dialog earlier the outcome is the opposite: cancelling the choice returns false and leaves
  // the window's red picture alone. No handler waits for the scan dialog, as it must not come up.
  WhenShown cancel(QStringLiteral("ScannerChoiceDialog"), [](QWidget* w) { static_cast<kv::ModalDialog*>(w)->reject(); });
  EXPECT_FALSE(kv::CaptureFromScanner(window));
  EXPECT_TRUE(cancel.Done());
  EXPECT_FALSE(window.replaced);
  EXPECT_EQ(window.picture.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_TRUE(messages.texts.isEmpty());
}

}  // namespace
