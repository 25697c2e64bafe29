/*
 * Delivers the frames of the first camera through callbacks and paints the frames offered to a
 * preview window. Start builds camera, session and sink and wires their signals to onFrame and
 * onError; Stop takes them apart again. The preview turns each frame it accepts into an RGB888
 * picture and repaints from that copy, so it does not need the camera to go on delivering.
 */
#include "WebCamera.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QVideoSink>

namespace kv {

QtCameraFrameSource::QtCameraFrameSource() = default;

QtCameraFrameSource::~QtCameraFrameSource() {
  // The device must not stay busy after the capture.
  Stop();
}

bool QtCameraFrameSource::HasDevice() { return !QMediaDevices::videoInputs().isEmpty(); }

void QtCameraFrameSource::Start() {
  const auto inputs = QMediaDevices::videoInputs();
  if (inputs.isEmpty()) {
    if (onError) onError(QStringLiteral("no camera"));
    return;
  }
  camera_ = std::make_unique<QCamera>(inputs.first());
  session_ = std::make_unique<QMediaCaptureSession>();
  sink_ = std::make_unique<QVideoSink>();
  session_->setCamera(camera_.get());
  session_->setVideoSink(sink_.get());
  // The sink is its own context object, so the connection ends with it. onFrame is looked up at
  // each frame and may be set after Start.
  QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, sink_.get(), [this](const QVideoFrame& frame) {
    if (onFrame) onFrame(frame);
  });
  QObject::connect(camera_.get(), &QCamera::errorOccurred, camera_.get(),
                   [this](QCamera::Error error, const QString& text) {
                     if (error != QCamera::NoError && onError) onError(text);
                   });
  camera_->start();
}

void QtCameraFrameSource::Stop() {
  if (camera_) camera_->stop();
  if (session_) {
    // The session holds plain pointers to both objects, so they are detached before they are
    // destroyed.
    session_->setVideoSink(nullptr);
    session_->setCamera(nullptr);
  }
  sink_.reset();
  session_.reset();
  camera_.reset();
}

QImage FrameToRgb888(const QVideoFrame& frame) {
  if (!frame.isValid()) return {};
  const QImage image = frame.toImage();
  if (image.isNull()) return {};
  return image.convertToFormat(QImage::Format_RGB888);
}

CameraPreviewWindow::CameraPreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("CameraPreviewWindow"));
  // Qt no longer erases the background, so paintEvent has to fill the whole area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(640, 480);
}

void CameraPreviewWindow::OfferFrame(const QVideoFrame& frame) {
  if (frozen_) return;
  QImage image = FrameToRgb888(frame);
  // A frame that cannot be converted leaves the last good picture on show.
  if (image.isNull()) return;
  shown_ = std::move(image);
  update();
}

void CameraPreviewWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (shown_.isNull()) return;
  // A 1280x720 frame in a 640x480 window becomes 640x360, drawn at y = (480 - 360) / 2 = 60
  // between black bars.
  const QSize size = shown_.size().scaled(this->size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  painter.drawImage(target, shown_);
}

}  // namespace kv
