#pragma once

// Showing stored pictures and videos in the picture slots of a window.
//
// A window with slots owns, for each of its three slots (0, 1, 2), a picture
// control, a placeholder shown while the slot is empty, a media player and
// the panel a video is shown in. The slot operations take these as four
// arrays of three. Every video plays muted and starts again at its end.
// None of these operations shows a message: they report false and the
// window tells the user.

#include <QString>
#include <array>

class QWidget;

namespace kv {
class ImageBase;
class MediaPlayer;

using SlotPictures = std::array<ImageBase*, 3>;
using SlotPlaceholders = std::array<QWidget*, 3>;
using SlotPlayers = std::array<MediaPlayer*, 3>;
using SlotPanels = std::array<QWidget*, 3>;

// How long a video capture waits for the first frame, in milliseconds.
inline constexpr int kCaptureWaitMs = 2000;
}  // namespace kv

// Closes the player and clears its file name; when it had a display, the
// display is detached and repainted and notifications are switched off.
void StopMediaPlayer(kv::MediaPlayer* player);

// Clears the picture control, opens the video in the player, shows it over
// the whole display control, switches notifications on (so that it plays
// again at its end), plays and mutes. False when the player cannot open it.
bool PlayVideoMuted(const QString& videoPath, kv::MediaPlayer* player, QWidget* display,
                    kv::ImageBase* picture);

// As PlayVideoMuted, with the display and notifications set before the file
// is opened. False without touching anything when the file does not exist,
// false when the player reports an error.
bool PlayVideoIfExists(const QString& videoPath, kv::MediaPlayer* player, QWidget* display,
                       kv::ImageBase* picture);

// Keeps the player silent.
void MuteMediaPlayer(kv::MediaPlayer* player);

// Starts the video muted in the panel and writes its first frame, scaled to
// the thumbnail size, as JPEG at the thumbnail path (replacing a file
// there). Waits, bounded and with events processed, for the first frame or
// an error: false on an error; when neither came in time the result is true
// and the thumbnail is written when the first frame arrives.
bool CaptureVideoThumbnail(const QString& videoPath, const QString& thumbnailPath,
                           kv::MediaPlayer* player, QWidget* panel, kv::ImageBase* picture);

// Shows a stored picture (its thumbnail, made when missing, or else the
// whole picture) or starts a stored video in a slot. False for a slot
// outside 0 to 2 (nothing changes) or when it cannot be shown (the
// placeholder is shown then); true hides the placeholder.
bool ShowMediaInSlot(int slot, const QString& storedName, const kv::SlotPictures& pictures,
                     const kv::SlotPlaceholders& placeholders, const kv::SlotPlayers& players,
                     const kv::SlotPanels& panels);

// Empties a slot: closes its player, detaches its display, clears its file
// name and the picture, shows the placeholder. False for a slot outside 0
// to 2.
bool ClearMediaSlot(int slot, const kv::SlotPictures& pictures, const kv::SlotPlaceholders& placeholders,
                    const kv::SlotPlayers& players);
