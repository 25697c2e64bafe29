/*
 * Holds one replaceable function for the scanner and one for the camera; the setters swap them and
 * the Run functions call them.
 */
#include "PictureSources.h"

#include <utility>

namespace kv {

namespace {

PictureSource& Scanner() {
  static PictureSource source;
  return source;
}

PictureSource& Camera() {
  static PictureSource source;
  return source;
}

// An absent source gives the default Unchanged. Taken with a null image becomes NoPicture, so
// Taken from here always carries an image.
SourcePicture Run(const PictureSource& source, QWidget* owner) {
  if (!source) return {};
  SourcePicture result = source(owner);
  if (result.outcome == SourcePicture::Taken && result.image.isNull()) result.outcome = SourcePicture::NoPicture;
  return result;
}

}  // namespace

PictureSource SetScannerSource(PictureSource source) { return std::exchange(Scanner(), std::move(source)); }
PictureSource SetCameraSource(PictureSource source) { return std::exchange(Camera(), std::move(source)); }

SourcePicture RunScannerSource(QWidget* owner) { return Run(Scanner(), owner); }
SourcePicture RunCameraSource(QWidget* owner) { return Run(Camera(), owner); }

}  // namespace kv
