#pragma once

// Conventions every control of the library follows.
//
// Events. An event is one handler (single-cast), held as a std::function
// member and reached through a getter and a setter named after it:
//
//     const TNotifyEvent& GetOnClick() const;
//     void SetOnClick(TNotifyEvent handler);
//
// A window may read a handler, replace it and later put the old one back
// (the grids' handlers are swapped this way). Parameters that a handler may
// change are C++ references (for example `QString& text`). The first
// parameter is always the control that raises the event. An empty handler
// is simply not called; kv::Raise does that test.
//
// Tag. Every component carries an integer Tag, 0 unless set, kept as the
// dynamic Qt property "Tag" so that any QObject (also a plain Qt widget on a
// window) has one. Windows use it to mark controls, for example the input
// controls that an input-target lock covers.

#include <QObject>
#include <functional>
#include <utility>

using TNotifyEvent = std::function<void(QObject* Sender)>;

namespace kv {

inline constexpr const char* kTagProperty = "Tag";

// The Tag of a component (0 when none was set or obj is null).
int GetTag(const QObject* obj);
void SetTag(QObject* obj, int tag);

// Calls handler with args when one is set.
template <class Handler, class... Args>
void Raise(const Handler& handler, Args&&... args) {
  if (handler) handler(std::forward<Args>(args)...);
}

}  // namespace kv
