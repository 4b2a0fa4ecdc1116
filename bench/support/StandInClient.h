#pragma once
// The client's video path without its main window, as the end-to-end display tests drive it: the
// real connection threads (CServer through CConnectionManager), the real YUV display thread
// (CDirectXDisplay) laid out on the 848 x 644 live area, the shared state, and stand-ins for the
// window's part (its message map for connection reports, the connection host). Message boxes are
// answered at once. Lives on the user-interface thread.

#include "app/SharedState.h"

#include <QObject>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CConnectionManager;
class CDirectXDisplay;
class MainWindowStandIn;

namespace bench {

class StandInClient {
public:
    StandInClient();
    ~StandInClient();

    // Logs in to recorders on loopback (slots 0, 1, ...), one after the other as the window does,
    // each placed in the free divisions; true once every one is connected.
    bool Connect(const std::vector<int>& ports, std::string& error);
    // Empties the divisions and shows the first `perRecorder` cameras of each connected recorder,
    // dropped one by one on the divisions in order.
    void ShowFirstCamerasOfEach(int perRecorder);
    // The cameras shown of a recorder slot, as a mask.
    std::uint16_t ShownMask(int slot) const;

    int Handle(int slot) const;
    bool Connected(int slot) const;
    SharedState& State() { return m_state; }
    CDirectXDisplay& Display() { return *m_display; }

    // Ends the connections and the threads.
    void Close();

private:
    SharedState m_state;
    class Host;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<CDirectXDisplay> m_display;
    std::unique_ptr<CConnectionManager> m_manager;
    std::unique_ptr<MainWindowStandIn> m_window;
    std::vector<std::unique_ptr<RecorderEntry>> m_entries;
};

// The SDK's receiver threads carry the name of the connection thread that opened them; they are
// renamed "sdk-recv N" so that reports and profiles tell them apart. Call once frames flow.
void NameSdkReceiverThreads();

// CPU seconds of each thread of this process so far, by thread id, with the thread's name.
struct ThreadTime {
    std::string name;
    double seconds = 0;
};
std::map<int, ThreadTime> ThreadTimes();
// What each named group of threads spent between two snapshots, largest first, as lines of text.
std::string ThreadTimeReport(const std::map<int, ThreadTime>& before, const std::map<int, ThreadTime>& after,
                             double wallSeconds);

} // namespace bench
