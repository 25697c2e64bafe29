#include "ImeMode.h"

#include <QVariant>
#include <QWidget>

namespace kv {

namespace {
constexpr const char* kImeModeProperty = "ImeMode";
}

bool ImeModeEnablesInput(TImeMode mode) {
  switch (mode) {
    case imDisable:
    case imClose:
    case imAlpha:
    case imSAlpha: return false;
    default: return true;
  }
}

Qt::InputMethodHints ImeModeHints(TImeMode mode) {
  // Alphanumeric modes keep the input method off; should an input method
  // still be attached (a platform that ignores the attribute), ask it for
  // Latin input.
  if (mode == imAlpha || mode == imSAlpha) return Qt::ImhPreferLatin;
  return Qt::ImhNone;
}

void ApplyImeMode(QWidget* widget, TImeMode mode) {
  if (!widget) return;
  widget->setAttribute(Qt::WA_InputMethodEnabled, ImeModeEnablesInput(mode));
  widget->setInputMethodHints(ImeModeHints(mode));
  widget->setProperty(kImeModeProperty, static_cast<int>(mode));
}

TImeMode GetImeMode(const QWidget* widget) {
  if (!widget) return imDontCare;
  const QVariant v = widget->property(kImeModeProperty);
  if (!v.isValid()) return imDontCare;
  const int m = v.toInt();
  return (m >= imDisable && m <= imHanguel) ? static_cast<TImeMode>(m) : imDontCare;
}

}  // namespace kv
