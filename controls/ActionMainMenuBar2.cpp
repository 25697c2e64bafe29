/*
 * Opens the bar's menus from the keyboard and keeps its display settings. A window's key handler
 * calls HandleAltLetter, which swallows the key and queues HandleKeyMenu; that runs later from the
 * event loop and finds the item through Accelerator. The setters store a value and ask for a
 * repaint, whether or not it changed.
 */
#include "ActionMainMenuBar2.h"

#include "TCustomMenuButton2.h"

#include <QApplication>
#include <QMenu>

namespace {

// The accelerator letter of a title ('&' followed by a character other than
// '&'), upper-cased; null when it has none.
QChar Accelerator(const QString& title) {
  for (qsizetype i = 0; i + 1 < title.size(); ++i) {
    if (title[i] != QLatin1Char('&')) continue;
    // A doubled ampersand stands for a plain one, so both are passed over: "A&&B(&F)" gives F.
    if (title[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return title[i + 1].toUpper();
  }
  return {};
}

}  // namespace

TActionMainMenuBar2::TActionMainMenuBar2(QWidget* parent) : QMenuBar(parent), style_(new TCustomMenuButton2) {
  // setStyle does not take ownership, so the bar becomes the style's parent and frees it.
  style_->setParent(this);
  setStyle(style_);
  setNativeMenuBar(false);
}

void TActionMainMenuBar2::SetPersistentHotKeys(bool value) {
  persistentHotKeys_ = value;
  update();
}

void TActionMainMenuBar2::SetTransparent(bool value) {
  transparent_ = value;
  update();
}

void TActionMainMenuBar2::SetColorMap(std::optional<kv::MenuColorMap> map) {
  colorMap_ = std::move(map);
  update();
}

bool TActionMainMenuBar2::InMenuLoop() const {
  const QAction* a = activeAction();
  return a && a->menu() && a->menu()->isVisible();
}

void TActionMainMenuBar2::HandleKeyMenu(quint32 param) {
  if (QApplication::activeWindow() != window() && QApplication::activeModalWidget()) return;
  if (InMenuLoop() || !isEnabled() || !isVisible()) return;
  if ((param & 0xFFF0u) != SC_KEYMENU || QWidget::mouseGrabber()) return;
  const quint32 key = param >> 16;
  const auto items = actions();
  if (key == 0 || key == 32 || key == 45) {
    for (QAction* a : items)
      if (a->isVisible() && !a->isSeparator()) {
        SetPersistentHotKeys(true);
        setActiveAction(a);
        break;
      }
    return;
  }
  // The key is not 0 here, so an item without an accelerator, whose letter is null, cannot match.
  const QChar wanted = QChar(char16_t(key)).toUpper();
  for (QAction* a : items)
    if (a->isVisible() && a->isEnabled() && Accelerator(a->text()) == wanted) {
      setActiveAction(a);
      return;
    }
}

bool TActionMainMenuBar2::HandleAltLetter(TActionMainMenuBar2* Bar, int& Key, TShiftState Shift) {
  if (!Bar || !(Shift & ssAlt)) return false;
  if (Key < Qt::Key_A || Key > Qt::Key_Z) return false;
  // Alt+A, key 0x41, is sent as 0x0041F100.
  QMetaObject::invokeMethod(Bar, "HandleKeyMenu", Qt::QueuedConnection,
                            Q_ARG(quint32, SC_KEYMENU | quint32(Key) << 16));
  Key = 0;
  return true;
}
