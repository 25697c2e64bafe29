#pragma once

// The scanner and web-camera sources of the picture window. The window
// implements kv::CaptureTarget and calls CaptureFromScanner or
// CaptureFromWebCamera from its buttons.

#include <QImage>

class QWidget;

namespace kv {

class CameraFrameSource;

class CaptureTarget {
 public:
  virtual ~CaptureTarget() = default;
  // Owner of the messages and of the windows of the capture.
  virtual QWidget* CaptureOwner() = 0;
  // Before a capture: the picture panel's caption "画像/動画未設定", the
  // player closed and its file cleared.
  virtual void BeginCapture() = 0;
  // The captured picture (a bitmap: the window sets NewPictureFormat 2),
  // or a null image to empty the picture control.
  virtual void TakeCapturedPicture(const QImage& picture) = 0;
};

// Scans one picture. The first page becomes the picture; a scan that ended
// without a page empties the picture control. Errors leave the picture as
// it was. True when the picture was replaced (also by an empty one).
bool CaptureFromScanner(CaptureTarget& target);

// Takes one frame of the first camera. `source` replaces the system's
// cameras (tests). True when a picture was taken.
bool CaptureFromWebCamera(CaptureTarget& target, CameraFrameSource* source = nullptr);

}  // namespace kv
