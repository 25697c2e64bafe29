#pragma once

namespace kv {

// Registers the main-window library's part of the program: the factories of its dialogs and the
// FormParams rules of its record types. Called once by the program's start-up.
void RegisterMainLibrary();

}  // namespace kv
