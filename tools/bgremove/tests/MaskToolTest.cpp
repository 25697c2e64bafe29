// The background remover on real pictures, with tiny models whose mask is
// known: the red channel of the network input, scaled to 0..1.
#include "MaskTool.h"
#include "OnnxGraph.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kModelDir = BGREMOVE_TEST_MODEL_DIR;

// Redirects one standard stream into a string for the life of the object.
class Capture {
 public:
  explicit Capture(std::ostream& s) : stream_(s), old_(s.rdbuf(text_.rdbuf())) {}
  ~Capture() { stream_.rdbuf(old_); }
  std::string Text() const { return text_.str(); }

 private:
  std::ostream& stream_;
  std::ostringstream text_;
  std::streambuf* old_;
};

// 640 x 480, three areas with their own red value (the expected alpha):
// a band across the top (128), below it the left half (255) and the right
// half (0). Blue and green differ per area, so a swapped channel order or
// a mixed-up plane layout gives a different mask.
constexpr int kW = 640, kH = 480, kBand = 120;
const cv::Vec3b kBandBgr{40, 200, 128}, kLeftBgr{0, 80, 255}, kRightBgr{255, 80, 0};

cv::Mat ColourPicture() {
  cv::Mat m(kH, kW, CV_8UC3);
  m.rowRange(0, kBand).setTo(cv::Scalar(kBandBgr));
  m(cv::Rect(0, kBand, kW / 2, kH - kBand)).setTo(cv::Scalar(kLeftBgr));
  m(cv::Rect(kW / 2, kBand, kW / 2, kH - kBand)).setTo(cv::Scalar(kRightBgr));
  return m;
}

// Checks the cut-out against the colour picture it came from: colours as
// read, alpha = the area's red value away from the area borders.
void ExpectCutout(const cv::Mat& out, const cv::Mat& expectedBgr) {
  ASSERT_EQ(out.type(), CV_8UC4);
  ASSERT_EQ(out.cols, kW);
  ASSERT_EQ(out.rows, kH);
  cv::Mat bgr;
  cv::cvtColor(out, bgr, cv::COLOR_BGRA2BGR);
  EXPECT_EQ(cv::norm(bgr, expectedBgr, cv::NORM_INF), 0) << "colour bytes changed";

  cv::Mat alpha;
  cv::extractChannel(out, alpha, 3);
  const int m = 10;  // the bilinear resizes blur the area borders
  struct Area {
    const char* name;
    cv::Rect rect;
    int alpha;
  } areas[] = {
      {"top band", cv::Rect(0, 0, kW, kBand - m), expectedBgr.at<cv::Vec3b>(0, 0)[2]},
      {"left", cv::Rect(0, kBand + m, kW / 2 - m, kH - kBand - m), expectedBgr.at<cv::Vec3b>(kH - 1, 0)[2]},
      {"right", cv::Rect(kW / 2 + m, kBand + m, kW / 2 - m, kH - kBand - m),
       expectedBgr.at<cv::Vec3b>(kH - 1, kW - 1)[2]},
  };
  for (const Area& a : areas) {
    double lo = 0, hi = 0;
    cv::minMaxLoc(alpha(a.rect), &lo, &hi);
    EXPECT_GE(lo, a.alpha - 1) << a.name;
    EXPECT_LE(hi, a.alpha + 1) << a.name;
  }
}

// A folder that looks like an installation: the program path is inside it
// and the model sits beside it.
class BgRemove : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    UseModel("mask_red.onnx");
  }
  void UseModel(const std::string& name) {
    fs::copy_file(kModelDir + "/" + name, Path("u2net.onnx"), fs::copy_options::overwrite_existing);
  }
  std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

  QTemporaryDir dir_;
};

TEST_F(BgRemove, AlphaIsTheMaskAndColoursStayForEveryKindOfInput) {
  const cv::Mat colour = ColourPicture();
  cv::Mat grey(kH, kW, CV_8UC1), withAlpha;
  {
    // Grey values equal to the red values, so the expected alpha is the same.
    cv::Mat planes[3];
    cv::split(colour, planes);
    grey = planes[2];
    cv::cvtColor(colour, withAlpha, cv::COLOR_BGR2BGRA);
    cv::Mat zero = cv::Mat::zeros(kH, kW, CV_8UC1);
    cv::insertChannel(zero, withAlpha, 3);  // fully transparent input
  }
  cv::Mat greyAsColour;
  cv::cvtColor(grey, greyAsColour, cv::COLOR_GRAY2BGR);

  struct Case {
    const char* name;
    cv::Mat input;
    cv::Mat expectedBgr;
  } cases[] = {
      {"colour", colour, colour},
      {"greyscale", grey, greyAsColour},
      {"own alpha channel", withAlpha, colour},
  };
  TPelvane tool(Path("Pelvane"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(cv::imwrite(Path("in.png"), c.input));
    fs::remove(Path("out.png"));
    EXPECT_EQ(tool.Run(false, Path("in.png"), Path("out.png")), 0);
    ExpectCutout(cv::imread(Path("out.png"), cv::IMREAD_UNCHANGED), c.expectedBgr);
  }
}

TEST_F(BgRemove, MaskComesFromTheFirstDeclaredOutput) {
  // Two unused outputs, one computed before the mask and one after it.
  UseModel("mask_decoys.onnx");
  EXPECT_EQ(kv::ReadFirstOutputName(Path("u2net.onnx")), std::optional<std::string>("mask"));

  ASSERT_TRUE(cv::imwrite(Path("in.png"), ColourPicture()));
  TPelvane tool(Path("Pelvane"));
  EXPECT_EQ(tool.Run(false, Path("in.png"), Path("out.png")), 0);
  ExpectCutout(cv::imread(Path("out.png"), cv::IMREAD_UNCHANGED), ColourPicture());
}

TEST_F(BgRemove, PictureErrorsAreReportedAndWriteNothing) {
  ASSERT_TRUE(cv::imwrite(Path("in.png"), ColourPicture()));
  TPelvane tool(Path("Pelvane"));
  struct Case {
    const char* name;
    std::string input, output;
    std::string out, err;
  } cases[] = {
      {"missing input", Path("nothing.png"), Path("out.png"), Path("nothing.png") + " が読み込めません\n", ""},
      {"not a picture", Path("u2net.onnx"), Path("out.png"), Path("u2net.onnx") + " が読み込めません\n", ""},
      {"unknown output extension", Path("in.png"), Path("out.unknownext"), "", "error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Capture out(std::cout), err(std::cerr);
    EXPECT_EQ(tool.Run(false, c.input, c.output), -1);
    EXPECT_EQ(out.Text(), c.out);
    EXPECT_EQ(err.Text(), c.err);
    EXPECT_FALSE(fs::exists(c.output));
  }
}

TEST(OnnxGraph, DamagedModelGivesNoOutputName) {
  std::ifstream in(kModelDir + "/mask_decoys.onnx", std::ios::binary);
  const std::string whole(std::istreambuf_iterator<char>(in), {});
  ASSERT_FALSE(whole.empty());
  // Every cut of the file either still holds the first output's name or
  // gives none; none reads past its end.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    std::istringstream cut(whole.substr(0, n));
    const auto name = kv::ReadFirstOutputName(cut);
    if (name) {
      EXPECT_EQ(*name, "mask") << n;
    }
  }
  std::istringstream text("this is not a model, just some words\n");
  EXPECT_EQ(kv::ReadFirstOutputName(text), std::nullopt);
  EXPECT_EQ(kv::ReadFirstOutputName(std::string("/nonexistent/u2net.onnx")), std::nullopt);
}

TEST(MaskByte, ScalesCutsAndHoldsToTheByteRange) {
  const struct {
    float value;
    int byte;
  } cases[] = {{0.0f, 0}, {0.5f, 127}, {1.0f, 255}, {1.2f, 255}, {-0.2f, 0}, {0.999f, 254}};
  for (const auto& c : cases) EXPECT_EQ(kv::MaskByte(c.value), c.byte) << c.value;
}

TEST(ProgramFolder, ModelLivesBesideTheProgram) {
  const struct {
    const char* program;
    const char* model;
  } cases[] = {
      {"/opt/morvane/bin/Pelvane", "/opt/morvane/bin/u2net.onnx"},
      {"C:\\Tools\\Pelvane.exe", "C:\\Tools/u2net.onnx"},
      {"C:/Tools/sub\\Pelvane.exe", "C:/Tools/sub/u2net.onnx"},
      {"Pelvane", "Pelvane/u2net.onnx"},
  };
  for (const auto& c : cases) EXPECT_EQ(TPelvane(c.program).ModelPath, c.model) << c.program;
}

// The built program, copied into a folder of its own with the model beside
// it, run as the main program runs it.
class PelvaneProgram : public BgRemove {
 protected:
  void SetUp() override {
    BgRemove::SetUp();
    fs::copy_file(BGREMOVE_PELVANE, Path("Pelvane"));
    ASSERT_TRUE(fs::exists(Path("u2net.onnx"))) << "without the model the program would download it";
    ASSERT_TRUE(cv::imwrite(Path("in.png"), ColourPicture()));
  }

  struct Result {
    int code;
    std::string out, err;
  };
  Result Start(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Should a run try to download after all, it goes nowhere.
    for (const char* v : {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY"})
      env.insert(v, "http://127.0.0.1:9");
    env.remove("no_proxy");
    env.remove("NO_PROXY");
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(Path("Pelvane")), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
  }
  QString Q(const std::string& name) const { return QString::fromStdString(Path(name)); }
};

TEST_F(PelvaneProgram, CommandLines) {
  const std::string usage = "Usage: Pelvane.exe [/gpu] <input> <output>\n";
  struct Case {
    const char* name;
    QStringList args;
    int code;
    std::string out, err;
    bool written;
  } cases[] = {
      {"no arguments", {}, 255, "", usage, false},
      {"one argument", {Q("in.png")}, 255, "", usage, false},
      {"four arguments", {"/gpu", Q("in.png"), Q("out.png"), "extra"}, 255, "", usage, false},
      {"switch in capitals", {"/GPU", Q("in.png"), Q("out.png")}, 255, "", "", false},
      {"missing input", {Q("nothing.png"), Q("out.png")}, 255, Path("nothing.png") + " が読み込めません\n", "", false},
      {"unwritable output", {Q("in.png"), Q("no-folder/out.png")}, 255, "", "", false},
      {"picture", {Q("in.png"), Q("out.png")}, 0, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path("out.png"));
    const Result r = Start(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(fs::exists(Path("out.png")), c.written);
  }
}

TEST_F(PelvaneProgram, GpuSwitchWithoutDeviceGivesTheCpuResultQuietly) {
  const Result cpu = Start({Q("in.png"), Q("cpu.png")});
  const Result gpu = Start({"/gpu", Q("in.png"), Q("gpu.png")});
  EXPECT_EQ(cpu.code, 0);
  EXPECT_EQ(gpu.code, 0);
  EXPECT_EQ(gpu.out + gpu.err, "") << "the console shows more than the program's own messages";
  const cv::Mat a = cv::imread(Path("cpu.png"), cv::IMREAD_UNCHANGED);
  const cv::Mat b = cv::imread(Path("gpu.png"), cv::IMREAD_UNCHANGED);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.type(), b.type());
  EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0);
  ExpectCutout(b, ColourPicture());
}

}  // namespace
