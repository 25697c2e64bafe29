/*
 * Builds the modal Pareto window, fills its chart from the summary analysis and writes the chart
 * to a picture file. The first show loads the stored options into the controls; after that a
 * change of a view control ends in DrawChart, which hands the whole control state to the chart
 * again. Closing goes through done(), which stores the controls and the window bounds once. While
 * the options are loaded, loading_ holds back the redraws that setting the controls would cause.
 */
#include "ParetoChartFrm.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>

#include "BitBtn2.h"
#include "ColumnNames.h"
#include "ControlClasses.h"
#include "FileChooser.h"
#include "FormPosition.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "SettingsStore.h"
#include "Summaryoptiondef.h"
#include "TGroupBox2.h"
#include "WindowLayout.h"
#include "summary/EnhancedMetafile.h"
#include "summary/SummaryFrm.h"

TParetoChartForm* ParetoChartForm = nullptr;

namespace kv {

// Measures not listed in the switch, amLoss among them, share the last caption, so
// ParetoChartTitle has to mark the losses itself.
QString ParetoMeasureCaption(int measure) {
  auto stock = [](const char* key) {
    return ColumnDisplayName(ColumnList::Stock, QString::fromUtf8(key));
  };
  auto shipment = [](const char* key) {
    return ColumnDisplayName(ColumnList::Shipment, QString::fromUtf8(key));
  };
  switch (measure) {
    case amStockAmount:
      return stock("在庫金額");
    case amStockQuantity:
      return stock("在庫数");
    case amShippedAmount:
      return shipment("出庫金額");
    case amShippedQuantity:
      return shipment("出庫数");
    case amTransferAmount:
      return shipment("振込金額");
    default:
      return shipment("粗利");
  }
}

QString ParetoChartTitle(int measure) {
  const QString caption = ParetoMeasureCaption(measure);
  if (measure == amLoss)
    return QStringLiteral("パレート図 (") + caption + QStringLiteral(" - 赤字品目)");
  return QStringLiteral("パレート図 (") + caption + QStringLiteral(")");
}

// QSaveFile collects the bytes in a temporary file and only commit() puts it in place, so a failed
// write leaves a file already at the path as it was.
bool SaveParetoPicture(const QImage& picture, const QString& path, ParetoPictureKind kind) {
  if (picture.isNull()) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  bool written = false;
  if (kind == ParetoPictureKind::Bitmap) {
    written = picture.convertToFormat(QImage::Format_RGB888).save(&file, "BMP");
  } else {
    const QByteArray bytes = EnhancedMetafileOfImage(picture);
    // A short write counts as a failure, as does an empty metafile.
    written = !bytes.isEmpty() && file.write(bytes) == bytes.size();
  }
  if (!written) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace kv

namespace {

constexpr TColor kWindowColor = 0xFEFEFE;

// setRange also pulls the value into the range: a bar from 270 to 360 starts at 270, not 0. Stored
// values outside the range are clamped in the same way when they are set later.
QScrollBar* AddScrollBar(QWidget* parent, const char* name, int min, int max, int x, int y, int w) {
  auto* bar = new QScrollBar(Qt::Horizontal, parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setRange(min, max);
  bar->setGeometry(x, y, w, 17);
  return bar;
}

QLabel* AddLabel(QWidget* parent, const QString& caption, int x, int y, int w) {
  auto* label = new QLabel(caption, parent);
  label->setGeometry(x, y, w, 17);
  return label;
}

}  // namespace

TParetoChartForm::TParetoChartForm(QWidget* parent)
    : kv::ModalDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint |
                                  Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ParetoChartForm"));
  setWindowTitle(QStringLiteral("パレート図"));
  resize(800, 500);

  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("TopPanel"));
  top->setFixedHeight(68);
  auto* controls = new QWidget(top);
  // The view controls stand at fixed places: the group box ends at 250 + 300 = 550, inside this
  // width of 552. The layout's stretch takes up the rest and keeps the buttons on the right.
  controls->setFixedSize(552, 68);

  PointDrawCheckBox = new QCheckBox(QStringLiteral("折れ線グラフポイント表示"), controls);
  PointDrawCheckBox->setObjectName(QStringLiteral("PointDrawCheckBox"));
  PointDrawCheckBox->setGeometry(8, 8, 200, 20);
  AddLabel(controls, QStringLiteral("商品名表示高さ"), 8, 38, 100);
  TradeHeightScrollBar = AddScrollBar(controls, "TradeHeightScrollBar", 16, 512, 110, 38, 130);

  ThreeDGroupBox = new TGroupBox2(controls);
  ThreeDGroupBox->setObjectName(QStringLiteral("ThreeDGroupBox"));
  ThreeDGroupBox->SetCaption(QStringLiteral(" 3D表示関連 "));
  ThreeDGroupBox->setGeometry(250, 2, 300, 62);
  ThreeDCBox = new QCheckBox(QStringLiteral("3D表示"), ThreeDGroupBox);
  ThreeDCBox->setObjectName(QStringLiteral("ThreeDCBox"));
  ThreeDCBox->setGeometry(10, 26, 70, 20);
  AddLabel(ThreeDGroupBox, QStringLiteral("ﾛｰﾃｰｼｮﾝ"), 86, 18, 64);
  // Rotation and elevation share the range 270 to 360. At 360 the chart gets no depth in that
  // direction, at 270 the full depth of 0.3 of the plot's shorter side.
  ScrollBar3 = AddScrollBar(ThreeDGroupBox, "ScrollBar3", 270, 360, 152, 18, 140);
  AddLabel(ThreeDGroupBox, QStringLiteral("ｴﾚﾍﾞｰｼｮﾝ"), 86, 39, 64);
  ScrollBar4 = AddScrollBar(ThreeDGroupBox, "ScrollBar4", 270, 360, 152, 39, 140);

  SaveBtn = new TBitBtn2(top);
  SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
  SaveBtn->SetCaption(QStringLiteral("画像ファイル出力"));
  SaveBtn->setFixedSize(120, 30);
  SaveBtn->SetOnClick([this](QObject*) { SaveBtnClick(); });
  CloseBtn = new TBitBtn2(top);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  CloseBtn->SetCaption(QStringLiteral("閉じる"));
  CloseBtn->SetCancel(true);
  CloseBtn->setFixedSize(90, 30);
  CloseBtn->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 8, 0);
  topLayout->addWidget(controls);
  topLayout->addStretch(1);
  topLayout->addWidget(SaveBtn);
  topLayout->addWidget(CloseBtn);

  GraphChart = new kv::ParetoChartView(this);
  GraphChart->setObjectName(QStringLiteral("GraphChart"));
  // The chart's own minimum (from its axes' label sizes) would keep the
  // window from the size the user gave it.
  GraphChart->setMinimumSize(200, 150);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 0, 4, 4);
  layout->setSpacing(2);
  layout->addWidget(top);
  layout->addWidget(GraphChart, 1);

  // clicked comes from the user only, so setChecked in FormShow does not raise it. valueChanged
  // also follows setValue, which is why DrawChart needs the loading_ guard.
  connect(PointDrawCheckBox, &QCheckBox::clicked, this, [this] { PointDrawCheckBoxClick(); });
  connect(ThreeDCBox, &QCheckBox::clicked, this, [this] { ThreeDCBoxClick(); });
  connect(TradeHeightScrollBar, &QScrollBar::valueChanged, this,
          [this] { TradeHeightScrollBarChange(); });
  connect(ScrollBar3, &QScrollBar::valueChanged, this, [this] { ScrollBar3Change(); });
  connect(ScrollBar4, &QScrollBar::valueChanged, this, [this] { ScrollBar3Change(); });

  FormCreate();
  ParetoChartForm = this;
}

TParetoChartForm::~TParetoChartForm() {
  // Clears the pointer only while it still names this window, so that a window made later keeps
  // its own entry.
  if (ParetoChartForm == this) ParetoChartForm = nullptr;
}

void TParetoChartForm::FormCreate() {
  StyleTitleBar(this);
  StyleButton(SaveBtn);
  StyleButton(CloseBtn);
  kv::SetControlColor(this, kWindowColor);
}

void TParetoChartForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  // Show events can come again, for example when a minimised window is restored; loading the
  // options a second time would undo what the user has changed since.
  if (opened_) return;
  opened_ = true;
  FormShow();
}

void TParetoChartForm::FormShow() {
  kv::ParetoChartOptions o;
  try {
    LoadParetoChartOptions(o);
  } catch (const SettingsError&) {
    o = kv::ParetoChartOptions();  // an unreadable settings file opens on the defaults
  }
  // The stored bounds are applied before maximising, so that they are the place the window returns
  // to when it is restored.
  setGeometry(kv::FitIntoScreen(QRect(o.left, o.top, o.width, o.height), this));
  if (o.maximized) setWindowState(windowState() | Qt::WindowMaximized);
  loading_ = true;
  PointDrawCheckBox->setChecked(o.pointDraw);
  TradeHeightScrollBar->setValue(o.tradeHeight);
  ThreeDCBox->setChecked(o.threeD);
  ScrollBar3->setValue(o.rotation);
  ScrollBar4->setValue(o.elevation);
  loading_ = false;

  SetCaptions();
  // This one draw makes up for those held back during loading.
  DrawChart();
  // setChecked raised no click, so the bars' enabled state has to be set here as ThreeDCBoxClick
  // would.
  ScrollBar3->setEnabled(ThreeDCBox->isChecked());
  ScrollBar4->setEnabled(ThreeDCBox->isChecked());
}

void TParetoChartForm::SetCaptions() {
  const int measure = SummaryOptions.abcItem;
  // The last argument turns the value axis over: for losses it runs from 0 at the top down to the
  // lowest negative value.
  GraphChart->SetCaptions(kv::ParetoChartTitle(measure), kv::ParetoMeasureCaption(measure),
                          measure == amLoss);
}

// Reads the analysis afresh and rebuilds the points on every call, even for a single step of a
// scroll bar. Without a summary window the chart is given a newly made list; ParetoChartPoints
// still puts its blank leading point in front.
void TParetoChartForm::DrawChart() {
  if (loading_) return;
  GraphChart->SetView(ThreeDCBox->isChecked(), ScrollBar3->value(), ScrollBar4->value(),
                      TradeHeightScrollBar->value());
  GraphChart->SetPointsShown(PointDrawCheckBox->isChecked());
  GraphChart->SetPoints(SummaryForm ? kv::ParetoChartPoints(SummaryForm->GetAbcAnalysisList())
                                    : kv::ParetoChartPoints(AbcAnalysisList()));
}

void TParetoChartForm::ThreeDCBoxClick() {
  ScrollBar3->setEnabled(ThreeDCBox->isChecked());
  ScrollBar4->setEnabled(ThreeDCBox->isChecked());
  DrawChart();
}

// Serves both the rotation and the elevation bar, since DrawChart reads the two together.
void TParetoChartForm::ScrollBar3Change() { DrawChart(); }
// The value is the room in pixels below the plot: at 100 the names get 96, as the chart keeps a
// gap of 4 under the axis.
void TParetoChartForm::TradeHeightScrollBarChange() { DrawChart(); }
void TParetoChartForm::PointDrawCheckBoxClick() { DrawChart(); }

void TParetoChartForm::SaveBtnClick() {
  QString chosenFilter = kv::kParetoBitmapFilter;
  kv::FileRequest request;
  request.parent = this;
  request.filter = kv::kParetoBitmapFilter + QStringLiteral(";;") + kv::kParetoMetafileFilter;
  request.selectedFilter = &chosenFilter;
  QString path = kv::ChooseSaveFile(request);
  if (path.isEmpty()) return;

  // Only the file name is searched for a dot, so "a.b/chart" counts as having no extension and
  // takes the one of the chosen filter. An extension typed by the user decides the kind, whatever
  // the filter; "chart.v2" is refused with a message.
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  QString ext = dot < 0 ? QString() : name.mid(dot);
  if (ext.isEmpty()) {
    ext = chosenFilter == kv::kParetoBitmapFilter ? QStringLiteral(".bmp") : QStringLiteral(".wmf");
    path += ext;
  }
  kv::ParetoPictureKind kind;
  if (ext.compare(QStringLiteral(".bmp"), Qt::CaseInsensitive) == 0) {
    kind = kv::ParetoPictureKind::Bitmap;
  } else if (ext.compare(QStringLiteral(".wmf"), Qt::CaseInsensitive) == 0) {
    kind = kv::ParetoPictureKind::Metafile;
  } else {
    ShowErrorMessage(this, "拡張子は .bmp または .wmf にしてください。");
    return;
  }
  // The picture is rendered at the chart's current size in the window, so a larger window gives a
  // larger image.
  if (!kv::SaveParetoPicture(GraphChart->Picture(), path, kind))
    ShowErrorMessage(this, "画像ファイル[%s]の保存に失敗しました。", path);
}

void TParetoChartForm::done(int result) {
  // Must run before the base call, while the window is still open and its maximised state and
  // bounds can be read.
  FormClose();
  kv::ModalDialog::done(result);
}

void TParetoChartForm::FormClose() {
  // A window never shown must not overwrite the stored options with the values its controls had
  // when built, and a second done() must not store again.
  if (closed_ || !opened_) return;
  closed_ = true;
  kv::ParetoChartOptions o;
  o.maximized = isMaximized();
  QRect bounds = geometry();
  if (o.maximized) {
    // A maximised window's geometry is that of the screen area it fills; the bounds to keep are
    // those it had before. They are taken before the maximised state is cleared below.
    bounds = normalGeometry();
    setWindowState(windowState() & ~Qt::WindowMaximized);
  }
  o.left = bounds.left();
  o.top = bounds.top();
  o.width = bounds.width();
  o.height = bounds.height();
  o.pointDraw = PointDrawCheckBox->isChecked();
  o.tradeHeight = TradeHeightScrollBar->value();
  o.threeD = ThreeDCBox->isChecked();
  o.rotation = ScrollBar3->value();
  o.elevation = ScrollBar4->value();
  // Swallowing the error lets done() go on to the base call, so the window closes even when
  // nothing could be stored.
  try {
    SaveParetoChartOptions(o);
  } catch (const SettingsError&) {
    // The chart's view is not worth a message at closing.
  }
}
