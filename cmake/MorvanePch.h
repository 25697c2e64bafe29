// The precompiled header of every target above the data layers
// (cmake/MorvanePch.cmake): the Core part (MorvanePchCore.h), then Qt Gui and
// Qt Widgets.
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

#include "MorvanePchCore.h"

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
