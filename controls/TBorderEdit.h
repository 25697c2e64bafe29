#pragma once

// TBorderEdit: a box that shows its text like a label - optionally framed,
// optionally in boxed cells with one character each, or a placeholder in its
// own font while the text is blank - and lays a line edit over its face for
// typing while it has the focus. Leaving takes the typed text back.
// OnDispStr may change what is shown; it never changes Text.

#include "Canvas.h"
#include "Component.h"
#include "ControlTypes.h"
#include "Graphics.h"
#include "ImeMode.h"

#include <QWidget>

class QLineEdit;

namespace kv {
class BorderInnerEdit;
}

class TBorderEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TBorderEdit(QWidget* parent = nullptr);

  // The inner edit's text while typing, else the stored text.
  QString GetText() const;
  // Into the inner edit while typing, else stored and shown.
  void SetText(const QString& value);
  // The inner edit's undo state while typing, else false.
  bool GetCanUndo() const;
  // The inner edit's selection length while typing, else 0; setting always
  // selects in the inner edit.
  int GetSelLength() const;
  void SetSelLength(int value);
  TImeMode GetImeMode() const;
  void SetImeMode(TImeMode value);
  QLineEdit* GetEdit() const;

  bool GetBorderDraw() const { return borderDraw_; }
  void SetBorderDraw(bool value);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool GetColSeparateDraw() const { return colSeparateDraw_; }
  void SetColSeparateDraw(bool value);
  int GetColSeparateNum() const { return colSeparateNum_; }
  // Number of cells, at least 1: a smaller value is refused and the box
  // keeps its cells.
  void SetColSeparateNum(int value);
  const kv::Pen& GetColPen() const { return colPen_; }
  void SetColPen(const kv::Pen& value);
  // The pen each paint starts with; its width reaches the frame.
  const kv::Pen& GetPen() const { return pen_; }
  void SetPen(const kv::Pen& value);
  // Kept for the house style; the painting does not use it.
  const kv::Pen& GetNoCaptionPen() const { return noCaptionPen_; }
  void SetNoCaptionPen(const kv::Pen& value);
  const kv::VclFont& GetNoCaptionFont() const { return noCaptionFont_; }
  void SetNoCaptionFont(const kv::VclFont& value);
  const QString& GetNoCaption() const { return noCaption_; }
  void SetNoCaption(const QString& value);
  bool GetNoCaptionDraw() const { return noCaptionDraw_; }
  // Takes effect at the next paint.
  void SetNoCaptionDraw(bool value) { noCaptionDraw_ = value; }
  TColor GetBorderColor() const { return borderColor_; }
  void SetBorderColor(TColor value);
  TColor GetColor() const { return color_; }
  void SetColor(TColor value);
  const kv::VclFont& GetFont() const { return font_; }
  void SetFont(const kv::VclFont& value);
  bool GetTabStop() const { return tabStop_; }
  void SetTabStop(bool value);

  // Whether the inner edit is over the face (the box has the focus).
  bool IsEditing() const;

  const kv::TSetEditTextFromListEvent& GetOnDispStr() const { return onDispStr_; }
  void SetOnDispStr(kv::TSetEditTextFromListEvent handler);
  // The inner edit's events: they fire with the inner edit as Sender.
  const TNotifyEvent& GetOnChange() const;
  void SetOnChange(TNotifyEvent handler);
  const TKeyEvent& GetOnKeyDown() const;
  void SetOnKeyDown(TKeyEvent handler);
  const TKeyPressEvent& GetOnKeyPress() const;
  void SetOnKeyPress(TKeyPressEvent handler);
  // A double click in the inner edit, with the box as Sender.
  const TNotifyEvent& GetOnDblClick() const { return onDblClick_; }
  void SetOnDblClick(TNotifyEvent handler) { onDblClick_ = std::move(handler); }
  const TMouseEvent& GetOnMouseDown() const { return onMouseDown_; }
  void SetOnMouseDown(TMouseEvent handler) { onMouseDown_ = std::move(handler); }
  const TNotifyEvent& GetOnEnter() const { return onEnter_; }
  void SetOnEnter(TNotifyEvent handler) { onEnter_ = std::move(handler); }
  const TNotifyEvent& GetOnExit() const { return onExit_; }
  void SetOnExit(TNotifyEvent handler) { onExit_ = std::move(handler); }

  QSize sizeHint() const override { return QSize(121, 21); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  friend class kv::BorderInnerEdit;
  void DoEnter();
  // The inner edit lost the focus to `reason`.
  void InnerFocusOut(Qt::FocusReason reason);
  void PaintCells(kv::Canvas& canvas, const QString& shown);
  void PaintLine(kv::Canvas& canvas, const QString& shown);
  int FontLineHeight() const;

  kv::BorderInnerEdit* edit_ = nullptr;
  QString text_;
  bool borderDraw_ = false;
  TAlignment alignment_ = taLeftJustify;
  bool colSeparateDraw_ = false;
  int colSeparateNum_ = 7;
  kv::Pen colPen_;
  kv::Pen pen_;
  kv::Pen noCaptionPen_{clMoneyGreen, 1, psDot, {}};
  kv::VclFont noCaptionFont_;
  QString noCaption_;
  bool noCaptionDraw_ = false;
  TColor borderColor_ = clBlack;
  TColor color_ = clBtnFace;
  kv::VclFont font_;
  bool tabStop_ = true;
  kv::TSetEditTextFromListEvent onDispStr_;
  TNotifyEvent onDblClick_, onEnter_, onExit_;
  TMouseEvent onMouseDown_;
};
