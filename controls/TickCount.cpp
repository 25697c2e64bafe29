/*
 * Supplies a wrapping millisecond count from one process-wide source, which tests can swap for a
 * scope.
 */
#include "TickCount.h"

#include <QElapsedTimer>

namespace kv {

namespace {

TickSource& Installed() {
  static TickSource source;
  return source;
}

std::uint32_t MonotonicTicks() {
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  // The narrowing keeps the count modulo 2^32, so it starts again from 0 after about 49.7 days.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(timer.elapsed()));
}

}  // namespace

std::uint32_t GetTickCount32() {
  const TickSource& s = Installed();
  return s ? s() : MonotonicTicks();
}

void SetTickSource(TickSource source) { Installed() = std::move(source); }

ScopedTickSource::ScopedTickSource(TickSource source) : previous_(Installed()) {
  SetTickSource(std::move(source));
}

ScopedTickSource::~ScopedTickSource() { SetTickSource(std::move(previous_)); }

}  // namespace kv
