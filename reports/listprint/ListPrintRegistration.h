#pragma once

namespace kv {

// The list prints' part of the reports library: the engine, the factories
// of the two print dialogs, and the long-lived report forms and print-width
// window in the start-up table.
void RegisterListPrint();

}  // namespace kv
