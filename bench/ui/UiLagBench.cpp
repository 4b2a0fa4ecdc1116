// How late the user-interface thread's event loop runs a 5 ms timer with the real main window
// (CMainDialog) while four recorders stream, while one of them stalls until the client drops it,
// and across switches between Live and Search. A late timer is a window that does not answer:
// clicks, paints and the video blits wait just as long.

#include "BenchCommon.h"
#include "ClientTemplates.h"
#include "FakeCredentialStore.h"
#include "ServerListSeed.h"
#include "app/CMainDialog.h"
#include "app/ProgramFolder.h"
#include "connection/CConnectionManager.h"
#include "connection/CDialogConnectionControl.h"
#include "controls/CMessageBox.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

using namespace bench;

namespace {

constexpr char kUsage[] = "usage: ui [--seconds N] [--switches N] [--dwell MS] [--stream cif-mpeg4|d1-h264]\n"
                          "needs a display: run it under xvfb-run, or with QT_QPA_PLATFORM=offscreen\n";
constexpr int kRecorders = 4;
constexpr int kPeriodMs = 5;
// The recorder that stalls: not the active one (the last connected), so the mode switches after
// it still have the active recorder whose rights enabled Search.
constexpr int kStalled = 0;

// A 5 ms timer on the user-interface thread; each firing notes how much later than its period it
// came, under the phase running then.
class LagMeter {
public:
    LagMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kPeriodMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Fire(); });
    }
    void Start(const std::string& phase) {
        m_phase = phase;
        m_last = Clock::now();
        m_timer.start();
    }
    void Phase(const std::string& phase) { m_phase = phase; }
    const std::vector<double>& Lags(const std::string& phase) { return m_lags[phase]; }

private:
    using Clock = std::chrono::steady_clock;
    void Fire() {
        const auto now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - m_last).count() - kPeriodMs;
        m_last = now;
        m_lags[m_phase].push_back(std::max(0.0, ms));
    }
    QTimer m_timer;
    std::string m_phase;
    Clock::time_point m_last;
    std::map<std::string, std::vector<double>> m_lags;
};

void Report(const char* phase, const std::vector<double>& lags, const std::string& note) {
    const Spread s = SpreadOf(lags);
    std::printf("%-7s lag p50 %.1f ms, p99 %.1f ms, max %.1f ms (%zu firings)%s\n", phase, s.p50, s.p99,
                s.max, s.count, note.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    Flags flags(argc, argv,
                {{"seconds", "10"}, {"switches", "20"}, {"dwell", "500"}, {"stream", "cif-mpeg4"}});
    StreamKind kind{};
    if (!flags.Ok() || !ParseStreamKind(flags.Text("stream"), kind) || flags.Int("seconds") < 1) {
        std::fprintf(stderr, "%s%s", flags.Error().empty() ? "" : (flags.Error() + "\n").c_str(), kUsage);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    std::array<ubo::recorder::RecorderProcess, kRecorders> recorders;
    for (auto& r : recorders)
        if (!StartRecorder(r, RecorderArgs(kind), std::string("ui (") + StreamKindName(kind) + ")"))
            return 1;
    std::printf("ui: %s, %d recorders of 16 cameras, platform %s, %u cores\n", StreamKindName(kind),
                kRecorders, qPrintable(QApplication::platformName()), std::thread::hardware_concurrency());

    // The window's own start: its server list in a private program folder, passwords in memory.
    QTemporaryDir folder;
    ProgramFolder::SetForTests(folder.path());
    FakeCredentialStore keyring;
    static constexpr const char* kNames[kRecorders] = {"Recorder 1", "Recorder 2", "Recorder 3",
                                                       "Recorder 4"};
    std::vector<SeedRecorder> seeds;
    for (int i = 0; i < kRecorders; ++i)
        seeds.push_back({kNames[i], recorders[i].port()});
    if (!SeedServerList(seeds, keyring)) {
        std::fprintf(stderr, "ui: the server list could not be written\n");
        return 1;
    }
    // A message box would wait for a click: each is answered at once and named in the output.
    std::vector<std::string> shown;
    CMessageBox::SetResponderForTests([&](const QString& text, const QString&) {
        shown.push_back(text.toStdString());
        return QMessageBox::Ok;
    });
    SharedState state;
    auto dialog = std::make_unique<CMainDialog>(state, &keyring);
    if (!dialog->OnInitDialog()) {
        std::fprintf(stderr, "ui: the main window did not start\n");
        return 1;
    }
    dialog->show();
    auto searchEnabled = [&] {
        auto* b = qobject_cast<QAbstractButton*>(dialog->Control(IDC_SEARCH_MODE));
        return b && b->isEnabled();
    };

    LagMeter meter;
    meter.Start("connect");
    for (int i = 0; i < kRecorders; ++i) {
        dialog->ConnectSlot(i);
        const RecorderEntry* entry = state.recorders[i].load();
        if (!RunEventsUntil(
                [&] { return entry && entry->connected == 1 && !dialog->Connections()->IsConnecting(); },
                30000)) {
            std::fprintf(stderr, "ui: recorder %d did not connect%s%s\n", i + 1, shown.empty() ? "" : ": ",
                         shown.empty() ? "" : shown.back().c_str());
            return 1;
        }
    }
    // The operator drags the first four cameras of each recorder onto the divisions, so every
    // recorder has pictures shown (the window applies the active recorder's rights, which enable
    // Search, on its first picture shown).
    CDialogConnectionControl* panel = dialog->ConnectionPanel();
    for (int r = 0; r < kRecorders; ++r) {
        QTreeWidgetItem* recorderItem = panel ? panel->ItemOfSlot(r) : nullptr;
        for (int i = 0; recorderItem && i < recorderItem->childCount(); ++i) {
            QTreeWidgetItem* camera = recorderItem->child(i);
            const int slot = camera->data(0, CDialogConnectionControl::kDataRole).toInt();
            if (slot % 16 >= 16 / kRecorders)
                continue;
            const WinRect rect = state.divisions[r * (16 / kRecorders) + slot % 16].rect.Load();
            panel->Drop(camera, QPoint(rect.left + 5, rect.top + 5));
        }
    }
    for (int r = 0; r < kRecorders; ++r)
        for (int c = 0; c < 16 / kRecorders; ++c)
            if (state.channels[r * 16 + c].division.load() < 0) {
                std::fprintf(stderr, "ui: camera %d of recorder %d could not be dropped on a division\n",
                             c + 1, r + 1);
                return 1;
            }
    if (!RunEventsUntil(searchEnabled, 30000)) {
        std::fprintf(stderr, "ui: no live picture enabled Search\n");
        return 1;
    }
    Report("connect", meter.Lags("connect"), " (not in the summary)");

    meter.Phase("stream");
    RunEventsFor(flags.Int("seconds") * 1000);
    Report("stream", meter.Lags("stream"), "");

    meter.Phase("stall");
    const double stallStart = MonotonicSeconds();
    recorders[kStalled].control("stall on");
    const RecorderEntry* stalled = state.recorders[kStalled].load();
    const bool dropped = RunEventsUntil([&] { return stalled->connected == 0; }, 120000);
    const double stallSeconds = MonotonicSeconds() - stallStart;
    recorders[kStalled].control("stall off");
    char note[128];
    std::snprintf(note, sizeof note, ", %s after %.1f s", dropped ? "disconnected" : "still connected",
                  stallSeconds);
    Report("stall", meter.Lags("stall"), note);

    meter.Phase("modes");
    int done = 0;
    std::array<std::vector<double>, 2> commandMs; // how long OnCommand itself took, to Search and to Live
    for (int i = 0; i < flags.Int("switches"); ++i) {
        const bool toSearch = i % 2 == 0;
        if (toSearch && !RunEventsUntil(searchEnabled, 10000))
            continue;
        const double t0 = MonotonicSeconds();
        dialog->OnCommand(toSearch ? IDC_SEARCH_MODE : IDC_LIVE_MODE);
        const double ms = (MonotonicSeconds() - t0) * 1000.0;
        const bool made = state.Mode() == (toSearch ? ViewMode::Search : ViewMode::Live);
        done += made ? 1 : 0;
        commandMs[toSearch ? 0 : 1].push_back(ms);
        if (!made)
            std::printf("modes: switch %d to %s was not made (mode %d)%s%s\n", i + 1,
                        toSearch ? "Search" : "Live", static_cast<int>(state.Mode()),
                        shown.empty() ? "" : ": ", shown.empty() ? "" : shown.back().c_str());
        RunEventsFor(flags.Int("dwell"));
    }
    std::snprintf(note, sizeof note, ", %d of %d switches made", done, flags.Int("switches"));
    Report("modes", meter.Lags("modes"), note);
    for (int to = 0; to < 2; ++to) {
        const Spread c = SpreadOf(commandMs[to]);
        std::printf("        OnCommand(%s): median %.1f ms, max %.1f ms\n",
                    to == 0 ? "IDC_SEARCH_MODE" : "IDC_LIVE_MODE", c.p50, c.max);
    }

    std::vector<double> all;
    for (const char* phase : {"stream", "stall", "modes"})
        all.insert(all.end(), meter.Lags(phase).begin(), meter.Lags(phase).end());
    for (const auto& text : shown)
        std::printf("message box: %s\n", text.c_str());
    dialog.reset();
    CMessageBox::SetResponderForTests({});
    ProgramFolder::SetForTests(QString());

    const Spread s = SpreadOf(all);
    std::printf("ui: lag_p99_ms=%.1f lag_max_ms=%.1f\n", s.p99, s.max);
    return dropped && done == flags.Int("switches") ? 0 : 1;
}
