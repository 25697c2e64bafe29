/*
 * Keeps one set of hooks for the whole process; setting replaces both together, and a call whose
 * hook is empty does nothing.
 */
#include "ReceivingWindowHooks.h"

namespace {

kv::ReceivingHistoryGridHooks& Hooks() {
  static kv::ReceivingHistoryGridHooks hooks;
  return hooks;
}

}  // namespace

void kv::SetReceivingHistoryGridHooks(ReceivingHistoryGridHooks hooks) { Hooks() = std::move(hooks); }

void kv::SetReceivingHistoryGridColCount(int count) {
  if (const auto& set = Hooks().setColCount) set(count);
}

void kv::ApplyReceivingHistoryGridSettings() {
  if (const auto& apply = Hooks().applySettings) apply();
}
