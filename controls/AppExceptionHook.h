#pragma once

// Where errors raised inside Qt slots and event handlers of the controls
// go: the program registers its error display at start-up; until then the
// message is written to the Qt warning log. An error must never propagate
// out of a slot.

#include <exception>
#include <functional>

#include <QString>

namespace kv {

using AppExceptionHandler = std::function<void(const QString& message)>;

// Installs the application's error display (empty: back to the log).
void SetAppExceptionHandler(AppExceptionHandler handler);

// Passes the error of the current catch block to the error display. Never
// throws. The form without an error names the one being handled, whatever
// its type (CaughtErrorText); with `context`, that line comes first.
void HandleAppException(const std::exception& error) noexcept;
void HandleAppException() noexcept;
void HandleAppException(const QString& context) noexcept;

// The user's text of the error being handled (inside a catch block): the
// error's own message, "メモリが不足しています。" for an allocation that
// failed, "不明なエラーが発生しました。" for anything else or outside a catch.
QString CaughtErrorText() noexcept;

}  // namespace kv
