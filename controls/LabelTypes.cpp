/*
 * Places a caption inside a label, treating each axis on its own.
 */
#include "LabelTypes.h"

namespace kv {

QPoint CaptionOrigin(TAlignment alignment, TTextLayout layout, int width, int height, int textWidth,
                     int textHeight, int margin) {
  // With width 100, margin 4 and text 60 wide, 68 < 100 holds, so x is 36 when right-justified and
  // 20 when centred.
  const bool fitsAcross = textWidth + 2 * margin < width;
  const bool fitsDown = textHeight + 2 * margin < height;
  int x = margin;
  if (alignment == taRightJustify && fitsAcross) x = width - textWidth - margin;
  if (alignment == taCenter && fitsAcross) x = (width - textWidth) / 2;
  int y = margin;
  if (layout == tlBottom && fitsDown) y = height - textHeight - margin;
  if (layout == tlCenter && fitsDown) y = (height - textHeight) / 2;
  return {x, y};
}

}  // namespace kv
