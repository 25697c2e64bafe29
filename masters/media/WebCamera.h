#pragma once

// Frames of a web camera, and the preview window of a capture.

#include <QImage>
#include <QPointer>
#include <QVideoFrame>
#include <QWidget>

#include <functional>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

namespace kv {

// Where the frames of a capture come from.
class CameraFrameSource {
 public:
  virtual ~CameraFrameSource() = default;
  virtual bool HasDevice() = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  std::function<void(const QVideoFrame&)> onFrame;
  std::function<void(const QString&)> onError;
};

// The first video input of the system, through Qt Multimedia.
class QtCameraFrameSource : public CameraFrameSource {
 public:
  QtCameraFrameSource();
  ~QtCameraFrameSource() override;
  bool HasDevice() override;
  void Start() override;
  void Stop() override;

 private:
  std::unique_ptr<QCamera> camera_;
  std::unique_ptr<QMediaCaptureSession> session_;
  std::unique_ptr<QVideoSink> sink_;
};

// A frame as a 24-bit picture of its own size; null when it cannot be
// converted.
QImage FrameToRgb888(const QVideoFrame& frame);

// A top-level window, kept above the others, that shows the frames offered
// to it. Frozen, it keeps the frame shown and ignores new ones.
class CameraPreviewWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CameraPreviewWindow(QWidget* parent = nullptr);
  void OfferFrame(const QVideoFrame& frame);
  void SetFrozen(bool frozen) { frozen_ = frozen; }
  bool IsFrozen() const { return frozen_; }
  // The frame shown (null before the first).
  const QImage& Shown() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage shown_;
  bool frozen_ = false;
};

}  // namespace kv
