#pragma once

#include "TBaseEdit.h"

#include <QLineEdit>
#include <QWidget>

// Classes a window might derive from the library's and Qt's boxes, and a
// stand-in for the window system's up-down control.
class DerivedBaseEdit : public TBaseEdit {
  Q_OBJECT
 public:
  using TBaseEdit::TBaseEdit;
};

class DerivedLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
};

class TUpDown : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
};
