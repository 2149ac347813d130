// Luntar98: modes of multilayer planar optical waveguides.
#include "shell/shell.h"

int main() { LUNTAR(); }
