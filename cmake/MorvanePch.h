// The precompiled header of every target (cmake/MorvanePch.cmake).
//
// Only headers from outside the tree that many translation units include:
// a header of ours here would rebuild everything whenever it changes. No
// QtTest header (it looks at the QT_*_LIB macros, which differ between
// targets) and nothing whose content depends on a macro that some target
// defines. GoogleTest stays out too: the runners set GTEST_HAS_PTHREAD, and
// in measurements the test sources gained what the library sources lost
// from loading a larger header. A source file still includes what it uses;
// this header only makes doing so cheap.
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

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
