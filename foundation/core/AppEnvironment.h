#pragma once

// Process-wide set-up shared by the three programs and the test runners.
//
// Rules that hold everywhere in the code base:
//  * all text inside the program is Unicode (QString or UTF-8 std::string);
//    CP932 is only used at the boundary of files that other programs read;
//  * number <-> text conversions never depend on the process locale;
//  * the Windows Japanese house fonts resolve through one table to installed
//    faces of like metrics, and font sizes are laid out at a fixed 96 DPI.

#include <QString>
#include <QStringList>

#include <vector>

namespace kv {

// The installed faces the house font names are drawn with on screen. The
// fixed-pitch faces ("ＭＳ ゴシック", "ＭＳ 明朝") go to faces whose printable
// ASCII characters advance exactly half an em, as theirs do; every
// proportional face, and the application's own font, to kHouseFontFamily.
// Characters a face lacks come from the system's fallback (𠮷 from Noto CJK).
inline constexpr const char* kHouseFontFamily = "IPAPGothic";
inline constexpr const char* kHouseSerifFamily = "IPAPMincho";
inline constexpr const char* kHouseFixedFamily = "IPAGothic";
inline constexpr const char* kHouseFixedSerifFamily = "IPAMincho";

struct HouseFace {
  const char* name;    // as the windows and reports ask for it
  const char* family;  // the installed face drawn instead
};

// Call first thing in main(), before any Q*Application exists: fixes the
// font DPI, chooses the FFmpeg media back-end and resets LC_NUMERIC to "C" so that printf-style number output
// always uses '.' whatever the user's locale.
void PrepareProcessEnvironment();

// Call again right after the application object has been created: Qt sets
// LC_ALL from the environment while it starts, so LC_NUMERIC is reset once
// more here.
void ResetNumericLocale();

// The one substitution table: every house font name with its face.
const std::vector<HouseFace>& HouseFaces();
// Names of the Windows fonts the windows and reports ask for.
QStringList HouseFontNames();
// The face a house font name is drawn with; empty for any other name.
QString HouseFaceFamily(const QString& name);

// Installs the font substitutions and the application's default font.
// Needs a QGuiApplication.
void ApplyHouseFonts();

}  // namespace kv
