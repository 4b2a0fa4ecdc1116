// The "Audio" setup page against a real ubo-recorder of the 4- and the 16-camera family, the
// operator's way: press "Setup", choose on the page, press "Save"; then look at what the recorder
// keeps (setup-dump) and at what a second client of the recorder gets: the live stream's sound
// stops and starts again with "Network Audio TX", the sound it sends is dropped with "Network
// Audio RX" off, and both hold after the recorder restarts from its saved setup.
#include "ClientTemplates.h"
#include "ClientWindow.h"
#include "EventLoopWait.h"
#include "SetupSteps.h"
#include "app/CMainDialog.h"
#include "setup/CAudioSetupPage.h"
#include "setup/CDialogSetup.h"
#include "setup/CSettingsTabCtrl.h"
#include "setup/CSetupRecord.h"
#include "setup/SetupCommands.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct Family {
    const char* model;
    std::uint32_t version;
    int audioChannels;
};

// Another program on the library: it plays camera 1 with the sound of audio channel 1 and counts
// the frames it takes, on its own thread.
class StreamWatcher {
public:
    ~StreamWatcher() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_handle >= 0)
            dvrClose(m_handle);
    }
    bool Start(int port) {
        m_handle = dvrOpen("127.0.0.1", port, "ADMIN", "1234", nullptr, 5000);
        if (m_handle < 0 || dvrPlayLiveStream(m_handle, 1u, 0, 0) != DVR_OK)
            return false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    std::atomic<int> audio{0}, video{0};

private:
    void Run() {
        std::vector<std::uint8_t> buffer(DVR_MAX_VIDEO_BYTES);
        _sDVR_FRAME_HEADER header{};
        while (!m_stop)
            if (dvrPeekFrame(m_handle, &header, 100) == DVR_OK &&
                dvrGetFrame(m_handle, buffer.data(), &header, DVR_FORMAT_YUV420, 1, 0) == DVR_OK)
                ++(header.kind == DVR_FRAME_AUDIO ? audio : video);
    }
    int m_handle = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class AudioSetupE2ETest : public ::testing::TestWithParam<Family>, protected ClientWindow {
protected:
    void SetUp() override {
        ASSERT_TRUE(stateDir.isValid());
        ASSERT_TRUE(recorder.start(RecorderArgs())) << recorder.log();
        ASSERT_NO_FATAL_FAILURE(OpenWindow({{"Loopback", recorder.port()}}));
        ASSERT_NO_FATAL_FAILURE(ConnectFirstSlot());
    }

    void TearDown() override { CloseWindow(); }

    std::vector<std::string> RecorderArgs() const {
        return {"--model", GetParam().model, "--state-dir", stateDir.path().toStdString()};
    }

    CDialogSetup* Container() const { return steps.Container(); }
    CAudioSetupPage* Page() const { return Container()->AudioPage(); }

    std::vector<std::uint8_t> Dump() {
        std::vector<std::uint8_t> record = steps.Dump(recorder);
        EXPECT_FALSE(record.empty()) << "no setup-dump";
        return record;
    }

    // "Setup", then the "Audio" tab, which follows "Camera".
    void EnterAudioPage() {
        ASSERT_TRUE(steps.EnterSetup());
        QTabBar* bar = Container()->Tabs()->tabBar();
        const int index = Container()->Tabs()->indexOf(Page());
        ASSERT_GT(index, 0);
        EXPECT_EQ(bar->tabText(index), QStringLiteral("Audio"));
        EXPECT_EQ(bar->tabText(index - 1), QStringLiteral("Camera"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_TRUE(Page()->isVisible());
    }

    // Picks an item with the keyboard, as an operator tabbing through the page would.
    static void Choose(QComboBox* box, const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < box->count() && box->currentText() != text; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), text);
    }

    void Save() {
        ASSERT_TRUE(steps.Save());
        ASSERT_EQ(steps.StatusText(), QStringLiteral("Setup saved."));
    }

    // The sound the recorder has kept of its clients, after one more block from `handle`.
    std::uint64_t SpeakAndCount(int handle) {
        const std::vector<std::uint8_t> block(1000, 0x55);
        EXPECT_EQ(dvrSendAudio(handle, block.data(), static_cast<int>(block.size()), 100), DVR_OK);
        // The recorder answers in order: once the time is back, the block has been taken or dropped.
        std::int64_t now = 0;
        EXPECT_EQ(dvrGetCurrentTime(handle, &now), DVR_OK);
        const std::string reply = recorder.control("audio-in");
        EXPECT_EQ(reply.rfind("ok ", 0), 0u) << reply;
        return std::stoull(reply.substr(3));
    }

    // The watcher's stream goes on for a few sound periods without a sound frame.
    static void ExpectSilence(StreamWatcher& watcher) {
        Pump(1500); // a sound frame on its way before the save
        const int audio = watcher.audio, video = watcher.video;
        Pump(3500);
        EXPECT_EQ(watcher.audio, audio);
        EXPECT_GT(watcher.video, video) << "the pictures go on";
    }

    QTemporaryDir stateDir;
    ubo::recorder::RecorderProcess recorder;
    SetupSteps steps{dialog, state, folder.filePath(QStringLiteral("dump.rec"))};
};

TEST_P(AudioSetupE2ETest, SavedChoicesReachTheRecorderInTheirBytesAndTurnItsSoundOffAndOn) {
    const Family family = GetParam();
    StreamWatcher watcher;
    ASSERT_TRUE(watcher.Start(recorder.port()));
    ASSERT_TRUE(WaitFor([&] { return watcher.audio > 0; })) << "the live stream carries sound";
    EXPECT_EQ(recorder.control("audio-out"), "ok channel 1");
    const std::vector<std::uint8_t> before = Dump();

    ASSERT_NO_FATAL_FAILURE(EnterAudioPage());
    CAudioSetupPage* page = Page();
    // The recorder's own values: live audio on, channel 1, both directions on.
    EXPECT_EQ(page->LiveAudio()->currentText(), QStringLiteral("On"));
    EXPECT_EQ(page->MonitorChannel()->count(), family.audioChannels);
    EXPECT_EQ(page->MonitorChannel()->currentText(), QStringLiteral("1"));
    EXPECT_EQ(page->NetworkTx()->currentText(), QStringLiteral("On"));
    EXPECT_EQ(page->NetworkRx()->currentText(), QStringLiteral("On"));

    const QString lastChannel = QString::number(family.audioChannels);
    ASSERT_NO_FATAL_FAILURE(Choose(page->MonitorChannel(), lastChannel));
    ASSERT_NO_FATAL_FAILURE(Choose(page->NetworkTx(), QStringLiteral("Off")));
    ASSERT_NO_FATAL_FAILURE(Save());

    CSetupRecord expected(family.version);
    ASSERT_TRUE(expected.Adopt(before));
    expected.monitorChannel = static_cast<std::uint8_t>(family.audioChannels - 1);
    expected.netAudioTx = 0;
    expected.Pack();
    const std::vector<std::uint8_t> after = Dump();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], expected.Bytes()[i]) << "byte " << i;
    EXPECT_EQ(recorder.control("audio-out"), "ok channel " + lastChannel.toStdString());
    ExpectSilence(watcher);

    // Sound again, while the recorder's own output is silenced.
    ASSERT_NO_FATAL_FAILURE(Choose(page->NetworkTx(), QStringLiteral("On")));
    ASSERT_NO_FATAL_FAILURE(Choose(page->LiveAudio(), QStringLiteral("Off")));
    ASSERT_NO_FATAL_FAILURE(Save());
    const int silent = watcher.audio;
    EXPECT_TRUE(WaitFor([&] { return watcher.audio > silent; })) << "the sound comes back";
    EXPECT_EQ(recorder.control("audio-out"), "ok off");
    expected.netAudioTx = 1;
    expected.liveAudio = 0;
    expected.Pack();
    const std::vector<std::uint8_t> again = Dump();
    EXPECT_TRUE(std::equal(again.begin(), again.end(), expected.Bytes().begin(), expected.Bytes().end()));
}

TEST_P(AudioSetupE2ETest, WithTheNetworkDirectionsOffTheRecorderSendsAndKeepsNoSoundAlsoAfterARestart) {
    const int speaker = dvrOpen("127.0.0.1", recorder.port(), "ADMIN", "1234", nullptr, 5000);
    ASSERT_GE(speaker, 0);
    const std::uint64_t kept = SpeakAndCount(speaker);
    EXPECT_EQ(kept, 1000u) << "sound sent is kept while Network Audio RX is on";

    ASSERT_NO_FATAL_FAILURE(EnterAudioPage());
    ASSERT_NO_FATAL_FAILURE(Choose(Page()->NetworkRx(), QStringLiteral("Off")));
    ASSERT_NO_FATAL_FAILURE(Choose(Page()->NetworkTx(), QStringLiteral("Off")));
    ASSERT_NO_FATAL_FAILURE(Save());
    EXPECT_EQ(SpeakAndCount(speaker), kept) << "sound sent after the save is dropped";
    dvrClose(speaker);

    // The recorder comes back from its saved setup with both directions off.
    ASSERT_TRUE(recorder.stop());
    ASSERT_TRUE(recorder.start(RecorderArgs())) << recorder.log();
    StreamWatcher watcher;
    ASSERT_TRUE(watcher.Start(recorder.port()));
    ASSERT_TRUE(WaitFor([&] { return watcher.video > 0; }));
    ExpectSilence(watcher);
    EXPECT_EQ(watcher.audio, 0);
    const int again = dvrOpen("127.0.0.1", recorder.port(), "ADMIN", "1234", nullptr, 5000);
    ASSERT_GE(again, 0);
    EXPECT_EQ(SpeakAndCount(again), 0u);
    dvrClose(again);
}

INSTANTIATE_TEST_SUITE_P(Families, AudioSetupE2ETest,
                         ::testing::Values(Family{"13", 13, 4}, Family{"5", 5, 2}),
                         [](const auto& info) { return std::string("Model") + info.param.model; });

} // namespace
