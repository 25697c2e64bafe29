#pragma once

// Process-wide set-up shared by the three programs and the test runners.
//
// Rules that hold everywhere in the code base:
//  * all text inside the program is Unicode (QString or UTF-8 std::string);
//    CP932 is only used at the boundary of files that other programs read;
//  * number <-> text conversions never depend on the process locale;
//  * the Windows Japanese house fonts resolve to one installed font, and
//    font sizes are laid out at a fixed 96 DPI.

#include <QString>
#include <QStringList>

namespace kv {

// The one font every house font name resolves to.
inline constexpr const char* kHouseFontFamily = "Noto Sans CJK JP";

// Call first thing in main(), before any Q*Application exists: fixes the
// font DPI, chooses the FFmpeg media back-end and resets LC_NUMERIC to "C" so that printf-style number output
// always uses '.' whatever the user's locale.
void PrepareProcessEnvironment();

// Call again right after the application object has been created: Qt sets
// LC_ALL from the environment while it starts, so LC_NUMERIC is reset once
// more here.
void ResetNumericLocale();

// Names of the Windows fonts the windows and reports ask for.
QStringList HouseFontNames();

}  // namespace kv
