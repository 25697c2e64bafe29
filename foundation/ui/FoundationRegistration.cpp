#include "FoundationRegistration.h"

#include <memory>

#include "AboutFrm.h"
#include "DialogRegistry.h"
#include "OptionFrm.h"
#include "ReflectSettingFrm.h"

// Each dialog of this library that has an opener adds its factory here, and
// each record type of this library that travels through FormParams its
// missing-name rule (FormParams::SetMissingNameRule).
void kv::RegisterFoundationLibrary() {
  RegisterDialogFactory(QStringLiteral("TOptionForm"),
                        [](QWidget* parent) { return std::make_unique<TOptionForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TReflectSettingForm"), [](QWidget* parent) {
    return std::make_unique<TReflectSettingForm>(parent);
  });
  RegisterDialogFactory(QStringLiteral("TAboutBox"),
                        [](QWidget* parent) { return std::make_unique<TAboutBox>(parent); });
}
