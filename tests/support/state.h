// Tests that own a fresh computation state, named st as in the program's
// procedures: Record is the part of the state the tested layer works on
// (CaseRecord for the deck, SolverRecord for the solver, State above).
// Every test starts from the start-up values and shares nothing with
// another test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/inproc.h"

namespace t98 {

// A record made and reset as the program makes and resets its own.
template <typename Record>
std::unique_ptr<Record> fresh() {
  auto r = std::make_unique<Record>();
  r->reset();
  return r;
}

template <typename Record>
class WithState : public ::testing::Test {
 protected:
  std::unique_ptr<Record> owned_ = fresh<Record>();
  Record& st = *owned_;
};

// The same in a temporary folder with the console captured.
template <typename Record>
class InProcessWith : public InProcess {
 protected:
  std::unique_ptr<Record> owned_ = fresh<Record>();
  Record& st = *owned_;
};

}  // namespace t98
