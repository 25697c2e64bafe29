// The about box with fake machine probes: what it shows, the gauges at each
// tick of its timer, and what closing and opening again do to them.
#include <gtest/gtest.h>

#include <QDate>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <deque>
#include <vector>

#include "AboutFrm.h"
#include "BitBtn2.h"
#include "ProductInfo.h"
#include "ShellHelpers.h"
#include "SystemInfo.h"
#include "QtTestPrinters.h"


namespace {

// Replaces the machine probes with lambdas over the fixture's fields, so a test sets the readings
// it wants before each tick. box_ is a member and is therefore constructed before SetUp installs
// the probes; the fakes reach it because the box starts its counter when shown, not when
// constructed.
class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = kv::SetAboutBoxProbes({
        [this] {
          ++starts_;
          return cpuCounterStarts_;
        },
        [this] {
          // Readings are handed out front first, one per call, and an exhausted queue gives 0.
          // What is left in the queue shows how many readings the box did not take.
          const int value = cpuReadings_.empty() ? 0 : cpuReadings_.front();
          if (!cpuReadings_.empty()) cpuReadings_.pop_front();
          return value;
        },
        [this] { return memoryLoad_; },
    });
  }
  // The lambdas capture this, so the earlier probes have to be back before the fixture is
  // destroyed.
  void TearDown() override { kv::SetAboutBoxProbes(previous_); }

  QString Text(const char* name) const {
    return box_.findChild<QLabel*>(QLatin1String(name))->text();
  }
  int Gauge(const char* name) const {
    return box_.findChild<QProgressBar*>(QLatin1String(name))->value();
  }
  bool CpuGaugeShown() const {
    return box_.findChild<QLabel*>(QStringLiteral("CPULbl"))->isVisible() &&
           box_.findChild<QProgressBar*>(QStringLiteral("CPUProgressBar"))->isVisible();
  }
  // One tick of the running half-second timer.
  void Tick() {
    // The handler is called directly, without waiting half a second, so these checks are what tie
    // the call to a running timer. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(box_.Timer()->isActive());
    ASSERT_EQ(box_.Timer()->interval(), 500);
    box_.TimerTimer();
  }

  kv::AboutBoxProbes previous_;
  bool cpuCounterStarts_ = true;
  int starts_ = 0;
  std::deque<int> cpuReadings_;
  int memoryLoad_ = 0;
  TAboutBox box_;
};

TEST_F(AboutBoxTest, ShowsTheProgramAndTheMaker) {
  box_.show();
  EXPECT_EQ(box_.windowTitle(), QStringLiteral("Morvane Professional Edition のバージョン情報"));
  EXPECT_EQ(Text("ProductName"), QStringLiteral("Morvane"));
  const QFont nameFont = box_.findChild<QLabel*>(QStringLiteral("ProductName"))->font();
  EXPECT_TRUE(nameFont.bold());
  EXPECT_EQ(nameFont.pixelSize(), 16);
  EXPECT_EQ(Text("EditionLbl"), QStringLiteral("Professional Edition"));
  EXPECT_EQ(Text("VerLbl"), GetFileVersionText());
  const QString rights = Text("CopyrightLbl");
  EXPECT_TRUE(rights.contains(QString::number(kv::kRightsStartYear) + u'-' +
                              QString::number(QDate::currentDate().year())));
  EXPECT_TRUE(rights.endsWith(QLatin1String(kv::kMakerName)));
}

TEST_F(AboutBoxTest, GaugesFillAtEachTickAndStopWithTheBox) {
  // The box already exists here, but its timer waits for the first show.
  EXPECT_FALSE(box_.Timer()->isActive());
  box_.show();
  EXPECT_EQ(starts_, 1);
  EXPECT_TRUE(CpuGaugeShown());
  EXPECT_EQ(Text("CPULbl"), QStringLiteral("CPU使用率"));

  memoryLoad_ = 42;
  // One reading for each of the three ticks below: 17 is shown, -1 is skipped, 33 replaces the 17.
  cpuReadings_ = {17, -1, 33};
  Tick();
  EXPECT_EQ(Text("MemoryLbl"), QStringLiteral("メモリ使用率 42%"));
  EXPECT_EQ(Gauge("MemoryProgressBar"), 42);
  EXPECT_EQ(Text("CPULbl"), QStringLiteral("CPU使用率 17%"));
  EXPECT_EQ(Gauge("CPUProgressBar"), 17);
  memoryLoad_ = 43;
  Tick();  // a reading below 0 leaves the processor gauge as it was
  // Memory moves on to 43 in the same tick, so a failed processor reading does not hold back the
  // other gauge.
  EXPECT_EQ(Text("MemoryLbl"), QStringLiteral("メモリ使用率 43%"));
  EXPECT_EQ(Text("CPULbl"), QStringLiteral("CPU使用率 17%"));
  Tick();
  EXPECT_EQ(Gauge("CPUProgressBar"), 33);

  box_.findChild<TBitBtn2*>(QStringLiteral("OKButton"))->Click();
  EXPECT_EQ(box_.result(), kv::mrOk);
  EXPECT_FALSE(box_.Timer()->isActive());
  // isHidden tells that the gauge itself was hidden; isVisible would be false anyway once the box
  // is closed.
  EXPECT_TRUE(box_.findChild<QLabel*>(QStringLiteral("CPULbl"))->isHidden());
  EXPECT_TRUE(box_.findChild<QProgressBar*>(QStringLiteral("CPUProgressBar"))->isHidden());

  // Opened again: a fresh first sample.
  box_.show();
  // The count goes from 1 to 2: each opening starts the processor counter anew.
  EXPECT_EQ(starts_, 2);
  EXPECT_TRUE(box_.Timer()->isActive());
  EXPECT_TRUE(CpuGaugeShown());
}

TEST_F(AboutBoxTest, WithoutAProcessorCounterOnlyMemoryIsShown) {
  cpuCounterStarts_ = false;
  box_.show();
  memoryLoad_ = 5;
  cpuReadings_ = {50};
  Tick();
  EXPECT_EQ(Text("MemoryLbl"), QStringLiteral("メモリ使用率 5%"));
  EXPECT_FALSE(CpuGaugeShown());
  // The 50 is still queued although a tick has run, so the processor probe was not called after
  // the failed start.
  EXPECT_EQ(cpuReadings_.size(), 1u);  // not read
}

TEST_F(AboutBoxTest, TheLinksOpenTheirOwnAddresses) {
  std::vector<QString> opened;
  const kv::AddressOpener previous = kv::SetAddressOpener([&](const QString& address) {
    opened.push_back(address);
    return true;
  });
  box_.show();
  // The click order gives the expected order of addresses: maker page first, product page second.
  for (const char* name : {"URLLabel", "ProductURLLabel"}) {
    auto* link = box_.findChild<kv::LinkLabel*>(QLatin1String(name));
    ASSERT_NE(link, nullptr) << name;
    QTest::mouseClick(link, Qt::LeftButton);
  }
  // The opener holds a reference to the local vector, so it is taken out before the test ends.
  kv::SetAddressOpener(previous);
  EXPECT_EQ(opened, (std::vector<QString>{QLatin1String(kv::kMakerHomePage),
                                          QLatin1String(kv::kProductPage)}));
}

}  // namespace
