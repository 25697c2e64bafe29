#pragma once

// Modal results of the program's dialogs. Dialogs may end with other values
// too; openers pass them through unchanged.

namespace kv {

enum ModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
};

}  // namespace kv
