#pragma once

// TImageForm "画像/動画表示": shows a picture or plays a video at its own
// size, above every other window. The opener puts a picture into Image(),
// or a video file into MediaPlayer() with ImagePanel() as its display (and
// the video's size as the display rectangle), and shows the window, modally
// or not. Escape closes it; closing clears the picture and closes the
// player.

#include "MediaPlayer.h"
#include "ModalDialog.h"

class QMenu;

namespace kv {
class ImageBase;
}

class TImageForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TImageForm(QWidget* parent = nullptr);

  kv::ImageBase* Image() const { return image_; }
  QWidget* ImagePanel() const { return imagePanel_; }
  kv::MediaPlayer* MediaPlayer() { return &mediaPlayer_; }
  QMenu* PopupMenu() const { return popupMenu_; }

  // Copies the picture to the clipboard; tells the user when it cannot.
  void CopyToClipboard();

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int TitleHeight() const;
  void Clear();

  kv::ImageBase* image_ = nullptr;
  QWidget* imagePanel_ = nullptr;
  QMenu* popupMenu_ = nullptr;
  kv::MediaPlayer mediaPlayer_;
};

// The program's viewer "ImageForm", created on first use.
TImageForm* ImageForm();
