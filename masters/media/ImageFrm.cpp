/*
 * Shows one picture or plays one video at its own size in a window that stays on top. The opener
 * fills the picture control or the player before showing the window; showEvent then looks at the
 * player's file name to decide which of the two it lays out. Every way of closing passes through
 * Clear, so the next opening starts without the old content.
 */
#include "ImageFrm.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

#include "DialogRegistry.h"
#include "ImageBase.h"
#include "Kvwindowdef.h"
#include "MediaSlots.h"
#include "MessageRoutines.h"
#include "TitleBar.h"

namespace {

// The picture control of the viewer: its pop-up menu on the right button.
class ViewerImage : public kv::ImageBase {
 public:
  ViewerImage(QWidget* parent, QMenu* menu) : kv::ImageBase(parent), menu_(menu) {}

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override { menu_->exec(event->globalPos()); }

 private:
  // Not owned: the form is the menu's parent.
  QMenu* menu_;
};

}  // namespace

TImageForm::TImageForm(QWidget* parent) : kv::ModalDialog(parent, Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("ImageForm"));
  setWindowTitle(QStringLiteral("画像/動画表示"));
  resize(320, 240);

  popupMenu_ = new QMenu(this);
  popupMenu_->setObjectName(QStringLiteral("PopupMenu"));
  QAction* copy = popupMenu_->addAction(QStringLiteral("クリップボードにコピー(&C)"));
  copy->setObjectName(QStringLiteral("CopyMenu"));
  connect(copy, &QAction::triggered, this, [this] { CopyToClipboard(); });
  QAction* close = popupMenu_->addAction(QStringLiteral("閉じる(&X)"));
  close->setObjectName(QStringLiteral("CloseMenu"));
  connect(close, &QAction::triggered, this, [this] { SetModalResult(kv::mrCancel); });

  imagePanel_ = new QWidget(this);
  imagePanel_->setObjectName(QStringLiteral("ImagePanel"));
  imagePanel_->setGeometry(0, 0, 320, 240);
  // A child of the form and not of the panel, so it stays visible when showEvent hides the panel
  // for a picture.
  image_ = new ViewerImage(this, popupMenu_);
  image_->setObjectName(QStringLiteral("Image"));
  image_->SetAutoSize(true);
  image_->move(0, 0);

  StyleTitleBar(this);
}

int TImageForm::TitleHeight() const {
  const kv::TitleBar* bar = kv::TitleBar::Find(this);
  return bar ? bar->height() : 0;
}

// The display rectangle must be set before the show, because the window takes its size from it.
// With a title bar 30 high, a 640 x 480 video puts the panel at y = 30 and makes the window 640 x
// 510.
void TImageForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  const int top = TitleHeight();
  if (!mediaPlayer_.GetFileName().isEmpty()) {
    const QRect display = mediaPlayer_.GetDisplayRect();
    image_->move(0, top);
    imagePanel_->setGeometry(0, top, display.width(), display.height());
    imagePanel_->show();
    resize(display.width(), display.height() + top);
    mediaPlayer_.SetNotify(true);
  } else {
    imagePanel_->hide();
    image_->move(0, top);
    const kv::Picture& picture = image_->GetPicture();
    resize(picture.Width(), picture.Height() + top);
  }
}

void TImageForm::CopyToClipboard() {
  const kv::Picture& picture = image_->GetPicture();
  QClipboard* clipboard = QApplication::clipboard();
  if (picture.IsEmpty() || !clipboard) {
    ShowErrorMessage(this, "画像のクリップボードへのコピーに失敗しました");
    return;
  }
  clipboard->setImage(picture.Image());
}

// Closing through done also hides the window, so this can run twice for one closing; it must stay
// harmless on an empty picture and a stopped player.
void TImageForm::Clear() {
  image_->GetPicture().Clear();
  StopMediaPlayer(&mediaPlayer_);
}

void TImageForm::hideEvent(QHideEvent* event) {
  Clear();
  kv::ModalDialog::hideEvent(event);
}

// The content goes before the base class ends the dialog, so the video has stopped by the time the
// opener's exec returns.
void TImageForm::done(int result) {
  Clear();
  kv::ModalDialog::done(result);
}

TImageForm* ImageForm() {
  static QPointer<TImageForm> form;
  if (!form) {
    form = new TImageForm();
    kv::RegisterApplicationWindow(form);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
