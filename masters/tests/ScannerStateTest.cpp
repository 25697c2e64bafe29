// The scanner component's steps on a fake scanner library.

#include <gtest/gtest.h>

#include "CaptureTestSupport.h"
#include "MessageRoutines.h"
#include "yxZTWAIN.h"

using namespace capturetest;

namespace {

// What the fake library does.
struct FakeScanner {
  int initStatus = kv::kScanGood;
  int openStatus = kv::kScanGood;
  std::vector<kv::ScanDevice> devices{{QStringLiteral("fake:0"), QStringLiteral("Vendor"), QStringLiteral("Model")}};
  QStringList opened;
};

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
  std::vector<kv::ScanOption> Options() override { return {}; }
  int GetOption(const QString&, std::vector<int>&) override { return kv::kScanUnsupported; }
  int GetOption(const QString&, QString&) override { return kv::kScanUnsupported; }
  int SetOption(const QString&, const std::vector<int>&) override { return kv::kScanUnsupported; }
  int SetOption(const QString&, const QString&) override { return kv::kScanUnsupported; }
  int Start() override { return kv::kScanIoError; }
  int GetParameters(kv::ScanParameters&) override { return kv::kScanInval; }
  int Read(unsigned char*, int, int& length) override {
    length = 0;
    return kv::kScanEof;
  }
  void Cancel() override {}

 private:
  FakeScanner& s_;
};

class ScannerStateTest : public ::testing::Test {
 protected:
  ScannerStateTest()
      : previous_(kv::SetScannerBackendFactory([this] { return std::make_unique<FakeBackend>(scanner_); })),
        presenter_([this](const kv::MessageRequest& r) {
          messages_ << r.text;
          return kv::kAnswerYes;
        }) {}
  ~ScannerStateTest() override { kv::SetScannerBackendFactory(std::move(previous_)); }

  FakeScanner scanner_;
  kv::ScannerBackendFactory previous_;
  QStringList messages_;
  kv::ScopedMessagePresenter presenter_;
};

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
  EXPECT_TRUE(twain.LoadDSM());
  EXPECT_TRUE(twain.UsableTWAIN());
  // Loaded, manager closed.
  EXPECT_EQ(twain.SelectAndOpenSource(), 2);
  EXPECT_EQ(twain.OpenSource(), kv::kTwNotUsable);
  EXPECT_EQ(twain.OpenDSM(), kv::kTwrcSuccess);
  EXPECT_EQ(twain.OpenDSM(), kv::kTwManagerAlreadyOpen);
  EXPECT_EQ(twain.EnableSource(), kv::kTwNotUsable);  // no source open
  EXPECT_EQ(twain.DisableSource(), kv::kTwSourceNotEnabled);
  twain.SetSelectedSource(QStringLiteral("fake:0"));
  EXPECT_EQ(twain.OpenSource(), kv::kTwrcSuccess);
  EXPECT_EQ(twain.OpenSource(), kv::kTwSourceAlreadyOpen);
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
  EXPECT_EQ(scanner_.opened, QStringList{QStringLiteral("fake:0")});
}

TEST_F(ScannerStateTest, ALibraryThatCannotStartIsNotUsable) {
  scanner_.initStatus = kv::kScanIoError;
  yxZTWAIN twain;
  EXPECT_FALSE(twain.LoadDSM());
  EXPECT_FALSE(twain.LoadAndOpenDSM());
  EXPECT_EQ(twain.OpenDSM(), kv::kTwNotUsable);
}

TEST_F(ScannerStateTest, WindowReportsEachWayTheScanCannotStart) {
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
    scanner_.devices = FakeScanner().devices;
    if (c.noDevices) scanner_.devices.clear();
    messages_.clear();
    FakeWindow window;
    WhenShown choose(QStringLiteral("ScannerChoiceDialog"), [](QWidget* w) { static_cast<kv::ModalDialog*>(w)->accept(); });
    EXPECT_FALSE(kv::CaptureFromScanner(window));
    EXPECT_TRUE(window.began);
    EXPECT_FALSE(window.replaced);
    EXPECT_EQ(window.picture.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(messages_, QStringList{c.message});
  }
}

TEST_F(ScannerStateTest, FixedPointConvertsBothWays) {
  struct Case {
    qint16 whole;
    quint16 frac;
    double value;
  };
  const Case both[] = {{1, 32768, 1.5}, {2, 16384, 2.25}, {0, 0, 0.0}, {0, 1, 1.0 / 65536}};
  for (const Case& c : both) {
    SCOPED_TRACE(c.value);
    EXPECT_DOUBLE_EQ(kv::Fix32ToFloat(c.whole, c.frac), c.value);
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
  kv::FloatToFix32(-1.5, whole, frac);
  EXPECT_EQ(whole, -2);
  EXPECT_EQ(frac, 32769);
}

}  // namespace
