#pragma once

#include <memory>

class CSetupRecord;
struct RecorderEntry;

// What a connection thread hands the main window with its WM_SETUP_REQUEST answer: the recorder
// asked, the library's result and, on success, the holder with the record read (which holds the
// recorder's setup lock until it is released).
struct SetupReadReply {
    RecorderEntry* entry = nullptr;
    int result = 0;
    std::shared_ptr<CSetupRecord> record;
};
