/*
 * Drives a QMediaPlayer whose frames land in a sink owned by this object and are passed on from
 * there to an optional video widget and to FrameDelivered. Open turns the asynchronous load into a
 * yes-or-no answer by running a local event loop, and the open flag it sets gates playback and the
 * position, length and size queries. The generation counter rises with each Open and Close, so a
 * restart queued for one file lapses once another has taken its place.
 */
#include "MediaPlayer.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaMetaData>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

namespace kv {

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent) {
  // Frames always go to the player's own sink and are handed on from there
  // to the display: the player never holds a pointer into a window that
  // may be closed while it plays.
  player_.setVideoSink(&ownSink_);
  // The widget is looked up per frame, since it may have been destroyed together with its display.
  // FrameDelivered is emitted even without a display, so frames can be captured off screen.
  connect(&ownSink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
    if (videoWidget_ && videoWidget_->videoSink()) videoWidget_->videoSink()->setVideoFrame(frame);
    emit FrameDelivered(frame);
  });
  connect(&player_, &QMediaPlayer::mediaStatusChanged, this, &MediaPlayer::MediaStatusChanged);
  connect(&player_, &QMediaPlayer::errorOccurred, this, &MediaPlayer::ErrorOccurred);
}

MediaPlayer::~MediaPlayer() {
  player_.stop();
  // The widget is a child of the display, not of this player, so it has to be deleted here. If the
  // display was destroyed first, the guarded pointer is already null and the delete does nothing.
  delete videoWidget_.data();
}

void MediaPlayer::SetDisplay(QWidget* display) {
  // The same display is kept only while its widget still lives; otherwise a new widget is built.
  if (display == display_ && (videoWidget_ || !display)) return;
  delete videoWidget_.data();
  display_ = display;
  if (!display) return;
  auto* widget = new QVideoWidget(display);
  widget->setAspectRatioMode(Qt::IgnoreAspectRatio);
  // Clicks on the video reach the display underneath.
  widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  widget->setGeometry(displayRect_.isValid() ? displayRect_ : display->rect());
  widget->show();
  videoWidget_ = widget;
}

void MediaPlayer::SetDisplayRect(const QRect& rect) {
  displayRect_ = rect;
  if (videoWidget_) videoWidget_->setGeometry(rect);
}

bool MediaPlayer::Open() {
  // Raised before the old file is stopped, so its pending restart is void even when this open
  // fails.
  ++generation_;
  open_ = false;
  errorText_.clear();
  player_.stop();
  // Dropping the source first makes reopening the same file a fresh load.
  player_.setSource(QUrl());
  if (fileName_.isEmpty()) {
    errorText_ = QStringLiteral("動画ファイルが指定されていません。");
    return false;
  }
  if (!player_.isAvailable()) {
    errorText_ = QStringLiteral("動画を再生する機能がありません。");
    return false;
  }
  player_.setSource(QUrl::fromLocalFile(fileName_));
  // An error, or a status past loading, ends the wait; NoMedia and LoadingMedia do not.
  auto settled = [this] {
    if (player_.error() != QMediaPlayer::NoError) return true;
    switch (player_.mediaStatus()) {
      case QMediaPlayer::LoadedMedia:
      case QMediaPlayer::BufferingMedia:
      case QMediaPlayer::BufferedMedia:
      case QMediaPlayer::StalledMedia:
      case QMediaPlayer::EndOfMedia:
      case QMediaPlayer::InvalidMedia:
        return true;
      default:
        return false;
    }
  };
  if (!settled()) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&player_, &QMediaPlayer::mediaStatusChanged, &loop, [&] {
      if (settled()) loop.quit();
    });
    connect(&player_, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
    limit.start(kOpenWaitMs);
    loop.exec();
  }
  // Running out of time is not a failure: a file still loading after 2000 ms counts as open, and a
  // later error arrives through PlaybackError.
  if (player_.error() != QMediaPlayer::NoError || player_.mediaStatus() == QMediaPlayer::InvalidMedia) {
    const QString reason = player_.errorString();
    errorText_ = reason.isEmpty() ? QStringLiteral("動画ファイルを開けません。")
                                  : QStringLiteral("動画ファイルを開けません。(%1)").arg(reason);
    player_.setSource(QUrl());
    return false;
  }
  open_ = true;
  return true;
}

void MediaPlayer::Play() {
  if (open_) player_.play();
}

void MediaPlayer::Pause() {
  if (open_) player_.pause();
}

void MediaPlayer::Rewind() {
  if (open_) player_.setPosition(0);
}

void MediaPlayer::Close() {
  ++generation_;
  open_ = false;
  player_.stop();
  player_.setSource(QUrl());
}

void MediaPlayer::Mute() {
  if (QAudioOutput* out = player_.audioOutput()) out->setMuted(true);
}

MediaMode MediaPlayer::Mode() const {
  if (!open_) return MediaMode::NotReady;
  switch (player_.playbackState()) {
    case QMediaPlayer::PlayingState: return MediaMode::Playing;
    case QMediaPlayer::PausedState: return MediaMode::Paused;
    default: return MediaMode::Stopped;
  }
}

qint64 MediaPlayer::Position() const { return open_ ? player_.position() : 0; }

qint64 MediaPlayer::Length() const { return open_ ? player_.duration() : 0; }

QSize MediaPlayer::VideoSize() const {
  if (!open_) return {};
  const QSize described = player_.metaData().value(QMediaMetaData::Resolution).toSize();
  return described.isValid() && !described.isEmpty() ? described : ownSink_.videoSize();
}

bool MediaPlayer::HasAudioOutput() const { return player_.audioOutput() != nullptr; }

bool MediaPlayer::IsAvailable() const { return player_.isAvailable(); }

void MediaPlayer::MediaStatusChanged(QMediaPlayer::MediaStatus status) {
  if (status != QMediaPlayer::EndOfMedia || !open_ || !notify_) return;
  // Played again from the start. Queued: a restart from inside this report
  // plays nothing more. A second end report right after a restart only
  // queues another restart.
  const quint64 generation = generation_;
  // Opening or closing moves the counter on: a restart queued at generation 5 finds 6 and does
  // nothing.
  QTimer::singleShot(0, this, [this, generation] {
    if (generation != generation_ || !open_) return;
    player_.setPosition(0);
    player_.play();
    Mute();
  });
  // Runs after the restart is queued but before it executes, so a handler that closes the player
  // or opens another file cancels it.
  Raise(onNotify_, this);
}

void MediaPlayer::ErrorOccurred(QMediaPlayer::Error error, const QString& text) {
  if (error == QMediaPlayer::NoError) return;
  errorText_ = text.isEmpty() ? QStringLiteral("動画を再生できません。")
                              : QStringLiteral("動画を再生できません。(%1)").arg(text);
  emit PlaybackError();
}

}  // namespace kv
