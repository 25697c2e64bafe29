#pragma once

// The movements movement_helper can run. Each operation is one movement on
// one item, written through the same data-level function the program uses;
// the helper runs it `count` times (index 0 … count-1). Operations register
// themselves from their own file in ops/ by name:
//
//   static const kvtest::HelperOperationRegistration reg("ship", &Ship);

#include <QString>

namespace kvtest {

enum class HelperStep {
  Done,    // written
  Busy,    // the other copy held the write lock; the helper tries again
  Failed,  // refused; the helper stops with exit code 1
};

using HelperOperation = HelperStep (*)(const QString& item, int index);

// The step a write's outcome stands for: its Done and Busy as they are,
// every refusal Failed.
template <typename Outcome>
HelperStep StepOf(Outcome outcome) {
  if (outcome == Outcome::Done) return HelperStep::Done;
  if (outcome == Outcome::Busy) return HelperStep::Busy;
  return HelperStep::Failed;
}

struct HelperOperationRegistration {
  HelperOperationRegistration(const char* name, HelperOperation operation);
};

// Null for an unknown name.
HelperOperation FindHelperOperation(const QString& name);

}  // namespace kvtest
