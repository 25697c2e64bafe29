#include "MastersRegistration.h"

#include "GoodsPictureFiles.h"
#include "GoodsPictures.h"

// Each dialog of this library that has an opener adds its factory here:
//   kv::RegisterDialogFactory(QStringLiteral("TSomeForm"), [](QWidget* parent) {
//     return std::make_unique<TSomeForm>(parent);
//   });
// and each record type of this library that travels through FormParams its
// missing-name rule (FormParams::SetMissingNameRule).
void kv::RegisterMastersLibrary() {
  // The stock library deletes the pictures of items deleted for good.
  kv::SetGoodsPictureFileHooks({&ProjectImagePath, &ProjectThumbnailPath});
}
