#pragma once

// The scanner library behind the scanner component: one interface with the
// SANE binding and, in the tests, a fake. Every call except Cancel is made
// from the one thread that owns the session; Cancel may come from any
// thread while a scan runs.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kv {

// SANE status codes, with the same values.
enum ScanStatus : int {
  kScanGood = 0,
  kScanUnsupported = 1,
  kScanCancelled = 2,
  kScanDeviceBusy = 3,
  kScanInval = 4,
  kScanEof = 5,
  kScanJammed = 6,
  kScanNoDocs = 7,
  kScanCoverOpen = 8,
  kScanIoError = 9,
  kScanNoMem = 10,
  kScanAccessDenied = 11,
};

struct ScanDevice {
  QString name;
  QString vendor;
  QString model;
};

enum class ScanValueType { Bool, Int, Fixed, String, Other };
enum class ScanConstraint { None, Range, WordList, StringList };

// One option of the open device. Numbers are SANE words: integers as they
// are, fixed-point values in 16.16.
struct ScanOption {
  QString name;
  ScanValueType type = ScanValueType::Other;
  ScanConstraint constraint = ScanConstraint::None;
  int valueCount = 1;  // words held by the option (1 for a single value)
  bool active = true;
  bool settable = true;
  int rangeMin = 0, rangeMax = 0, rangeQuant = 0;
  std::vector<int> words;    // word list
  QStringList strings;       // string list
};

// SANE frame formats, with the same values.
enum ScanFrameFormat : int { kFrameGray = 0, kFrameRgb = 1, kFrameRed = 2, kFrameGreen = 3, kFrameBlue = 4 };

struct ScanParameters {
  int format = kFrameGray;
  bool lastFrame = true;
  int bytesPerLine = 0;
  int pixelsPerLine = 0;
  int lines = 0;  // -1 when unknown until the end of the frame
  int depth = 8;
};

class ScannerBackend {
 public:
  virtual ~ScannerBackend() = default;
  virtual int Init() = 0;
  virtual void Exit() = 0;
  virtual int GetDevices(std::vector<ScanDevice>& devices) = 0;
  virtual int Open(const QString& name) = 0;
  virtual void Close() = 0;
  virtual std::vector<ScanOption> Options() = 0;
  // Numeric option values (one word per element) or a text option's value.
  virtual int GetOption(const QString& name, std::vector<int>& words) = 0;
  virtual int GetOption(const QString& name, QString& text) = 0;
  virtual int SetOption(const QString& name, const std::vector<int>& words) = 0;
  virtual int SetOption(const QString& name, const QString& text) = 0;
  virtual int Start() = 0;
  virtual int GetParameters(ScanParameters& parameters) = 0;
  // Up to `max` bytes into `buffer`; `length` the bytes read.
  virtual int Read(unsigned char* buffer, int max, int& length) = 0;
  virtual void Cancel() = 0;
};

// The system's SANE library.
std::unique_ptr<ScannerBackend> MakeSaneBackend();

// Makes the scanner component of the calling code use `factory` for its
// backend (tests); an empty function restores SANE.
using ScannerBackendFactory = std::function<std::unique_ptr<ScannerBackend>()>;
ScannerBackendFactory SetScannerBackendFactory(ScannerBackendFactory factory);
std::unique_ptr<ScannerBackend> MakeScannerBackend();

}  // namespace kv
