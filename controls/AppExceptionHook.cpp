#include "AppExceptionHook.h"

#include <QtGlobal>

namespace kv {
namespace {

AppExceptionHandler& Handler() {
  static AppExceptionHandler handler;
  return handler;
}

void Report(const QString& message) noexcept {
  try {
    if (Handler()) Handler()(message);
    else qWarning("%s", qUtf8Printable(message));
  } catch (...) {
    qWarning("%s", qUtf8Printable(message));
  }
}

}  // namespace

void SetAppExceptionHandler(AppExceptionHandler handler) { Handler() = std::move(handler); }

void HandleAppException(const std::exception& error) noexcept {
  Report(QString::fromUtf8(error.what()));
}

void HandleAppException() noexcept { Report(QStringLiteral("不明なエラーが発生しました。")); }

}  // namespace kv
