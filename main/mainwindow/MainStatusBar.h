#pragma once

// kv::MainStatusBar: the key legend below the main window, fourteen
// sections drawn by the bar itself: each section filled white and its text
// drawn 4 pixels from the left and 2 from the top in the section's colour.
// Section 0 is an empty 5-pixel strip, section 12 is empty and section 13
// takes the rest of the bar.

#include <QRect>
#include <QStatusBar>
#include <QString>

#include "Graphics.h"

namespace kv {

class MainStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  static constexpr int kSectionCount = 14;

  explicit MainStatusBar(QWidget* parent = nullptr);

  static QString SectionText(int index);
  static TColor SectionColor(int index);
  // The section's rectangle in bar coordinates.
  QRect SectionRect(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv
