// Taking a goods picture with a web camera.

#include <gtest/gtest.h>

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include "CaptureTestSupport.h"
#include "MessageRoutines.h"
#include "WebCamera.h"

using namespace capturetest;

namespace {

// These texts are compared whole with what the capture shows, so rewording a message there fails
// the tests here.
const QString kNoCamera = QStringLiteral("ＷＥＢカメラの接続を確認する事が出来ませんでした。");
const QString kNoFrame = QStringLiteral("ＷＥＢカメラから画像を取得できませんでした。");
const QString kTake = QStringLiteral("現在の画像を取得しますか？");
const QString kUse = QStringLiteral("現在の画像で登録しますか？");

// A camera the test feeds by hand.
class FakeCamera : public kv::CameraFrameSource {
 public:
  bool HasDevice() override { return present; }
  void Start() override { running = true; }
  void Stop() override { running = false; }
  // A frame gets through only between Start and Stop and once a handler is set; otherwise it is
  // dropped without a trace.
  void Deliver(const QVideoFrame& frame) {
    if (running && onFrame) onFrame(frame);
  }
  // The error is sent whether or not the camera runs, and `running` is left alone, so the check at
  // the end of Run still shows that the capture itself called Stop.
  void Fail() {
    if (onError) onError(QStringLiteral("device lost"));
  }
  bool present = true;
  bool running = false;
};

// An XRGB frame (bytes X, R, G, B) painted by `colourAt`.
QVideoFrame XrgbFrame(QSize size, const std::function<QRgb(int, int)>& colourAt) {
  QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_XRGB8888));
  // A frame that cannot be mapped comes back as a default, invalid one.
  if (!frame.map(QVideoFrame::WriteOnly)) return {};
  for (int y = 0; y < size.height(); ++y) {
    // Lines start at multiples of bytesPerLine, which may be more than 4 * width, so the offset
    // must come from the frame.
    uchar* line = frame.bits(0) + y * frame.bytesPerLine(0);
    for (int x = 0; x < size.width(); ++x) {
      const QRgb c = colourAt(x, y);
      // Four bytes per pixel: x = 2 fills bytes 8 to 11, with the unused X in 8 and red, green and
      // blue in 9, 10 and 11.
      line[4 * x + 0] = 0xff;
      line[4 * x + 1] = static_cast<uchar>(qRed(c));
      line[4 * x + 2] = static_cast<uchar>(qGreen(c));
      line[4 * x + 3] = static_cast<uchar>(qBlue(c));
    }
  }
  frame.unmap();
  return frame;
}

// A 322 x 6 frame in one colour.
QVideoFrame SolidFrame(QRgb colour) {
  // At 322 pixels an RGB888 line takes 966 bytes, which QImage pads to 968, so code that assumes
  // packed lines goes wrong.
  return XrgbFrame(QSize(322, 6), [colour](int, int) { return colour; });
}

// One answer per question, each with what the camera does first.
struct Step {
  QString question;
  int answer;
  // May be null when nothing has to happen before the answer.
  std::function<void()> before;
};

class WebCameraTest : public ::testing::Test {
 protected:
  // Runs a capture through `steps`; the questions asked and the other
  // messages land in `asked`.
  bool Run(std::vector<Step> steps) {
    size_t next = 0;
    kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
      asked << r.text;
      // Plain messages are recorded in `asked` but use up no step.
      if (r.buttons == kv::MessageButtons::Ok) return 0;
      EXPECT_LT(next, steps.size()) << "unexpected question";
      // EXPECT_LT does not stop the run, so a surplus question needs an answer of its own before
      // `steps` is indexed past its end.
      if (next >= steps.size()) return static_cast<int>(kv::kAnswerCancel);
      const Step& s = steps[next++];
      EXPECT_EQ(r.text, s.question);
      // Runs before the answer is returned, so a frame delivered here reaches the capture while
      // its question is still open.
      if (s.before) s.before();
      return s.answer;
    });
    const bool taken = kv::CaptureFromWebCamera(window, &camera);
    // Catches the opposite case too: a question that was expected but not asked leaves `next`
    // short.
    EXPECT_EQ(next, steps.size());
    EXPECT_FALSE(camera.running);  // the camera is stopped at the end
    return taken;
  }

  FakeWindow window;
  FakeCamera camera;
  QStringList asked;
};

TEST_F(WebCameraTest, TheFrozenFrameIsTakenNotALaterOne) {
  const auto red = [&] { camera.Deliver(SolidFrame(qRgb(200, 0, 0))); };
  const auto blue = [&] { camera.Deliver(SolidFrame(qRgb(0, 0, 200))); };
  // Red arrives during the first question and is frozen by its yes; blue arrives while the second
  // one is open and must not replace it.
  ASSERT_TRUE(Run({{kTake, kv::kAnswerYes, red}, {kUse, kv::kAnswerYes, blue}}));
  EXPECT_TRUE(window.began);
  EXPECT_EQ(window.picture.format(), QImage::Format_RGB888);
  EXPECT_EQ(window.picture.size(), QSize(322, 6));
  // The last pixel of the last line, reached only if the whole width and height were converted.
  EXPECT_EQ(window.picture.pixel(321, 5), qRgb(200, 0, 0));
}

TEST_F(WebCameraTest, NoGoesBackToTheLivePreview) {
  const auto red = [&] { camera.Deliver(SolidFrame(qRgb(200, 0, 0))); };
  const auto green = [&] { camera.Deliver(SolidFrame(qRgb(0, 200, 0))); };
  // No to the second question must bring the first one back, and the second yes must freeze the
  // green frame rather than reuse the red one.
  ASSERT_TRUE(Run({{kTake, kv::kAnswerYes, red},
                   {kUse, kv::kAnswerNo, nullptr},
                   {kTake, kv::kAnswerYes, green},
                   {kUse, kv::kAnswerYes, nullptr}}));
  EXPECT_EQ(window.picture.pixel(0, 0), qRgb(0, 200, 0));
}

TEST_F(WebCameraTest, EndingWithoutAPictureLeavesTheWindowsPicture) {
  const auto red = [&] { camera.Deliver(SolidFrame(qRgb(200, 0, 0))); };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    QString report;
  };
  // In the last case a good frame arrives before the error, yet the expected report is still the
  // missing picture.
  const std::vector<Case> cases = {
      {"no", {{kTake, kv::kAnswerNo, red}}, QString()},
      {"yes then cancel", {{kTake, kv::kAnswerYes, red}, {kUse, kv::kAnswerCancel, nullptr}}, QString()},
      {"no frame yet", {{kTake, kv::kAnswerYes, nullptr}}, kNoFrame},
      {"camera error", {{kTake, kv::kAnswerYes, [&] { red(), camera.Fail(); }}}, kNoFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    FakeWindow fresh;
    // The window is shared by the cases, so each one starts with the picture of a new FakeWindow.
    std::swap(window.picture, fresh.picture);
    window.replaced = false;
    EXPECT_FALSE(Run(c.steps));
    EXPECT_FALSE(window.replaced);
    // The window's own red is 255 and the delivered red is 200, so a picture taken by mistake
    // shows up here.
    EXPECT_EQ(window.picture.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(asked.contains(kNoFrame), !c.report.isEmpty());
  }
}

TEST_F(WebCameraTest, NoCameraShowsTheConnectionMessage) {
  camera.present = false;
  // With no steps, any question at all fails the run.
  EXPECT_FALSE(Run({}));
  EXPECT_EQ(asked, QStringList{kNoCamera});
  EXPECT_FALSE(window.replaced);
  // The system's own cameras: none on a test machine.
  asked.clear();
  // Run's presenter ended with Run, so this call needs its own; it answers no to whatever is
  // asked.
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    asked << r.text;
    return static_cast<int>(kv::kAnswerNo);
  });
  EXPECT_FALSE(kv::CaptureFromWebCamera(window));
  EXPECT_EQ(asked, QStringList{kNoCamera});
  EXPECT_EQ(window.picture.pixel(0, 0), qRgb(255, 0, 0));
}

// Frames whose lines are padded: 322 pixels wide, each corner its own
// colour; the picture keeps them where they were (no flip, no skew).
TEST_F(WebCameraTest, PaddedFramesConvertWithoutFlipOrSkew) {
  const QSize size(322, 8);
  const QRgb corners[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
  // The right half adds 1 and the lower half adds 2: (321, 0) gives 1, green, and (220, 6) gives
  // 3, white.
  const auto cornerOf = [&](int x, int y) { return corners[(x >= size.width() / 2 ? 1 : 0) + (y >= size.height() / 2 ? 2 : 0)]; };

  const QVideoFrame xrgb = XrgbFrame(size, cornerOf);
  ASSERT_TRUE(xrgb.isValid());

  // BT.601 limited range of the same colours.
  const auto yuv = [](QRgb c, int& Y, int& U, int& V) {
    const double r = qRed(c), g = qGreen(c), b = qBlue(c);
    // White becomes Y 235, U 128, V 128; pure red becomes 82, 90, 240.
    Y = qRound(16 + 0.257 * r + 0.504 * g + 0.098 * b);
    U = qRound(128 - 0.148 * r - 0.291 * g + 0.439 * b);
    V = qRound(128 + 0.439 * r - 0.368 * g - 0.071 * b);
  };
  QVideoFrame yuv420(QVideoFrameFormat(size, QVideoFrameFormat::Format_YUV420P));
  ASSERT_TRUE(yuv420.map(QVideoFrame::WriteOnly));
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      int Y, U, V;
      yuv(cornerOf(x, y), Y, U, V);
      yuv420.bits(0)[y * yuv420.bytesPerLine(0) + x] = static_cast<uchar>(Y);
      // U and V hold one sample per 2 x 2 block, taken from its top left pixel. The left half ends
      // at x = 160, so the block of 160 and 161 carries the left colour's chroma under two
      // different lumas; the probes keep away from it.
      if (x % 2 == 0 && y % 2 == 0) {
        yuv420.bits(1)[(y / 2) * yuv420.bytesPerLine(1) + x / 2] = static_cast<uchar>(U);
        yuv420.bits(2)[(y / 2) * yuv420.bytesPerLine(2) + x / 2] = static_cast<uchar>(V);
      }
    }
  yuv420.unmap();

  // The casts give both pointers one type, as the braced list needs: `xrgb` is const and `yuv420`
  // is not.
  for (const QVideoFrame* frame : {static_cast<const QVideoFrame*>(&xrgb), static_cast<const QVideoFrame*>(&yuv420)}) {
    SCOPED_TRACE(frame == &xrgb ? "XRGB8888" : "YUV420P");
    const QImage picture = kv::FrameToRgb888(*frame);
    ASSERT_EQ(picture.format(), QImage::Format_RGB888);
    ASSERT_EQ(picture.size(), size);
    // The four corners reveal a flip, and the two inner points a skew that grows from line to
    // line.
    const QPoint probes[] = {{0, 0}, {321, 0}, {0, 7}, {321, 7}, {100, 2}, {220, 6}};
    for (const QPoint& p : probes) {
      const QRgb want = cornerOf(p.x(), p.y());
      const QRgb got = picture.pixel(p);
      // The margin of 8 allows for rounding on the way through YUV and back.
      EXPECT_NEAR(qRed(got), qRed(want), 8) << p.x() << "," << p.y();
      EXPECT_NEAR(qGreen(got), qGreen(want), 8) << p.x() << "," << p.y();
      EXPECT_NEAR(qBlue(got), qBlue(want), 8) << p.x() << "," << p.y();
    }
  }
}

}  // namespace
