// The library's solve on the stack itself: the Structure built from a
// Stack as PUTSIN builds one from a deck (in full double precision), the
// complete mode search on it, exact confinement factors and the profile
// each Mode keeps for Mode::field.
#pragma once

#include <memory>

#include "deck/caserec.h"
#include "fields/profile.h"
#include "luntar98/luntar98.h"
#include "solver/structure.h"

namespace luntar98 {

// A stack as the kernels take it: the structure and its boundary
// conditions, and the layers as evaluated (material models resolved).
struct Guide {
  Stack stack;  // as given
  Structure S;
  BdyconRecord B;
  std::vector<Layer> layers;
};

struct ModeShape {
  std::shared_ptr<const Guide> guide;
  ModeProfile profile;
};

}  // namespace luntar98

namespace api {

// The guide of a stack; throws std::invalid_argument naming the layer or
// value the program cannot take.
std::shared_ptr<const luntar98::Guide> guideOf(const luntar98::Stack& stack);

// The modes of the guide (Options::modes of them, or every guided one),
// with their confinement factors and shapes.
luntar98::Point solveGuide(const std::shared_ptr<const luntar98::Guide>& guide,
                           const luntar98::Options& options);

// The shape of a mode QZ of the guide, on the physical sheet of a mode
// that leaks into `leaks` (everymode.h's Leaks; -1: by its n_eff), and the
// confinement factors of every layer (1-based, [0] unused) it gives.
std::shared_ptr<const luntar98::ModeShape> shapeOf(
    const std::shared_ptr<const luntar98::Guide>& guide, luntar98::Complex QZ, int leaks = -1);

}  // namespace api
