// The picture and video slots of the receiving panel: display from the
// stored names, attach and release, the slot menus and the viewer.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>

#include "GoodsPictures.h"
#include "ImageBase.h"
#include "ImageFrm.h"
#include "ImageSettingFrm.h"
#include "MediaPlayer.h"
#include "MediaSlots.h"
#include "MessageRoutines.h"
#include "ModalDialog.h"
#include "Picture.h"
#include "TextHelpers.h"
#include "WarehousingFrm.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

struct Box {
  int width;
  int height;
};
// ViewImageMenuClick indexes this table with the number of the chosen menu entry, so the order
// must match ViewImageMenus. Entry 0 is the actual size view, which skips scaling and never reads
// its zeros.
constexpr Box kBoxes[] = {{0, 0}, {640, 480}, {800, 600}, {1024, 768}};

}  // namespace

// Shrinks a size to fit the box in proportion and never enlarges it; a size that already fits, or
// has a side of zero or less, comes back unchanged. 1000x2000 into 800x600 compares 1000*600 with
// 800*2000, so the height decides and the result is 300x600.
QSize kv::FitIntoBox(int w, int h, int boxWidth, int boxHeight) {
  if (w <= 0 || h <= 0 || (w <= boxWidth && h <= boxHeight)) return QSize(w, h);
  // The products below are formed in 64 bits, because two large int sides multiplied could
  // overflow an int.
  const long long lw = w, lh = h, bw = boxWidth, bh = boxHeight;
  // When just one side is too long, that side sets the scale. When both are, the cross products
  // compare the two ratios without division; a tie, such as 1600x1200 into 640x480, goes to the
  // width and gives exactly 640x480.
  bool widthDecides = lw > bw;
  if (lw > bw && lh > bh) widthDecides = lw * bh >= bw * lh;
  if (widthDecides) return QSize(boxWidth, int(lh * bw / lw));
  return QSize(int(lw * bh / lh), boxHeight);
}

// Builds two menus that serve all three slots. No action knows its slot: the handlers read
// menuSlot_, which PhotoImageMouseDown sets before a menu opens.
void TWarehousingForm::BuildSlotMenus() {
  PhotoPopupMenu = new QMenu(this);
  PhotoPopupMenu->setObjectName(QStringLiteral("PhotoPopupMenu"));
  auto add = [](QMenu* menu, const char* name, const char* caption) {
    QAction* a = menu->addAction(U(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  StockImageSettingMenu = add(PhotoPopupMenu, "StockImageSettingMenu", "商品画像/動画設定");
  PhotoPopupMenu->addSeparator();
  ImagePathCopyMenu = add(PhotoPopupMenu, "ImagePathCopyMenu", "画像ファイルパスのコピー");
  ReleaseImageMenu = add(PhotoPopupMenu, "ReleaseImageMenu", "画像の解除");
  PhotoPopupMenu->addSeparator();
  ViewImageMenus[0] = add(PhotoPopupMenu, "ViewImageMenu", "写真を原寸大で見る");
  ViewImageMenus[1] = add(PhotoPopupMenu, "ViewImage640_480_Menu", "写真を640x480以内で見る");
  ViewImageMenus[2] = add(PhotoPopupMenu, "ViewImage800_600_Menu", "写真を800x600以内で見る");
  ViewImageMenus[3] = add(PhotoPopupMenu, "ViewImage1024_768_Menu", "写真を1024x768以内で見る");
  MoviePopupMenu = new QMenu(this);
  MoviePopupMenu->setObjectName(QStringLiteral("MoviePopupMenu"));
  StockMovieSettingMenu = add(MoviePopupMenu, "StockMovieSettingMenu", "商品画像/動画設定");
  MoviePopupMenu->addSeparator();
  MoviePathCopyMenu = add(MoviePopupMenu, "MoviePathCopyMenu", "動画ファイルパスのコピー");
  ReleaseMovieMenu = add(MoviePopupMenu, "ReleaseMovieMenu", "動画の解除");
  MoviePopupMenu->addSeparator();
  ViewMovieMenu = add(MoviePopupMenu, "ViewMovieMenu", "動画を原寸大で見る");

  // The lambdas capture this and read menuSlot_ when triggered, so they act on the slot the menu
  // was last prepared for, not on its value at connection time.
  for (QAction* a : {StockImageSettingMenu, StockMovieSettingMenu})
    connect(a, &QAction::triggered, this, [this] { PhotoImageClick(menuSlot_); });
  for (QAction* a : {ImagePathCopyMenu, MoviePathCopyMenu})
    connect(a, &QAction::triggered, this, [this] { ImagePathCopyMenuClick(); });
  for (QAction* a : {ReleaseImageMenu, ReleaseMovieMenu})
    connect(a, &QAction::triggered, this, [this] { ReleaseImageMenuClick(); });
  // Here i is captured by value, since it is the box index handed to ViewImageMenuClick and must
  // outlive the loop.
  for (int i = 0; i < 4; ++i)
    connect(ViewImageMenus[std::size_t(i)], &QAction::triggered, this, [this, i] { ViewImageMenuClick(i); });
  connect(ViewMovieMenu, &QAction::triggered, this, [this] { ViewMovieMenuClick(); });
  // The slots' mouse events reach the panel only through this filter; eventFilter finds the slot
  // by comparing the watched object with PhotoImages.
  for (std::size_t i = 0; i < 3; ++i) {
    PhotoImages[i]->setProperty("Tag", int(i));
    PhotoImages[i]->installEventFilter(this);
  }
}

// Handlers are tried in a fixed order: the trade name list, then key presses, then the three
// slots. Returning true consumes the event, so a later handler sees only what the earlier ones
// declined.
bool TWarehousingForm::eventFilter(QObject* watched, QEvent* event) {
  if (TradeNameListMouseDown(watched, event)) return true;
  if (event->type() == QEvent::KeyPress) {
    auto* edit = qobject_cast<QWidget*>(watched);
    // Key presses are taken only from widgets inside this panel; those of other watched objects go
    // on to the base class.
    if (edit && isAncestorOf(edit) && EditKeyDown(edit, static_cast<QKeyEvent*>(event))) return true;
  }
  for (int i = 0; i < 3; ++i) {
    if (watched != PhotoImages[std::size_t(i)]) continue;
    if (event->type() == QEvent::MouseButtonDblClick) {
      PhotoActualSizeDblClick(i);
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) PhotoImageClick(i);
      // QMenu::popup expects screen coordinates, hence the global position. The release is
      // consumed for other buttons too, although nothing happens for them.
      if (mouse->button() == Qt::RightButton) PhotoImageMouseDown(i, mouse->globalPosition().toPoint());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// An index outside 0 to 2 answers false, so callers may pass a slot unchecked. A slot with a video
// also answers false as long as its picture control is empty, which PhotoImageMouseDown uses to
// tell the two apart.
bool TWarehousingForm::SlotShowsPicture(int slot) const {
  return slot >= 0 && slot <= 2 && !PhotoImages[std::size_t(slot)]->GetPicture().IsEmpty();
}

// Resets a slot without asking or reporting. The name is dropped together with the picture, so
// that slotNames_ does not go on naming something that is no longer displayed.
void TWarehousingForm::ClearSlot(int slot) {
  if (slot < 0 || slot > 2) return;
  const std::size_t i = std::size_t(slot);
  StopMediaPlayer(MediaPlayers[i]);
  PhotoImages[i]->GetPicture().Clear();
  PhotoImages[i]->update();
  slotNames_[i].clear();
  ImageUnSetupLabels[i]->setVisible(true);
}

// Fills a slot from a stored name. An empty name, a missing file, an unsupported extension and a
// failed display all end silently in ClearSlot, so the slot ends up either showing its named file
// or empty.
void TWarehousingForm::ShowSlotMedia(int slot, const QString& storedName) {
  if (slot < 0 || slot > 2) return;
  const std::size_t i = std::size_t(slot);
  // Every path comes from the project's IMAGE folder; a name that leaves it
  // gives no path and is shown as an empty slot.
  const QString full = storedName.isEmpty() ? QString() : ProjectImagePath(storedName);
  if (full.isEmpty() || !QFileInfo(full).isFile()) {
    ClearSlot(slot);
    return;
  }
  const int kind = MediaKindOfExt(kv::ExtOfPath(full));
  // Only kinds 1 and 2 can be displayed. PhotoImageClick treats 1 as a picture with a thumbnail
  // and plays the other as a video.
  if (kind != 1 && kind != 2) {
    ClearSlot(slot);
    return;
  }
  const kv::SlotPictures pictures{PhotoImages[0], PhotoImages[1], PhotoImages[2]};
  const kv::SlotPlaceholders holders{ImageUnSetupLabels[0], ImageUnSetupLabels[1], ImageUnSetupLabels[2]};
  const kv::SlotPlayers players{MediaPlayers[0], MediaPlayers[1], MediaPlayers[2]};
  const kv::SlotPanels panels{ImagePanels[0], ImagePanels[1], ImagePanels[2]};
  // The name is recorded only after the display succeeded, so a failure cannot leave a name for an
  // empty slot.
  if (ShowMediaInSlot(slot, storedName, pictures, holders, players, panels)) {
    slotNames_[i] = storedName;
    ImageUnSetupLabels[i]->setVisible(false);
  } else {
    ClearSlot(slot);
  }
}

// Unlike ShowSlotMedia, this tells the user about a failure and returns false, leaving slotNames_
// as it was instead of clearing the slot.
bool TWarehousingForm::AttachMedia(int slot, const QString& storedName) {
  const kv::SlotPictures pictures{PhotoImages[0], PhotoImages[1], PhotoImages[2]};
  const kv::SlotPlaceholders holders{ImageUnSetupLabels[0], ImageUnSetupLabels[1], ImageUnSetupLabels[2]};
  const kv::SlotPlayers players{MediaPlayers[0], MediaPlayers[1], MediaPlayers[2]};
  const kv::SlotPanels panels{ImagePanels[0], ImagePanels[1], ImagePanels[2]};
  // The range test stands first so that a bad index never reaches ShowMediaInSlot.
  if (slot < 0 || slot > 2 || !ShowMediaInSlot(slot, storedName, pictures, holders, players, panels)) {
    ShowErrorMessage(this, "写真/動画の取り込みに失敗しました");
    return false;
  }
  slotNames_[std::size_t(slot)] = storedName;
  ImageUnSetupLabels[std::size_t(slot)]->setVisible(false);
  return true;
}

// The counterpart of AttachMedia: the name is cleared and the placeholder shown only once
// ClearMediaSlot has succeeded. On failure the slot keeps its name.
bool TWarehousingForm::DetachMedia(int slot) {
  const kv::SlotPictures pictures{PhotoImages[0], PhotoImages[1], PhotoImages[2]};
  const kv::SlotPlaceholders holders{ImageUnSetupLabels[0], ImageUnSetupLabels[1], ImageUnSetupLabels[2]};
  const kv::SlotPlayers players{MediaPlayers[0], MediaPlayers[1], MediaPlayers[2]};
  if (slot < 0 || slot > 2 || !ClearMediaSlot(slot, pictures, holders, players)) {
    ShowErrorMessage(this, "写真/動画の解除に失敗しました");
    return false;
  }
  slotNames_[std::size_t(slot)].clear();
  ImageUnSetupLabels[std::size_t(slot)]->setVisible(true);
  return true;
}

// Hands the slot's state to the setting dialog and waits for it to close. After any result but
// mrOk, a slot that still has a name gets its thumbnail removed or its video restarted.
void TWarehousingForm::PhotoImageClick(int slot) {
  if (slot < 0 || slot > 2) return;
  const std::size_t i = std::size_t(slot);
  TImageSettingForm* setting = ImageSettingForm();
  if (!setting) return;
  // Panel modes 2 and 3 are the editing modes; the slot menus use the same test.
  setting->EditAllowed = panelMode_ == 2 || panelMode_ == 3;
  setting->SlotStoredName = slotNames_[i];
  setting->SlotIndex = slot;
  setting->CallerWindow = this;
  // The video stops before the modal dialog opens and is started again below if the dialog was not
  // accepted.
  StopMediaPlayer(MediaPlayers[i]);
  const int result = setting->exec();
  // The name is read after exec, so a change made to it while the dialog was open is taken into
  // account.
  if (result == kv::mrOk || slotNames_[i].isEmpty()) return;
  const QString full = ProjectImagePath(slotNames_[i]);
  if (full.isEmpty()) return;
  if (MediaKindOfExt(kv::ExtOfPath(full)) == 1) {
    // Made again at the next display, from the picture an editor may have
    // changed.
    const QString thumbnail = ThumbnailPathOf(full);
    if (!thumbnail.isEmpty()) QFile::remove(thumbnail);
  } else {
    PlayVideoMuted(full, MediaPlayers[i], ImagePanels[i], PhotoImages[i]);
    MuteMediaPlayer(MediaPlayers[i]);
  }
}

// Shows the picture already held by the slot, without reading the file again as ViewImageMenuClick
// does. Video slots and empty slots do nothing.
void TWarehousingForm::PhotoActualSizeDblClick(int slot) {
  if (!SlotShowsPicture(slot)) return;
  TImageForm* viewer = ImageForm();
  if (!viewer) return;
  viewer->Image()->SetPicture(PhotoImages[std::size_t(slot)]->GetPicture());
  viewer->exec();
}

// Chooses the menu by content: a slot with a name but no picture counts as video, while an empty
// slot gets the picture menu. With onlyPrepare the entries are set up but no menu opens.
void TWarehousingForm::PhotoImageMouseDown(int slot, const QPoint& globalPos, bool onlyPrepare) {
  if (slot < 0 || slot > 2) return;
  // Must come before the two popup handlers, which read menuSlot_ to enable their entries.
  menuSlot_ = slot;
  const bool video = !SlotShowsPicture(slot) && !slotNames_[std::size_t(slot)].isEmpty();
  QMenu* menu = video ? MoviePopupMenu : PhotoPopupMenu;
  if (video)
    MoviePopupMenuPopup();
  else
    PhotoPopupMenuPopup();
  if (!onlyPrepare) menu->popup(globalPos);
}

void TWarehousingForm::PhotoPopupMenuPopup() {
  const bool picture = SlotShowsPicture(menuSlot_);
  const bool editing = panelMode_ == 2 || panelMode_ == 3;
  ImagePathCopyMenu->setEnabled(picture);
  for (QAction* a : ViewImageMenus) a->setEnabled(picture);
  // The setting entry stays usable for an empty slot while editing; outside editing it needs a
  // picture.
  StockImageSettingMenu->setEnabled(picture || editing);
  ReleaseImageMenu->setEnabled(editing);
}

// Goes by the file name in the slot's player, not by slotNames_. menuSlot_ is used as an index
// without a test here, so it must already be 0 to 2, as PhotoImageMouseDown ensures.
void TWarehousingForm::MoviePopupMenuPopup() {
  const bool hasFile = !MediaPlayers[std::size_t(menuSlot_)]->GetFileName().isEmpty();
  const bool editing = panelMode_ == 2 || panelMode_ == 3;
  MoviePathCopyMenu->setEnabled(hasFile);
  ViewMovieMenu->setEnabled(hasFile);
  StockMovieSettingMenu->setEnabled(hasFile || editing);
  ReleaseMovieMenu->setEnabled(editing && hasFile);
}

// Copies the full path rather than the stored name. Without a name or a valid path the clipboard
// keeps its content.
void TWarehousingForm::ImagePathCopyMenuClick() {
  const QString& name = slotNames_[std::size_t(menuSlot_)];
  if (name.isEmpty()) return;
  const QString full = ProjectImagePath(name);
  if (!full.isEmpty()) QGuiApplication::clipboard()->setText(full);
}

void TWarehousingForm::ReleaseImageMenuClick() { DetachMedia(menuSlot_); }

void TWarehousingForm::ViewImageMenuClick(int box) {
  if (box < 0 || box > 3 || !SlotShowsPicture(menuSlot_)) return;
  const QString full = ProjectImagePath(slotNames_[std::size_t(menuSlot_)]);
  TImageForm* viewer = ImageForm();
  if (full.isEmpty() || !viewer) return;
  viewer->MediaPlayer()->SetFileName(QString());
  kv::Picture picture;
  // The sizes below are those of the file itself, not of the picture held by the slot. If it
  // cannot be loaded, the viewer is not brought up.
  if (!picture.LoadFromFile(full)) return;
  if (box == 0) {
    viewer->Image()->SetPicture(picture);
  } else {
    const Box b = kBoxes[box];
    const QSize size = kv::FitIntoBox(picture.Width(), picture.Height(), b.width, b.height);
    // FitIntoBox returns the same size for a picture that fits, for example 500x400 in the 640x480
    // box, and the picture is then shown without resampling.
    if (size != QSize(picture.Width(), picture.Height())) {
      kv::Picture scaled;
      // The target size already keeps the proportions, so the aspect ratio need not be applied a
      // second time.
      scaled.SetImage(picture.Image().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
      viewer->Image()->SetPicture(scaled);
    } else {
      viewer->Image()->SetPicture(picture);
    }
  }
  // This view is not modal, so the viewer may still be open from an earlier choice; show() does
  // nothing on a visible window unless it is hidden first.
  viewer->hide();
  // A viewer whose left edge lies off the screen's origin is moved to x 0, keeping its height on
  // the screen.
  if (viewer->x() < 0) viewer->move(0, viewer->y());
  viewer->show();
}

// Moves playback from the slot to the viewer and back. The file name is taken first because it is
// needed for both, and exec blocks, so the slot resumes only after the viewer closes.
void TWarehousingForm::ViewMovieMenuClick() {
  const std::size_t i = std::size_t(menuSlot_);
  const QString file = MediaPlayers[i]->GetFileName();
  if (file.isEmpty()) return;
  TImageForm* viewer = ImageForm();
  if (!viewer) return;
  StopMediaPlayer(MediaPlayers[i]);
  // Removes a picture that an earlier view may have left in the viewer.
  viewer->Image()->GetPicture().Clear();
  PlayVideoMuted(file, viewer->MediaPlayer(), viewer->ImagePanel(), viewer->Image());
  viewer->exec();
  PlayVideoMuted(file, MediaPlayers[i], ImagePanels[i], PhotoImages[i]);
  MuteMediaPlayer(MediaPlayers[i]);
}
