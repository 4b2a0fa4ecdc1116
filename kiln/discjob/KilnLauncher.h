#pragma once
// Start of the burner from the client: "kiln" beside the calling program, no arguments, detached
// (the client neither waits for it nor reads a result). The burner shows its window without
// taking the focus from the client.

#include <string>

inline constexpr const char* kKilnProgramName = "kiln";

// Starts `<programFolder>/kiln`, or kiln beside the running program when the folder is empty.
// Returns true when the process could be started; callers are free to ignore it.
bool StartKiln(const std::string& programFolder = {});
