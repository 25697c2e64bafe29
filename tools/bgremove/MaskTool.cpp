#include "MaskTool.h"

#include "ModelDownload.h"
#include "OnnxGraph.h"

#include <opencv2/core/ocl.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits.h>
#include <new>
#include <stdexcept>
#include <vector>

namespace kv {

std::string ProgramFolderOf(const std::string& programPath) {
  const auto cut = programPath.find_last_of("/\\");
  return cut == std::string::npos ? programPath : programPath.substr(0, cut);
}

std::uint8_t MaskByte(float value) {
  const float scaled = value * 255.0f;
  if (!(scaled > 0.0f)) return 0;  // also NaN
  if (scaled >= 255.0f) return 255;
  return static_cast<std::uint8_t>(scaled);
}

std::string RunningProgramPath() {
  std::vector<char> buf(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
}

}  // namespace kv

TPelvane::TPelvane() : TPelvane(kv::RunningProgramPath()) {}

TPelvane::TPelvane(const std::string& programPath)
    : ProgramFolder(kv::ProgramFolderOf(programPath)),
      ModelPath(ProgramFolder + "/" + ModelFileName) {}

TPelvane::~TPelvane() = default;

bool TPelvane::CreateSession(bool gpu, cv::dnn::Net& model) {
  model.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
  const bool openCl = gpu && cv::ocl::haveOpenCL() && cv::ocl::useOpenCL();
  model.setPreferableTarget(openCl ? cv::dnn::DNN_TARGET_OPENCL : cv::dnn::DNN_TARGET_CPU);
  return openCl;
}

int TPelvane::Run(bool gpu, const std::string& input, const std::string& output) {
  // OpenCV reports its own warnings and fallbacks (an unreadable file, no
  // OpenCL device) on the console; the console carries this program's
  // messages only.
  cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);

  // The model: its errors are not picture errors and go to the caller.
  const auto outputName = kv::ReadFirstOutputName(ModelPath);
  if (!outputName) throw std::runtime_error("model declares no output");
  cv::dnn::Net model = cv::dnn::readNetFromONNX(ModelPath);
  const bool onDevice = CreateSession(gpu, model);

  cv::Mat picture;
  cv::Mat tensor;
  try {
    picture = cv::imread(input, cv::IMREAD_COLOR);
    if (picture.empty()) {
      std::cout << input << " が読み込めません" << std::endl;
      return -1;
    }
    cv::Mat small;
    cv::resize(picture, small, cv::Size(InputWidth, InputHeight), 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(small, small, cv::COLOR_BGR2RGB);

    // [1, 3, H, W]: the red plane, then green, then blue, each row by row.
    const int shape[] = {1, 3, InputHeight, InputWidth};
    tensor.create(4, shape, CV_32F);
    float* planes[3];
    for (int c = 0; c < 3; ++c) planes[c] = tensor.ptr<float>(0, c);
    for (int y = 0; y < InputHeight; ++y) {
      const auto* row = small.ptr<cv::Vec3b>(y);
      for (int x = 0; x < InputWidth; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * InputWidth + x;
        for (int c = 0; c < 3; ++c) planes[c][i] = row[x][c] / 255.0f;
      }
    }
  } catch (const cv::Exception&) {
    std::cerr << "error\n";
    return -1;
  } catch (const std::bad_alloc&) {
    std::cerr << "error\n";
    return -1;
  }

  cv::Mat result;
  model.setInput(tensor);
  try {
    result = model.forward(*outputName);
  } catch (const cv::Exception&) {
    if (!onDevice) throw;
    // The OpenCL device failed while running: the CPU takes over.
    CreateSession(false, model);
    model.setInput(tensor);
    result = model.forward(*outputName);
  }
  const std::size_t maskSize = static_cast<std::size_t>(InputWidth) * InputHeight;
  if (result.depth() != CV_32F || result.total() < maskSize || !result.isContinuous()) {
    throw std::runtime_error("model output is not a mask");
  }

  try {
    cv::Mat mask(InputHeight, InputWidth, CV_8UC1);
    const float* values = result.ptr<float>();
    for (std::size_t i = 0; i < maskSize; ++i) mask.data[i] = kv::MaskByte(values[i]);

    cv::Mat alpha;
    cv::resize(mask, alpha, picture.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat cutout;
    cv::cvtColor(picture, cutout, cv::COLOR_BGR2BGRA);
    cv::insertChannel(alpha, cutout, 3);
    // A write that fails is a failed run, not a finished one.
    if (!cv::imwrite(output, cutout)) return -1;
  } catch (const cv::Exception&) {
    std::cerr << "error\n";
    return -1;
  } catch (const std::bad_alloc&) {
    std::cerr << "error\n";
    return -1;
  }
  return 0;
}

int MaskToolMain(int argc, char** argv) {
  try {
    TPelvane tool;
    if (argc != 3 && argc != 4) {
      std::cerr << "Usage: Pelvane.exe [/gpu] <input> <output>\n";
      return -1;
    }
    std::error_code ec;
    if (!std::filesystem::exists(tool.ModelPath, ec)) {
      if (!DownloadModel(tool.ModelPath)) return -1;
    }
    bool gpu = false;
    std::string input = argv[1];
    std::string output = argv[2];
    if (argc == 4) {
      if (std::string(argv[1]) != "/gpu") return -1;
      gpu = true;
      input = argv[2];
      output = argv[3];
    }
    return tool.Run(gpu, input, output);
  } catch (...) {
    // The remover runs hidden and its caller reads only the output file:
    // the exit code is all it can tell.
    return -1;
  }
}
