// Faults injected end to end under the operator's window: the recorder killed, restarted, stalled
// or sending damaged pictures while the window shows live pictures, plays a recording, backs up
// live or a recorded range, saves a setup or reads the log. Every case ends with the window
// answering its buttons and nothing lost: the reason shown once the connection closed, the backup
// files written so far playable, the setup saved whole or not at all and the window saying which,
// the log viewer gone with its recorder's connection or, where the fault does not touch the query,
// every entry of the range read. A log query the recorder stops answering while it stays connected
// keeps what it read and runs again.
//
// One recorder and one window serve the four faults of an activity, mildest first: each case
// begins from a recorder that runs and a window that shows its live pictures again.
#include "AviInspect.h"
#include "BackupWindowFixture.h"
#include "LogViewerSteps.h"
#include "SearchSteps.h"
#include "SetupSteps.h"
#include "app/PlaybackRequest.h"
#include "connection/CConnectionManager.h"
#include "display/CDirectXDisplay.h"
#include "setup/CCameraSetupPage.h"
#include "setup/CDlgSubCover.h"
#include "setup/CSettingsTabCtrl.h"
#include "setup/CSetupRecord.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace {

enum class Fault { Corrupt, Stall, Restart, Kill };
enum class Activity { LiveView, SearchPlayback, LiveBackup, SearchBackup, SetupSave, LogQuery };

const char* NameOf(Fault f) {
    switch (f) {
    case Fault::Corrupt:
        return "damaged frames";
    case Fault::Stall:
        return "stalled";
    case Fault::Restart:
        return "restarted";
    case Fault::Kill:
        return "killed";
    }
    return "?";
}

const QString kRemoteDisconnected = QStringLiteral("Remote was disconnected.");
const QString kAviUnsuccessful = QStringLiteral("Data conversion to AVI format has been unsuccessful.");
const QString kFailedToBackup = QStringLiteral("Failed to backup.");
const QString kConnectionLost = QStringLiteral("The connection to the recorder was lost.");

// Damaged frames come as one short burst: fewer than a second of them at the recorder's rate.
constexpr int kDamagedFrames = 20;

// What the operator is told of a fault: whether the connection goes (with "Remote was
// disconnected." once it has) and what else a message box says.
struct Told {
    Activity activity;
    Fault fault;
    bool lost;
    QString box; // shown before the reason; empty for none
};

const Told kTold[] = {
    {Activity::LiveView, Fault::Corrupt, false, {}},
    {Activity::LiveView, Fault::Stall, true, {}},
    {Activity::LiveView, Fault::Restart, true, {}},
    {Activity::LiveView, Fault::Kill, true, {}},
    // A stalled playback stops; the recorder stays connected.
    {Activity::SearchPlayback, Fault::Corrupt, false, {}},
    {Activity::SearchPlayback, Fault::Stall, false, {}},
    {Activity::SearchPlayback, Fault::Restart, true, {}},
    {Activity::SearchPlayback, Fault::Kill, true, {}},
    // A live backup whose connection closes cannot finish its files; a stall ends it first.
    {Activity::LiveBackup, Fault::Corrupt, false, {}},
    {Activity::LiveBackup, Fault::Stall, true, {}},
    {Activity::LiveBackup, Fault::Restart, true, kAviUnsuccessful},
    {Activity::LiveBackup, Fault::Kill, true, kAviUnsuccessful},
    {Activity::SearchBackup, Fault::Corrupt, false, {}},
    {Activity::SearchBackup, Fault::Stall, true, {}},
    {Activity::SearchBackup, Fault::Restart, true, QStringLiteral("Network error!")},
    {Activity::SearchBackup, Fault::Kill, true, QStringLiteral("Network error!")},
    // A save needs no pictures: a stall or damaged pictures do not touch it.
    {Activity::SetupSave, Fault::Corrupt, false, {}},
    {Activity::SetupSave, Fault::Stall, false, {}},
    {Activity::SetupSave, Fault::Restart, true, {}},
    {Activity::SetupSave, Fault::Kill, true, {}},
    // The log is read with playback stopped: no pictures flow to stall or damage.
    {Activity::LogQuery, Fault::Corrupt, false, {}},
    {Activity::LogQuery, Fault::Stall, false, {}},
    {Activity::LogQuery, Fault::Restart, true, {}},
    {Activity::LogQuery, Fault::Kill, true, {}},
};

// The longest time the window's event loop went without running while it was watched.
class Heartbeat {
public:
    Heartbeat() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_since.restart()); });
    }
    void Start() {
        m_longest = 0;
        m_since.start();
        m_timer.start();
    }
    qint64 Stop() {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// A window that answers its buttons never leaves them waiting this long, even on a busy machine.
constexpr qint64 kLongestPauseMs = 2000;

// Whether something listens on this port of the loopback address.
bool Listens(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool listens = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    if (fd >= 0)
        ::close(fd);
    return listens;
}

// What ffprobe, a player's own tool, makes of a file: its exit code, what it complained of, and
// the video packets it read to the end. Started with posix_spawn, which the thread checker
// allows in a process with threads.
struct Probe {
    int exitCode = -1;
    std::string complaints;
    int videoPackets = -1;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Probe RunFfprobe(const QString& file) {
    const QTemporaryDir scratch;
    const std::string out = scratch.filePath(QStringLiteral("out")).toStdString(),
                      err = scratch.filePath(QStringLiteral("err")).toStdString();
    const std::string path = file.toStdString();
    const char* argv[] = {"ffprobe",
                          "-v",
                          "error",
                          "-count_packets",
                          "-select_streams",
                          "v:0",
                          "-show_entries",
                          "stream=nb_read_packets",
                          "-of",
                          "csv=p=0",
                          path.c_str(),
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    Probe probe;
    const int spawned =
        posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return probe;
    probe.exitCode = WEXITSTATUS(status);
    probe.complaints = ReadAll(err);
    const std::string packets = ReadAll(out);
    probe.videoPackets = packets.empty() ? -1 : std::atoi(packets.c_str());
    return probe;
}

// Watches the window while a fault runs its course.
void Watch(const std::function<void()>& course) {
    Heartbeat heartbeat;
    heartbeat.Start();
    course();
    EXPECT_LT(heartbeat.Stop(), kLongestPauseMs) << "the window stopped answering for a while";
}

constexpr const char* kActivityNames[] = {"LiveView",     "SearchPlayback", "LiveBackup",
                                          "SearchBackup", "SetupSave",      "LogQuery"};

void PrintTo(Activity a, std::ostream* os) {
    *os << kActivityNames[static_cast<int>(a)];
}

// The backup fixture's window and recorder, and what the faults need beyond them.
class FaultWindowFixture : public BackupWindowFixture {
protected:
    // The boxes shown so far, for a failure message.
    std::string Shown() const {
        std::string all;
        for (const QString& text : shown)
            all += "[" + text.toStdString() + "] ";
        return all.empty() ? std::string("no message box") : all;
    }
    bool IsConnected(int slot) const {
        const RecorderEntry* entry = state.recorders[slot].load();
        return entry && entry->connected == 1;
    }
    // Connects the recorder of a slot from the server list; true once the window shows its
    // first live pictures.
    bool Connect(int slot) {
        dialog->ConnectSlot(slot);
        return WaitFor([&] { return IsConnected(slot); }) && WaitForLivePictures();
    }
    bool WaitForLivePictures() {
        return WaitFor(
            [&] { return state.Mode() == ViewMode::Live && Button(IDC_SEARCH_MODE)->isEnabled(); });
    }
    QDateTimeEdit* SearchTimePicker() const {
        return qobject_cast<QDateTimeEdit*>(dialog->Control(IDC_SEARCH_TIME));
    }

    // What the operator sees of a live division: its part of the display's picture.
    QImage LiveDivision(int division) const {
        const WinRect area = dialog->DirectXDisplay()->VideoArea();
        const WinRect r = state.divisions[division].rect.Load();
        return dialog->DirectXDisplay()->Composition().copy(r.left - area.left, r.top - area.top, r.Width(),
                                                            r.Height());
    }
    // Whether a live division shows a new picture this many times over, each within two seconds:
    // sooner than a picture goes stale, so that no mark drawn on a stale one passes for a picture.
    bool KeepsGettingPictures(int division, int pictures = 3) const {
        for (int i = 0; i < pictures; ++i) {
            const QImage before = LiveDivision(division);
            if (!WaitFor([&] { return LiveDivision(division) != before; }, 2000))
                return false;
        }
        return true;
    }
};

class FaultInjectionTest : public FaultWindowFixture, public ::testing::WithParamInterface<Activity> {
protected:
    // A 4-camera recorder with a month of recordings and log; its setup outlives a restart so
    // that what a killed recorder kept can be read back.
    std::vector<std::string> RecorderArgs() const override {
        QDir().mkpath(StateFolder());
        return {"--model", "2", "--history-days", "40", "--state-dir", Std(StateFolder())};
    }
    QString StateFolder() const { return QDir(folder.path()).filePath(QStringLiteral("recorder-state")); }

    void SetUp() override {
        BackupWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        StartConnected(output);
    }

    void TearDown() override {
        if (recorder.pid() > 0)
            ::kill(recorder.pid(), SIGCONT);
        BackupWindowFixture::TearDown();
    }

    SharedState& State() { return state; }
    CMainDialog& Window() { return *dialog; }

    // The recorder runs and answers, and the window shows its live pictures. After a lost
    // connection the window may have connected again by itself; a connection it made again and
    // soon lost would count as the same trouble, whose reason was shown already, so the next case
    // begins from the operator's own Disconnect and Connect.
    void Ready(bool afterLoss = false) {
        if (recorder.pid() <= 0) {
            ASSERT_TRUE(recorder.startAgain()) << recorder.log();
        }
        ASSERT_EQ(recorder.control("stall off"), "ok");
        ASSERT_EQ(recorder.control("corrupt 0"), "ok");
        if (afterLoss) {
            // Disconnect also ends the window's trying.
            Window().DisconnectSlot(0);
            ASSERT_TRUE(WaitFor([&] { return !IsConnected(0) && !Window().Connections()->Server(0); }))
                << Shown();
        }
        if (!IsConnected(0)) {
            // A restarted recorder takes a moment before it listens again.
            ASSERT_TRUE(WaitFor([&] { return Listens(recorder.port()); }));
            Window().ConnectSlot(0);
            ASSERT_TRUE(WaitFor([&] { return IsConnected(0); })) << Shown();
        }
        if (State().Mode() != ViewMode::Live)
            Button(IDC_LIVE_MODE)->click();
        ASSERT_TRUE(WaitForLivePictures()) << "mode " << static_cast<int>(State().Mode());
    }

    void Inject(Fault fault) {
        switch (fault) {
        case Fault::Corrupt:
            ASSERT_EQ(recorder.control("corrupt " + std::to_string(kDamagedFrames)), "ok");
            break;
        case Fault::Stall:
            ASSERT_EQ(recorder.control("stall on"), "ok");
            break;
        case Fault::Restart:
            ASSERT_EQ(recorder.control("restart"), "ok");
            break;
        case Fault::Kill:
            ASSERT_TRUE(recorder.kill());
            break;
        }
    }

    // The reason once the connection closed, after the activity's own box; once each, and no
    // other box but `alsoShown` (a text of the activity's own, anywhere).
    void ExpectLost(const Told& told, const QString& alsoShown = QString()) {
        ASSERT_TRUE(WaitFor([&] { return Count(kRemoteDisconnected) > 0; }, 40000)) << Shown();
        Pump(200);
        std::vector<QString> expected;
        if (!told.box.isEmpty())
            expected.push_back(told.box);
        if (!alsoShown.isEmpty())
            expected.push_back(alsoShown);
        expected.push_back(kRemoteDisconnected);
        std::vector<QString> sorted = shown;
        std::sort(expected.begin(), expected.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, expected) << Shown();
        if (!told.box.isEmpty()) {
            const auto box = std::find(shown.begin(), shown.end(), told.box);
            const auto reason = std::find(shown.begin(), shown.end(), kRemoteDisconnected);
            EXPECT_LT(box, reason) << Shown();
        }
    }
    void ExpectKept() {
        EXPECT_TRUE(IsConnected(0));
        EXPECT_TRUE(shown.empty()) << Shown();
    }
    int Count(const QString& text) const {
        return static_cast<int>(std::count(shown.begin(), shown.end(), text));
    }

    // Every file a backup left opens and decodes to its last picture; with damaged pictures in
    // it, all but those. A player's own tool reads it to the end without a complaint.
    void ExpectPlayable(const QStringList& files, int damaged = 0) {
        for (const QString& file : files) {
            SCOPED_TRACE(Std(file));
            const avi::AviFacts f = avi::inspect(Std(file));
            ASSERT_TRUE(f.opened);
            EXPECT_GT(f.videoPackets, 0);
            EXPECT_GE(f.decoded, f.videoPackets - damaged);
            EXPECT_LE(f.decoded, f.videoPackets);
            const Probe probe = RunFfprobe(file);
            EXPECT_EQ(probe.exitCode, 0);
            if (damaged == 0) {
                EXPECT_EQ(probe.complaints, "");
            }
            EXPECT_EQ(probe.videoPackets, f.videoPackets);
        }
    }

    // After the fault: the recorder back, the window back to live pictures, and its mode buttons
    // doing what they say.
    void ExpectWindowAnswers(bool afterLoss) {
        Ready(afterLoss);
        if (HasFatalFailure())
            return;
        // Search with a camera played and stopped, then back to Live.
        EXPECT_TRUE(logs.EnterSearchStopped()) << "mode " << static_cast<int>(State().Mode());
        Button(IDC_LIVE_MODE)->click();
        EXPECT_EQ(State().Mode(), ViewMode::Live);
        EXPECT_TRUE(WaitForLivePictures());
    }

    void Run(Fault fault) {
        const auto told = std::find_if(std::begin(kTold), std::end(kTold), [&](const Told& t) {
            return t.activity == GetParam() && t.fault == fault;
        });
        ASSERT_NE(told, std::end(kTold));
        SCOPED_TRACE(NameOf(fault));
        Ready();
        if (HasFatalFailure())
            return;
        shown.clear();
        captions.clear();
        switch (GetParam()) {
        case Activity::LiveView:
            LiveView(*told);
            break;
        case Activity::SearchPlayback:
            SearchPlayback(*told);
            break;
        case Activity::LiveBackup:
            LiveBackup(*told);
            break;
        case Activity::SearchBackup:
            SearchBackup(*told);
            break;
        case Activity::SetupSave:
            SetupSave(*told);
            break;
        case Activity::LogQuery:
            LogQuery(*told);
            break;
        }
        if (HasFatalFailure())
            return;
        ExpectWindowAnswers(told->lost);
    }

    void LiveView(const Told& told) {
        ASSERT_TRUE(KeepsGettingPictures(0, 1));
        Watch([&] {
            Inject(told.fault);
            if (told.lost) {
                ExpectLost(told);
                return;
            }
            EXPECT_TRUE(KeepsGettingPictures(0)) << "division 1 froze";
            EXPECT_TRUE(KeepsGettingPictures(3)) << "division 4 froze";
            ExpectKept();
        });
    }

    void SearchPlayback(const Told& told) {
        ASSERT_TRUE(EnterSearchMode(*dialog, state));
        CTimeSearchDlg* bar = Window().Search()->Bar();
        qobject_cast<QAbstractButton*>(bar->Control(IDC_TIMEBAR_ROW1))->click();
        ASSERT_TRUE(WaitFor([&] { return Button(IDC_PLAY_RIGHT)->isEnabled(); }));
        // Camera 1 records round the clock: from two hours ago at 64X, where the picker's minute
        // moves on every second or so, it plays on for longer than a case lasts.
        QDateTimeEdit* picker = SearchTimePicker();
        picker->setDateTime(picker->dateTime().addSecs(-2 * 60 * 60));
        const QDateTime from = picker->dateTime();
        qobject_cast<QSlider*>(Window().Control(IDC_SPEED))->setValue(kSpeedPositionMax);
        Button(IDC_PLAY_RIGHT)->click();
        ASSERT_TRUE(WaitFor([&] { return State().searchPlaying.load() == 1 && picker->dateTime() > from; }))
            << Shown();
        Watch([&] {
            Inject(told.fault);
            if (told.lost) {
                ExpectLost(told);
                EXPECT_EQ(State().searchPlaying.load(), 0);
                return;
            }
            if (told.fault == Fault::Stall) {
                EXPECT_TRUE(WaitFor([&] { return State().searchPlaying.load() == 0; }))
                    << "a stalled playback stops";
            } else {
                const QDateTime at = picker->dateTime();
                EXPECT_TRUE(WaitFor([&] { return picker->dateTime() > at.addSecs(120); }))
                    << "the playback goes on";
                EXPECT_EQ(State().searchPlaying.load(), 1);
            }
            ExpectKept();
        });
        if (State().searchPlaying.load())
            Button(IDC_PLAY_STOP)->click();
    }

    void LiveBackup(const Told& told) {
        for (const QString& file : AviFiles(output))
            QFile::remove(file);
        ASSERT_TRUE(StartLiveBackup({1, 3}, false)) << Std(LiveText());
        Pump(1500);
        Watch([&] {
            Inject(told.fault);
            if (told.lost) {
                ExpectLost(told);
                // The window says the backup failed and why, and claims no file whole: each ends
                // where the connection broke.
                EXPECT_TRUE(WaitFor([&] { return LiveShown().contains(QStringLiteral("Stopped...")); }))
                    << Std(LiveShown());
                EXPECT_TRUE(LiveShown().endsWith(QStringLiteral("Backup fail!!!\n") + kConnectionLost))
                    << Std(LiveShown());
                EXPECT_FALSE(LiveShown().contains(QStringLiteral(".....done"))) << Std(LiveShown());
                EXPECT_FALSE(Backups().LiveWindow()->IsSaving());
                return;
            }
            Pump(1000);
            ExpectKept();
            ASSERT_TRUE(Backups().LiveWindow()->IsSaving()) << Std(LiveText());
            PressLive(IDC_LIVE_SAVING_STOP);
            EXPECT_TRUE(WaitFor([&] { return LiveText().contains(QStringLiteral("Stopped...")); }))
                << Std(LiveText());
        });
        const QStringList files = AviFiles(output);
        EXPECT_EQ(files.size(), 2) << Std(LiveText());
        ExpectPlayable(files, told.fault == Fault::Corrupt ? kDamagedFrames : 0);
        if (Backups().LiveWindow())
            PressLive(IDC_LIVE_SAVING_CLOSE);
        ASSERT_TRUE(WaitFor([&] { return Backups().LiveWindow() == nullptr; }));
    }

    void SearchBackup(const Told& told) {
        for (const QString& file : AviFiles(output))
            QFile::remove(file);
        ASSERT_TRUE(EnterSearchMode(*dialog, state));
        QDateTime from = RecordedByBoth();
        ASSERT_TRUE(from.isValid()) << "cameras 1 and 3 recorded no quarter hour together lately";
        // Damaged pictures go into a short backup that ends; the others cut a long one.
        const bool ends = !told.lost;
        if (!ends)
            from = from.addSecs(-15 * 60);
        const QDateTime to = from.addSecs(ends ? 9 : 30 * 60);
        ASSERT_TRUE(StartSearchBackup(from, to));
        ASSERT_TRUE(WaitFor([&] { return ProgressText().contains(QStringLiteral("Saving...")); }))
            << Std(ProgressText());
        if (!ends) {
            // Well into the first file.
            ASSERT_TRUE(WaitFor([&] {
                const QStringList files = AviFiles(output);
                return !files.isEmpty() && QFileInfo(files.front()).size() > 200 * 1024;
            }));
        }
        Watch([&] {
            Inject(told.fault);
            if (told.lost) {
                ExpectLost(told);
                EXPECT_TRUE(ProgressText().contains(kFailedToBackup)) << Std(ProgressText());
                const auto box = std::find(shown.begin(), shown.end(), told.box);
                if (box != shown.end()) {
                    EXPECT_EQ(captions[box - shown.begin()], QStringLiteral("Backup Fail"));
                }
                return;
            }
            EXPECT_TRUE(WaitFor([&] {
                return ProgressText().contains(QStringLiteral("Backup successfully completed..."));
            })) << Std(ProgressText());
            ExpectKept();
        });
        if (Backups().ProgressWindow()) {
            EXPECT_TRUE(WaitFor([&] { return Backups().ProgressWindow()->IsCloseEnabled(); }));
            CloseProgress();
        }
        const QStringList files = AviFiles(output);
        EXPECT_FALSE(files.isEmpty());
        ExpectPlayable(files, told.fault == Fault::Corrupt ? kDamagedFrames : 0);
    }

    void SetupSave(const Told& told) {
        const std::vector<std::uint8_t> before = setup.Dump(recorder);
        ASSERT_FALSE(before.empty());
        ASSERT_TRUE(setup.EnterSetup()) << Shown();
        CCameraSetupPage* camera = setup.Container()->CameraPage();
        setup.Container()->Tabs()->setCurrentWidget(camera);
        QLineEdit* title = camera->CoverRows()->Title(1);
        const QString edited = QStringLiteral("Fault %1").arg(static_cast<int>(told.fault));
        title->clear();
        QTest::keyClicks(title, edited);
        CSetupRecord expected(2);
        ASSERT_TRUE(expected.Adopt(before));
        expected.SetTitle(1, Std(edited));
        expected.Pack();
        const std::vector<std::uint8_t> after(expected.Bytes().begin(), expected.Bytes().end());
        ASSERT_NE(after, before);
        QString said;

        Watch([&] {
            if (told.fault == Fault::Kill) {
                // The recorder dies while the save is on its way: frozen first, so that it
                // cannot have answered.
                ASSERT_EQ(::kill(recorder.pid(), SIGSTOP), 0);
                setup.PressSave();
                EXPECT_FALSE(setup.Container()->isEnabled()) << "the page waits for the save";
                Pump(300);
                Inject(told.fault);
            } else if (told.fault == Fault::Restart) {
                setup.PressSave();
                Inject(told.fault);
            } else {
                Inject(told.fault);
                setup.PressSave();
            }
            // The window says what became of the save: on its status line, or in a box when the
            // connection went with it.
            EXPECT_TRUE(WaitFor([&] {
                said = SaidOfTheSave();
                return !said.isEmpty();
            })) << Shown();
            if (told.lost)
                ExpectLost(told, said);
            else
                ExpectKept();
        });
        Ready();
        const std::vector<std::uint8_t> kept = setup.Dump(recorder);
        EXPECT_TRUE(kept == before || kept == after) << "the recorder holds a mix of two records";
        if (said == QStringLiteral("Setup saved.")) {
            EXPECT_EQ(kept, after) << "saved, it says";
        } else if (said.contains(QStringLiteral("nothing was saved"))) {
            EXPECT_EQ(kept, before) << Std(said);
        } else {
            EXPECT_TRUE(said.contains(QStringLiteral("is not known"))) << Std(said);
        }
        if (!told.lost) {
            EXPECT_EQ(said, QStringLiteral("Setup saved."));
        }
        if (told.fault == Fault::Kill) {
            EXPECT_EQ(kept, before) << "a recorder killed before it read the save cannot hold it";
        }
    }

    // What the window said of a save so far: a box about it (the view closed under it), else its
    // status line.
    static bool IsSaveOutcome(const QString& text) {
        return text == QStringLiteral("Setup saved.") || text.contains(QStringLiteral("during the save")) ||
               text.contains(QStringLiteral("nothing was saved")) ||
               text.startsWith(QStringLiteral("Save failed"));
    }
    QString SaidOfTheSave() const {
        for (const QString& text : shown)
            if (IsSaveOutcome(text))
                return text;
        return IsSaveOutcome(setup.StatusText()) ? setup.StatusText() : QString();
    }

    // Pages on to the last page of the viewer's list; the number of its last row.
    int LastRowNumber() {
        while (logs.ViewerButton(IDC_LOG_NEXT_PAGE)->isEnabled())
            logs.ViewerButton(IDC_LOG_NEXT_PAGE)->click();
        const std::vector<QStringList> rows = logs.Rows();
        return rows.empty() ? 0 : rows.back().front().toInt();
    }

    void LogQuery(const Told& told) {
        ASSERT_TRUE(logs.EnterSearchStopped());
        ASSERT_NE(logs.OpenViewer(), nullptr);
        // A month of the recorder's log: thousands of entries, read a hundred at a time.
        const QDate today = SearchTimePicker()->date();
        const QDateTime from(today.addDays(-30), QTime(0, 0)), to(today.addDays(-1), QTime(23, 59, 59));
        ASSERT_EQ(recorder.control("log-delay 0"), "ok");
        if (!told.lost) {
            ASSERT_TRUE(logs.Search(from, to));
            ASSERT_TRUE(logs.Viewer()->StatusText().isEmpty()) << Std(logs.Viewer()->StatusText());
            whole = LastRowNumber();
            ASSERT_GT(whole, 1000);
        }
        // Slow pages keep the query running until the fault lands, however busy the machine.
        ASSERT_EQ(recorder.control("log-delay 100"), "ok");
        logs.PressSearch(from, to);
        ASSERT_TRUE(WaitFor([&] { return logs.Rows().size() >= 100; }));
        ASSERT_FALSE(logs.ViewerButton(IDC_LOG_SEARCH)->isEnabled()) << "the query ended before the fault";
        Watch([&] {
            Inject(told.fault);
            if (!told.lost) {
                ASSERT_EQ(recorder.control("log-delay 0"), "ok");
            }
            if (told.lost) {
                ExpectLost(told);
                // The viewer goes with the recorder's connection.
                EXPECT_TRUE(WaitFor([&] { return logs.Viewer() == nullptr; }));
                return;
            }
            ASSERT_TRUE(WaitFor([&] { return logs.ViewerButton(IDC_LOG_SEARCH)->isEnabled(); }));
            EXPECT_TRUE(logs.Viewer()->StatusText().isEmpty()) << Std(logs.Viewer()->StatusText());
            EXPECT_EQ(LastRowNumber(), whole) << "every entry of the range";
            ExpectKept();
        });
        if (logs.Viewer())
            logs.ViewerButton(IDOK)->click();
        ASSERT_TRUE(WaitFor([&] { return logs.Viewer() == nullptr; }));
    }

    LogViewerSteps logs{dialog, state};
    SetupSteps setup{dialog, state, QDir(folder.path()).filePath(QStringLiteral("dump.rec"))};
    int whole = 0;
};

TEST_P(FaultInjectionTest, EachFaultEndsWithTheWindowAnsweringAndNothingLost) {
    for (Fault fault : {Fault::Corrupt, Fault::Stall, Fault::Restart, Fault::Kill}) {
        Run(fault);
        if (HasFatalFailure())
            return;
    }
}

std::string ActivityName(const ::testing::TestParamInfo<Activity>& info) {
    return kActivityNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Activities, FaultInjectionTest,
                         ::testing::Values(Activity::LiveView, Activity::SearchPlayback, Activity::LiveBackup,
                                           Activity::SearchBackup, Activity::SetupSave, Activity::LogQuery),
                         ActivityName);

// The recorder stops answering the log's requests in the middle of a query while it stays connected:
// the viewer says its list is incomplete once the wait for the unanswered page ends, keeps the
// rows it had, answers its buttons all the while, and runs the query again once the recorder
// answers again.
class LogQueryCutTest : public FaultWindowFixture {
protected:
    std::vector<std::string> RecorderArgs() const override {
        return {"--model", "2", "--history-days", "40"};
    }
    void SetUp() override {
        BackupWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        StartConnected(output);
    }
    void TearDown() override {
        if (recorder.pid() > 0)
            recorder.control("log-answers all");
        BackupWindowFixture::TearDown();
    }
    int LastRowNumber() {
        while (logs.ViewerButton(IDC_LOG_NEXT_PAGE)->isEnabled())
            logs.ViewerButton(IDC_LOG_NEXT_PAGE)->click();
        const std::vector<QStringList> rows = logs.Rows();
        return rows.empty() ? 0 : rows.back().front().toInt();
    }

    LogViewerSteps logs{dialog, state};
};

TEST_F(LogQueryCutTest, AQueryTheRecorderStopsAnsweringKeepsItsRowsAndRunsAgain) {
    ASSERT_TRUE(logs.EnterSearchStopped());
    ASSERT_NE(logs.OpenViewer(), nullptr);
    const QDate today = SearchTimePicker()->date();
    const QDateTime from(today.addDays(-30), QTime(0, 0)), to(today.addDays(-1), QTime(23, 59, 59));

    // Two pages of a hundred entries come; the third request is never answered.
    ASSERT_EQ(recorder.control("log-answers 2"), "ok");
    Watch([&] {
        logs.PressSearch(from, to);
        ASSERT_TRUE(WaitFor([&] { return logs.Rows().size() == 100; }));
        // The viewer waits for the unanswered page as long as the recorder's connection waits for
        // any answer, and no longer.
        ASSERT_TRUE(WaitFor([&] { return logs.ViewerButton(IDC_LOG_SEARCH)->isEnabled(); }, 30000));
    });
    EXPECT_EQ(logs.Viewer()->StatusText(),
              QStringLiteral("The recorder's log could not be read to the end: this list is incomplete."));
    // The rows read before the cut stay, numbered from 1, a page at a time.
    ASSERT_EQ(logs.Rows().size(), 100u);
    EXPECT_EQ(logs.Rows().front().front(), QStringLiteral("1"));
    const int kept = LastRowNumber();
    EXPECT_GT(kept, 100);
    EXPECT_LE(kept, 200);
    logs.ViewerButton(IDC_LOG_PREVIOUS_PAGE)->click();
    EXPECT_EQ(logs.Rows().front().front(), QStringLiteral("1"));
    EXPECT_TRUE(IsConnected(0));
    EXPECT_TRUE(shown.empty()) << Shown();

    // Answered again, the same Search reads the whole range.
    ASSERT_EQ(recorder.control("log-answers all"), "ok");
    ASSERT_TRUE(logs.Search(from, to));
    EXPECT_TRUE(logs.Viewer()->StatusText().isEmpty()) << Std(logs.Viewer()->StatusText());
    EXPECT_GT(LastRowNumber(), 1000);
    logs.ViewerButton(IDOK)->click();
    EXPECT_TRUE(WaitFor([&] { return logs.Viewer() == nullptr; }));
    EXPECT_TRUE(shown.empty()) << Shown();
}

// Four recorders shown side by side, two of them cut at once: each of the two says so once, and
// the other two go on streaming into their divisions.
using FourRecordersTest = FaultWindowFixture;

TEST_F(FourRecordersTest, TwoCutAtOnceLeaveTheOtherTwoStreaming) {
    // The fixture's recorder and three more.
    ubo::recorder::RecorderProcess more[3];
    ubo::recorder::RecorderProcess* recorders[4] = {&recorder, &more[0], &more[1], &more[2]};
    std::vector<SeedRecorder> seeds = {{"North", recorder.port()}};
    const char* names[] = {"East", "South", "West"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(more[i].start({"--model", "2"})) << more[i].log();
        seeds.push_back({names[i], more[i].port()});
    }
    ASSERT_TRUE(SeedServerList(seeds, keyring));
    StartWindow(output);
    for (int slot = 0; slot < 4; ++slot)
        ASSERT_TRUE(Connect(slot)) << slot << ": " << Shown();
    // A division of each recorder's first camera.
    int division[4];
    for (int slot = 0; slot < 4; ++slot) {
        division[slot] = state.channels[slot * 16].division.load();
        ASSERT_GE(division[slot], 0) << "recorder " << slot + 1 << " is not shown";
        ASSERT_TRUE(KeepsGettingPictures(division[slot], 1)) << "recorder " << slot + 1;
    }

    Watch([&] {
        ASSERT_TRUE(recorders[1]->kill());
        ASSERT_TRUE(recorders[2]->kill());
        const QString reason = QStringLiteral("Remote was disconnected.");
        const auto told = [&] { return std::count(shown.begin(), shown.end(), reason); };
        EXPECT_TRUE(WaitFor([&] { return told() == 2; })) << Shown();
        for (int slot : {0, 3}) {
            EXPECT_TRUE(IsConnected(slot)) << "recorder " << slot + 1;
            EXPECT_TRUE(KeepsGettingPictures(division[slot])) << "recorder " << slot + 1;
        }
        Pump(200);
        EXPECT_EQ(told(), 2) << Shown();
    });

    // The cut ones come back once they run again.
    for (int slot : {1, 2}) {
        ASSERT_TRUE(recorders[slot]->startAgain()) << recorders[slot]->log();
        if (!WaitFor([&] { return IsConnected(slot); }, 300))
            dialog->ConnectSlot(slot);
        EXPECT_TRUE(WaitFor([&] { return IsConnected(slot); })) << Shown();
    }
    for (int slot = 0; slot < 4; ++slot) {
        const int shownIn = state.channels[slot * 16].division.load();
        ASSERT_GE(shownIn, 0) << "recorder " << slot + 1 << " is not shown";
        EXPECT_TRUE(KeepsGettingPictures(shownIn, 1)) << "recorder " << slot + 1;
    }
    // The window goes before the recorders of this test do.
    dialog.reset();
}

} // namespace
