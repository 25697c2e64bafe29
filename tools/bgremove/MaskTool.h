// The background remover: command line, model file beside the program and
// the inference that turns a picture into a copy with a transparent
// background.
#pragma once

#include <opencv2/dnn.hpp>

#include <cstdint>
#include <string>

class TPelvane {
 public:
  // Paths from the running program (/proc/self/exe).
  TPelvane();
  // Paths from the given program path.
  explicit TPelvane(const std::string& programPath);
  virtual ~TPelvane();

  // 0 when the output picture was written; -1 when the input cannot be read
  // or a picture error occurs (message printed). Errors of the model itself
  // (loading, evaluation) are thrown to the caller.
  int Run(bool gpu, const std::string& input, const std::string& output);

  // Prepares `model` to run on an OpenCL device when `gpu` is set and one
  // is usable, otherwise on the CPU without a message. True when it runs
  // on the device.
  static bool CreateSession(bool gpu, cv::dnn::Net& model);

  const std::string ModelFileName = "u2net.onnx";
  const int InputWidth = 320;
  const int InputHeight = 320;
  std::string ProgramFolder;
  std::string ModelPath;
};

// Entry of the program; returns the exit code (0 or -1).
int MaskToolMain(int argc, char** argv);

namespace kv {

// The folder part of a program path: everything before its last "/" or
// "\", or the whole path when it has neither.
std::string ProgramFolderOf(const std::string& programPath);

// One mask byte from one network output value: value * 255 cut toward
// zero and held to 0..255.
std::uint8_t MaskByte(float value);

// The full path of the running program.
std::string RunningProgramPath();

}  // namespace kv
