#pragma once

// TParetoChartForm "パレート図": the ABC analysis of the open summary window
// as a Pareto chart, bars of the line values with the goods names under
// them and the cumulative share as a line on a right axis from 0 to 100.
// The view (3D, rotation, elevation, room for the names, line pointers) and
// the window's place are kept in the general settings; the chart can be
// saved as a bitmap or an enhanced metafile.
//
// Opened modally over the summary window by ShowParetoChartDialog; reads
// SummaryForm's analysis and SummaryOptions.abcItem while open.

#include <QImage>
#include <QString>

#include "ModalDialog.h"
#include "summary/ParetoChartView.h"

class QCheckBox;
class QScrollBar;
class TBitBtn2;
class TGroupBox2;

namespace kv {

// The caption of a measure of the analysis: the display name of its column.
QString ParetoMeasureCaption(int measure);
// "パレート図 (caption)", for the losses "パレート図 (caption - 赤字品目)".
QString ParetoChartTitle(int measure);

enum class ParetoPictureKind { Bitmap, Metafile };

// Writes the picture whole or not at all: a 24-bit bitmap or an enhanced
// metafile holding it. False when the file cannot be written.
bool SaveParetoPicture(const QImage& picture, const QString& path, ParetoPictureKind kind);

// The save dialog's filter, in the file chooser's form.
inline const QString kParetoBitmapFilter = QStringLiteral("BMPファイル(*.bmp)");
inline const QString kParetoMetafileFilter = QStringLiteral("メタファイル(*.wmf)");

}  // namespace kv

class TParetoChartForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TParetoChartForm(QWidget* parent = nullptr);
  ~TParetoChartForm() override;

  // Applies the view controls to the chart and fills it from the summary
  // window's analysis.
  void DrawChart();

  // Event handlers.
  void ThreeDCBoxClick();
  void ScrollBar3Change();
  void TradeHeightScrollBarChange();
  void PointDrawCheckBoxClick();
  void SaveBtnClick();

  QCheckBox* PointDrawCheckBox = nullptr;
  QScrollBar* TradeHeightScrollBar = nullptr;
  TGroupBox2* ThreeDGroupBox = nullptr;
  QCheckBox* ThreeDCBox = nullptr;
  QScrollBar* ScrollBar3 = nullptr;  // rotation
  QScrollBar* ScrollBar4 = nullptr;  // elevation
  TBitBtn2* SaveBtn = nullptr;
  TBitBtn2* CloseBtn = nullptr;
  kv::ParetoChartView* GraphChart = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void SetCaptions();

  bool opened_ = false;
  bool closed_ = false;
  bool loading_ = false;
};

// The open Pareto window, null while none is open.
extern TParetoChartForm* ParetoChartForm;
