// The main program and the command shell (shell/luntar.cpp): the
// interactive loop, the splitting and matching of command words, and
// automatic mode.
#pragma once

#include <string_view>

#include "common/text.h"
#include "shell/session.h"

// The main program: defaults, configuration, then the loop or one
// automatic command. Does not return.
[[noreturn]] void LUNTAR(Session& st);

// Sets the configuration file back to manual mode, keeping its command:
// after a deck fault in automatic mode, so that the next start does not
// meet the same fault and end again.
void leaveAuto(Session& st);

// What every prompt clears: the error pair, LGRAD, EDITED and the command
// fields.
void clearCmd(Session& st);
// Splits CMDINP into CMD1, CMD2, CMD3.
void splitCommand(Session& st);
// The command selected by CMD1: its key ("QUIT", "OUT", "IN" ...), or an
// empty text when no key matches.
const char* matchCommand(const Text<10>& CMD1);
// Runs one command line of the interactive loop: splits it, matches the
// command word and runs the command (QUIT and EXIT end the program).
void dispatch(Session& st, std::string_view line);
