/*
 * Takes pages from a scanner and keeps them as a list of pictures, behind an interface of
 * TWAIN-like states and capabilities. The states build on each other: LoadDSM, OpenDSM,
 * OpenSource, then EnableSource, which Acquire wraps in a nested event loop until DisableSource. A
 * ScanSession runs the library on a worker thread; StartPage posts one page job there, and its
 * result returns as a queued PageDone, which stores the picture and either starts the next feeder
 * page or ends the scan. Capabilities are translated to named scanner options and back, with
 * results left in CAPData and the fields beside it.
 */
#include "yxZTWAIN.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageWriter>
#include <QThread>

#include <cmath>

#include "GoodsPictures.h"
#include "ModalResult.h"
#include "RegistrySettings.h"
#include "ScanDialogs.h"

namespace kv {

// The factor is 1/65536, so whole 300 with frac 32768 gives 300.5.
double Fix32ToFloat(qint16 whole, quint16 frac) { return whole + frac * 1.52587890625e-05; }

// Scales to 16.16 and splits the bits: 300.5 becomes 19693568, that is whole 300 and frac 32768.
// The value has to fit the signed 16-bit whole part, because the cast to 32 bits is undefined
// beyond its range.
void FloatToFix32(double value, qint16& whole, quint16& frac) {
  const auto n = static_cast<qint32>(std::trunc(value * 65536.0 + 0.5));
  const auto bits = static_cast<quint32>(n);
  whole = static_cast<qint16>(static_cast<quint16>(bits >> 16));
  frac = static_cast<quint16>(bits & 0xFFFFu);
}

// The worker thread that owns every library call of one component.
class ScanSession {
 public:
  ScanSession() : backend_(MakeScannerBackend()) {
    // Functions invoked on worker_ run in the thread it belongs to, so this move is what sends
    // Call and Post to thread_.
    worker_.moveToThread(&thread_);
    thread_.start();
  }
  ~ScanSession() {
    // Cancel goes straight to the backend to break off a read in progress. The Call after it has
    // to queue behind that read and would otherwise wait for the whole page.
    backend_->Cancel();
    Call([this] {
      backend_->Close();
      backend_->Exit();
    });
    thread_.quit();
    // A QThread must have finished before it is destroyed, and the worker object goes only after
    // its thread has stopped.
    thread_.wait();
  }

  ScannerBackend& Backend() { return *backend_; }

  // Runs `fn` on the worker and waits for it.
  template <class Fn>
  void Call(Fn fn) {
    // Since the caller is blocked, fn may capture its locals by reference. Calling this from the
    // worker itself would deadlock.
    QMetaObject::invokeMethod(&worker_, std::move(fn), Qt::BlockingQueuedConnection);
  }
  // Runs `fn` on the worker without waiting.
  template <class Fn>
  void Post(Fn fn) {
    // The caller goes on at once, so fn must hold copies of whatever it needs from the caller's
    // stack.
    QMetaObject::invokeMethod(&worker_, std::move(fn), Qt::QueuedConnection);
  }

 private:
  std::unique_ptr<ScannerBackend> backend_;
  QThread thread_;
  QObject worker_;
};

namespace {

const QString kStandard = QStringLiteral("STANDARD");
const QString kScannerDevice = QStringLiteral("SCANNER_DEVICE");

// Reads one page (all its frames). Runs on the worker.
int ReadPage(ScannerBackend& b, RawScanPage& page, const std::function<void(int)>& progress) {
  std::vector<unsigned char> buffer(64 * 1024);
  // A page is one gray or RGB frame, or a set of up to three frames whose last one is flagged.
  for (int frame = 0; frame < 3; ++frame) {
    int status = b.Start();
    if (status != kScanGood) return status;
    ScanFrame f;
    status = b.GetParameters(f.parameters);
    if (status != kScanGood) return status;
    // Without a positive line count the size is unknown; -1 then turns the progress reports off.
    const qint64 expected =
        f.parameters.lines > 0 ? static_cast<qint64>(f.parameters.lines) * f.parameters.bytesPerLine : -1;
    for (;;) {
      int length = 0;
      status = b.Read(buffer.data(), static_cast<int>(buffer.size()), length);
      if (status == kScanEof) break;
      if (status != kScanGood) return status;
      if (length > 0) f.data.append(reinterpret_cast<const char*>(buffer.data()), length);
      // With 1000 lines of 2550 bytes, 655360 bytes read give 65536000 / 2550000 = 25 percent. The
      // count starts again for each frame, and the cap covers a scanner that sends more than it
      // announced.
      if (expected > 0) progress(static_cast<int>(std::min<qint64>(100, f.data.size() * 100 / expected)));
    }
    const bool last = f.parameters.lastFrame || f.parameters.format == kFrameGray || f.parameters.format == kFrameRgb;
    page.frames.push_back(std::move(f));
    if (last) return kScanGood;
  }
  // Three frames came and none was marked as the last, so the page counts as invalid.
  return kScanInval;
}

// "Automatic Document Feeder" and "ADF Front" match, "Flatbed" does not. ADF is matched in
// capitals only, so the letters inside an ordinary word do not count.
bool NamesFeeder(const QString& source) {
  return source.contains(QStringLiteral("Feeder"), Qt::CaseInsensitive) ||
         source.contains(QStringLiteral("ADF"), Qt::CaseSensitive);
}

}  // namespace
}  // namespace kv

using namespace kv;

yxZTWAIN::yxZTWAIN(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("yxZTWAIN"));
  hide();
}

yxZTWAIN::~yxZTWAIN() {
  if (dialog_) dialog_->CloseQuietly();
  // Clearing the flag before the quit lets a waiting Acquire leave its while loop instead of
  // entering it again.
  enabled_ = false;
  if (loop_) loop_->quit();
  session_.reset();  // closes the device and ends the library session
}

// Starts the worker and initialises the library on it. A repeated call returns true at once; after
// a failure the session is dropped, so the next call begins afresh.
bool yxZTWAIN::LoadDSM() {
  if (loaded_) return true;
  if (!session_) session_ = std::make_unique<ScanSession>();
  int status = kScanInval;
  session_->Call([&] { status = session_->Backend().Init(); });
  loaded_ = status == kScanGood;
  if (!loaded_) session_.reset();
  return loaded_;
}

// Opening the manager touches no device: it is a flag that the later steps require.
int yxZTWAIN::OpenDSM() {
  if (!loaded_) return kTwNotUsable;
  if (dsmOpen_) return kTwManagerAlreadyOpen;
  dsmOpen_ = true;
  return kTwrcSuccess;
}

bool yxZTWAIN::LoadAndOpenDSM() { return LoadDSM() && OpenDSM() == kTwrcSuccess; }

// Returns 2 when the manager is not ready or no device was found, 1 when the user chose none, and
// 0 once a device was chosen. A 0 does not mean the device is open; the result of OpenSource is in
// lastError_.
int yxZTWAIN::SelectAndOpenSource() {
  if (!loaded_ || !dsmOpen_) return 2;
  std::vector<ScanDevice> devices;
  {
    // Looking for network scanners can take seconds.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    session_->Call([&] { session_->Backend().GetDevices(devices); });
    QApplication::restoreOverrideCursor();
  }
  if (devices.empty()) return 2;
  // The device stored by the last choice is offered again.
  ScannerChoiceDialog choice(devices, KVRegIni().ReadString(kStandard, kScannerDevice, QString()), parentWidget());
  if (choice.exec() != mrOk) return 1;
  selected_ = choice.ChosenDevice();
  if (selected_.isEmpty()) return 1;
  KVRegIni().WriteString(kStandard, kScannerDevice, selected_);
  lastError_ = OpenSource();
  return 0;
}

int yxZTWAIN::OpenSource() {
  if (!loaded_ || !dsmOpen_) return kTwNotUsable;
  if (sourceOpen_) return kTwSourceAlreadyOpen;
  int status = kScanInval;
  const QString name = selected_;
  // Opening runs on the worker like the other library calls. The captured locals stay valid
  // because Call waits.
  session_->Call([&] { status = session_->Backend().Open(name); });
  if (status != kScanGood) {
    lastStatus_ = status;
    return kTwrcFailure;
  }
  sourceOpen_ = true;
  return kTwrcSuccess;
}

// Blocks its caller but keeps events running until the source is disabled. It returns true even
// when the scan failed or was cancelled; those outcomes are reported through the events.
bool yxZTWAIN::Acquire() {
  if (EnableSource() != kTwrcSuccess) return false;
  // A handler may already disable the source here. The while loop then does not start at all.
  Raise(onDataSourceEvent_, this);
  QEventLoop loop;
  loop_ = &loop;
  while (enabled_) loop.exec();
  // The loop lives on this stack frame, so DisableSource must not find the pointer afterwards.
  loop_ = nullptr;
  return true;
}

int yxZTWAIN::EnableSource() {
  if (!loaded_ || !dsmOpen_ || !sourceOpen_) return kTwNotUsable;
  if (enabled_) return kTwSourceAlreadyEnabled;
  enabled_ = true;
  if (showUI_) {
    std::vector<ScanOption> options;
    std::vector<int> resolution;
    QString mode, source;
    // Everything the dialog needs is fetched in one trip to the worker, so the dialog is built
    // from plain copies.
    session_->Call([&] {
      ScannerBackend& b = session_->Backend();
      options = b.Options();
      b.GetOption(QStringLiteral("mode"), mode);
      b.GetOption(QStringLiteral("source"), source);
      b.GetOption(QStringLiteral("resolution"), resolution);
    });
    // A resolution of 0 stands for a scanner that reported none.
    dialog_ = new ScanDialog(this, options, mode, resolution.empty() ? 0 : resolution.front(), source, window());
    if (modalUI_) dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->show();
  } else {
    // Without a dialog the scan starts from the event loop, after EnableSource has returned
    // success to its caller.
    QMetaObject::invokeMethod(this, [this] { StartScan(); }, Qt::QueuedConnection);
  }
  return kTwrcSuccess;
}

// The common end of an acquisition: it closes the dialog and releases Acquire. Pages that arrive
// later see enabled_ false and are dropped by PageDone.
int yxZTWAIN::DisableSource() {
  if (!enabled_) return kTwSourceNotEnabled;
  enabled_ = false;
  if (dialog_) dialog_->CloseQuietly();
  if (loop_) loop_->quit();
  return kTwrcSuccess;
}

bool yxZTWAIN::CloseSource() {
  if (enabled_) {
    // Close is a blocking call that queues behind the page being read, so the read is cancelled
    // first to keep the wait short.
    CancelScan();
    DisableSource();
  }
  const bool wasOpen = sourceOpen_;
  sourceOpen_ = false;
  if (wasOpen && session_) session_->Call([this] { session_->Backend().Close(); });
  // Closing a source that was not open is recorded as a failure, though nothing was done.
  lastError_ = wasOpen ? kTwrcSuccess : kTwrcFailure;
  lastStatus_ = 0;
  return wasOpen;
}

int yxZTWAIN::CloseDSM() {
  if (!dsmOpen_) return kTwManagerNotOpen;
  dsmOpen_ = false;
  return kTwrcSuccess;
}

// Goes back to the unloaded state from any step. The scanned pictures are lost too, so they have
// to be saved before this.
void yxZTWAIN::UnloadDSM() {
  if (sourceOpen_) CloseSource();
  dsmOpen_ = false;
  session_.reset();
  loaded_ = false;
  ClearPictures();
}

QImage yxZTWAIN::Picture() const {
  const int index = CurrentPictureIndex();
  return index < 0 ? QImage() : pictures_[static_cast<size_t>(index)];
}

// --- scanning

void yxZTWAIN::StartScan() {
  // A queued start may arrive after the source was disabled, and a second start must not overlap a
  // page being read.
  if (!enabled_ || scanning_ || !session_) return;
  QString source;
  int status = kScanGood;
  const ScanDialog* d = dialog_;
  // The dialog's widgets are read here, on their own thread, because the function below runs on
  // the worker.
  const QString mode = d ? d->Mode() : QString();
  const int resolution = d ? d->Resolution() : 0;
  const bool fixed = d && d->ResolutionIsFixed();
  const QString chosenSource = d ? d->Source() : QString();
  session_->Call([&] {
    ScannerBackend& b = session_->Backend();
    if (!mode.isEmpty()) status = b.SetOption(QStringLiteral("mode"), mode);
    // Each setting is tried only while those before it were accepted, so status keeps the first
    // failure.
    if (status == kScanGood && !chosenSource.isEmpty()) status = b.SetOption(QStringLiteral("source"), chosenSource);
    // Fixed-point options take 16.16 words: 300 dpi is sent as 300 << 16 = 19660800.
    if (status == kScanGood && resolution > 0)
      status = b.SetOption(QStringLiteral("resolution"), std::vector<int>{fixed ? resolution << 16 : resolution});
    // The source is read back from the scanner, so the feeder is recognised even when no dialog
    // chose one.
    b.GetOption(QStringLiteral("source"), source);
  });
  if (status != kScanGood) {
    // A refused setting takes the same way out as a failed page, so the failure event and the
    // disabling happen in one place.
    PageDone(status, RawScanPage{});
    return;
  }
  feeder_ = NamesFeeder(source);
  StartPage();
}

// Reads one page without blocking the window. scanning_ stays true until PageDone, which also
// calls this again for each further feeder page.
void yxZTWAIN::StartPage() {
  scanning_ = true;
  if (dialog_) {
    dialog_->SetScanning(true);
    dialog_->SetProgress(0);
  }
  QPointer<yxZTWAIN> self(this);
  session_->Post([this, self] {
    RawScanPage page;
    const int status = ReadPage(session_->Backend(), page, [this](int percent) {
      // Progress is raised on the worker but shown on the window's thread. dialog_ is tested on
      // arrival, as the dialog may be gone by then.
      QMetaObject::invokeMethod(
          this, [this, percent] {
            if (dialog_) dialog_->SetProgress(percent);
          },
          Qt::QueuedConnection);
    });
    // The page moves into the queued call, which owns the data until PageDone has decoded it.
    QMetaObject::invokeMethod(
        this, [this, status, page = std::move(page)] { PageDone(status, page); }, Qt::QueuedConnection);
  });
}

// Ends the whole scan on the scanner's side, after the last page as well as after an error. It
// goes through Call because no read is in progress by now.
void yxZTWAIN::EndScan() {
  scanning_ = false;
  if (session_) session_->Call([this] { session_->Backend().Cancel(); });
  if (dialog_) dialog_->SetScanning(false);
}

void yxZTWAIN::CancelScan() {
  // Going through Call would wait for the very read that is to be stopped.
  if (scanning_ && session_) session_->Backend().Cancel();  // allowed from any thread
}

// Runs on the window's thread once per page. A good page is offered to the handlers, decoded and
// stored, and may lead to the next one; any other status ends the scan with at most one event.
void yxZTWAIN::PageDone(int status, const RawScanPage& page) {
  scanning_ = false;
  // The source was disabled while the page was under way, so the page is dropped and no event is
  // raised.
  if (!enabled_) {
    EndScan();
    return;
  }
  if (status == kScanGood || status == kScanEof) {
    bool keep = true;
    // A handler that clears keep gets the raw page without having it added to the list; the scan
    // still counts as successful.
    Raise(onBeforeImageGetting_, this, keep, page);
    if (keep) {
      QImage image = DecodeScanPage(page);
      if (image.isNull()) {
        lastStatus_ = kScanUnsupported;
        EndScan();
        Raise(onScanningFailure_, this, static_cast<int>(kTwrcFailure), static_cast<int>(kScanUnsupported));
        DisableSource();
        return;
      }
      pictures_.push_back(std::move(image));
      // The first picture becomes the current one, and later pages do not move the selection.
      if (current_ < 0) current_ = 0;
    }
    Raise(onScanningSuccess_, this, static_cast<int>(kTwrcXferDone), 0);
    // enabled_ is tested again after each event because a handler may have disabled the source.
    if (feeder_ && enabled_) {
      bool cancel = false;
      Raise(onNextScanning_, this, -1, cancel);
      if (!cancel && enabled_) {
        StartPage();
        return;
      }
    }
    EndScan();
    DisableSource();
    return;
  }
  // The scan is over before the handlers hear of it, so they find scanning_ false.
  EndScan();
  if (status == kScanNoDocs && feeder_) {
    // The feeder ran empty: the end of the feed, not a failure.
  } else if (status == kScanCancelled) {
    Raise(onScanningCancel_, this, static_cast<int>(kTwrcCancel), status);
  } else {
    lastStatus_ = status;
    Raise(onScanningFailure_, this, static_cast<int>(kTwrcFailure), status);
  }
  DisableSource();
}

// During a scan this only asks for cancellation; the source is disabled later, when PageDone
// receives the broken-off page. With no page under way it is disabled at once and the other cancel
// event is raised.
void yxZTWAIN::CloseRequested() {
  if (!enabled_) return;
  if (scanning_) {
    CancelScan();
    return;
  }
  DisableSource();
  Raise(onCancelBeforeScanning_, this, static_cast<int>(kTwrcCloseRequest), 0);
}

// --- the picture list

int yxZTWAIN::CurrentPictureIndex() const {
  if (pictures_.empty()) return -1;
  // The minimum guards against an index past the end, while a current_ of -1 stays -1 and means no
  // selection.
  return std::min(current_, PictureCount() - 1);
}

// An index outside the list clears the selection instead of being clamped.
void yxZTWAIN::SetCurrentPictureIndex(int index) { current_ = index >= 0 && index < PictureCount() ? index : -1; }

void yxZTWAIN::SelectLastPicture() { current_ = PictureCount() - 1; }

void yxZTWAIN::DeletePicture(int index) {
  if (index < 0 || index >= PictureCount()) return;
  pictures_.erase(pictures_.begin() + index);
  // The selection keeps its number unless it now lies past the end: with three pictures and
  // current 2, a deletion leaves 1, and deleting the only picture leaves -1.
  if (current_ >= PictureCount()) current_ = PictureCount() - 1;
}

void yxZTWAIN::ClearPictures() {
  pictures_.clear();
  current_ = -1;
}

// The extension of the path decides the format; an index or extension that is not handled gives
// false before anything is written.
bool yxZTWAIN::SavePicture(int index, const QString& path, int jpegQuality) const {
  if (index < 0 || index >= PictureCount()) return false;
  const QImage& image = pictures_[static_cast<size_t>(index)];
  // suffix() comes without its dot, which is put back for the lookup.
  const QString ext = QLatin1Char('.') + QFileInfo(path).suffix();
  QImageWriter writer(path);
  switch (PictureFormatOfExt(ext)) {
    case 4: writer.setFormat("png"); break;
    case 3:
      writer.setFormat("jpeg");
      // 75 and values outside 1 to 100 leave the quality to the writer's default.
      if (jpegQuality != 75 && jpegQuality >= 1 && jpegQuality <= 100) writer.setQuality(jpegQuality);
      break;
    case 2: writer.setFormat("bmp"); break;
    default: return false;
  }
  return writer.write(image);
}

bool yxZTWAIN::CopyPictureToClipboard(int index) const {
  if (index < 0 || index >= PictureCount()) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  clipboard->setImage(pictures_[static_cast<size_t>(index)]);
  return true;
}

// --- sources and capabilities

bool yxZTWAIN::EnumerateSources() {
  sourceNames_.clear();
  // Works only while the manager is closed, since it opens and closes it itself. The library stays
  // loaded afterwards.
  if (dsmOpen_ || !LoadDSM() || OpenDSM() != kTwrcSuccess) return false;
  std::vector<ScanDevice> devices;
  session_->Call([&] { session_->Backend().GetDevices(devices); });
  for (const ScanDevice& d : devices) sourceNames_ << d.name;
  CloseDSM();
  return true;
}

// Gives the scanner option behind a capability, or false when there is none.
bool yxZTWAIN::OptionFor(int capability, QString& name) const {
  switch (capability) {
    case kIcapPixelType: name = QStringLiteral("mode"); return true;
    case kIcapXResolution: name = QStringLiteral("x-resolution"); return true;
    case kIcapYResolution: name = QStringLiteral("y-resolution"); return true;
    case kIcapBitDepth: name = QStringLiteral("depth"); return true;
    case kIcapBrightness: name = QStringLiteral("brightness"); return true;
    case kIcapContrast: name = QStringLiteral("contrast"); return true;
    case kIcapThreshold: name = QStringLiteral("threshold"); return true;
    // A frame consists of four options; this one merely marks it as supported, and GetCapability
    // reads all four itself.
    case kIcapFrames: name = QStringLiteral("tl-x"); return true;
    default: return false;
  }
}

namespace {

// Pixel types of the "mode" texts.
int PixelTypeOfMode(const QString& mode) {
  const QString m = mode.toLower();
  if (m.contains(QStringLiteral("color")) || m.contains(QStringLiteral("colour"))) return 2;
  if (m.contains(QStringLiteral("gray")) || m.contains(QStringLiteral("grey"))) return 1;
  if (m.contains(QStringLiteral("lineart")) || m.contains(QStringLiteral("binary")) ||
      m.contains(QStringLiteral("halftone")))
    return 0;
  return -1;
}

QString WordText(const ScanOption& o, int word) {
  // Fixed words are 16.16 numbers, so 19660800 reads "300.000000".
  if (o.type == ScanValueType::Fixed) return QString::asprintf("%f", word / 65536.0);
  return QString::number(word);
}

}  // namespace

// Finds an active option by name and reads its value, into text for a string option and into words
// for the others. A failure is recorded in lastError_ and lastStatus_, where an absent or inactive
// option counts as unsupported.
bool yxZTWAIN::QueryOption(const QString& name, std::vector<int>& words, QString& text, ScanOption& option) {
  if (!sourceOpen_ || !session_) return false;
  bool found = false;
  int status = kScanUnsupported;
  session_->Call([&] {
    ScannerBackend& b = session_->Backend();
    for (ScanOption& o : b.Options()) {
      if (o.name != name || !o.active) continue;
      option = std::move(o);
      found = true;
      status = option.type == ScanValueType::String ? b.GetOption(name, text) : b.GetOption(name, words);
      break;
    }
  });
  if (!found || status != kScanGood) {
    lastError_ = kTwrcFailure;
    lastStatus_ = found ? status : kScanUnsupported;
    return false;
  }
  return true;
}

// Reads an option and describes it the TWAIN way: StructureType tells which group of fields is
// valid, and CAPData holds the values as text. The other groups keep what an earlier call left in
// them.
bool yxZTWAIN::GetCapability(int capability) {
  QString name;
  if (!OptionFor(capability, name)) {
    lastError_ = kTwrcFailure;
    lastStatus_ = kScanUnsupported;
    return false;
  }
  CAPData.clear();
  std::vector<int> words;
  QString text;
  ScanOption o;
  if (capability == kIcapFrames) {
    double frame[4] = {};
    const char* names[4] = {"tl-x", "tl-y", "br-x", "br-y"};
    for (int i = 0; i < 4; ++i) {
      // One missing edge fails the whole frame, and the FRAME_ fields are written only after all
      // four were read.
      if (!QueryOption(QLatin1String(names[i]), words, text, o) || words.empty()) return false;
      frame[i] = o.type == ScanValueType::Fixed ? words[0] / 65536.0 : words[0];
    }
    FRAME_Left = frame[0];
    FRAME_Top = frame[1];
    FRAME_Right = frame[2];
    FRAME_Bottom = frame[3];
    StructureType = kTwonOneValue;
    CAPData << QString::asprintf("%f,%f,%f,%f", frame[0], frame[1], frame[2], frame[3]);
    return true;
  }
  bool ok = QueryOption(name, words, text, o);
  // Some scanners have a single resolution for both axes, so that is tried when the separate one
  // cannot be read.
  if (!ok && (capability == kIcapXResolution || capability == kIcapYResolution))
    ok = QueryOption(QStringLiteral("resolution"), words, text, o);
  if (!ok) return false;
  const QString current = o.type == ScanValueType::String ? text : (words.empty() ? QString() : WordText(o, words[0]));
  // Several values make an array whatever the constraint says, so this test comes first.
  if (o.valueCount > 1) {
    StructureType = kTwonArray;
    ARRAY_NumItems = static_cast<int>(words.size());
    for (int w : words) CAPData << WordText(o, w);
  } else if (o.constraint == ScanConstraint::Range) {
    StructureType = kTwonRange;
    RANGE_MinValue = WordText(o, o.rangeMin);
    RANGE_MaxValue = WordText(o, o.rangeMax);
    RANGE_StepSize = WordText(o, o.rangeQuant);
    RANGE_CurrentValue = current;
    // The option carries no default of its own here, so the current value is given for both.
    RANGE_DefaultValue = current;
    CAPData << current;
  } else if (o.constraint == ScanConstraint::WordList || o.constraint == ScanConstraint::StringList) {
    StructureType = kTwonEnumeration;
    if (o.constraint == ScanConstraint::WordList) {
      for (int w : o.words) CAPData << WordText(o, w);
    } else {
      CAPData = o.strings;
    }
    ENUMERATION_NumItems = CAPData.size();
    // indexOf gives -1 for a value not in the list, which is raised to the first entry.
    ENUMERATION_CurrentIndex = std::max<int>(0, CAPData.indexOf(current));
    ENUMERATION_DefaultIndex = ENUMERATION_CurrentIndex;
  } else {
    StructureType = kTwonOneValue;
    CAPData << current;
  }
  // The pixel type is asked as its code, not the scanner's text.
  if (capability == kIcapPixelType) {
    // The index above was found by comparing texts, so the entries are turned into codes only now:
    // "Lineart", "Gray", "Color" become 0, 1, 2.
    for (QString& entry : CAPData) entry = QString::number(PixelTypeOfMode(entry));
    RANGE_CurrentValue = QString::number(PixelTypeOfMode(current));
  }
  return true;
}

// Reads the option first, because its type, value count and list of strings decide how the number
// is written.
bool yxZTWAIN::SetCapability(int capability, double value) {
  QString name;
  if (!OptionFor(capability, name) || capability == kIcapFrames) {
    lastError_ = kTwrcFailure;
    lastStatus_ = kScanUnsupported;
    return false;
  }
  std::vector<int> words;
  QString text;
  ScanOption o;
  bool ok = QueryOption(name, words, text, o);
  if (!ok && (capability == kIcapXResolution || capability == kIcapYResolution)) {
    // The name itself is changed too, so the value is later written to the option that was found.
    name = QStringLiteral("resolution");
    ok = QueryOption(name, words, text, o);
  }
  if (!ok) return false;
  int status = kScanInval;
  if (capability == kIcapPixelType) {
    QString mode;
    // The first mode text with the wanted code wins, so the scanner's own order decides between
    // two colour modes.
    for (const QString& s : o.strings)
      if (PixelTypeOfMode(s) == static_cast<int>(value)) {
        mode = s;
        break;
      }
    if (mode.isEmpty()) return false;
    session_->Call([&] { status = session_->Backend().SetOption(name, mode); });
  } else {
    qint16 whole;
    quint16 frac;
    FloatToFix32(value, whole, frac);
    // For a fixed option 300.5 gives 300 << 16 | 32768 = 19693568. The whole part goes through an
    // unsigned 16-bit type so that a negative sign does not spread before the shift.
    const int word = o.type == ScanValueType::Fixed
                         ? static_cast<int>((static_cast<quint32>(static_cast<quint16>(whole)) << 16) | frac)
                         : static_cast<int>(std::lround(value));
    // An option with several values gets the same word in each of them.
    session_->Call([&] { status = session_->Backend().SetOption(name, std::vector<int>(o.valueCount, word)); });
  }
  if (status != kScanGood) {
    lastError_ = kTwrcFailure;
    lastStatus_ = status;
    return false;
  }
  return true;
}

bool yxZTWAIN::SetCapability(int capability, const QString& /*value*/) {
  // Scanners have no author, caption or time stamp among their options.
  (void)capability;
  lastError_ = kTwrcFailure;
  lastStatus_ = kScanUnsupported;
  return false;
}

QString yxZTWAIN::GetCapabilityText(int capability) {
  if (capability != kCapAuthor && capability != kCapCaption && capability != kCapTimeDate) return QString();
  return GetCapability(capability) && !CAPData.isEmpty() ? CAPData.front() : QString();
}

// Takes the current value from wherever GetCapability put it for the structure at hand. The
// fraction is cut off, so "300.700000" gives 300; a failed read or text that is not a number gives
// -1.
int yxZTWAIN::GetCapabilityInt(int capability) {
  if (!GetCapability(capability)) return -1;
  const QString v = StructureType == kTwonEnumeration ? CAPData.value(ENUMERATION_CurrentIndex)
                    : StructureType == kTwonRange     ? RANGE_CurrentValue
                                                      : CAPData.value(0);
  bool ok = false;
  const int n = static_cast<int>(v.toDouble(&ok));
  return ok ? n : -1;
}

double yxZTWAIN::GetCapabilityNumber(int capability) {
  // Brightness and contrast can really be -1, so a missing value needs a number outside their
  // usual range.
  const double missing = capability == kIcapBrightness || capability == kIcapContrast ? -9999 : -1;
  if (!GetCapability(capability)) return missing;
  const QString v = StructureType == kTwonEnumeration ? CAPData.value(ENUMERATION_CurrentIndex)
                    : StructureType == kTwonRange     ? RANGE_CurrentValue
                                                      : CAPData.value(0);
  bool ok = false;
  const double n = v.toDouble(&ok);
  return ok ? n : missing;
}

// Zero and negative times become 50 ms. The calling thread is blocked and handles no events
// meanwhile.
void yxZTWAIN::Sleep(int ms) { QThread::msleep(static_cast<unsigned long>(ms <= 0 ? 50 : ms)); }
