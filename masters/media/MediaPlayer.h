#pragma once

// MediaPlayer: the invisible video player of a window (one per picture slot
// and one in the picture window). It plays the file named by FileName in a
// display control, always silently: no audio output is ever attached.
//
// While notifications are on, a video that reaches its end is rewound and
// played again (and stays muted), and OnNotify is raised; notifications stay
// on until switched off. The restart is queued to the event loop: a restart
// from inside the end-of-media report would play nothing.
//
// Open waits, bounded and with events processed, until the file is loaded or
// the player reports an error, so that its result keeps its meaning also on
// back-ends that load asynchronously.

#include "Component.h"

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVideoFrame>
#include <QVideoSink>

class QVideoWidget;

namespace kv {

enum class MediaMode { NotReady, Stopped, Playing, Paused };

class MediaPlayer : public QObject {
  Q_OBJECT
 public:
  // How long Open waits for the file to be loaded, in milliseconds.
  static constexpr int kOpenWaitMs = 2000;

  explicit MediaPlayer(QObject* parent = nullptr);
  ~MediaPlayer() override;

  const QString& GetFileName() const { return fileName_; }
  void SetFileName(const QString& fileName) { fileName_ = fileName; }

  // The control the video is shown in (a panel); null for none. The video
  // fills DisplayRect inside it.
  QWidget* GetDisplay() const { return display_; }
  void SetDisplay(QWidget* display);
  QRect GetDisplayRect() const { return displayRect_; }
  void SetDisplayRect(const QRect& rect);

  bool GetNotify() const { return notify_; }
  void SetNotify(bool value) { notify_ = value; }
  // Raised when a video reached its end while notifications were on.
  const TNotifyEvent& GetOnNotify() const { return onNotify_; }
  void SetOnNotify(TNotifyEvent handler) { onNotify_ = std::move(handler); }

  // Opens FileName. False, with ErrorText set, when the name is empty, the
  // player has no back-end or reports an error within the wait.
  bool Open();
  void Play();
  void Pause();
  // Back to the start; keeps playing when it played.
  void Rewind();
  // Stops and releases the file; the file name stays.
  void Close();
  // Silences the player. Playback is silent by construction; this keeps
  // it so should an audio output ever have been attached.
  void Mute();

  MediaMode Mode() const;
  bool IsOpen() const { return open_; }
  // Milliseconds.
  qint64 Position() const;
  qint64 Length() const;
  // The size of the open video's frames (from the file's description, else
  // from the last frame delivered); empty when unknown.
  QSize VideoSize() const;
  bool HasAudioOutput() const;
  QString ErrorText() const { return errorText_; }
  // Whether Qt has a multimedia back-end that can play anything at all.
  bool IsAvailable() const;
  // Counts every Open and Close: a frame or report of an earlier file can
  // be told apart from one of the file open now.
  quint64 Generation() const { return generation_; }

 signals:
  // Every video frame the player delivers to its display or, without a
  // display, to its own sink.
  void FrameDelivered(const QVideoFrame& frame);
  // The player reported an error while a file was open or being opened.
  void PlaybackError();

 private:
  void AttachOutput();
  void MediaStatusChanged(QMediaPlayer::MediaStatus status);
  void ErrorOccurred(QMediaPlayer::Error error, const QString& text);

  QMediaPlayer player_;
  QVideoSink ownSink_;
  QPointer<QWidget> display_;
  QPointer<QVideoWidget> videoWidget_;
  QRect displayRect_;
  QString fileName_;
  QString errorText_;
  TNotifyEvent onNotify_;
  bool notify_ = false;
  bool open_ = false;
  quint64 generation_ = 0;
};

}  // namespace kv
