#include "AppEnvironment.h"

#include <clocale>

namespace kv {

void ResetNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

void PrepareProcessEnvironment() {
  if (qEnvironmentVariableIsEmpty("QT_FONT_DPI")) qputenv("QT_FONT_DPI", "96");
  if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // Goods videos (Motion JPEG in AVI, Windows Media Video) need the FFmpeg
  // media back-end; the GStreamer one lacks their decoders by default.
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  std::setlocale(LC_ALL, "");
  ResetNumericLocale();
}

QStringList HouseFontNames() {
  return {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("ＭＳ Ｐゴシック"),
          QStringLiteral("ＭＳ 明朝"),     QStringLiteral("ＭＳ Ｐ明朝"),
          QStringLiteral("MS Gothic"),    QStringLiteral("MS PGothic"),
          QStringLiteral("MS-PGothic"),   QStringLiteral("MS Mincho"),
          QStringLiteral("MS PMincho"),   QStringLiteral("MS UI Gothic"),
          QStringLiteral("メイリオ"),      QStringLiteral("Meiryo"),
          QStringLiteral("Meiryo UI"),    QStringLiteral("游ゴシック"),
          QStringLiteral("Yu Gothic"),    QStringLiteral("Yu Gothic UI"),
          QStringLiteral("Tahoma"),       QStringLiteral("Segoe UI"),
          QStringLiteral("Arial"),        QStringLiteral("MS Sans Serif")};
}

}  // namespace kv
