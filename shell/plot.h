// PLOT: the report of the last evaluation (report/report.h), an HTML page
// under the output prefix that EVAL used.
#pragma once

#include "shell/session.h"

// Writes <prefix>.html of the last EVAL, and with the argument SVG each
// figure as <prefix>.<figure>.svg; says each file it created, or why none.
void plotCommand(Session& st);
