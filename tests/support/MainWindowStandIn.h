#pragma once

#include "app/MessageMap.h"
#include "connection/CConnectionManager.h"

#include <QObject>
#include <atomic>

// The main window's message map reduced to what connection tests need, for tests that run the
// connection threads without the window: connection reports go on to the connection manager as
// the window passes them, the login dialog's steps are counted.
class MainWindowStandIn final : public QObject {
public:
    explicit MainWindowStandIn(CConnectionManager& manager) {
        for (unsigned id :
             {unsigned(WM_CONNECT_FAILED), unsigned(WM_CONNECTION_CHANGED), unsigned(WM_DVR_NOTIFY),
              unsigned(WM_LOGIN_PROGRESS_OPEN), unsigned(WM_LOGIN_PROGRESS_CLOSE)})
            m_map.On(id, [&manager](AppMessage& m) { manager.event(&m); });
        m_map.On(WM_LOGIN_PROGRESS_STEP, [this](AppMessage&) { ++loginSteps; });
        // The stand-in has no loudspeaker: the active recorder's sound is counted and dropped.
        m_map.On(WM_AUDIO_PLAYOUT, [this](AppMessage&) { ++audioFrames; });
    }

    bool event(QEvent* e) override { return m_map.Dispatch(e, *this) || QObject::event(e); }

    std::atomic<int> loginSteps{0};
    std::atomic<int> audioFrames{0};

private:
    MessageMap m_map;
};
