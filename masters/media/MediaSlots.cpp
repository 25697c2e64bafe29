/*
 * Shows stored pictures and videos in three-slot windows and empties those slots again. A picture
 * is loaded from its thumbnail or, failing that, from the full file; a video is played muted while
 * its first usable frame is written as the thumbnail. Both paths end by hiding the placeholder on
 * success and showing it on failure. The capture listens to the player's signals and can outlast
 * the call that began it, so its state is shared with the handlers, not kept on the stack.
 */
#include "MediaSlots.h"

#include "GoodsPictures.h"
#include "ImageBase.h"
#include "MediaPlayer.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

void ClearPicture(kv::ImageBase* picture) {
  if (picture) picture->GetPicture().Clear();
}

// The whole control, as the display rectangle of its video.
QRect DisplayRectOf(const QWidget* display) {
  // QRect's corner constructor is inclusive, hence the minus one: a 320 by 240 control gives
  // corners (0,0) and (319,239), which is 320 by 240 again.
  return display ? QRect(QPoint(0, 0), QPoint(display->width() - 1, display->height() - 1)) : QRect();
}

void SetVisible(QWidget* widget, bool visible) {
  if (widget) widget->setVisible(visible);
}

}  // namespace

void StopMediaPlayer(kv::MediaPlayer* player) {
  if (!player) return;
  player->Close();
  player->SetFileName(QString());
  if (QWidget* display = player->GetDisplay()) {
    player->SetDisplay(nullptr);
    player->SetNotify(false);
    display->update();
  }
}

bool PlayVideoMuted(const QString& videoPath, kv::MediaPlayer* player, QWidget* display,
                    kv::ImageBase* picture) {
  ClearPicture(picture);
  if (!player) return false;
  player->SetFileName(videoPath);
  // The display is attached only after a successful open, so a failure leaves the player's
  // previous display as it was.
  if (!player->Open()) return false;
  player->SetDisplay(display);
  player->SetDisplayRect(DisplayRectOf(display));
  player->SetNotify(true);
  player->Play();
  MuteMediaPlayer(player);
  return true;
}

bool PlayVideoIfExists(const QString& videoPath, kv::MediaPlayer* player, QWidget* display,
                       kv::ImageBase* picture) {
  if (!player || videoPath.isEmpty() || !QFileInfo(videoPath).isFile()) return false;
  ClearPicture(picture);
  player->SetDisplay(display);
  player->SetDisplayRect(DisplayRectOf(display));
  player->SetNotify(true);
  player->SetFileName(videoPath);
  if (!player->Open()) return false;
  player->Play();
  MuteMediaPlayer(player);
  // Open empties the error text when it starts, so text found here belongs to this video,
  // including an error reported as playback began.
  return player->ErrorText().isEmpty();
}

void MuteMediaPlayer(kv::MediaPlayer* player) {
  if (player) player->Mute();
}

bool CaptureVideoThumbnail(const QString& videoPath, const QString& thumbnailPath,
                           kv::MediaPlayer* player, QWidget* panel, kv::ImageBase* picture) {
  if (!player || videoPath.isEmpty() || thumbnailPath.isEmpty()) return false;
  struct Capture {
    bool written = false;
    bool ok = false;
    bool failed = false;
    QMetaObject::Connection frames;
    QMetaObject::Connection errors;
  };
  // The handlers hold this state too, so it survives a return at the time limit and lives until
  // they are disconnected.
  auto capture = std::make_shared<Capture>();
  // Open counts one generation: frames of any other file are not this
  // video's.
  const quint64 generation = player->Generation() + 1;
  auto finish = [capture] {
    QObject::disconnect(capture->frames);
    QObject::disconnect(capture->errors);
  };
  capture->frames = QObject::connect(
      player, &kv::MediaPlayer::FrameDelivered, player,
      [capture, finish, player, generation, thumbnailPath](const QVideoFrame& frame) {
        // The player has moved on to another file or was closed, so the capture is dropped without
        // writing.
        if (player->Generation() != generation) {
          finish();
          return;
        }
        const QImage image = frame.isValid() ? frame.toImage() : QImage();
        // A frame that yields no image is skipped and the handlers stay connected for the next
        // one.
        if (image.isNull()) return;
        // Disconnecting before the write limits the capture to one frame, and a later error can no
        // longer mark it as failed.
        finish();
        capture->written = true;
        capture->ok = kv::WriteThumbnailImage(image, thumbnailPath, 3);
      });
  capture->errors = QObject::connect(player, &kv::MediaPlayer::PlaybackError, player, [capture, finish] {
    finish();
    capture->failed = true;
  });

  if (!PlayVideoMuted(videoPath, player, panel, picture)) {
    finish();
    return false;
  }
  // The frame or error may already have come while the video was opened and started; waiting then
  // would only use up the time limit.
  if (!capture->written && !capture->failed) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Connected after the capture handler, and Qt calls slots in connection order, so the flag is
    // already set when the frame that was written gets here.
    QObject::connect(player, &kv::MediaPlayer::FrameDelivered, &loop, [&loop, capture] {
      if (capture->written) loop.quit();
    });
    QObject::connect(player, &kv::MediaPlayer::PlaybackError, &loop, &QEventLoop::quit);
    limit.start(kv::kCaptureWaitMs);
    loop.exec();
  }
  if (capture->failed) return false;
  if (capture->written) return capture->ok;
  // Still loading: the thumbnail follows with the first frame.
  return true;
}

bool ShowMediaInSlot(int slot, const QString& storedName, const kv::SlotPictures& pictures,
                     const kv::SlotPlaceholders& placeholders, const kv::SlotPlayers& players,
                     const kv::SlotPanels& panels) {
  // Checked before the arrays are indexed.
  if (slot < 0 || slot > 2) return false;
  kv::ImageBase* picture = pictures[slot];
  QWidget* placeholder = placeholders[slot];
  kv::MediaPlayer* player = players[slot];
  QWidget* panel = panels[slot];
  const QString fullPath = ProjectImagePath(storedName);
  const QString thumbnail = ThumbnailPathOf(fullPath);

  // Kind 1 takes the picture path; any other kind is treated as a video.
  if (MediaKindOfExt(kv::ExtOfPath(storedName)) == 1) {
    // Ends a video left in the slot, so that it does not play on over the picture.
    StopMediaPlayer(player);
    const QString shown =
        MakeThumbnail(thumbnail, fullPath, player, panel, picture) ? thumbnail : fullPath;
    if (!picture || fullPath.isEmpty() || !picture->GetPicture().LoadFromFile(shown)) {
      SetVisible(placeholder, true);
      return false;
    }
  } else if (!CaptureVideoThumbnail(fullPath, thumbnail, player, panel, picture)) {
    SetVisible(placeholder, true);
    StopMediaPlayer(player);
    return false;
  }
  SetVisible(placeholder, false);
  return true;
}

bool ClearMediaSlot(int slot, const kv::SlotPictures& pictures, const kv::SlotPlaceholders& placeholders,
                    const kv::SlotPlayers& players) {
  if (slot < 0 || slot > 2) return false;
  if (kv::MediaPlayer* player = players[slot]) {
    // Notifications keep their setting here; a closed player does not restart in any case, because
    // the restart requires an open file.
    player->Close();
    player->SetDisplay(nullptr);
    player->SetFileName(QString());
  }
  ClearPicture(pictures[slot]);
  SetVisible(placeholders[slot], true);
  return true;
}
