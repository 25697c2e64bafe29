#pragma once

// TImageSettingForm "商品画像/動画設定": sets, replaces, edits or clears one
// picture slot of a stock item or goods master. The new content comes from
// a file, the clipboard, the scanner, the web camera, the paint program or
// the configured picture editor, or the background remover; OK stores it in
// the project's IMAGE folder and reports the stored name to the calling
// window (kv::MediaSlotCaller), Cancel reports nothing.
//
// The caller sets EditAllowed, SlotStoredName, SlotIndex and CallerWindow,
// stops a video playing in its own slot and shows the window modally.
//
// New files in IMAGE are created exclusively: a name another running copy
// took in the meantime is never overwritten, another name is asked for.
// While an editor program runs, the window's buttons and menus are disabled
// and it cannot be closed.

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

#include "ExternalPrograms.h"
#include "MediaPlayer.h"
#include "ModalDialog.h"
#include "Picture.h"

class QLabel;
class QMenu;
class QAction;
class TBaseEdit;
class TBitBtn2;

namespace kv {
class ImageBase;
class MediaSlotCaller;
}  // namespace kv

class TImageSettingForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TImageSettingForm(QWidget* parent = nullptr);
  ~TImageSettingForm() override;

  // Set by the caller before the show.
  bool EditAllowed = false;
  QString SlotStoredName;
  int SlotIndex = 0;
  kv::MediaSlotCaller* CallerWindow = nullptr;

  // The format code of the picture shown when it is not the stored one
  // (decides the extension OK stores it under). Kept between shows.
  int NewPictureFormat = 0;
  // The picture editor's settings as read when the pop-up menu last opened.
  QString ImageEditorName;
  QString ImageEditorPath;

  // The sources and commands of the window's buttons and menu.
  void OpenFile();
  void Paste();
  void Scan();
  void TakeCameraPicture();
  void Release();
  void RemoveBackground();
  void CopyPath();
  void View();
  void SaveToFile();
  void CopyToClipboard();
  void EditWithEditor();
  void EditWithPaint();
  void ShowEditorSettings();
  void Ok();

  // Reads the editor settings and fits the menu to them, as before the menu
  // opens.
  void PreparePopupMenu();
  QMenu* PopupMenu() const { return popupMenu_; }
  kv::ImageBase* Image() const { return image_; }
  kv::MediaPlayer* MediaPlayer() { return &mediaPlayer_; }
  // Whether an editor program is running on the picture.
  bool IsEditing() const { return editing_; }

  void done(int result) override;
  // From the second show on, the window opens where it was last closed,
  // fitted into the screen's working area.
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Where a picture was read from, to store it unchanged by its bytes.
  struct Origin {
    QString path;
    qint64 size = -1;
    QDateTime modified;
  };

  void ShowSlot();
  void ApplyEditState();
  void SetCaption(const QString& caption);
  void ClearPicture();
  bool LoadPictureFile(const QString& path);
  void SetPictureImage(const QImage& image, kv::GraphicKind kind);
  bool PlayVideo(const QString& path);
  void EditWith(const QString& program, kv::ExternalProgram which);
  void SetBusy(bool busy);
  bool PictureUnchangedFromFile() const;
  void StoreVideo();
  void StorePicture();
  void Attach(const QString& storedName);

  TBaseEdit* imagePathEdit_ = nullptr;
  TBitBtn2* copyPathBtn_ = nullptr;
  QLabel* imagePanel_ = nullptr;
  kv::ImageBase* image_ = nullptr;
  TBitBtn2* imgSettingBtn_ = nullptr;
  TBitBtn2* pasteBtn_ = nullptr;
  TBitBtn2* scanerBtn_ = nullptr;
  TBitBtn2* webCameraBtn_ = nullptr;
  TBitBtn2* removeBackgroundBtn_ = nullptr;
  TBitBtn2* imgReleaseBtn_ = nullptr;
  TBitBtn2* viewBtn_ = nullptr;
  TBitBtn2* okBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
  QMenu* popupMenu_ = nullptr;
  QAction* editMenu_ = nullptr;
  kv::MediaPlayer mediaPlayer_;
  Origin origin_;
  bool editing_ = false;
  // The frame's place and size when the window was last hidden (null
  // before the first show).
  QRect lastBounds_;
};

// The program's "ImageSettingForm", created on first use.
TImageSettingForm* ImageSettingForm();

namespace kv {

// Called with the full path of every new picture or video file just before
// it is created in IMAGE. Tests take the name there, as another running copy
// could. Returns the previous function; an empty one removes it.
using StoredFileWriteHook = std::function<void(const QString& fullPath)>;
StoredFileWriteHook SetStoredFileWriteHook(StoredFileWriteHook hook);

}  // namespace kv
