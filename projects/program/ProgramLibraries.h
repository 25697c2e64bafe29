#pragma once

// The program's libraries, each handing its dialogs, windows and record
// rules to the foundation, lower libraries first: once, before any window
// exists. The main program calls it at start-up, and so do the tests that
// open the whole program; it sits above every library it names.

namespace kv {

void RegisterProgramLibraries();

}  // namespace kv
