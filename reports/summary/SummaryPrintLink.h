#pragma once

// How the summary window hands its table to the summary print dialog.
//
// The print dialog is a long-lived window found by its name
// "ABCPrintForm"; it implements kv::SummaryPrintFields beside its base, and
// the window sets the year and month of the daily and monthly tables
// through it before each showing. The in/out rows of the ABC and in/out
// prints come from the window's in/out list, which the list-print engine
// takes through the setter it registers at start-up.

#include <functional>

class ShipmentDispList;

namespace kv {

class SummaryPrintFields {
 public:
  virtual ~SummaryPrintFields() = default;
  virtual void SetSummaryYear(int year) = 0;
  virtual void SetSummaryMonth(int month) = 0;
};

// The list-print engine's setter of its in/out row source; an empty
// function withdraws it.
using SummaryMovementListSetter = std::function<void(ShipmentDispList* list)>;
void SetSummaryMovementListSetter(SummaryMovementListSetter setter);

// Gives the list to the engine through the registered setter; false when
// none is registered.
bool SetPrintMovementList(ShipmentDispList* list);

}  // namespace kv
