#pragma once

// The log of one run of a project: the statements the main window runs on
// the stock list, for the support mail. The file is private to the user
// (created exclusively, mode 0600) in the temporary folder.

#include <QString>

// Makes a fresh log file for the run starting now and returns its path;
// empty when it cannot be made (then nothing is logged).
QString CreateSessionLogPath();
// The log of the present run; empty when none.
QString SessionLogPath();
// Appends one line to the log; false when there is none or it cannot be
// written.
bool AppendSessionLog(const QString& line);
// Removes the log of the present run (the main window's orderly close).
void DeleteSessionLog();
