#include "StandInClient.h"

#include "QuietConnectionHost.h"

#include "BenchCommon.h"
#include "FrameAge.h"
#include "MainWindowStandIn.h"
#include "app/DivisionModel.h"
#include "app/FixedText.h"
#include "connection/CConnectionManager.h"
#include "connection/CServer.h"
#include "connection/IConnectionHost.h"
#include "connection/ServerListFile.h"
#include "controls/CMessageBox.h"
#include "display/CDirectXDisplay.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace bench {

namespace {

// The live area of the 1024 x 768 window; the display leaves its top row, so 848 x 644 below it.
constexpr WinRect kLiveArea{0, 0, 848, 645};

struct NoMarks final : ITreeMarker {
    void MarkTreeItem(TreeItemHandle, bool) override {}
};

} // namespace

// The window's part of connections, reduced to what keeps the video flowing.
class StandInClient::Host final : public QuietConnectionHost {
public:
    using QuietConnectionHost::QuietConnectionHost;
};

StandInClient::StandInClient() : m_host(std::make_unique<Host>(m_state)) {
    CMessageBox::SetResponderForTests([](const QString& text, const QString&) {
        std::fprintf(stderr, "message box: %s\n", text.toLocal8Bit().constData());
        return QMessageBox::Ok;
    });
    m_state.SetMode(ViewMode::Live);
    m_display = std::make_unique<CDirectXDisplay>(m_state, nullptr, kLiveArea, false);
    m_display->Start();
    m_manager = std::make_unique<CConnectionManager>(m_state, *m_host, nullptr);
    m_window = std::make_unique<MainWindowStandIn>(*m_manager);
    m_state.mainWindow = m_window.get();
    m_state.yuvDisplay = m_display.get();
}

StandInClient::~StandInClient() {
    Close();
    CMessageBox::SetResponderForTests({});
}

void StandInClient::Close() {
    m_manager.reset();
    // Whatever the ending threads posted goes unread with the stand-in.
    m_state.mainWindow = nullptr;
    m_window.reset();
    m_state.yuvDisplay = nullptr;
    m_display.reset();
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_state.recorders[i] = nullptr;
    m_entries.clear();
}

bool StandInClient::Connect(const std::vector<int>& ports, std::string& error) {
    for (std::size_t i = 0; i < ports.size(); ++i) {
        auto entry = std::make_unique<RecorderEntry>(NewRecorderEntry());
        SetField(entry->name, QStringLiteral("Recorder %1").arg(i + 1));
        SetField(entry->address, QStringLiteral("127.0.0.1"));
        SetField(entry->port, QString::number(ports[i]));
        SetField(entry->password, QStringLiteral("1234"));
        entry->slot = static_cast<int>(i);
        m_state.recorders[i] = entry.get();
        m_state.recorderCount = static_cast<int>(i + 1);
        RecorderEntry* e = entry.get();
        m_entries.push_back(std::move(entry));
        if (m_manager->Connect(e, CConnectionManager::ItemOf(e)) !=
            CConnectionManager::ConnectResult::Started) {
            error = "the connection to recorder " + std::to_string(i + 1) + " did not start";
            return false;
        }
        if (!RunEventsUntil([&] { return e->connected == 1 && !m_manager->IsConnecting(); }, 30000)) {
            error = "recorder " + std::to_string(i + 1) + " did not connect";
            return false;
        }
    }
    return true;
}

void StandInClient::ShowFirstCamerasOfEach(int perRecorder) {
    NoMarks marks;
    for (int d = 0; d < kDivisionCount; ++d)
        ClearDivision(m_state, d, marks);
    int division = 0;
    for (std::size_t r = 0; r < m_entries.size(); ++r)
        for (int c = 0; c < perRecorder && division < kDivisionCount; ++c, ++division) {
            const CameraNode* node = m_state.cameraNodes[r * 16 + c].load();
            const WinRect rect = m_state.divisions[division].rect.Load();
            if (node)
                PlaceCamera(m_state, {rect.left + 5, rect.top + 5}, *node, marks);
        }
}

std::uint16_t StandInClient::ShownMask(int slot) const {
    std::uint16_t mask = 0;
    for (int c = 0; c < 16; ++c)
        if (m_state.channels[slot * 16 + c].division.load() >= 0)
            mask |= static_cast<std::uint16_t>(1u << c);
    return mask;
}

int StandInClient::Handle(int slot) const {
    const CServer* server = m_manager ? m_manager->Server(slot) : nullptr;
    return server ? server->Handle() : -1;
}

bool StandInClient::Connected(int slot) const {
    return slot < static_cast<int>(m_entries.size()) && m_entries[slot]->connected == 1;
}

void NameSdkReceiverThreads() {
    const std::vector<int> takers = FrameAgeProbe::TakerThreads();
    for (const auto& [tid, t] : ThreadTimes()) {
        if (t.name.rfind("CServer ", 0) != 0 || std::find(takers.begin(), takers.end(), tid) != takers.end())
            continue;
        std::ofstream("/proc/self/task/" + std::to_string(tid) + "/comm") << "sdk-recv " << t.name.substr(8);
    }
}

std::map<int, ThreadTime> ThreadTimes() {
    std::map<int, ThreadTime> times;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return times;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    while (const dirent* e = readdir(dir)) {
        const int tid = std::atoi(e->d_name);
        if (tid <= 0)
            continue;
        std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/stat");
        std::string line;
        std::getline(f, line);
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        ThreadTime t;
        t.name = line.substr(open + 1, close - open - 1);
        std::istringstream in(line.substr(close + 2));
        std::string field;
        unsigned long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && in >> field; ++i) {
            if (i == 14)
                utime = std::stoul(field);
            if (i == 15)
                stime = std::stoul(field);
        }
        t.seconds = static_cast<double>(utime + stime) / tick;
        times[tid] = t;
    }
    closedir(dir);
    return times;
}

std::string ThreadTimeReport(const std::map<int, ThreadTime>& before, const std::map<int, ThreadTime>& after,
                             double wallSeconds) {
    // Threads of one kind (the SDK's receivers, the connection threads) are summed under one name,
    // their numbers dropped.
    std::map<std::string, std::pair<double, int>> groups;
    for (const auto& [tid, t] : after) {
        const auto it = before.find(tid);
        const double spent = t.seconds - (it == before.end() ? 0.0 : it->second.seconds);
        std::string name = tid == getpid() ? std::string("main") : t.name;
        while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == ' '))
            name.pop_back();
        auto& g = groups[name.empty() ? t.name : name];
        g.first += spent;
        ++g.second;
    }
    std::vector<std::pair<std::string, std::pair<double, int>>> sorted(groups.begin(), groups.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
    std::ostringstream out;
    for (const auto& [name, g] : sorted) {
        if (g.first <= 0)
            continue;
        char line[160];
        std::snprintf(line, sizeof line, "  %-20s x%-3d %7.2f s  %6.1f %% of one core\n", name.c_str(),
                      g.second, g.first, 100.0 * g.first / wallSeconds);
        out << line;
    }
    return out.str();
}

} // namespace bench
