/*
 * Looks for the caption in two passes over the sibling labels: the first returns at once on a
 * buddy and otherwise collects texts, the second compares positions. The result passes through
 * Tidy on each route.
 */
#include "FieldCaption.h"

#include <QLabel>
#include <QWidget>

#include "TWinLabel.h"

#include <limits>
#include <utility>
#include <vector>

namespace {

// A caption says something: a letter or a digit ("～" between two boxes of
// a range names neither).
bool Says(const QString& caption) {
  for (const QChar c : caption)
    if (c.isLetterOrNumber()) return true;
  return false;
}

QString Tidy(QString caption) {
  caption = caption.trimmed();
  // Colons and blanks may alternate, so one is removed per turn: "Name ：" loses the colon, then
  // the blank.
  while (!caption.isEmpty() && (caption.endsWith(u':') || caption.endsWith(u'：') ||
                                caption.endsWith(QChar(0x3000)) || caption.endsWith(u' ')))
    caption.chop(1);
  return caption;
}

}  // namespace

QString kv::FieldCaptionOf(const QWidget* input) {
  if (!input) return QString();
  if (const QString name = Tidy(input->accessibleName()); !name.isEmpty()) return name;
  const QWidget* parent = input->parentWidget();
  if (!parent) return QString();
  // The labels beside the box: the platform's and the house's own.
  std::vector<std::pair<const QWidget*, QString>> labels;
  for (const QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      if (label->buddy() == input && Says(label->text())) return Tidy(label->text());
      labels.emplace_back(w, label->text());
    } else if (const auto* label = qobject_cast<const TWinLabel*>(w)) {
      labels.emplace_back(w, label->GetCaption());
    }
  }
  const QRect box = input->geometry();
  QString beside, above;
  int besideGap = std::numeric_limits<int>::max(), aboveGap = std::numeric_limits<int>::max();
  for (const auto& [label, text] : labels) {
    if (!Says(text)) continue;
    const QRect r = label->geometry();
    // A box with top 10 and height 20 spans rows 10 to 29; a label with top 12 and height 16 has
    // its middle at 20 and counts as beside it.
    const int middle = r.top() + r.height() / 2;
    if (middle >= box.top() && middle <= box.bottom() && r.left() < box.left()) {
      const int gap = std::max(0, box.left() - (r.left() + r.width()));
      // The strict comparison keeps the first label found when two are equally near.
      if (gap < besideGap) {
        besideGap = gap;
        beside = text;
      }
    } else if (r.top() < box.top() && r.left() < box.left() + box.width() && box.left() < r.left() + r.width()) {
      const int gap = std::max(0, box.top() - (r.top() + r.height()));
      if (gap < aboveGap) {
        aboveGap = gap;
        above = text;
      }
    }
  }
  // A label on the left wins even when one above is nearer.
  return Tidy(!beside.isEmpty() ? beside : above);
}
