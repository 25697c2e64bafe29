#pragma once

// TGroupBox2: the flat group box of the windows (see kv::GroupFrame).

#include "GroupFrame.h"

class TGroupBox2 : public kv::GroupFrame {
  Q_OBJECT
 public:
  explicit TGroupBox2(QWidget* parent = nullptr) : kv::GroupFrame(parent) {}
};
