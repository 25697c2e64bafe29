#include "MastersRegistration.h"

#include <memory>

#include "CaptureSources.h"
#include "DialogRegistry.h"
#include "GoodsMasterFrm.h"
#include "GoodsPictureFiles.h"
#include "NameMasterFrm.h"
#include "GoodsPictures.h"
#include "removeBackgroundFrm.h"

// Each dialog of this library that has an opener adds its factory here, and
// each record type of this library that travels through FormParams its
// missing-name rule (FormParams::SetMissingNameRule). The long-lived picture
// windows are created by their accessors (ImageForm(), ImageSettingForm(),
// ImageEditSettingForm()), which register them by name.
void kv::RegisterMastersLibrary() {
  kv::RegisterDialogFactory(QStringLiteral("TGoodsMasterForm"), [](QWidget* parent) {
    return std::make_unique<TGoodsMasterForm>(parent);
  });
  kv::RegisterNameMasterWindows();
  kv::RegisterDialogFactory(QStringLiteral("TremoveBackgroundForm"), [](QWidget* parent) {
    return std::make_unique<TremoveBackgroundForm>(parent);
  });
  // The scanner and the camera behind the picture window's source buttons.
  InstallCaptureSources();
  // The stock library deletes the pictures of items deleted for good and
  // shows thumbnails in the stock grid.
  kv::SetGoodsPictureFileHooks({&ProjectImagePath, &ProjectThumbnailPath});
  kv::SetGoodsThumbnailHooks({[](const QString& thumbnailPath, const QString& sourcePath) {
                                return MakeThumbnail(thumbnailPath, sourcePath, nullptr, nullptr, nullptr);
                              },
                              &DeleteAllThumbnails, &PictureFormatOfExt});
}
