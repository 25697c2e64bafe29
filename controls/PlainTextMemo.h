#pragma once

// kv::PlainTextMemo: the base of the program's multi-line boxes (TBaseMemo,
// the grids' cell editor TInplaceEdit), for their one paste.
//
// Whatever pastes into the box (Ctrl+V or Shift+Insert, the middle button's
// selection, the context menu, a program calling paste() on the box or on
// its QPlainTextEdit base, a drop) hands the box the clipboard's data, and
// the box reads it once, as text: that text goes in as plain text in place
// of the selection (one undoable step). A read-only box, no data and data
// without text change nothing. The data is asked nothing else, before or
// after: Qt's own paste asks it several things (its formats, rich text,
// then its text), and when the program that owns the clipboard exits in
// between, the data is gone while Qt still reads it.

#include <QPlainTextEdit>

namespace kv {

class PlainTextMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit PlainTextMemo(QWidget* parent = nullptr);

 protected:
  // True for any data: what it holds is asked only when it is pasted.
  bool canInsertFromMimeData(const QMimeData* source) const override;
  // The one paste: the data's text, read once, as plain text.
  void insertFromMimeData(const QMimeData* source) override;
  // The pasted text as the box takes it: false refuses the paste whole,
  // else `text` (changed where the box changes characters) goes in. All of
  // it by default.
  virtual bool TakePastedText(QString& text) { return !text.isEmpty(); }
};

}  // namespace kv
