#pragma once

// Puts the scanner and the web camera behind the picture window's two
// source buttons.

#include "PictureSources.h"

namespace kv {

class CaptureTarget;

// What a capture left in a target that only records it: the picture window
// runs the caption and player steps itself before it asks a source.
SourcePicture RunCapture(QWidget* owner, const std::function<bool(CaptureTarget&)>& capture);

// Installs the scanner and the camera as the picture window's sources.
void InstallCaptureSources();

}  // namespace kv
