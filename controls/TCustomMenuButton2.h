#pragma once

// TCustomMenuButton2: draws the top-level items of TActionMainMenuBar2.
//
// With a colour map on the bar, an item is a flat box in the map's Color
// (BtnSelectedColor with a BtnFrameColor frame while hot or open) and the
// bar's empty area is filled with Color. The title is centred. While the
// bar's hot keys are not persistent, a title's "(&X)" suffix is left out
// ("棚卸(&I)" shows 棚卸) and any other '&' is shown as it is; with
// persistent hot keys the accelerator is underlined ("棚卸(I)", I underlined).
//
// The bar installs one as its style; other widgets get the base style's
// drawing.

#include <QProxyStyle>

class TCustomMenuButton2 : public QProxyStyle {
  Q_OBJECT
 public:
  TCustomMenuButton2();

  // The title without its "(&X)" suffix: when the character after the last
  // "(" is "&", the text before that "(" with blanks trimmed; else the text.
  static QString StripHotKeySuffix(const QString& title);

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
};
