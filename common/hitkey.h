// The fatal stop: after a fault report the user reads the console, presses
// Enter and the program ends with status 0.
#pragma once

[[noreturn]] void HITKEY();
