/*
 * Registers seven libraries in a fixed order, foundation first and exchange last; a new library
 * belongs after every library it builds on.
 */
#include "ProgramLibraries.h"

#include "ExchangeRegistration.h"
#include "FoundationRegistration.h"
#include "MainRegistration.h"
#include "MastersRegistration.h"
#include "ProjectsRegistration.h"
#include "ReportsRegistration.h"
#include "StockRegistration.h"

void kv::RegisterProgramLibraries() {
  kv::RegisterFoundationLibrary();
  kv::RegisterStockLibrary();
  kv::RegisterMastersLibrary();
  kv::RegisterProjectsLibrary();
  kv::RegisterMainLibrary();
  kv::RegisterReportsLibrary();
  kv::RegisterExchangeLibrary();
}
