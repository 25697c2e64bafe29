#pragma once

// Deleting the picture files of stock items. Where a stored picture name
// leads is decided by the goods-media code of the masters library, which
// fills these hooks when it registers (kv::RegisterMastersLibrary); until
// then no file is deleted.

#include <QString>
#include <QStringList>
#include <functional>

namespace kv {

struct GoodsPictureFileHooks {
  // The full path of a stored picture name, and of its thumbnail; empty
  // for a name that leads to no file of the project.
  std::function<QString(const QString& storedName)> imagePath;
  std::function<QString(const QString& storedName)> thumbnailPath;
};

void SetGoodsPictureFileHooks(GoodsPictureFileHooks hooks);
// The hooks set last (empty ones until then).
const GoodsPictureFileHooks& GoodsPictureFileHooksInUse();

// Removes the picture and the thumbnail of every non-empty stored name. A
// path outside the IMAGE folder of the project in use is never touched,
// whatever the hooks give.
void DeleteGoodsPictureFiles(const QStringList& storedNames);

}  // namespace kv
