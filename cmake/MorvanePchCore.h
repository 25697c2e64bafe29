// The precompiled header of the data layers (foundation_core, its console
// units, stockdata): the standard library and Qt Core only, so that a Qt
// Gui or Widgets type used there is an error, not a silent dependency.
// The shared header of every other target (MorvanePch.h) starts with it.
// The rules of MorvanePch.h hold here too.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>
