// Luntar98: modes of multilayer planar optical waveguides.
#include <memory>

#include "shell/shell.h"

int main() {
  // The session is large (the sweep tables alone are a quarter of a
  // megabyte): it lives on the heap, for the whole run.
  auto session = std::make_unique<Session>();
  LUNTAR(*session);
}
