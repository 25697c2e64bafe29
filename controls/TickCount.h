#pragma once

// The millisecond tick count used to time long presses and similar waits.
//
// The count is an unsigned 32-bit number of milliseconds that wraps around;
// durations are measured as the unsigned difference of two counts, so a wrap
// between them does not matter. Tests replace the source to drive time by
// hand (kv::ScopedTickSource) instead of sleeping.

#include <cstdint>
#include <functional>

namespace kv {

using TickSource = std::function<std::uint32_t()>;

// The current tick count from the installed source (by default a monotonic
// clock of the process).
std::uint32_t GetTickCount32();

// Installs a source; an empty one puts the monotonic clock back.
void SetTickSource(TickSource source);

// Milliseconds from `start` to `now`, across a wrap of the counter.
constexpr std::uint32_t TicksBetween(std::uint32_t start, std::uint32_t now) { return now - start; }

// True when a press that began at `start` has lasted strictly longer than
// `limit` milliseconds at `now`.
constexpr bool LongPressElapsed(std::uint32_t start, std::uint32_t now, std::uint32_t limit) {
  return TicksBetween(start, now) > limit;
}

// Installs a source for the lifetime of the object and restores the
// previous one afterwards.
class ScopedTickSource {
 public:
  explicit ScopedTickSource(TickSource source);
  ~ScopedTickSource();
  ScopedTickSource(const ScopedTickSource&) = delete;
  ScopedTickSource& operator=(const ScopedTickSource&) = delete;

 private:
  TickSource previous_;
};

}  // namespace kv
