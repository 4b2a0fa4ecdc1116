#pragma once

#include "app/CMessageThread.h"

#include <mutex>

// What the connection threads see of a display thread: its message loop, and the mutex under
// which the shared frame packet (and the search frame stores) are written and read.
class CDisplayThread : public CMessageThread {
    Q_OBJECT
public:
    using CMessageThread::CMessageThread;

    std::mutex& FrameMutex() { return m_frameMutex; }

private:
    std::mutex m_frameMutex;
};
