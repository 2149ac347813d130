// The fatal stop: after a fault report the user reads the console, presses
// Enter and the program ends with status 0. Without anyone at the console
// (con::attended false) it ends at once with status 1.
#pragma once

[[noreturn]] void HITKEY();
