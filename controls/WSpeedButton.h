#pragma once

// TWSpeedButton: a speed button with a vertical colour gradient face
// (GradBeginColor at the top to GradEndColor at the bottom, whatever
// Gradation says) and a caption that can carry formula markup.
//
// With IsQuantum, in WCaption "'c" draws c as a half-size superscript, "|c"
// as a half-size subscript and "~c" with a bar over it; the marker and c
// make one unit. The last character is always drawn as it stands, even a
// marker. U+2211 (n-ary summation) is stored and drawn as U+03A3 (sigma).
//
// A latched button (Down in a group) shows a check pattern of DownColor and
// the button highlight colour instead of the gradient. Glyph: the left half
// of a two-image Glyph while enabled, the right half while disabled; its
// bottom-left colour is transparent. Glyph and caption are placed by
// Layout, Margin and Spacing.

#include "SpeedButtonBase.h"

namespace kv {
class Canvas;
}

class TWSpeedButton : public kv::SpeedButton {
  Q_OBJECT
 public:
  explicit TWSpeedButton(QWidget* parent = nullptr);

  QString GetWCaption() const;
  void SetWCaption(const QString& value);
  // Caption and WCaption are one text (the windows keep full Unicode).
  void SetCaption(const QString& value) override { SetWCaption(value); }
  bool GetIsQuantum() const { return isQuantum_; }
  void SetIsQuantum(bool value);
  bool GetGradation() const { return gradation_; }
  void SetGradation(bool value);
  TColor GetGradBeginColor() const { return gradBeginColor_; }
  void SetGradBeginColor(TColor value);
  TColor GetGradEndColor() const { return gradEndColor_; }
  void SetGradEndColor(TColor value);
  TColor GetDownColor() const { return downColor_; }
  void SetDownColor(TColor value);

  virtual int GetCaptionWidth(kv::Canvas& canvas, const QString& text);
  virtual int GetCharWidth(kv::Canvas& canvas, QChar ch);
  virtual int GetCaptionHeight(kv::Canvas& canvas, const QString& text);
  virtual void DrawCaption(kv::Canvas& canvas, int x, int y, const QString& text);

 protected:
  void Paint(QPainter& painter) override;

 private:
  // Walks the marked-up text; draws when `draw`, returns the width.
  int WalkUnits(kv::Canvas& canvas, int x, int y, const QString& text, bool draw);
  void DrawGradient(QPainter& painter, const QRect& face);

  bool isQuantum_ = false;
  bool gradation_ = false;
  TColor gradBeginColor_ = 0xFFFFFF;
  TColor gradEndColor_ = 0x808080;
  TColor downColor_ = 0x808080;
};
