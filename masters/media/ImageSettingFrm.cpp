/*
 * Runs the window that chooses, edits and stores the picture or video of one goods slot. ShowSlot
 * loads the slot's stored file; opening, pasting, scanning, the camera and background removal then
 * put new content into the window. A filled imagePathEdit_ stands for the stored file, an empty
 * one for content not stored yet; NewPictureFormat says how a picture is to be encoded and origin_
 * which file it came from. Ok reads these to keep, store or detach, and tells CallerWindow. While
 * an external program runs, editing_ keeps the window from acting or closing.
 */
#include "ImageSettingFrm.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QHideEvent>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>

#include <utility>
#include <vector>

#include "BitBtn2.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "ExternalPrograms.h"
#include "FileChooser.h"
#include "FormPosition.h"
#include "GeneralSettings.h"
#include "GoodsPictures.h"
#include "ImageBase.h"
#include "ImageEditSettingFrm.h"
#include "ImageFrm.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MediaPrograms.h"
#include "MediaSlotCaller.h"
#include "MediaSlots.h"
#include "MediaTempFiles.h"
#include "MessageRoutines.h"
#include "PictureSources.h"
#include "ShellHelpers.h"
#include "TBaseEdit.h"

namespace {

const QString kNoMedia = QStringLiteral("画像/動画未設定");

// How often a new file in IMAGE is tried under a fresh name when another
// program took the name first.
constexpr int kStoreTries = 5;

// The hook lives in a function-local static, so it is constructed on first use whatever the order
// of static setup. CreateStoredFile calls it with the full path just before creating the file, and
// skips it when it is empty.
kv::StoredFileWriteHook& WriteHook() {
  static kv::StoredFileWriteHook hook;
  return hook;
}

// JPEG has no transparency: transparent parts become white, not black.
QImage OpaqueImage(const QImage& image) {
  if (!image.hasAlphaChannel()) return image;
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, image);
  return out;
}

// Encodes the image by a picture format code (2, 3 or 4).
bool WriteImageTo(QIODevice* device, const QImage& image, int format) {
  const char* name = format == 2 ? "bmp" : format == 3 ? "jpeg" : format == 4 ? "png" : nullptr;
  if (!name || image.isNull()) return false;
  QImageWriter writer(device, name);
  return writer.write(format == 3 ? OpaqueImage(image) : image);
}

bool CopyBytesTo(const QString& sourcePath, QFile& target) {
  QFile source(sourcePath);
  if (!source.open(QIODevice::ReadOnly)) return false;
  while (!source.atEnd()) {
    // Copies in pieces of 65536 bytes, so a long video never has to fit in memory: 150000 bytes go
    // as 65536, 65536 and 18928. A read error also yields an empty piece, which is why the error
    // is asked for, and a short write counts as failure.
    const QByteArray chunk = source.read(1 << 16);
    if (chunk.isEmpty() && source.error() != QFileDevice::NoError) return false;
    if (target.write(chunk) != chunk.size()) return false;
  }
  return source.error() == QFileDevice::NoError;
}

enum class WriteOutcome { Written, NameTaken, Failed };

// Creates a new file in IMAGE exclusively and fills it; a failed fill leaves
// no file behind.
WriteOutcome CreateStoredFile(const QString& fullPath, const std::function<bool(QFile&)>& fill) {
  if (fullPath.isEmpty()) return WriteOutcome::Failed;
  if (WriteHook()) WriteHook()(fullPath);
  QFile file(fullPath);
  // NewOnly makes the check for an existing file and the creation one step. A separate check would
  // leave a gap in which another program could create the file and have it overwritten.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    const QFileInfo info(fullPath);
    // exists() follows links and is false for a link whose target is gone, yet such a link still
    // occupies the name, so isSymLink is asked too.
    return info.exists() || info.isSymLink() ? WriteOutcome::NameTaken : WriteOutcome::Failed;
  }
  // The flush pushes buffered bytes out while the result can still be checked; without it a full
  // disk might show up only on closing.
  const bool filled = fill(file) && file.flush();
  file.close();
  if (!filled || file.error() != QFileDevice::NoError) {
    file.remove();
    return WriteOutcome::Failed;
  }
  return WriteOutcome::Written;
}

// A stored name with its file written, or empty: `noName` tells whether the
// store gave no name (LastPictureStoreError says why) or the write failed.
QString StoreNewFile(const QString& ext, const std::function<bool(QFile&)>& fill, bool& noName) {
  noName = false;
  // Only a taken name is worth another round, with a new name from the store. A missing name or a
  // failed write ends the loop at once. When all tries meet taken names, the result is empty with
  // noName false, so callers report it as a failed save.
  for (int i = 0; i < kStoreTries; ++i) {
    const QString name = StoreProjectPicture(ext);
    if (name.isEmpty()) {
      noName = true;
      return {};
    }
    switch (CreateStoredFile(ProjectImagePath(name), fill)) {
      case WriteOutcome::Written: return name;
      case WriteOutcome::Failed: return {};
      case WriteOutcome::NameTaken: break;
    }
  }
  return {};
}

void ShowPictureStoreError(QWidget* owner) {
  switch (LastPictureStoreError) {
    case 1: ShowErrorMessage(owner, "画像を保存する初期フォルダの作成に失敗しました。"); break;
    case 2: ShowErrorMessage(owner, "画像を保存するフォルダの一覧取得に失敗しました。"); break;
    case 3: ShowErrorMessage(owner, "画像を保存するフォルダの新規作成に失敗しました。"); break;
    default: ShowErrorMessage(owner, "画像を保存するフォルダが見つかりません。"); break;
  }
}

void ShowVideoStoreError(QWidget* owner) {
  switch (LastPictureStoreError) {
    case 1: ShowErrorMessage(owner, "動画を保存する初期フォルダの作成に失敗しました。"); break;
    case 2: ShowErrorMessage(owner, "動画を保存するフォルダの一覧取得に失敗しました。"); break;
    case 3: ShowErrorMessage(owner, "動画を保存するフォルダの新規作成に失敗しました。"); break;
    default: ShowErrorMessage(owner, "動画を保存するフォルダが見つかりません。"); break;
  }
}

// The local files copied to the clipboard: the URL list, else the desktop's
// copied-files list ("copy" or "cut", then one URL a line).
QStringList CopiedFiles(const QMimeData* mime) {
  QStringList files;
  if (!mime) return files;
  QList<QUrl> urls = mime->urls();
  if (urls.isEmpty()) {
    const QString special = QString::fromUtf8(mime->data(QStringLiteral("x-special/gnome-copied-files")));
    const QStringList lines = special.split(u'\n', Qt::SkipEmptyParts);
    // Starts at 1 because the first line is the verb: "copy" followed by two URL lines gives two
    // files. trimmed() drops a carriage return left at a line's end.
    for (int i = 1; i < lines.size(); ++i) urls << QUrl(lines[i].trimmed());
  }
  // A URL that is not a local file gives an empty string but still counts as an entry, so Paste
  // sees the true number of copied items.
  for (const QUrl& url : urls) files << url.toLocalFile();
  return files;
}

// The picture control of the window: a click shows it in the viewer, the
// right button opens the pop-up menu.
class SettingImage : public kv::ImageBase {
 public:
  SettingImage(QWidget* parent, std::function<void()> onClick, std::function<void(QPoint)> onMenu)
      : kv::ImageBase(parent), onClick_(std::move(onClick)), onMenu_(std::move(onMenu)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Letting go outside the control does not count as a click, so the user can back out by
    // sliding off the picture.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
  }
  void contextMenuEvent(QContextMenuEvent* event) override { onMenu_(event->globalPos()); }

 private:
  std::function<void()> onClick_;
  std::function<void(QPoint)> onMenu_;
};

}  // namespace

// Hands back the previous hook, so that a caller can put it back when done.
kv::StoredFileWriteHook kv::SetStoredFileWriteHook(StoredFileWriteHook hook) {
  return std::exchange(WriteHook(), std::move(hook));
}

TImageSettingForm::TImageSettingForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("ImageSettingForm"));
  setWindowTitle(QStringLiteral("商品画像/動画設定"));

  // Every button gets an object name, and SetBusy finds the buttons by these names: a renamed
  // button must be renamed in its list too. The action is a member function pointer, called on
  // this form.
  auto makeButton = [this](const char* name, const QString& caption, const QRect& geometry,
                           void (TImageSettingForm::*action)()) {
    auto* button = new TBitBtn2(this);
    button->setObjectName(QString::fromLatin1(name));
    button->SetCaption(caption);
    button->setGeometry(geometry);
    button->SetOnClick([this, action](QObject*) { (this->*action)(); });
    return button;
  };

  imagePathEdit_ = new TBaseEdit(this);
  imagePathEdit_->setObjectName(QStringLiteral("ImagePathEdit"));
  imagePathEdit_->setReadOnly(true);
  imagePathEdit_->setGeometry(8, 10, 436, 22);
  copyPathBtn_ = makeButton("CopyPathBtn", QStringLiteral("パスコピー"), {452, 8, 100, 26},
                            &TImageSettingForm::CopyPath);

  imagePanel_ = new QLabel(QStringLiteral("画像・動画未設定"), this);
  imagePanel_->setObjectName(QStringLiteral("ImagePanel"));
  imagePanel_->setAlignment(Qt::AlignCenter);
  imagePanel_->setFrameShape(QFrame::Panel);
  imagePanel_->setFrameShadow(QFrame::Sunken);
  imagePanel_->setGeometry(8, 42, 360, 320);

  popupMenu_ = new QMenu(this);
  popupMenu_->setObjectName(QStringLiteral("PopupMenu"));
  auto addMenu = [this](const char* name, const QString& caption, void (TImageSettingForm::*action)()) {
    QAction* item = popupMenu_->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    connect(item, &QAction::triggered, this, [this, action] { (this->*action)(); });
    return item;
  };
  addMenu("SaveFileMenu", QStringLiteral("ファイルへの保存(&S)"), &TImageSettingForm::SaveToFile);
  addMenu("CopyClipboardMenu", QStringLiteral("クリップボードにコピー(&C)"), &TImageSettingForm::CopyToClipboard);
  editMenu_ = addMenu("ImageEditMenu", QStringLiteral("画像の編集"), &TImageSettingForm::EditWithEditor);
  addMenu("PaintEditMenu", QStringLiteral("ペイントブラシで編集(&P)"), &TImageSettingForm::EditWithPaint);
  addMenu("ImageEditSettingMenu", QStringLiteral("画像編集ソフトの設定(&I)"), &TImageSettingForm::ShowEditorSettings);

  image_ = new SettingImage(
      imagePanel_, [this] { View(); },
      [this](QPoint at) {
        // There is nothing to save, copy or edit without a picture, so a playing video or an empty
        // slot gets no menu. PreparePopupMenu has to come before exec, since it decides whether
        // the editor's entry shows and what it says.
        if (editing_ || image_->GetPicture().IsEmpty()) return;
        PreparePopupMenu();
        popupMenu_->exec(at);
      });
  image_->setObjectName(QStringLiteral("Image"));
  image_->SetStretch(true);
  image_->SetProportional(true);
  image_->SetCenter(true);
  image_->setGeometry(imagePanel_->contentsRect());

  imgSettingBtn_ = makeButton("ImgSettingBtn", QStringLiteral("画像/動画を開く"), {380, 42, 172, 30},
                              &TImageSettingForm::OpenFile);
  pasteBtn_ = makeButton("PasteBtn", QStringLiteral("画像の貼り付け"), {380, 78, 172, 30}, &TImageSettingForm::Paste);
  scanerBtn_ = makeButton("ScanerBtn", QStringLiteral("スキャナから取込"), {380, 114, 172, 30}, &TImageSettingForm::Scan);
  webCameraBtn_ = makeButton("WEBCameraBtn", QStringLiteral("WEBカメラから取込"), {380, 150, 172, 30},
                             &TImageSettingForm::TakeCameraPicture);
  removeBackgroundBtn_ = makeButton("removeBackgroundBtn", QStringLiteral("背景除去"), {380, 186, 172, 30},
                                    &TImageSettingForm::RemoveBackground);
  imgReleaseBtn_ = makeButton("ImgReleaseBtn", QStringLiteral("画像/動画の解除"), {380, 222, 172, 30},
                              &TImageSettingForm::Release);
  viewBtn_ = makeButton("ViewBtn", QStringLiteral("原寸表示"), {380, 258, 172, 30}, &TImageSettingForm::View);
  okBtn_ = makeButton("OkBtn", QStringLiteral("OK"), {380, 332, 84, 30}, &TImageSettingForm::Ok);
  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->setGeometry(468, 332, 84, 30);
  cancelBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  for (TBitBtn2* button : {copyPathBtn_, imgSettingBtn_, pasteBtn_, scanerBtn_, webCameraBtn_, removeBackgroundBtn_,
                           imgReleaseBtn_, viewBtn_, okBtn_, cancelBtn_})
    StyleButton(button);
  StyleBaseEdit(imagePathEdit_);
  StyleForm(this);
}

// The body runs before the child widgets are destroyed, so the player stops while the panel it
// draws on still exists.
TImageSettingForm::~TImageSettingForm() { StopMediaPlayer(&mediaPlayer_); }

void TImageSettingForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  ShowSlot();
}

void TImageSettingForm::setVisible(bool visible) {
  // A move by the title bar is the window system's, which Qt does not count
  // as placing the window: each show would place it anew.
  if (visible && !isVisible() && !lastBounds_.isNull()) {
    // lastBounds_ is null until the first hide, so the first show keeps the default placement.
    // Later ones return to where the user left the window, fitted in case the screens have
    // changed.
    const QRect fitted = kv::FitIntoScreen(lastBounds_, this);
    resize(fitted.size());
    move(fitted.topLeft());
  }
  kv::ModalDialog::setVisible(visible);
}

void TImageSettingForm::hideEvent(QHideEvent* event) {
  // A spontaneous hide comes from the window system, such as minimising; only a hide by the
  // program records the place to return to.
  if (!event->spontaneous()) lastBounds_ = QRect(pos(), size());
  kv::ModalDialog::hideEvent(event);
}

// Without EditAllowed the window becomes a viewer: what changes the slot is disabled and OK
// disappears, while the path can still be read and copied.
void TImageSettingForm::ApplyEditState() {
  for (TBitBtn2* button : {imgSettingBtn_, imgReleaseBtn_, pasteBtn_, scanerBtn_, webCameraBtn_, removeBackgroundBtn_})
    button->SetEnabled(EditAllowed);
  okBtn_->setVisible(EditAllowed);
  imagePathEdit_->setEnabled(true);
  copyPathBtn_->SetEnabled(true);
}

// The extension of the stored name decides the route, and whatever is not a picture is played as a
// video. Each route first removes what the other one showed, because the window is reused for slot
// after slot. The path is filled in even when the file cannot be loaded, so OK still keeps the
// stored name.
void TImageSettingForm::ShowSlot() {
  ApplyEditState();
  if (!SlotStoredName.isEmpty()) {
    SetCaption(QString());
    const QString full = ProjectImagePath(SlotStoredName);
    const QString ext = kv::ExtOfPath(SlotStoredName);
    if (MediaKindOfExt(ext) == 1) {
      StopMediaPlayer(&mediaPlayer_);
      if (!LoadPictureFile(full)) ClearPicture();
      imagePathEdit_->setText(full);
      NewPictureFormat = PictureFormatOfExt(ext);
    } else {
      ClearPicture();
      PlayVideo(full);
      imagePathEdit_->setText(full);
    }
    return;
  }
  StopMediaPlayer(&mediaPlayer_);
  ClearPicture();
  imagePathEdit_->clear();
  SetCaption(kNoMedia);
}

void TImageSettingForm::SetCaption(const QString& caption) { imagePanel_->setText(caption); }

void TImageSettingForm::ClearPicture() {
  image_->GetPicture().Clear();
  origin_ = {};
}

// Loads into a local picture first, so a failed load leaves the shown picture and its origin_
// untouched. The size and time noted here let PictureUnchangedFromFile tell later whether the file
// still holds what is shown.
bool TImageSettingForm::LoadPictureFile(const QString& path) {
  kv::Picture picture;
  if (!picture.LoadFromFile(path)) return false;
  image_->SetPicture(picture);
  const QFileInfo info(path);
  origin_ = {info.absoluteFilePath(), info.size(), info.lastModified()};
  return true;
}

// These pixels come from no file, so origin_ is emptied and StorePicture has to encode them.
void TImageSettingForm::SetPictureImage(const QImage& image, kv::GraphicKind kind) {
  image_->GetPicture().SetImage(image, kind);
  origin_ = {};
}

bool TImageSettingForm::PlayVideo(const QString& path) {
  if (PlayVideoMuted(path, &mediaPlayer_, imagePanel_, image_)) return true;
  StopMediaPlayer(&mediaPlayer_);
  return false;
}

// True only while the source file can stand in for the shown picture byte for byte. It must still
// exist with the noted size and time, and its extension must match NewPictureFormat: a .jpg (3)
// does not match code 4, so such a picture is encoded anew.
bool TImageSettingForm::PictureUnchangedFromFile() const {
  if (origin_.path.isEmpty()) return false;
  const QFileInfo info(origin_.path);
  return info.isFile() && info.size() == origin_.size && info.lastModified() == origin_.modified &&
         PictureFormatOfExt(kv::ExtOfPath(origin_.path)) == NewPictureFormat;
}

void TImageSettingForm::OpenFile() {
  if (editing_) return;
  kv::FileRequest request;
  request.parent = this;
  request.filter = QStringLiteral(
      "すべてのファイル (*.bmp *.jpg *.jpeg *.png *.avi *.wmv);;"
      "すべての画像ファイル(*.jpg *.jpeg *.png *.bmp);;"
      "すべての動画ファイル (*.avi *.wmv);;"
      "BMP イメージファイル (*.bmp);;"
      "JPEG イメージファイル (*.jpg *.jpeg);;"
      "PNGイメージファイル (*.png);;"
      "AVI動画ファイル(*.avi);;"
      "WMV動画ファイル(*.wmv)");
  const QString file = kv::ChooseOpenFile(request);
  if (file.isEmpty()) return;
  const QString ext = kv::ExtOfPath(file);
  if (MediaKindOfExt(ext) == 2) {
    ClearPicture();
    imagePathEdit_->clear();
    SetCaption(QString());
    if (!PlayVideo(file)) {
      SetCaption(kNoMedia);
      ShowErrorMessage(this, "動画の取り込みに失敗しました");
    }
    return;
  }
  // The path is cleared only after a successful load. From then on OK stores the chosen file as a
  // new one instead of keeping the slot's old name.
  StopMediaPlayer(&mediaPlayer_);
  if (!LoadPictureFile(file)) {
    SetCaption(kNoMedia);
    ShowErrorMessage(this, "写真の取り込みに失敗しました");
    return;
  }
  imagePathEdit_->clear();
  SetCaption(QString());
  NewPictureFormat = PictureFormatOfExt(ext);
}

void TImageSettingForm::Paste() {
  if (editing_) return;
  SetCaption(kNoMedia);
  StopMediaPlayer(&mediaPlayer_);
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  // Image data comes before a file list: when the clipboard offers both, the pixels win and are
  // later stored as PNG.
  if (mime && mime->hasImage()) {
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    if (image.isNull()) {
      ShowErrorMessage(this, "画像の貼り付けに失敗しました。対応可能な画像形式はBMP,JPEG,PNG形式です");
    } else {
      SetPictureImage(image, kv::GraphicKind::Png);
      NewPictureFormat = 4;
    }
    SlotStoredName.clear();
    imagePathEdit_->clear();
    SetCaption(QString());
    return;
  }
  const QStringList files = CopiedFiles(mime);
  if (!files.isEmpty()) {
    if (files.size() != 1) {
      ShowErrorMessage(this, "コピーする画像ファイルは一つにしてください");
      return;
    }
    if (!LoadPictureFile(files.first())) {
      ShowErrorMessage(this, "画像の貼り付けに失敗しました。対応可能な画像形式はBMP,JPEG,PNG形式です");
      return;
    }
    NewPictureFormat = PictureFormatOfExt(kv::ExtOfPath(files.first()));
    SlotStoredName.clear();
    imagePathEdit_->clear();
    SetCaption(QString());
    return;
  }
  ShowErrorMessage(this, "画像がクリップボードに存在しません");
}

void TImageSettingForm::Scan() {
  if (editing_) return;
  SetCaption(kNoMedia);
  StopMediaPlayer(&mediaPlayer_);
  const kv::SourcePicture scanned = kv::RunScannerSource(this);
  // Only a taken picture clears the path and so becomes what OK stores. NoPicture empties the
  // picture control, while Unchanged leaves it as it was.
  switch (scanned.outcome) {
    case kv::SourcePicture::Taken:
      SetPictureImage(scanned.image, kv::GraphicKind::Bitmap);
      NewPictureFormat = 2;
      // The scanned picture is what OK stores, not the stored one.
      imagePathEdit_->clear();
      SetCaption(QString());
      break;
    case kv::SourcePicture::NoPicture: ClearPicture(); break;
    case kv::SourcePicture::Unchanged: break;
  }
}

void TImageSettingForm::TakeCameraPicture() {
  if (editing_) return;
  SetCaption(kNoMedia);
  StopMediaPlayer(&mediaPlayer_);
  const kv::SourcePicture taken = kv::RunCameraSource(this);
  // Any other outcome leaves the picture and the path alone, so OK still keeps the stored file.
  if (taken.outcome != kv::SourcePicture::Taken) return;
  SetPictureImage(taken.image, kv::GraphicKind::Bitmap);
  NewPictureFormat = 2;
  imagePathEdit_->clear();
  SetCaption(QString());
}

// Changes the window only. The slot loses its media when Ok then finds no path, no picture and no
// file in the player; Cancel leaves it attached.
void TImageSettingForm::Release() {
  if (editing_) return;
  StopMediaPlayer(&mediaPlayer_);
  ClearPicture();
  imagePathEdit_->clear();
  SetCaption(kNoMedia);
}

void TImageSettingForm::RemoveBackground() {
  if (editing_) return;
  const int format = PictureFormatOfGraphic(image_->GetPicture());
  if (format == 0) {
    ShowErrorMessage(this, "画像が設定されていません。\n処理を中止します。");
    return;
  }
  QString ext;
  if (format == 1 || !PictureFormatExt(format, ext)) {
    ShowErrorMessage(this, "画像形式が不正です(bmp,jpeg,png以外)。\n処理を中止します。");
    return;
  }
  QFile inputFile;
  const QString input = kv::CreateMediaTempFile(ext, inputFile);
  // The flush and close come before the dialog is shown, because it reads the picture from this
  // path and must find it complete. The && chain stops at the first failure, so nothing is written
  // when no temporary file could be made.
  const bool written = !input.isEmpty() && WriteImageTo(&inputFile, image_->GetPicture().Image(), format) &&
                       inputFile.flush();
  inputFile.close();
  if (!written) {
    if (!input.isEmpty()) QFile::remove(input);
    ShowErrorMessage(this, "画像の保存に失敗しました");
    return;
  }
  QString result;
  if (ShowRemoveBackgroundDialog(input, result) == kv::mrOk) {
    NewPictureFormat = 4;
    imagePathEdit_->clear();
    SetCaption(QString());
    if (!LoadPictureFile(result)) ShowErrorMessage(this, "画像の読み込みに失敗しました。\n処理を中止します。");
    // The result file is deleted below. If origin_ kept pointing at it, the picture would be tied
    // to a file that is gone.
    origin_ = {};
  }
  // Reached whether the dialog was accepted or cancelled, so neither temporary file outlives the
  // call.
  QFile::remove(input);
  if (!result.isEmpty() && QFileInfo::exists(result)) QFile::remove(result);
}

void TImageSettingForm::CopyPath() { QApplication::clipboard()->setText(imagePathEdit_->text()); }

// A video moves to the viewer and back. This window's player closes first, so the file is never
// open in both, and it is opened again once the viewer has closed, which starts the video from a
// fresh open.
void TImageSettingForm::View() {
  if (editing_) return;
  TImageForm* viewer = ImageForm();
  if (mediaPlayer_.IsOpen() && !mediaPlayer_.GetFileName().isEmpty()) {
    const QString file = mediaPlayer_.GetFileName();
    mediaPlayer_.Close();
    kv::MediaPlayer* player = viewer->MediaPlayer();
    player->SetFileName(file);
    if (player->Open()) {
      QSize size = player->VideoSize();
      // Without a known video size the viewer falls back to the size of this window's panel. The
      // rectangle must be set before exec, because the viewer sizes itself from it when shown.
      if (size.isEmpty()) size = imagePanel_->contentsRect().size();
      player->SetDisplayRect(QRect(QPoint(0, 0), size));
      player->SetDisplay(viewer->ImagePanel());
      player->Play();
      MuteMediaPlayer(player);
      viewer->exec();
    } else {
      StopMediaPlayer(player);
    }
    if (mediaPlayer_.Open()) {
      mediaPlayer_.SetDisplayRect(imagePanel_->contentsRect());
      mediaPlayer_.Play();
      MuteMediaPlayer(&mediaPlayer_);
    }
    return;
  }
  // The viewer takes any file name in its player as a sign to lay out a video, so the name must be
  // empty before a picture is shown.
  viewer->MediaPlayer()->SetFileName(QString());
  if (image_->GetPicture().IsEmpty()) return;
  viewer->Image()->SetPicture(image_->GetPicture());
  viewer->exec();
}

// Reads the setting anew for each opening, so a change made in the settings window shows at once.
// It also fills ImageEditorPath, which EditWithEditor relies on. The entry appears only when both
// name and path are set.
void TImageSettingForm::PreparePopupMenu() {
  LoadImageEditorSetting(ImageEditorName, ImageEditorPath);
  const bool withEditor = !ImageEditorName.isEmpty() && !ImageEditorPath.isEmpty();
  editMenu_->setVisible(withEditor);
  if (withEditor) editMenu_->setText(QStringLiteral("「") + ImageEditorName + QStringLiteral("」で編集(&E)"));
}

void TImageSettingForm::SaveToFile() {
  if (editing_ || image_->GetPicture().IsEmpty()) return;
  if (AskYesNo(this, "画像をJpegファイルに保存します、よろしいですか") != kv::kAnswerYes) return;
  kv::FileRequest request;
  request.parent = this;
  request.filter = QStringLiteral("JPEG イメージファイル (*.jpg)");
  request.defaultSuffix = QStringLiteral("jpg");
  QString path = kv::ChooseSaveFile(request);
  if (path.isEmpty()) return;
  // The content is JPEG whatever was typed, so the name must say so: "photo.png" becomes
  // "photo.png.jpg", while "photo.JPG" is left alone.
  if (!path.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)) path += QStringLiteral(".jpg");
  QImageWriter writer(path, "jpeg");
  if (!writer.write(OpaqueImage(image_->GetPicture().Image())))
    ShowErrorMessage(this, "画像の保存に失敗しました");
}

void TImageSettingForm::CopyToClipboard() {
  QClipboard* clipboard = QApplication::clipboard();
  if (image_->GetPicture().IsEmpty() || !clipboard) {
    ShowErrorMessage(this, "画像のクリップボードへのコピーに失敗しました");
    return;
  }
  clipboard->setImage(image_->GetPicture().Image());
}

void TImageSettingForm::EditWithEditor() { EditWith(ImageEditorPath, kv::ExternalProgram::PictureEditor); }

void TImageSettingForm::EditWithPaint() { EditWith(kv::PaintProgram(), kv::ExternalProgram::PaintProgram); }

void TImageSettingForm::ShowEditorSettings() {
  if (editing_) return;
  ImageEditSettingForm()->exec();
}

// Each button's state is kept in a property on the way in and restored on the way out. Enabling
// them all instead would unlock buttons that ApplyEditState had disabled. Calls must come in
// pairs, true and then false: a second true would record the disabled state as the one to restore.
void TImageSettingForm::SetBusy(bool busy) {
  static const char* const kButtons[] = {"CopyPathBtn", "ImgSettingBtn", "PasteBtn", "ScanerBtn", "WEBCameraBtn",
                                         "removeBackgroundBtn", "ImgReleaseBtn", "ViewBtn", "OkBtn", "CancelBtn"};
  editing_ = busy;
  for (const char* name : kButtons) {
    auto* button = findChild<TBitBtn2*>(QString::fromLatin1(name));
    if (!button) continue;
    if (busy) {
      button->setProperty("enabledBeforeEdit", button->GetEnabled());
      button->SetEnabled(false);
    } else {
      button->SetEnabled(button->property("enabledBeforeEdit").toBool());
    }
  }
  popupMenu_->setEnabled(!busy);
}

void TImageSettingForm::EditWith(const QString& program, kv::ExternalProgram which) {
  if (editing_ || image_->GetPicture().IsEmpty()) return;
  QString file = imagePathEdit_->text();
  // A stored file is edited in place. Content without a path has no file to hand over, so the
  // program gets a temporary JPEG copy, and the result is taken back as format 3.
  const bool temporary = file.isEmpty();
  if (temporary) {
    QFile copy;
    file = kv::CreateMediaTempFile(QStringLiteral(".jpg"), copy);
    const bool written = !file.isEmpty() && WriteImageTo(&copy, image_->GetPicture().Image(), 3) && copy.flush();
    copy.close();
    if (!written) {
      if (!file.isEmpty()) QFile::remove(file);
      ShowErrorMessage(this, "画像の保存に失敗しました");
      return;
    }
  }
  const QFileInfo before(file);
  // The values are taken out before the program runs, and a new QFileInfo is made afterwards,
  // because QFileInfo caches what it has read and would go on reporting the old state.
  const qint64 sizeBefore = before.size();
  const QDateTime modifiedBefore = before.lastModified();

  // editing_ must be set before the wait: the action methods, closeEvent and done all test it, and
  // so leave the picture alone until the program has ended.
  SetBusy(true);
  const bool started = RunAndWait(program, {file});
  SetBusy(false);

  if (!started) {
    if (temporary) QFile::remove(file);
    kv::ReportProgramNotStarted(this, which, program);
    return;
  }
  SetCaption(QString());
  const bool loaded = LoadPictureFile(file);
  if (!loaded) ShowErrorMessage(this, "写真の取り込みに失敗しました");
  if (temporary) {
    QFile::remove(file);
    // The temporary file is gone, so the picture must not claim it as its source; StorePicture
    // will encode the pixels.
    origin_ = {};
    if (loaded) NewPictureFormat = 3;
    return;
  }
  // The slots show the stored file's thumbnail: an edited file gets a new one
  // when it is next shown.
  const QFileInfo after(file);
  if (after.size() != sizeBefore || after.lastModified() != modifiedBefore) {
    const QString thumbnail = ThumbnailPathOf(file);
    if (!thumbnail.isEmpty()) QFile::remove(thumbnail);
  }
}

void TImageSettingForm::Attach(const QString& storedName) {
  if (CallerWindow) CallerWindow->AttachMedia(SlotIndex, storedName);
}

// Decides in a fixed order. A path means the stored file is still the slot's media, so its name is
// attached again and nothing is copied. Otherwise a picture is stored as a new file, a video in
// the player likewise, and with neither the slot is detached. The path has to be tested first,
// because a stored picture also fills the picture control.
void TImageSettingForm::Ok() {
  if (editing_) return;
  if (!imagePathEdit_->text().isEmpty()) {
    StopMediaPlayer(&mediaPlayer_);
    // The second question is asked only after a failed attach; a caller that does not want the
    // window kept open gets it closed with OK all the same.
    if (CallerWindow && !CallerWindow->AttachMedia(SlotIndex, SlotStoredName) &&
        CallerWindow->KeepsSettingOpenOnAttachFailure())
      return;  // the caller has told the user
    SetModalResult(kv::mrOk);
    return;
  }
  if (image_->GetPicture().IsEmpty()) {
    if (mediaPlayer_.GetFileName().isEmpty()) {
      if (CallerWindow) CallerWindow->DetachMedia(SlotIndex);
      SetModalResult(kv::mrOk);
      return;
    }
    StoreVideo();
    return;
  }
  StorePicture();
}

// The player goes on until the copy has succeeded, so after a failure the video is still there for
// another try. The source name is taken first, before the player is stopped.
void TImageSettingForm::StoreVideo() {
  const QString source = mediaPlayer_.GetFileName();
  bool noName = false;
  const QString name =
      StoreNewFile(kv::ExtOfPath(source), [&source](QFile& target) { return CopyBytesTo(source, target); }, noName);
  if (name.isEmpty()) {
    if (noName)
      ShowVideoStoreError(this);
    else
      ShowErrorMessage(this, "動画の保存に失敗しました");
    return;
  }
  StopMediaPlayer(&mediaPlayer_);
  Attach(name);
  SetModalResult(kv::mrOk);
}

void TImageSettingForm::StorePicture() {
  QString ext;
  if (!PictureFormatExt(NewPictureFormat, ext)) {
    ShowPictureStoreError(this);
    return;
  }
  // StoreNewFile may call fill once per try, so it holds its own copies of the path or image and
  // can start from the beginning each time.
  std::function<bool(QFile&)> fill;
  if (PictureUnchangedFromFile()) {
    // The file's own bytes: a JPEG loses nothing by being stored.
    const QString source = origin_.path;
    fill = [source](QFile& target) { return CopyBytesTo(source, target); };
  } else {
    const QImage image = image_->GetPicture().Image();
    const int format = NewPictureFormat;
    fill = [image, format](QFile& target) { return WriteImageTo(&target, image, format); };
  }
  bool noName = false;
  const QString name = StoreNewFile(ext, fill, noName);
  if (name.isEmpty()) {
    if (noName)
      ShowPictureStoreError(this);
    else
      ShowErrorMessage(this, "画像の保存に失敗しました");
    return;
  }
  Attach(name);
  SetModalResult(kv::mrOk);
}

// The close is refused here as well as in done, so the window cannot vanish while EditWith still
// waits inside it.
void TImageSettingForm::closeEvent(QCloseEvent* event) {
  if (editing_) {
    event->ignore();
    return;
  }
  kv::ModalDialog::closeEvent(event);
}

void TImageSettingForm::done(int result) {
  // The editor is still working on the picture.
  if (editing_) return;
  StopMediaPlayer(&mediaPlayer_);
  // Looks the viewer up by name, because ImageForm() would create one just to close it.
  if (QWidget* viewer = FindFormByName(QStringLiteral("ImageForm")); viewer && viewer->isVisible()) viewer->close();
  kv::ModalDialog::done(result);
}

// The single window keeps its state between openings, such as lastBounds_, which is why ShowSlot
// has to set up the content afresh on show.
TImageSettingForm* ImageSettingForm() {
  static QPointer<TImageSettingForm> form;
  if (!form) {
    form = new TImageSettingForm();
    kv::RegisterApplicationWindow(form);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
