/*
 * Routes pasted data into the box as plain text, after a hook that may alter or refuse it.
 */
#include "PlainTextMemo.h"

#include <QMimeData>

namespace kv {

PlainTextMemo::PlainTextMemo(QWidget* parent) : QPlainTextEdit(parent) {}

bool PlainTextMemo::canInsertFromMimeData(const QMimeData* source) const { return source != nullptr; }

void PlainTextMemo::insertFromMimeData(const QMimeData* source) {
  // Checked here too, since canInsertFromMimeData accepts data even for a read-only box.
  if (!source || isReadOnly()) return;
  QString text = source->text();  // the only question the data is asked
  if (text.isEmpty() || !TakePastedText(text)) return;
  insertPlainText(text);
  ensureCursorVisible();
}

}  // namespace kv
