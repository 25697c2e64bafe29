#pragma once

// The goods-master import's pictures through Qt's image reader and writer.

#include "GoodsMasterImporter.h"

namespace kv {

class ImagePictureCodec final : public ImportPictureCodec {
 public:
  bool CanRead(const QString& path, const QByteArray& format) override;
  bool Copy(const QString& source, const QString& destination, const QByteArray& format) override;
};

}  // namespace kv
