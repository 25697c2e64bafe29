#pragma once

// The window that opened the picture and video setting window for one of
// its slots: the goods-master editor or the receiving panel. The setting
// window reports its result through these operations before it closes with
// OK; after Cancel it reports nothing and the caller restores its own slot.

#include <QString>

namespace kv {

class MediaSlotCaller {
 public:
  virtual ~MediaSlotCaller() = default;
  // Shows the stored picture or video in the slot and remembers its stored
  // name. Shows its own message when that fails and reports false.
  virtual bool AttachMedia(int slot, const QString& storedName) = 0;
  // Empties the slot.
  virtual bool DetachMedia(int slot) = 0;
  // Whether the setting window stays open when attaching the unchanged
  // stored content fails (the goods-master editor); otherwise it closes.
  virtual bool KeepsSettingOpenOnAttachFailure() const { return false; }
};

}  // namespace kv
