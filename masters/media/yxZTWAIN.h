#pragma once

// yxZTWAIN: the scanner component. An invisible panel that a window creates
// for one scan and frees afterwards. It drives the system's scanner library
// (SANE) through kv::ScannerBackend:
//
//   library (LoadDSM/UnloadDSM) = sane_init/sane_exit,
//   source manager (OpenDSM/CloseDSM) = the session being usable,
//   data source (OpenSource/CloseSource) = an open device,
//   enabled source = its scan dialog is open or a scan is running.
//
// Every library call of a session runs on one worker thread of the
// component; the caller waits in a local event loop, and the events fire on
// the caller's thread. Freeing the component closes the device and ends the
// library session, so the scanner is free again for other programs.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "Component.h"
#include "ScanDialogs.h"
#include "ScanPage.h"

class QEventLoop;

namespace kv {
class ScanSession;

// Result codes of the component's operations.
enum TwainResult : int {
  kTwrcSuccess = 0,
  kTwrcFailure = 1,
  kTwrcCancel = 3,
  kTwrcCloseRequest = 4,
  kTwrcXferDone = 6,
  kTwNotUsable = 0x8000,
  kTwManagerAlreadyOpen = 0x8001,
  kTwSourceAlreadyOpen = 0x8002,
  kTwSourceAlreadyEnabled = 0x8003,
  kTwManagerNotOpen = 0x8004,
  kTwSourceNotEnabled = 0x8006,
};

// Container types of a capability query.
enum TwainContainer : int { kTwonArray = 3, kTwonEnumeration = 4, kTwonOneValue = 5, kTwonRange = 6 };

// Capabilities with a counterpart among the scanner's options.
enum TwainCapability : int {
  kCapAuthor = 0x1000,
  kCapCaption = 0x1001,
  kCapTimeDate = 0x1004,
  kIcapCompression = 0x0100,
  kIcapPixelType = 0x0101,
  kIcapUnits = 0x0102,
  kIcapXferMech = 0x0103,
  kIcapBrightness = 0x1101,
  kIcapContrast = 0x1103,
  kIcapImageFileFormat = 0x110c,
  kIcapOrientation = 0x1110,
  kIcapShadow = 0x1113,
  kIcapFrames = 0x1114,
  kIcapXResolution = 0x1118,
  kIcapYResolution = 0x1119,
  kIcapRotation = 0x1121,
  kIcapThreshold = 0x1123,
  kIcapXScaling = 0x1124,
  kIcapYScaling = 0x1125,
  kIcapBitDepth = 0x112b,
};

// 16.16 fixed point.
double Fix32ToFloat(qint16 whole, quint16 frac);
void FloatToFix32(double value, qint16& whole, quint16& frac);

}  // namespace kv

using TBeforeImageGettingEvent = std::function<void(QObject* Sender, bool& Default, const kv::RawScanPage& DIBHandle)>;
using TScanResultEvent = std::function<void(QObject* Sender, int Code, int Status)>;
using TNextScanningEvent = std::function<void(QObject* Sender, int RemainCount, bool& IsCancel)>;

class yxZTWAIN : public QWidget {
  Q_OBJECT
 public:
  explicit yxZTWAIN(QWidget* owner = nullptr);
  ~yxZTWAIN() override;

  // --- the scan, in the order of use
  bool LoadDSM();
  bool UsableTWAIN() const { return loaded_; }
  int OpenDSM();
  bool LoadAndOpenDSM();
  // 0 opened (LastError holds the result of the opening), 1 the user
  // cancelled the choice, 2 not usable, manager not open or no scanner.
  int SelectAndOpenSource();
  int OpenSource();
  void SetShowUI(bool value) { showUI_ = value; }
  bool ShowUI() const { return showUI_; }
  void SetModalUI(bool value) { modalUI_ = value; }
  bool ModalUI() const { return modalUI_; }
  // Enables the source and serves it until it is disabled again.
  bool Acquire();
  int EnableSource();
  int DisableSource();
  bool IsSourceEnabled() const { return enabled_; }
  bool CloseSource();
  int CloseDSM();
  void UnloadDSM();
  int LastError() const { return lastError_; }
  int LastStatus() const { return lastStatus_; }
  // The picture at the current index; a null image when there is none.
  QImage Picture() const;

  bool IsDSMOpen() const { return dsmOpen_; }
  bool IsSourceOpen() const { return sourceOpen_; }
  // The device of the source (its SANE name).
  QString SelectedSource() const { return selected_; }
  void SetSelectedSource(const QString& name) { selected_ = name; }

  // --- the picture list
  int PictureCount() const { return static_cast<int>(pictures_.size()); }
  int CurrentPictureIndex() const;
  void SetCurrentPictureIndex(int index);
  void SelectLastPicture();
  void DeletePicture(int index);
  void ClearPictures();
  // By the extension: PNG, JPEG (quality used when it is not 75 and lies in
  // 1 to 100) or bitmap. False for other extensions and on errors.
  bool SavePicture(int index, const QString& path, int jpegQuality = 75) const;
  bool CopyPictureToClipboard(int index) const;

  // --- sources and capabilities
  // Collects the scanners; false when the manager could not be opened
  // (also when it is open already).
  bool EnumerateSources();
  int DataSourceCount() const { return sourceNames_.size(); }
  QString DataSourceName(int index) const { return sourceNames_.value(index); }

  // Reads a capability into the query fields below. False, with LastError
  // and LastStatus, when the source has no counterpart or is not open.
  bool GetCapability(int capability);
  // Sets a capability from one value (numbers; the pixel type as its code).
  bool SetCapability(int capability, double value);
  bool SetCapability(int capability, const QString& value);
  int StructureType = 0;
  QStringList CAPData;
  int CAPDataCount() const { return CAPData.size(); }
  int ARRAY_NumItems = 0;
  int ENUMERATION_ItemType = 0;
  int ENUMERATION_NumItems = 0;
  int ENUMERATION_CurrentIndex = 0;
  int ENUMERATION_DefaultIndex = 0;
  QString RANGE_MinValue, RANGE_MaxValue, RANGE_StepSize, RANGE_DefaultValue, RANGE_CurrentValue;
  double FRAME_Left = 0, FRAME_Top = 0, FRAME_Right = 0, FRAME_Bottom = 0;

  // Shortcuts: texts ("" when not available), integers (-1), numbers (-1;
  // brightness and contrast -9999).
  QString GetCapabilityText(int capability);
  int GetCapabilityInt(int capability);
  double GetCapabilityNumber(int capability);

  // Sleeps; 50 ms when `ms` is 0 or less.
  static void Sleep(int ms);

  // --- events
  const TBeforeImageGettingEvent& GetOnBeforeImageGetting() const { return onBeforeImageGetting_; }
  void SetOnBeforeImageGetting(TBeforeImageGettingEvent h) { onBeforeImageGetting_ = std::move(h); }
  const TScanResultEvent& GetOnScanningSuccess() const { return onScanningSuccess_; }
  void SetOnScanningSuccess(TScanResultEvent h) { onScanningSuccess_ = std::move(h); }
  const TNextScanningEvent& GetOnNextScanning() const { return onNextScanning_; }
  void SetOnNextScanning(TNextScanningEvent h) { onNextScanning_ = std::move(h); }
  const TScanResultEvent& GetOnScanningCancel() const { return onScanningCancel_; }
  void SetOnScanningCancel(TScanResultEvent h) { onScanningCancel_ = std::move(h); }
  const TScanResultEvent& GetOnScanningFailure() const { return onScanningFailure_; }
  void SetOnScanningFailure(TScanResultEvent h) { onScanningFailure_ = std::move(h); }
  const TScanResultEvent& GetOnCancelBeforeScanning() const { return onCancelBeforeScanning_; }
  void SetOnCancelBeforeScanning(TScanResultEvent h) { onCancelBeforeScanning_ = std::move(h); }
  const TNotifyEvent& GetOnDataSourceEvent() const { return onDataSourceEvent_; }
  void SetOnDataSourceEvent(TNotifyEvent h) { onDataSourceEvent_ = std::move(h); }

  // The scan dialog while the source is enabled with its dialog shown.
  kv::ScanDialog* Dialog() const { return dialog_; }

 private:
  friend class kv::ScanDialog;
  void StartScan();
  void StartPage();
  void PageDone(int status, const kv::RawScanPage& page);
  void EndScan();
  void CloseRequested();
  void CancelScan();
  bool OptionFor(int capability, QString& name) const;
  bool QueryOption(const QString& name, std::vector<int>& words, QString& text, kv::ScanOption& option);

  std::unique_ptr<kv::ScanSession> session_;
  bool loaded_ = false;
  bool dsmOpen_ = false;
  bool sourceOpen_ = false;
  bool enabled_ = false;
  bool scanning_ = false;
  bool feeder_ = false;
  bool showUI_ = false;
  bool modalUI_ = false;
  int lastError_ = 0;
  int lastStatus_ = 0;
  QString selected_;
  QStringList sourceNames_;
  std::vector<QImage> pictures_;
  int current_ = -1;
  QEventLoop* loop_ = nullptr;
  QPointer<kv::ScanDialog> dialog_;

  TBeforeImageGettingEvent onBeforeImageGetting_;
  TScanResultEvent onScanningSuccess_;
  TNextScanningEvent onNextScanning_;
  TScanResultEvent onScanningCancel_;
  TScanResultEvent onScanningFailure_;
  TScanResultEvent onCancelBeforeScanning_;
  TNotifyEvent onDataSourceEvent_;
};
