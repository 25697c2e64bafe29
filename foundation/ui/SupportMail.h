#pragma once

// The support-request mail: a form for the user's details, the system and
// program version and the session log of the project in use, put into a new
// mail to the maker's support address in the user's mail program.

#include <QString>

class QWidget;

// Starts the mail and returns at once; when the mail program cannot be
// started, a warning tells the user to use the maker's home page instead (at
// once, and the result is false; or later, from the event loop, when the
// desktop answers that no program took the mail).
bool ComposeSupportMail(QWidget* owner);

namespace kv {

// The body of the support mail: the request lines, " OS:" + GetOsName(),
// "VER:" + GetFileVersionText(), then the session log as ReadSessionLog
// gives it.
QString SupportMailBody();

}  // namespace kv
