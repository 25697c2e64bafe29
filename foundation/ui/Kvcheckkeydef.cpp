/*
 * Decides which typed characters a text box takes and applies that decision to a live widget. The
 * FilterKey functions are stateless tests, built on Judge except for FilterKeyNoEnter.
 * InstallKeyFilter hangs one KeyFilterObject on the box as an event filter; on a refused key press
 * it swallows the event and sends the box a copy without text.
 */
#include "Kvcheckkeydef.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "TBaseEdit.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Control characters pass (Enter only where enterPasses), characters from
// U+0080 up pass, the rest of U+0020..U+007F by `accepts`.
template <class Accepts>
QChar Judge(QChar key, bool enterPasses, Accepts accepts) {
  const char16_t c = key.unicode();
  // Enter is tested first because it is also below 0x20 and would otherwise pass with the control
  // characters.
  if (c == u'\r') return enterPasses ? key : QChar();
  if (c < 0x20 || c >= 0x80) return key;
  return accepts(c) ? key : QChar();
}

}  // namespace

QChar FilterKeyNoEnter(QChar Key) { return Key.unicode() == u'\r' ? QChar() : Key; }

QChar FilterKeyDigitsDot(QChar Key) {
  return Judge(Key, false, [](char16_t c) { return IsDigit(c) || c == u'.'; });
}

QChar FilterKeyDigitsDotAlt(QChar Key) { return FilterKeyDigitsDot(Key); }

QChar FilterKeyIdent(QChar Key) {
  return Judge(Key, false, [](char16_t c) { return IsDigit(c) || IsLetter(c) || c == u'-' || c == u'_'; });
}

QChar FilterKeyDigitsSlash(QChar Key) {
  return Judge(Key, false, [](char16_t c) { return IsDigit(c) || c == u'/'; });
}

QChar FilterKeyAlnumSymbols(QChar Key) {
  return Judge(Key, false, [](char16_t c) {
    return IsDigit(c) || IsLetter(c) || c == u'%' || c == u'*' || c == u'+' || c == u'-' || c == u'.' || c == u'_';
  });
}

QChar FilterKeyDigitsHyphen(QChar Key) {
  return Judge(Key, false, [](char16_t c) { return IsDigit(c) || c == u'-'; });
}

QChar FilterKeyDigitsSigns(QChar Key) {
  return Judge(Key, true, [](char16_t c) { return IsDigit(c) || c == u',' || c == u'-' || c == u'.'; });
}

namespace kv {

namespace {

constexpr const char* kFilterName = "kvKeyFilter";

class KeyFilterObject : public QObject {
 public:
  // The box is the parent, so it deletes the filter with itself, and InstallKeyFilter can find it
  // among the box's direct children.
  KeyFilterObject(QWidget* box, KeyFilterFunc filter) : QObject(box), filter_(filter) {
    setObjectName(QString::fromLatin1(kFilterName));
  }
  void SetFilter(KeyFilterFunc filter) { filter_ = filter; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    // Shift is not in this mask, since a shifted character is still typed text and has to be
    // judged.
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = ke->text();
    if (text.isEmpty()) return false;
    // A base edit's figure is judged in the form the box takes it in.
    auto* box = qobject_cast<TBaseEdit*>(watched);
    bool refused = false;
    for (QChar c : text) {
      // Backspace and Delete can carry U+0008 and U+007F as their text; returning false leaves the
      // whole event to the box.
      if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;  // an editing key, not a character
      if (filter_(box ? box->InputChar(c) : c).isNull()) refused = true;
    }
    if (!refused) return false;
    if (box) box->ShowRefusedInput();
    // The box still sees the key, without its character.
    QKeyEvent bare(ke->type(), ke->key(), ke->modifiers(), ke->nativeScanCode(), ke->nativeVirtualKey(),
                   ke->nativeModifiers(), QString(), ke->isAutoRepeat(), ke->count());
    QCoreApplication::sendEvent(watched, &bare);
    return true;
  }

 private:
  KeyFilterFunc filter_;
};

}  // namespace

void InstallKeyFilter(QWidget* box, KeyFilterFunc filter) {
  if (!box) return;
  // Only this unit names an object so.
  auto* existing = static_cast<KeyFilterObject*>(
      box->findChild<QObject*>(QString::fromLatin1(kFilterName), Qt::FindDirectChildrenOnly));
  if (!filter) {
    // Destroying a QObject also removes it as an event filter, and deleting null does nothing.
    delete existing;
    return;
  }
  if (existing) {
    // Changing the rule in place keeps one filter per box; a second object would make a key pass
    // both rules.
    existing->SetFilter(filter);
    return;
  }
  box->installEventFilter(new KeyFilterObject(box, filter));
}

}  // namespace kv
