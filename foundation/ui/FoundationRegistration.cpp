#include "FoundationRegistration.h"

#include <memory>

#include "AboutFrm.h"
#include "AppExceptionHook.h"
#include "CalendarFrm.h"
#include "DialogRegistry.h"
#include "MessageRoutines.h"
#include "OptionFrm.h"
#include "ReflectSettingFrm.h"
#include "setFolderNameFrm.h"

// Each dialog of this library that has an opener registers its factory
// here; each record type of this library that travels through FormParams
// would add its missing-name rule (FormParams::SetMissingNameRule).
void kv::RegisterFoundationLibrary() {
  // Errors caught in the controls' slots and in the print commands are shown
  // to the user as the program's error messages.
  SetAppExceptionHandler([](const QString& message) { ShowErrorMessage(nullptr, "%s", message); });
  RegisterDialogFactory(QStringLiteral("TsetFolderNameForm"),
                        [](QWidget* parent) { return std::make_unique<TsetFolderNameForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TCalendarForm"),
                        [](QWidget* parent) { return std::make_unique<TCalendarForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TCalendarDocForm"),
                        [](QWidget* parent) { return std::make_unique<TCalendarDocForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TOptionForm"),
                        [](QWidget* parent) { return std::make_unique<TOptionForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TReflectSettingForm"), [](QWidget* parent) {
    return std::make_unique<TReflectSettingForm>(parent);
  });
  RegisterDialogFactory(QStringLiteral("TAboutBox"),
                        [](QWidget* parent) { return std::make_unique<TAboutBox>(parent); });
}
