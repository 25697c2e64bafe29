#include "AppExceptionHook.h"

#include <QtGlobal>

#include <exception>
#include <new>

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
    // The error display itself failed (no memory for its window, say): the
    // log is the one place left to tell.
    qWarning("%s", qUtf8Printable(message));
  }
}

const char kUnknownError[] = "不明なエラーが発生しました。";

}  // namespace

void SetAppExceptionHandler(AppExceptionHandler handler) { Handler() = std::move(handler); }

void HandleAppException(const std::exception& error) noexcept {
  Report(QString::fromUtf8(error.what()));
}

void HandleAppException() noexcept { Report(CaughtErrorText()); }

void HandleAppException(const QString& context) noexcept {
  try {
    Report(context + QLatin1Char('\n') + CaughtErrorText());
  } catch (...) {
    Report(QString::fromUtf8(kUnknownError));  // no memory to join the texts
  }
}

QString CaughtErrorText() noexcept {
  try {
    const std::exception_ptr current = std::current_exception();
    if (!current) return QString::fromUtf8(kUnknownError);
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      return QStringLiteral("メモリが不足しています。");
    } catch (const std::exception& error) {
      const QString text = QString::fromUtf8(error.what());
      if (!text.isEmpty()) return text;
    } catch (...) {
      // No std::exception: there is no message to take; named unknown below.
    }
    return QString::fromUtf8(kUnknownError);
  } catch (...) {
    return QString();  // no memory even for the text; the caller still reports
  }
}

}  // namespace kv
