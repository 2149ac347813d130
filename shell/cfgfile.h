// The configuration file "luntar98.cfg", shared by the start-up (CONFIG
// and UPDATECFG, shell/config.cpp, where its layout is described) and the
// automatic overlap run, which finds its reference and comparison names
// on the lines after the settings.
#pragma once

#include <cstdio>

inline constexpr const char* kCfgName = "luntar98.cfg";
inline constexpr const char* kCfgReadErr = "Error Reading Luntar98.cfg";

// Reads past the lines of the settings; false when the file ends first.
bool skipCfgSettings(std::FILE* f);
