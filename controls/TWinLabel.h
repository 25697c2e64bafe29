#pragma once

// TWinLabel: a label window with its own caption, font and frame, and a
// placeholder text for an empty caption.
//
// Painting: the area is filled with Color; the text goes to its aligned
// position (2 pixels inside the edges with BorderDraw) on a Color
// background. While NoCaptionDraw is set and Caption is exactly empty (a
// blank is a caption), NoCaption is shown in NoCaptionFont instead,
// framed with NoCaptionPen unless BorderDraw frames the label with Pen;
// inside that frame the placeholder keeps 1 pixel off its lines.
// The business-document page is laid out from these labels.

#include <QWidget>

#include "Canvas.h"
#include "Graphics.h"
#include "LabelEvents.h"
#include "LabelTypes.h"

class TWinLabel : public QWidget, public kv::LabelEvents {
  Q_OBJECT
 public:
  explicit TWinLabel(QWidget* parent = nullptr);

  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool GetBorderDraw() const { return borderDraw_; }
  void SetBorderDraw(bool value);
  TTextLayout GetLayout() const { return layout_; }
  void SetLayout(TTextLayout value);
  const kv::Pen& GetPen() const { return pen_; }
  void SetPen(const kv::Pen& value);
  const kv::VclFont& GetFont() const { return font_; }
  void SetFont(const kv::VclFont& value);
  const QString& GetCaption() const { return caption_; }
  void SetCaption(const QString& value);
  bool GetNoCaptionDraw() const { return noCaptionDraw_; }
  void SetNoCaptionDraw(bool value);
  const kv::Pen& GetNoCaptionPen() const { return noCaptionPen_; }
  void SetNoCaptionPen(const kv::Pen& value);
  const kv::VclFont& GetNoCaptionFont() const { return noCaptionFont_; }
  void SetNoCaptionFont(const kv::VclFont& value);
  const QString& GetNoCaption() const { return noCaption_; }
  void SetNoCaption(const QString& value);
  TColor GetColor() const { return color_; }
  void SetColor(TColor value);

  // Whether the text shown now is the placeholder, and whether a frame is
  // drawn around the label now.
  bool ShowsPlaceholder() const { return noCaptionDraw_ && caption_.isEmpty(); }
  bool DrawsFrame() const;
  // How far the text keeps from the edges: 2 with BorderDraw, 1 inside
  // the placeholder's frame, else 0.
  int TextMargin() const;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  TAlignment alignment_ = taLeftJustify;
  bool borderDraw_ = false;
  TTextLayout layout_ = tlTop;
  kv::Pen pen_;
  kv::VclFont font_;
  QString caption_;
  bool noCaptionDraw_ = false;
  kv::Pen noCaptionPen_{clSilver, 1, psDot, {}};
  kv::VclFont noCaptionFont_;
  QString noCaption_;
  TColor color_ = clBtnFace;
};
