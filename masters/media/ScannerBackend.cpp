/*
 * Wraps the SANE C library as a ScannerBackend and chooses which backend the program gets. A
 * session runs Init(), Open() and the option calls, then Start(), GetParameters() and repeated
 * Read(), and finally Close() and Exit(). The open device is the shared handle_; calls that need
 * it report an error, give an empty list or do nothing when it is null. SANE's status codes are
 * passed on as they are. MakeScannerBackend() prefers an installed factory over SANE.
 */
#include "ScannerBackend.h"

#include <sane/sane.h>

#include <atomic>
#include <mutex>

namespace kv {
namespace {

class SaneBackend final : public ScannerBackend {
 public:
  // Close() is called separately because Exit() returns at once when Init() never succeeded.
  ~SaneBackend() override {
    Close();
    Exit();
  }

  int Init() override {
    // A repeated call does not initialise SANE again. A failed one leaves the flag false, so
    // Init() can be retried and Exit() skips sane_exit().
    if (initialised_) return kScanGood;
    SANE_Int version = 0;
    // No authorisation callback: a device that asks for a password fails to open.
    const SANE_Status status = sane_init(&version, nullptr);
    initialised_ = status == SANE_STATUS_GOOD;
    return status;
  }

  void Exit() override {
    if (!initialised_) return;
    // The device must be closed first: sane_exit() invalidates its handle, and handle_ would keep
    // the stale value.
    Close();
    sane_exit();
    initialised_ = false;
  }

  int GetDevices(std::vector<ScanDevice>& devices) override {
    devices.clear();
    const SANE_Device** list = nullptr;
    // SANE_FALSE includes devices on the network. The library owns the list and may change it at
    // the next call, so the texts are copied.
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD || list == nullptr) return status;
    for (int i = 0; list[i] != nullptr; ++i) {
      devices.push_back({QString::fromUtf8(list[i]->name), QString::fromUtf8(list[i]->vendor),
                         QString::fromUtf8(list[i]->model)});
    }
    return status;
  }

  int Open(const QString& name) override {
    // The earlier device is closed even if the new one then fails to open, which leaves no device
    // open.
    Close();
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(name.toUtf8().constData(), &handle);
    if (status == SANE_STATUS_GOOD) handle_.store(handle);
    return status;
  }

  void Close() override {
    // exchange() takes the handle and clears it in one step, so a second Close() finds null and
    // does nothing.
    if (SANE_Handle handle = handle_.exchange(nullptr)) {
      sane_cancel(handle);
      sane_close(handle);
    }
  }

  std::vector<ScanOption> Options() override {
    std::vector<ScanOption> options;
    SANE_Handle handle = handle_.load();
    if (handle == nullptr) return options;
    // Option 0 is SANE's option count, so the loop starts at 1 and ends at the first null
    // descriptor. Nameless entries are skipped, so positions in the result are not SANE indexes.
    for (SANE_Int i = 1;; ++i) {
      const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
      if (d == nullptr) break;
      if (d->name == nullptr || *d->name == '\0') continue;
      ScanOption o;
      o.name = QString::fromUtf8(d->name);
      switch (d->type) {
        case SANE_TYPE_BOOL: o.type = ScanValueType::Bool; break;
        case SANE_TYPE_INT: o.type = ScanValueType::Int; break;
        case SANE_TYPE_FIXED: o.type = ScanValueType::Fixed; break;
        case SANE_TYPE_STRING: o.type = ScanValueType::String; break;
        default: o.type = ScanValueType::Other; break;
      }
      if (o.type == ScanValueType::Int || o.type == ScanValueType::Fixed || o.type == ScanValueType::Bool) {
        o.valueCount = d->size / static_cast<int>(sizeof(SANE_Word));
        if (o.valueCount < 1) o.valueCount = 1;
      }
      o.active = SANE_OPTION_IS_ACTIVE(d->cap);
      o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
      switch (d->constraint_type) {
        case SANE_CONSTRAINT_RANGE:
          o.constraint = ScanConstraint::Range;
          o.rangeMin = d->constraint.range->min;
          o.rangeMax = d->constraint.range->max;
          o.rangeQuant = d->constraint.range->quant;
          break;
        case SANE_CONSTRAINT_WORD_LIST:
          o.constraint = ScanConstraint::WordList;
          // Element 0 holds the count: {3, 75, 150, 300} gives 75, 150 and 300.
          for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k) o.words.push_back(d->constraint.word_list[k]);
          break;
        case SANE_CONSTRAINT_STRING_LIST:
          o.constraint = ScanConstraint::StringList;
          for (int k = 0; d->constraint.string_list[k] != nullptr; ++k)
            o.strings << QString::fromUtf8(d->constraint.string_list[k]);
          break;
        default: break;
      }
      options.push_back(std::move(o));
    }
    return options;
  }

  int GetOption(const QString& name, std::vector<int>& words) override {
    const SANE_Option_Descriptor* d = nullptr;
    const int index = Find(name, d);
    // `d` is still null when Find() fails, so the index must be tested first.
    if (index < 0 || d->type == SANE_TYPE_STRING || d->size <= 0) return SANE_STATUS_UNSUPPORTED;
    // The extra word covers a size that is no multiple of the 4-byte word: 6 bytes get 2 words, of
    // which 1 is returned.
    std::vector<SANE_Word> buffer(static_cast<size_t>(d->size) / sizeof(SANE_Word) + 1);
    const SANE_Status status =
        sane_control_option(handle_.load(), index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr);
    if (status != SANE_STATUS_GOOD) return status;
    words.assign(buffer.begin(), buffer.begin() + d->size / static_cast<int>(sizeof(SANE_Word)));
    return status;
  }

  int GetOption(const QString& name, QString& text) override {
    const SANE_Option_Descriptor* d = nullptr;
    const int index = Find(name, d);
    if (index < 0 || d->type != SANE_TYPE_STRING || d->size <= 0) return SANE_STATUS_UNSUPPORTED;
    // The extra zero byte ends the text even if the device fills all d->size bytes.
    QByteArray buffer(d->size + 1, '\0');
    const SANE_Status status =
        sane_control_option(handle_.load(), index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr);
    if (status == SANE_STATUS_GOOD) text = QString::fromUtf8(buffer.constData());
    return status;
  }

  int SetOption(const QString& name, const std::vector<int>& words) override {
    const SANE_Option_Descriptor* d = nullptr;
    const int index = Find(name, d);
    if (index < 0 || d->type == SANE_TYPE_STRING || d->size <= 0) return SANE_STATUS_UNSUPPORTED;
    std::vector<SANE_Word> buffer(static_cast<size_t>(d->size) / sizeof(SANE_Word) + 1, 0);
    // Missing words are sent as 0 and surplus ones are ignored. A device may round the value and
    // still report success; GetOption() gives the value in force.
    for (size_t i = 0; i < words.size() && i < buffer.size() - 1; ++i) buffer[i] = words[i];
    SANE_Int info = 0;
    return sane_control_option(handle_.load(), index, SANE_ACTION_SET_VALUE, buffer.data(), &info);
  }

  int SetOption(const QString& name, const QString& text) override {
    const SANE_Option_Descriptor* d = nullptr;
    const int index = Find(name, d);
    if (index < 0 || d->type != SANE_TYPE_STRING || d->size <= 0) return SANE_STATUS_UNSUPPORTED;
    QByteArray value = text.toUtf8();
    // One byte is kept for the terminator: a size of 8 takes at most 7 bytes of UTF-8, which are
    // then padded with zeros to the full size.
    if (value.size() >= d->size) return SANE_STATUS_INVAL;
    value.resize(d->size, '\0');
    SANE_Int info = 0;
    return sane_control_option(handle_.load(), index, SANE_ACTION_SET_VALUE, value.data(), &info);
  }

  int Start() override {
    SANE_Handle handle = handle_.load();
    return handle == nullptr ? SANE_STATUS_INVAL : sane_start(handle);
  }

  int GetParameters(ScanParameters& p) override {
    SANE_Handle handle = handle_.load();
    if (handle == nullptr) return SANE_STATUS_INVAL;
    SANE_Parameters sp{};
    const SANE_Status status = sane_get_parameters(handle, &sp);
    if (status != SANE_STATUS_GOOD) return status;
    p.format = sp.format;
    p.lastFrame = sp.last_frame != SANE_FALSE;
    p.bytesPerLine = sp.bytes_per_line;
    p.pixelsPerLine = sp.pixels_per_line;
    p.lines = sp.lines;
    p.depth = sp.depth;
    return status;
  }

  int Read(unsigned char* buffer, int max, int& length) override {
    SANE_Handle handle = handle_.load();
    SANE_Int got = 0;
    const SANE_Status status = handle == nullptr ? SANE_STATUS_INVAL : sane_read(handle, buffer, max, &got);
    length = got;
    return status;
  }

  void Cancel() override {
    if (SANE_Handle handle = handle_.load()) sane_cancel(handle);
  }

 private:
  // Gives the SANE index, or -1 with `found` untouched. The descriptor belongs to the library and
  // must not be used after the device is closed.
  int Find(const QString& name, const SANE_Option_Descriptor*& found) {
    SANE_Handle handle = handle_.load();
    if (handle == nullptr) return -1;
    const QByteArray key = name.toUtf8();
    for (SANE_Int i = 1;; ++i) {
      const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
      if (d == nullptr) return -1;
      if (d->name != nullptr && key == d->name) {
        found = d;
        return i;
      }
    }
  }

  bool initialised_ = false;
  // Atomic because Cancel() may read it from another thread.
  std::atomic<SANE_Handle> handle_{nullptr};
};

std::mutex g_factoryMutex;
ScannerBackendFactory g_factory;

}  // namespace

std::unique_ptr<ScannerBackend> MakeSaneBackend() { return std::make_unique<SaneBackend>(); }

ScannerBackendFactory SetScannerBackendFactory(ScannerBackendFactory factory) {
  std::lock_guard<std::mutex> lock(g_factoryMutex);
  std::swap(g_factory, factory);
  return factory;
}

std::unique_ptr<ScannerBackend> MakeScannerBackend() {
  // The factory runs with the mutex held, so it must not call SetScannerBackendFactory() or
  // MakeScannerBackend(), which would lock it again.
  std::lock_guard<std::mutex> lock(g_factoryMutex);
  return g_factory ? g_factory() : MakeSaneBackend();
}

}  // namespace kv
