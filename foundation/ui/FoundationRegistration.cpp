#include "FoundationRegistration.h"

#include <memory>

#include "CalendarFrm.h"
#include "DialogRegistry.h"
#include "setFolderNameFrm.h"

// Each dialog of this library that has an opener registers its factory
// here; each record type of this library that travels through FormParams
// would add its missing-name rule (FormParams::SetMissingNameRule).
void kv::RegisterFoundationLibrary() {
  RegisterDialogFactory(QStringLiteral("TsetFolderNameForm"),
                        [](QWidget* parent) { return std::make_unique<TsetFolderNameForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TCalendarForm"),
                        [](QWidget* parent) { return std::make_unique<TCalendarForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TCalendarDocForm"),
                        [](QWidget* parent) { return std::make_unique<TCalendarDocForm>(parent); });
}
