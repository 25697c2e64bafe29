/*
 * Prepares the process in two stages around the creation of the Qt application object: environment
 * variables and locale before it, fonts after it. One table of house faces feeds the name list,
 * the single lookup and Qt's own substitutions, so a new face needs just one entry. Both stages
 * end by resetting the numeric locale.
 */
#include "AppEnvironment.h"

#include <QFont>
#include <QGuiApplication>
#include <clocale>

namespace kv {

void ResetNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

void PrepareProcessEnvironment() {
  // A value already set from outside wins. Qt reads these variables while it starts, so setting
  // them after the application object exists would come too late.
  if (qEnvironmentVariableIsEmpty("QT_FONT_DPI")) qputenv("QT_FONT_DPI", "96");
  if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // Goods videos (Motion JPEG in AVI, Windows Media Video) need the FFmpeg
  // media back-end; the GStreamer one lacks their decoders by default.
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  // This takes the numeric category from the environment too, so the reset must follow it; the
  // other way round, a decimal-comma locale would print 1.5 as "1,5".
  std::setlocale(LC_ALL, "");
  ResetNumericLocale();
}

const std::vector<HouseFace>& HouseFaces() {
  static const std::vector<HouseFace> faces = {
      // Fixed pitch: half-width ASCII, full-width kana and kanji.
      {"ＭＳ ゴシック", kHouseFixedFamily},
      {"MS Gothic", kHouseFixedFamily},
      {"MS-Gothic", kHouseFixedFamily},
      {"ＭＳ 明朝", kHouseFixedSerifFamily},
      {"MS Mincho", kHouseFixedSerifFamily},
      {"MS-Mincho", kHouseFixedSerifFamily},
      // Proportional.
      {"ＭＳ Ｐゴシック", kHouseFontFamily},
      {"MS PGothic", kHouseFontFamily},
      {"MS-PGothic", kHouseFontFamily},
      {"ＭＳ Ｐ明朝", kHouseSerifFamily},
      {"MS PMincho", kHouseSerifFamily},
      {"MS-PMincho", kHouseSerifFamily},
      {"MS UI Gothic", kHouseFontFamily},
      {"メイリオ", kHouseFontFamily},
      {"Meiryo", kHouseFontFamily},
      {"Meiryo UI", kHouseFontFamily},
      {"游ゴシック", kHouseFontFamily},
      {"Yu Gothic", kHouseFontFamily},
      {"Yu Gothic UI", kHouseFontFamily},
      {"Tahoma", kHouseFontFamily},
      {"Segoe UI", kHouseFontFamily},
      {"Arial", kHouseFontFamily},
      {"MS Sans Serif", kHouseFontFamily},
  };
  return faces;
}

QStringList HouseFontNames() {
  QStringList names;
  for (const HouseFace& face : HouseFaces()) names << QString::fromUtf8(face.name);
  return names;
}

QString HouseFaceFamily(const QString& name) {
  // The comparison is exact and case-sensitive: "Meiryo" is found, "meiryo" gives the null string.
  for (const HouseFace& face : HouseFaces())
    if (name == QString::fromUtf8(face.name)) return QString::fromUtf8(face.family);
  return QString();
}

void ApplyHouseFonts() {
  for (const HouseFace& face : HouseFaces())
    QFont::insertSubstitution(QString::fromUtf8(face.name), QString::fromUtf8(face.family));
  // Without a GUI application the cast gives null, and just the substitutions are installed.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QFont f(QString::fromUtf8(kHouseFontFamily));
    f.setPixelSize(12);
    QGuiApplication::setFont(f);
  }
  ResetNumericLocale();
}

}  // namespace kv
