// Luntar98: modes of multilayer planar optical waveguides. Without
// arguments the interactive shell; with arguments the batch command line.
#include <memory>

#include "batch/batch.h"
#include "shell/luntar.h"

int main(int argc, char** argv) {
  if (argc > 1) return runBatch(argc, argv);
  // The session is large (the sweep tables alone are a quarter of a
  // megabyte): it lives on the heap, for the whole run.
  auto session = std::make_unique<Session>();
  LUNTAR(*session);
}
