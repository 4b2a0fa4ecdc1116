#pragma once

#include <QString>
#include <cstdint>

// The description of a recorder log entry, as the log viewer shows it: from the entry's kind
// (one of six single bits), its camera (counted from 0), its code and its sub-code. An entry the
// recorders' table does not describe gets the empty text. No state; any thread.
QString EventText(std::uint16_t kind, int camera, std::uint16_t code, std::uint16_t subCode);
