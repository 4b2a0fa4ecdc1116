#pragma once
// Waiting in a test for what the client's threads do: the test's own event loop keeps running
// (messages to the window, queued calls, timers), so whatever the condition waits for can happen.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

// Whether `pred` holds, once it does or `guardMs` have passed.
template <class Pred> bool WaitFor(Pred pred, int guardMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < guardMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return pred();
}

// Runs the event loop for `ms`.
inline void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    WaitFor([&] { return t.elapsed() >= ms; }, ms + 1000);
}
