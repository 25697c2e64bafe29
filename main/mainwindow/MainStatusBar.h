#pragma once

// kv::MainStatusBar: the key legend below the main window, fourteen
// sections drawn by the bar itself: each section filled white and its text
// drawn 4 pixels from the left and 2 from the top in the section's colour.
// Section 0 is an empty 5-pixel strip, section 12 (red) tells the quick
// search still in force, if any, and section 13 takes the rest of the bar.
// A bar narrower than the legend (on a narrow screen) ends the section at
// its edge with "…" and shows none after it.

#include <QRect>
#include <QStatusBar>
#include <QString>

#include <array>

#include "Graphics.h"

namespace kv {

class MainStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  static constexpr int kSectionCount = 14;

  explicit MainStatusBar(QWidget* parent = nullptr);

  QString SectionText(int index) const;
  static TColor SectionColor(int index);
  // The text of section 12: the quick search that still filters the list
  // ("" when none). Drawn at most kFilterWidth wide and no wider than the
  // bar leaves after the legend; cut, it ends in "…" and its tooltip shows
  // it whole.
  void SetFilterText(const QString& text);
  const QString& FilterText() const { return filterText_; }
  static constexpr int kFilterSection = 12;
  static constexpr int kFilterWidth = 320;
  // The section's rectangle in bar coordinates.
  QRect SectionRect(int index) const;
  // The width of the key legend before the quick-search section, whole
  // (also while the bar is narrower).
  int LegendWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* e) override;

 private:
  struct SectionLayout {
    QRect rect;
    QString text;
  };
  // Every section's rectangle and text, measured left to right; with
  // `fitBar`, cut to the bar's width.
  std::array<SectionLayout, kSectionCount> Layout(bool fitBar = true) const;

  QString filterText_;
};

}  // namespace kv
