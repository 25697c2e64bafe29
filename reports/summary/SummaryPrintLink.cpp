/*
 * Keeps one process-wide setter function and passes a movement list through it, or reports that
 * none is set.
 */
#include "SummaryPrintLink.h"

namespace {

kv::SummaryMovementListSetter& Setter() {
  static kv::SummaryMovementListSetter setter;
  return setter;
}

}  // namespace

void kv::SetSummaryMovementListSetter(SummaryMovementListSetter setter) { Setter() = std::move(setter); }

bool kv::SetPrintMovementList(ShipmentDispList* list) {
  if (!Setter()) return false;
  Setter()(list);
  return true;
}
