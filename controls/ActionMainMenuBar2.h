#pragma once

// TActionMainMenuBar2: the main-menu bar of the launcher and the main window.
// Its top-level items are drawn by TCustomMenuButton2 (flat boxes in the
// colour map's colours, "(&X)" suffixes hidden until hot keys are shown).
//
// Keyboard entry: HandleKeyMenu(param) takes SC_KEYMENU in the low 16 bits
// of param and a key in the high 16 bits.
//  * key 0, space or '-': opens the first visible item and shows the hot
//    keys from then on (PersistentHotKeys stays on after the menu closes);
//  * another key: opens the item whose accelerator is that letter (either
//    case), if there is one.
// Nothing happens while another window is active and a modal window is
// open, while a menu of the bar is open, while the bar is disabled or
// hidden, when the low word is not SC_KEYMENU, or while the mouse is
// captured. The Alt-key routine of the windows calls it queued, so that the
// menu opens after the key event that asked for it:
//
//     QMetaObject::invokeMethod(bar, "HandleKeyMenu", Qt::QueuedConnection,
//                               Q_ARG(quint32, TActionMainMenuBar2::SC_KEYMENU | key << 16));

#include "Graphics.h"
#include "ShiftState.h"

#include <QMenuBar>
#include <cstdint>
#include <optional>

namespace kv {

// Colours of the bar and its items.
struct MenuColorMap {
  TColor Color = clMenuBar;
  TColor BtnSelectedColor = clMenuHighlight;
  TColor BtnFrameColor = clHighlight;
  TColor FontColor = clMenuText;
};

}  // namespace kv

class TCustomMenuButton2;

class TActionMainMenuBar2 : public QMenuBar {
  Q_OBJECT
 public:
  static constexpr std::uint32_t SC_KEYMENU = 0xF100;

  explicit TActionMainMenuBar2(QWidget* parent = nullptr);

  bool GetPersistentHotKeys() const { return persistentHotKeys_; }
  void SetPersistentHotKeys(bool value);
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool value);
  // Null when the bar has no colour map (the style's own look).
  const kv::MenuColorMap* GetColorMap() const { return colorMap_ ? &*colorMap_ : nullptr; }
  void SetColorMap(std::optional<kv::MenuColorMap> map);

  // True while one of the bar's menus is open.
  bool InMenuLoop() const;

  Q_INVOKABLE void HandleKeyMenu(quint32 param);

  // The windows' Alt-key routine, for their key handlers: with Alt held and
  // a letter key (Qt::Key_A to Qt::Key_Z), asks the bar queued to open the
  // menu of that accelerator, sets Key to 0 and gives true; otherwise gives
  // false and leaves Key alone.
  static bool HandleAltLetter(TActionMainMenuBar2* Bar, int& Key, TShiftState Shift);

 private:
  TCustomMenuButton2* style_;
  bool persistentHotKeys_ = false;
  bool transparent_ = false;
  std::optional<kv::MenuColorMap> colorMap_;
};
