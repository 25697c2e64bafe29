#pragma once

// Vertical text placement and border styles of the labels, and the caption
// position rule they share.

#include <QPoint>

#include "ControlTypes.h"
#include "Graphics.h"

// TTextLayout and TFormBorderStyle are the controls' common ones.

namespace kv {

// Top-left corner of a caption of textWidth x textHeight in a label of
// width x height, kept `margin` pixels inside the edges. Right or centred
// text that does not fit between the margins starts at the margin, as does
// bottom or centred text that is too high.
QPoint CaptionOrigin(TAlignment alignment, TTextLayout layout, int width, int height, int textWidth,
                     int textHeight, int margin);

}  // namespace kv
