#pragma once

#include "qvdvrsdk.h"

#include <QString>
#include <array>
#include <mutex>

// The camera titles and covert flags of each connected recorder, by recorder slot: a copy of the
// recorder library's camera info block, so readers never touch memory the library rewrites.
// Writers: the thread that read the block (a connection thread at login and stream start, the
// user-interface thread on a titles event). Readers: the display threads. Guarded by its lock.
class CameraInfoTable {
public:
    static constexpr int kSlots = 16;

    void Set(int slot, const _sDVR_CAMERA_INFO& info);
    void Clear(int slot);

    bool Has(int slot) const;
    QString Title(int slot, int camera) const;
    bool IsCovert(int slot, int camera) const;

private:
    struct Entry {
        bool valid = false;
        _sDVR_CAMERA_INFO info{};
    };
    mutable std::mutex m_lock;
    std::array<Entry, kSlots> m_entries{};
};
