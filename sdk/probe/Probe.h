#pragma once
// qvdvr-probe: logs in to a recorder and reports what it serves, one fact a line.

#include <ostream>

// Returns the process exit status: 0 success, 1 an SDK failure (its code and meaning printed),
// 2 bad arguments.
int runProbe(int argc, const char* const* argv, std::ostream& out);
