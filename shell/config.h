// Start-up (shell/config.cpp): the configuration file "luntar98.cfg"
// that keeps the active deck, the output prefix and the run mode between
// runs, and the about banner.
#pragma once

#include "common/text.h"

struct Session;

// Restores the shell state from "luntar98.cfg", or creates the file and
// shows the welcome text on a first run. A damaged file (empty, cut, a
// line without its value, binary, no regular file) is reported with its
// place and replaced by the defaults. AC becomes 1 for automatic mode.
void CONFIG(int& CRICKET, Text72& TFILE, Text72& IFILE, int& AC,
            Text72& AUTOCMD);
// Rewrites the whole configuration file from these values.
void UPDATECFG(int CRICKET, const Text72& TFILE, const Text72& IFILE,
               const Text72& AUTOCALC, const Text72& AUTOCMD);
// The about banner; 0 adds the short command summary.
void aboutBanner(const Session& st, int banType);
