/*
 * Keeps an integer tag in a dynamic property; a null object reads as 0.
 */
#include "Component.h"

#include <QVariant>

namespace kv {

int GetTag(const QObject* obj) {
  if (!obj) return 0;
  const QVariant v = obj->property(kTagProperty);
  return v.isValid() ? v.toInt() : 0;
}

void SetTag(QObject* obj, int tag) {
  if (obj) obj->setProperty(kTagProperty, tag);
}

}  // namespace kv
