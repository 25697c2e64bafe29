#pragma once

// The scanner and the web camera as sources of a new picture of the picture
// and video setting window. The scanner and camera library fills these at
// start-up; until then the two sources give nothing and leave the picture as
// it was. A source shows its own messages (initialisation failures, scan
// errors, missing camera, its questions).

#include <QImage>

#include <functional>

class QWidget;

namespace kv {

struct SourcePicture {
  enum Outcome {
    // The picture comes from the source.
    Taken,
    // The scan ran and ended without a page: the window empties its picture.
    NoPicture,
    // Cancelled, failed or not available: the window keeps its picture.
    Unchanged,
  };
  Outcome outcome = Unchanged;
  QImage image;  // with Taken
};

// Runs the source above the given window and gives what it brought.
using PictureSource = std::function<SourcePicture(QWidget* owner)>;

// Install the scanner and the camera; each returns the previous source. An
// empty function takes the source away.
PictureSource SetScannerSource(PictureSource source);
PictureSource SetCameraSource(PictureSource source);

SourcePicture RunScannerSource(QWidget* owner);
SourcePicture RunCameraSource(QWidget* owner);

}  // namespace kv
