// Writes the test videos of the masters tests into the folder given as the
// only argument: "blue_red.avi" (Motion JPEG) and "blue_red.wmv" (Windows
// Media Video 8), each 64 x 48, ten frames at 10 frames per second, the left
// half blue and the right half red. A writer that this OpenCV build lacks
// is reported and its file left out; the tests that need it skip.
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <cstdio>
#include <string>

namespace {

bool WriteVideo(const std::string& path, int fourcc) {
  std::remove(path.c_str());
  cv::VideoWriter writer;
  if (!writer.open(path, cv::CAP_FFMPEG, fourcc, 10.0, cv::Size(64, 48), true)) return false;
  cv::Mat frame(48, 64, CV_8UC3);
  frame(cv::Rect(0, 0, 32, 48)).setTo(cv::Scalar(255, 0, 0));   // BGR: blue
  frame(cv::Rect(32, 0, 32, 48)).setTo(cv::Scalar(0, 0, 255));  // BGR: red
  for (int i = 0; i < 10; ++i) writer.write(frame);
  writer.release();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const struct {
    const char* name;
    int fourcc;
  } videos[] = {
      {"blue_red.avi", cv::VideoWriter::fourcc('M', 'J', 'P', 'G')},
      {"blue_red.wmv", cv::VideoWriter::fourcc('W', 'M', 'V', '2')},
  };
  for (const auto& v : videos) {
    const std::string path = dir + "/" + v.name;
    if (!WriteVideo(path, v.fourcc)) {
      std::remove(path.c_str());
      std::fprintf(stderr, "test videos: this OpenCV cannot write %s\n", v.name);
    }
  }
  return 0;
}
