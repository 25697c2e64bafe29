// The scanner component's steps on a fake scanner library.

#include <gtest/gtest.h>

#include "CaptureTestSupport.h"
#include "MessageRoutines.h"
#include "yxZTWAIN.h"

using namespace capturetest;

namespace {

// What the fake library does.
struct FakeScanner {
  // The defaults describe a library that starts and has one scanner that opens, but whose transfer
  // fails at the start. A test changes just the field it is about.
  int initStatus = kv::kScanGood;
  int openStatus = kv::kScanGood;
  std::vector<kv::ScanDevice> devices{{QStringLiteral("fake:0"), QStringLiteral("Vendor"), QStringLiteral("Model")}};
  // Holds successful opens only, so a refused call that never reached the device leaves no trace
  // here.
  QStringList opened;
  // A transfer: the start's status, then the frame, then what the first
  // read gives. A read status other than good leaves `length` as it is, as
  // the SANE library does.
  int startStatus = kv::kScanIoError;
  kv::ScanParameters parameters;
  int readStatus = kv::kScanEof;
  // The transfer calls in order: "start", "parameters", "read", "cancel".
  QStringList calls;
};

// Keeps no state of its own: everything is read from and written to the FakeScanner by reference.
// A test can therefore change the behaviour of a backend already in use, and the record is still
// there after the component has destroyed the backend.
class FakeBackend : public kv::ScannerBackend {
 public:
  explicit FakeBackend(FakeScanner& s) : s_(s) {}
  int Init() override { return s_.initStatus; }
  void Exit() override {}
  int GetDevices(std::vector<kv::ScanDevice>& d) override {
    d = s_.devices;
    return kv::kScanGood;
  }
  int Open(const QString& name) override {
    if (s_.openStatus == kv::kScanGood) s_.opened << name;
    return s_.openStatus;
  }
  void Close() override {}
  // There are no options to set, and the calls below answer "unsupported", so the component has to
  // get through its steps without them.
  std::vector<kv::ScanOption> Options() override { return {}; }
  int GetOption(const QString&, std::vector<int>&) override { return kv::kScanUnsupported; }
  int GetOption(const QString&, QString&) override { return kv::kScanUnsupported; }
  int SetOption(const QString&, const std::vector<int>&) override { return kv::kScanUnsupported; }
  int SetOption(const QString&, const QString&) override { return kv::kScanUnsupported; }
  int Start() override {
    s_.calls << QStringLiteral("start");
    return s_.startStatus;
  }
  // The frame is copied out in any case, but the status is good only after a good start; otherwise
  // the call counts as invalid.
  int GetParameters(kv::ScanParameters& p) override {
    s_.calls << QStringLiteral("parameters");
    p = s_.parameters;
    return s_.startStatus == kv::kScanGood ? kv::kScanGood : kv::kScanInval;
  }
  // Writes nothing into the buffer. At the end of data the length becomes 0, so the caller cannot
  // take leftover bytes for image lines.
  int Read(unsigned char*, int, int& length) override {
    s_.calls << QStringLiteral("read");
    if (s_.readStatus == kv::kScanEof) length = 0;
    return s_.readStatus;
  }
  // Also called when a component closes: only a cancel after a start is a
  // transfer call.
  void Cancel() override {
    // Nothing is added to an empty record or after another "cancel". The sequence start, read,
    // cancel, cancel is thus kept with one "cancel", and the extra call at closing does not
    // disturb the comparison.
    if (!s_.calls.isEmpty() && s_.calls.last() != QStringLiteral("cancel")) s_.calls << QStringLiteral("cancel");
  }

 private:
  FakeScanner& s_;
};

class ScannerStateTest : public ::testing::Test {
 protected:
  // Installing the fake factory returns the one it replaces, which is kept for the destructor. The
  // factory may be called several times; all its backends share the one scanner_. Messages are
  // recorded and answered with yes, so none of them waits for a user.
  ScannerStateTest()
      : previous_(kv::SetScannerBackendFactory([this] { return std::make_unique<FakeBackend>(scanner_); })),
        presenter_([this](const kv::MessageRequest& r) {
          messages_ << r.text;
          return kv::kAnswerYes;
        }) {}
  // The fake factory refers to this fixture, so it has to be replaced before the fixture is gone;
  // otherwise the next user of a scanner would call into a destroyed object.
  ~ScannerStateTest() override { kv::SetScannerBackendFactory(std::move(previous_)); }

  FakeScanner scanner_;
  kv::ScannerBackendFactory previous_;
  QStringList messages_;
  kv::ScopedMessagePresenter presenter_;
};

// Walks up the ladder of load, open manager, open source, enable source, and down again. On each
// rung it tries steps that are not yet or no longer allowed and checks that the refusal has its
// own code and leaves the state as it was.
TEST_F(ScannerStateTest, EachStepRefusesToRunOutOfOrderOrTwice) {
  yxZTWAIN twain;
  EXPECT_FALSE(twain.ShowUI());
  EXPECT_FALSE(twain.ModalUI());
  EXPECT_EQ(twain.CurrentPictureIndex(), -1);
  EXPECT_TRUE(twain.Picture().isNull());
  // Nothing loaded yet.
  EXPECT_EQ(twain.OpenDSM(), kv::kTwNotUsable);
  EXPECT_EQ(twain.OpenSource(), kv::kTwNotUsable);
  EXPECT_EQ(twain.EnableSource(), kv::kTwNotUsable);
  EXPECT_EQ(twain.SelectAndOpenSource(), 2);
  EXPECT_EQ(twain.CloseDSM(), kv::kTwManagerNotOpen);
  ASSERT_TRUE(twain.LoadDSM());
  // Unlike the later steps, loading twice is no error: the second call simply confirms it.
  EXPECT_TRUE(twain.LoadDSM());
  EXPECT_TRUE(twain.UsableTWAIN());
  // Loaded, manager closed.
  EXPECT_EQ(twain.SelectAndOpenSource(), 2);
  // A loaded library with a closed manager refuses with the same code as one that was not loaded
  // at all.
  EXPECT_EQ(twain.OpenSource(), kv::kTwNotUsable);
  EXPECT_EQ(twain.OpenDSM(), kv::kTwrcSuccess);
  EXPECT_EQ(twain.OpenDSM(), kv::kTwManagerAlreadyOpen);
  EXPECT_EQ(twain.EnableSource(), kv::kTwNotUsable);  // no source open
  EXPECT_EQ(twain.DisableSource(), kv::kTwSourceNotEnabled);
  // Names the device directly, so no choice dialog is needed to open the source.
  twain.SetSelectedSource(QStringLiteral("fake:0"));
  EXPECT_EQ(twain.OpenSource(), kv::kTwrcSuccess);
  EXPECT_EQ(twain.OpenSource(), kv::kTwSourceAlreadyOpen);
  // The fake's start status is still an error at this point, so success here shows that enabling
  // does not report the outcome of a transfer.
  EXPECT_EQ(twain.EnableSource(), kv::kTwrcSuccess);
  EXPECT_TRUE(twain.IsSourceEnabled());
  EXPECT_EQ(twain.EnableSource(), kv::kTwSourceAlreadyEnabled);
  EXPECT_EQ(twain.DisableSource(), kv::kTwrcSuccess);
  EXPECT_EQ(twain.DisableSource(), kv::kTwSourceNotEnabled);
  EXPECT_TRUE(twain.CloseSource());
  EXPECT_EQ(twain.LastError(), 0);
  EXPECT_EQ(twain.CloseDSM(), kv::kTwrcSuccess);
  EXPECT_EQ(twain.CloseDSM(), kv::kTwManagerNotOpen);
  twain.UnloadDSM();
  EXPECT_FALSE(twain.UsableTWAIN());
  // A single entry proves that the second OpenSource was refused before it reached the device.
  EXPECT_EQ(scanner_.opened, QStringList{QStringLiteral("fake:0")});
}

TEST_F(ScannerStateTest, ALibraryThatCannotStartIsNotUsable) {
  // When the library cannot start, loading fails, and the manager then refuses as if nothing had
  // been loaded.
  scanner_.initStatus = kv::kScanIoError;
  yxZTWAIN twain;
  EXPECT_FALSE(twain.LoadDSM());
  EXPECT_FALSE(twain.LoadAndOpenDSM());
  EXPECT_EQ(twain.OpenDSM(), kv::kTwNotUsable);
}

TEST_F(ScannerStateTest, WindowReportsEachWayTheScanCannotStart) {
  // Each case breaks one link of the chain: library, device list, or opening the device. The first
  // two give the same text, because for the user both mean that no scanner can be used.
  struct Case {
    const char* name;
    int initStatus;
    bool noDevices;
    int openStatus;
    QString message;
  };
  const Case cases[] = {
      {"library fails", kv::kScanIoError, false, kv::kScanGood,
       QStringLiteral("TWAINの初期化に失敗しました。スキャナーが使用出来ない可能性があります。")},
      {"no scanner", kv::kScanGood, true, kv::kScanGood,
       QStringLiteral("TWAINの初期化に失敗しました。スキャナーが使用出来ない可能性があります。")},
      {"device cannot open", kv::kScanGood, false, kv::kScanAccessDenied,
       QStringLiteral("スキャナーから取り込み中にエラーが発生しました、処理を中止します。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scanner_.initStatus = c.initStatus;
    scanner_.openStatus = c.openStatus;
    // A fresh FakeScanner supplies the default list again, since the "no scanner" case empties it
    // for the turns that follow.
    scanner_.devices = FakeScanner().devices;
    if (c.noDevices) scanner_.devices.clear();
    messages_.clear();
    FakeWindow window;
    // Accepts the choice dialog if one appears, so the case with a device gets as far as opening
    // it. Whether it appeared is not checked.
    WhenShown choose(QStringLiteral("ScannerChoiceDialog"), [](QWidget* w) { static_cast<kv::ModalDialog*>(w)->accept(); });
    EXPECT_FALSE(kv::CaptureFromScanner(window));
    // The capture is announced to the window before the scanner is tried, so `began` is true even
    // in these failures. The window's red picture must stay untouched.
    EXPECT_TRUE(window.began);
    EXPECT_FALSE(window.replaced);
    EXPECT_EQ(window.picture.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(messages_, QStringList{c.message});
  }
}

// The SANE library's test backend with "read-status-code" set answers
// sane_start and sane_get_parameters (a grey frame of 19 x 9) and fails the
// first sane_read with that status. The fake plays that sequence, so the
// failed and cancelled transfers run without the backend's reader thread.
TEST_F(ScannerStateTest, FailedAndCancelledTransfersFireTheirEventsWithoutAPicture) {
  struct Case {
    int readStatus;
    QString event;
    int lastStatus;
  };
  // The numbers in an event are the component's code and the scanner's status: an I/O error has
  // SANE status 9 and gives "failure 1 9". A cancel arrives as its own event with status 2 and is
  // not kept as an error, so LastStatus stays 0.
  const Case cases[] = {
      {kv::kScanIoError, QStringLiteral("failure 1 9"), kv::kScanIoError},
      {kv::kScanJammed, QStringLiteral("failure 1 6"), kv::kScanJammed},
      {kv::kScanCancelled, QStringLiteral("cancel 3 2"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readStatus);
    scanner_.startStatus = kv::kScanGood;
    scanner_.parameters.format = kv::kFrameGray;
    // One byte for each grey pixel, so a line of 19 pixels is also 19 bytes long.
    scanner_.parameters.bytesPerLine = scanner_.parameters.pixelsPerLine = 19;
    scanner_.parameters.lines = 9;
    scanner_.readStatus = c.readStatus;
    // The record still holds the previous turn's calls, and the check at the end compares the
    // whole list.
    scanner_.calls.clear();
    yxZTWAIN twain;
    ASSERT_TRUE(twain.LoadAndOpenDSM());
    twain.SetSelectedSource(QStringLiteral("fake:0"));
    ASSERT_EQ(twain.OpenSource(), kv::kTwrcSuccess);
    QStringList events;
    twain.SetOnScanningSuccess([&](QObject*, int code, int) { events << QStringLiteral("success %1").arg(code); });
    twain.SetOnScanningCancel([&](QObject*, int code, int status) {
      events << QStringLiteral("cancel %1 %2").arg(code).arg(status);
    });
    twain.SetOnScanningFailure([&](QObject*, int code, int status) {
      events << QStringLiteral("failure %1 %2").arg(code).arg(status);
    });
    // Acquire returns true even though the transfer fails. The outcome is told by the events
    // alone, so a caller must not read this value as "a page has arrived".
    ASSERT_TRUE(twain.Acquire());
    EXPECT_EQ(events, QStringList{c.event});
    EXPECT_EQ(twain.PictureCount(), 0);
    EXPECT_TRUE(twain.Picture().isNull());
    EXPECT_FALSE(twain.IsSourceEnabled());
    EXPECT_EQ(twain.LastStatus(), c.lastStatus);
    // The transfer is ended on the device before anything else happens.
    EXPECT_EQ(scanner_.calls, (QStringList{QStringLiteral("start"), QStringLiteral("parameters"),
                                           QStringLiteral("read"), QStringLiteral("cancel")}));
  }
  // The component itself shows no message; telling the user is left to the code that handles the
  // events.
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(ScannerStateTest, FixedPointConvertsBothWays) {
  // The value is whole + frac / 65536: 2 and 16384 make 2.25, and 0 and 1 make the smallest step.
  struct Case {
    qint16 whole;
    quint16 frac;
    double value;
  };
  const Case both[] = {{1, 32768, 1.5}, {2, 16384, 2.25}, {0, 0, 0.0}, {0, 1, 1.0 / 65536}};
  for (const Case& c : both) {
    SCOPED_TRACE(c.value);
    EXPECT_DOUBLE_EQ(kv::Fix32ToFloat(c.whole, c.frac), c.value);
    // Both start at 7, a value no case expects, so an output that is never written shows up even
    // where 0 is the right answer.
    qint16 whole = 7;
    quint16 frac = 7;
    kv::FloatToFix32(c.value, whole, frac);
    EXPECT_EQ(whole, c.whole);
    EXPECT_EQ(frac, c.frac);
  }
  // Below zero the whole part is the floor and the fraction counts upwards.
  EXPECT_DOUBLE_EQ(kv::Fix32ToFloat(-2, 32768), -1.5);
  // Adding one half and truncating toward zero lands one step above a
  // negative value.
  qint16 whole = 0;
  quint16 frac = 0;
  // -1.5 * 65536 is -98304; plus one half and cut toward zero this gives -98303, which splits into
  // -2 * 65536 + 32769. Converting -1.5 and back therefore does not return exactly -1.5.
  kv::FloatToFix32(-1.5, whole, frac);
  EXPECT_EQ(whole, -2);
  EXPECT_EQ(frac, 32769);
}

}  // namespace
