#pragma once

// Small probes of the machine the program runs on.

#include <QStringList>

// Font families that can write Japanese. With all = false only fixed-pitch
// families are listed. Needs a QGuiApplication.
void EnumJapaneseFonts(QStringList& list, bool all);

