#pragma once

namespace kv {

// Registers the foundation's part of the program: the factories of its dialogs, the
// FormParams rules of its record types and the error display of the controls' hook
// (kv::SetAppExceptionHandler). Called once by the program's start-up.
void RegisterFoundationLibrary();

}  // namespace kv
