#pragma once

// A small writer of enhanced metafiles: the chart picture as one device-
// independent bitmap record (EMR_STRETCHDIBITS) framed by the header record
// and the end-of-file record, so that office programs on any desktop place
// the picture at its size. All numbers little-endian, every record a
// multiple of four bytes long.

#include <QByteArray>
#include <QImage>

namespace kv {

// The metafile bytes of the image, drawn at its pixel size on a reference
// device of 96 pixels per inch. An empty image gives an empty array.
QByteArray EnhancedMetafileOfImage(const QImage& image);

}  // namespace kv
