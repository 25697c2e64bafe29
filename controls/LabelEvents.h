#pragma once

// The mouse events of the labels. A label raises them from its own event
// handling through Dispatch: OnMouseDown, OnMouseMove and OnMouseUp with
// the position in the label's client coordinates, OnClick when the left
// button is released over the label it was pressed on, OnDblClick on a
// left double click (its second press is also a press), and OnMouseEnter
// and OnMouseLeave as the pointer comes and goes.

#include "ButtonEvents.h"
#include "Component.h"

class QEvent;
class QWidget;

namespace kv {

class LabelEvents {
 public:
  const TNotifyEvent& GetOnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
  const TNotifyEvent& GetOnDblClick() const { return onDblClick_; }
  void SetOnDblClick(TNotifyEvent handler) { onDblClick_ = std::move(handler); }
  const MouseEvent& GetOnMouseDown() const { return onMouseDown_; }
  void SetOnMouseDown(MouseEvent handler) { onMouseDown_ = std::move(handler); }
  const MouseMoveEvent& GetOnMouseMove() const { return onMouseMove_; }
  void SetOnMouseMove(MouseMoveEvent handler) { onMouseMove_ = std::move(handler); }
  const MouseEvent& GetOnMouseUp() const { return onMouseUp_; }
  void SetOnMouseUp(MouseEvent handler) { onMouseUp_ = std::move(handler); }
  const TNotifyEvent& GetOnMouseEnter() const { return onMouseEnter_; }
  void SetOnMouseEnter(TNotifyEvent handler) { onMouseEnter_ = std::move(handler); }
  const TNotifyEvent& GetOnMouseLeave() const { return onMouseLeave_; }
  void SetOnMouseLeave(TNotifyEvent handler) { onMouseLeave_ = std::move(handler); }

 protected:
  // Raises the handlers an event of `label` calls for.
  void Dispatch(QWidget* label, QEvent* e);

 private:
  TNotifyEvent onClick_, onDblClick_, onMouseEnter_, onMouseLeave_;
  MouseEvent onMouseDown_, onMouseUp_;
  MouseMoveEvent onMouseMove_;
  bool leftPressed_ = false;
};

}  // namespace kv
