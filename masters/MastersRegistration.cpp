#include "MastersRegistration.h"

#include <memory>

#include "CaptureSources.h"
#include "DialogRegistry.h"
#include "GoodsMasterFrm.h"
#include "GoodsPictureFiles.h"
#include "GoodsThumbnails.h"
#include "NameMasterFrm.h"
#include "GoodsPictures.h"
#include "NameMasterNames.h"
#include "Chargepersonmasterdef.h"
#include "Stockplacemasterdef.h"
#include "Suppliermasterdef.h"
#include "Unitnamemasterdef.h"
#include "removeBackgroundFrm.h"

namespace {

template <class List>
bool NamesOf(bool (*load)(List&), QStringList& names) {
  List list;
  if (!load(list)) return false;
  for (const auto& entry : list) names.append(entry.Name);
  return true;
}

bool ReadNameMasterNames(kv::NameMaster master, QStringList& names) {
  switch (master) {
    case kv::NameMaster::ChargePerson: return NamesOf(&LoadChargePersons, names);
    case kv::NameMaster::Supplier: return NamesOf(&LoadSuppliers, names);
    case kv::NameMaster::Unit: return NamesOf(&LoadUnitNames, names);
    case kv::NameMaster::StockPlace: return NamesOf(&LoadStockPlaces, names);
  }
  return false;
}

}  // namespace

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
  // The search dialog of the stock library offers the names of four small masters.
  kv::SetNameMasterNamesReader(&ReadNameMasterNames);
}
