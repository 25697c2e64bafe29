/*
 * Adapts the callback-style scanner and web camera captures to sources that return a
 * SourcePicture. InstallCaptureSources registers both, and each request runs through RunCapture
 * with its own recording target.
 */
#include "CaptureSources.h"

#include "PictureCapture.h"

namespace kv {
namespace {

class RecordingTarget : public CaptureTarget {
 public:
  explicit RecordingTarget(QWidget* owner) : owner_(owner) {}
  QWidget* CaptureOwner() override { return owner_; }
  void BeginCapture() override {}
  void TakeCapturedPicture(const QImage& picture) override {
    result.outcome = picture.isNull() ? SourcePicture::NoPicture : SourcePicture::Taken;
    result.image = picture;
  }
  SourcePicture result;

 private:
  QWidget* owner_;
};

}  // namespace

// The target lives only for this call, so the capture must deliver before returning. Without a
// delivery the default result is returned.
SourcePicture RunCapture(QWidget* owner, const std::function<bool(CaptureTarget&)>& capture) {
  RecordingTarget target(owner);
  capture(target);
  return target.result;
}

void InstallCaptureSources() {
  SetScannerSource([](QWidget* owner) {
    return RunCapture(owner, [](CaptureTarget& t) { return CaptureFromScanner(t); });
  });
  SetCameraSource([](QWidget* owner) {
    return RunCapture(owner, [](CaptureTarget& t) { return CaptureFromWebCamera(t); });
  });
}

}  // namespace kv
