#pragma once

// The maker's details that the program shows and uses: the support address
// of the support mail, the home page, product page and contact page of the
// about box, of the help menus of the launcher and the main window and of
// the mail's failure message, and the rights line. One set of constants
// for the whole program; a release build replaces the placeholder addresses
// here.

namespace kv {

inline constexpr const char* kMakerName = "Ferrowyn";
inline constexpr const char* kSupportMailAddress = "support@ferrowyn.invalid";
inline constexpr const char* kMakerHomePage = "https://www.ferrowyn.invalid/";
inline constexpr const char* kProductPage = "https://www.ferrowyn.invalid/morvane/";
inline constexpr const char* kContactPage = "https://www.ferrowyn.invalid/contact/";
// The rights line: kRightsLinePrefix + kRightsStartYear + "-" + the current
// year + " " + kMakerName.
inline constexpr const char* kRightsLinePrefix = "Copyright (C) ";
inline constexpr int kRightsStartYear = 2008;

}  // namespace kv
