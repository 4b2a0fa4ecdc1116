// Sound the operator's way against a real ubo-recorder and a private PulseAudio server: the mute
// box and the volume slider of the "Audio" page, what reaches the output (recorded from the null
// sink's monitor), and "Send", whose blocks the recorder receives and keeps.
#include "ClientTemplates.h"
#include "FakeCredentialStore.h"
#include "PrivatePulseServer.h"
#include "ServerListSeed.h"
#include "app/CMainDialog.h"
#include "app/CMainStatusBar.h"
#include "app/ProgramFolder.h"
#include "connection/CConnectionTabCtrl.h"
#include "controls/CMessageBox.h"
#include "ptzaudio/CDialogAudioControl.h"
#include "ptzaudio/CTwoWayAudioButton.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The recorder's first camera sends 400 Hz; the server's microphone is PrivatePulseServer::kMicHz.
constexpr double kCameraHz = 400.0;

// Decodes one G.711 mu-law byte. The bits are stored inverted, then hold a sign (0x80), a 3-bit
// shift and a 4-bit step; the bias 0x84 is added before the shift and taken off after it. So 0xFF
// becomes 0x00 and gives 132 - 132 = 0, while 0x00 becomes 0xFF and gives -((252 << 7) - 132) =
// -32124.
double MuLawToLinear(std::uint8_t u) {
    u = static_cast<std::uint8_t>(~u);
    const int t = ((u & 0x0F) << 3) + 0x84;
    const int v = (t << ((u & 0x70) >> 4)) - 0x84;
    return (u & 0x80) ? -v : v;
}

// Power of one frequency in 8 kHz mu-law sound (Goertzel), per sample.
double Power(const QByteArray& ulaw, double hz) {
    // The resonator's coefficient, with the frequency as a fraction of the 8000 Hz sample rate:
    // 400 Hz advances 18 degrees a sample, so k is about 1.90.
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / 8000.0);
    double s1 = 0, s2 = 0;
    for (char c : ulaw) {
        const double s = MuLawToLinear(static_cast<std::uint8_t>(c)) + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // An empty recording yields 0 instead of a division by zero. A steady tone's squared sum grows
    // with the square of the length, so even after this division a recording twice as long scores
    // about twice as much.
    return ulaw.isEmpty() ? 0 : (s1 * s1 + s2 * s2 - k * s1 * s2) / ulaw.size();
}

class AudioE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here also skips the test body, but TearDown still runs, with dialog still null.
        if (!pulse.Start())
            GTEST_SKIP() << "no private PulseAudio server: " << pulse.Why().toStdString();
        // Set before the dialog exists, so that the client in this process meets the private
        // server and not the desktop's own.
        qputenv("PULSE_SERVER", pulse.Address().toUtf8());
        ASSERT_TRUE(recorder.start()) << recorder.log();
        ASSERT_TRUE(folder.isValid());
        ProgramFolder::SetForTests(folder.path());
        ASSERT_TRUE(SeedServerList({{"Loopback", recorder.port()}}, keyring));
        // Answers every message box with OK, so none waits for a person.
        CMessageBox::SetResponderForTests([](const QString&, const QString&) { return QMessageBox::Ok; });
        dialog = std::make_unique<CMainDialog>(state, &keyring);
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
        dialog->ConnectionTabs()->setCurrentIndex(1);
        dialog->ConnectSlot(0);
        const RecorderEntry* entry = state.recorders[0].load();
        ASSERT_TRUE(WaitFor([&] { return entry->connected == 1 && state.Mode() == ViewMode::Live; }));
    }

    void TearDown() override {
        // The dialog goes first, while the responder, the program folder and the server address it
        // ran with are still in place.
        dialog.reset();
        CMessageBox::SetResponderForTests({});
        ProgramFolder::SetForTests(QString());
        qunsetenv("PULSE_SERVER");
    }

    // Runs the client's event loop until pred holds or guardMs has passed. pred is called many
    // times, and once more for the result, so it must bear repetition.
    template <class Pred> bool WaitFor(Pred pred, int guardMs = 30000) {
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < guardMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pred();
    }

    CDialogAudioControl& Page() const { return *dialog->ConnectionTabs()->AudioPage(); }

    // Records the null sink's monitor while the client runs.
    QByteArray RecordOutput(int ms) {
        QProcess rec;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", pulse.Address());
        rec.setProcessEnvironment(env);
        // One channel of 8-bit samples at 8000 Hz makes one byte a sample, so 4000 ms come to at
        // most about 32000 bytes.
        rec.start("parec",
                  {"-d", "ubo_sink.monitor", "--format=ulaw", "--rate=8000", "--channels=1", "--raw"});
        EXPECT_TRUE(rec.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        // Used as a timer: the client has to keep handling events while it is recorded, which a
        // plain sleep would prevent. The guard is a second longer than ms, so the predicate ends
        // the wait.
        WaitFor([&] { return t.elapsed() >= ms; }, ms + 1000);
        rec.terminate();
        rec.waitForFinished(3000);
        return rec.readAllStandardOutput();
    }

    PrivatePulseServer pulse;
    ubo::recorder::RecorderProcess recorder;
    QTemporaryDir folder;
    FakeCredentialStore keyring;
    SharedState state;
    // Declared last so that it is destroyed before state and keyring, which it was given by
    // reference and pointer.
    std::unique_ptr<CMainDialog> dialog;
};

TEST_F(AudioE2ETest, UnmutedLiveAudioReachesTheOutputAndMutingSilencesIt) {
    ASSERT_TRUE(Page().MuteBox()->isChecked()); // the start-up state
    // Clicks near the left edge, on the box itself, because the middle of a wide check box can lie
    // outside the area that reacts.
    QTest::mouseClick(Page().MuteBox(), Qt::LeftButton, {}, QPoint(6, Page().MuteBox()->height() / 2));
    ASSERT_FALSE(Page().MuteBox()->isChecked());
    const QByteArray heard = RecordOutput(4000);
    // At least one second of the four must have arrived, which leaves room for parec to start.
    ASSERT_GT(heard.size(), 8000);
    // 1000 Hz serves as the yardstick for background sound within the same recording.
    EXPECT_GT(Power(heard, kCameraHz), 20 * Power(heard, 1000.0)) << "the camera's tone is not in the output";

    QTest::mouseClick(Page().MuteBox(), Qt::LeftButton, {}, QPoint(6, Page().MuteBox()->height() / 2));
    ASSERT_TRUE(Page().MuteBox()->isChecked());
    RecordOutput(2500); // what was queued before the click plays out
    const QByteArray muted = RecordOutput(2000);
    EXPECT_LT(Power(muted, kCameraHz), Power(heard, kCameraHz) / 100);
}

TEST_F(AudioE2ETest, TheSliderFollowsTheOutputVolumeBothWays) {
    QSlider* slider = Page().VolumeSlider();
    pulse.Pactl({"set-sink-volume", "@DEFAULT_SINK@", "50%"});
    // The slider runs upside down: its value is the maximum minus the volume. PulseAudio's 100% is
    // 65536, so 50% must show as a distance of 32768 from the maximum.
    ASSERT_TRUE(WaitFor([&] { return slider->maximum() - slider->value() == 32768; })) << slider->value();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Home); // the top: full volume
    ASSERT_TRUE(WaitFor([&] {
        return pulse.Pactl({"get-sink-volume", "@DEFAULT_SINK@"}).contains("65536 / 100%");
    })) << pulse.Pactl({"get-sink-volume", "@DEFAULT_SINK@"}).toStdString();
}

TEST_F(AudioE2ETest, SendTalksToTheRecorderInBlocksOfTheMicrophonesSound) {
    CTwoWayAudioButton* send = Page().SendButton();
    ASSERT_TRUE(WaitFor([&] { return send->isEnabled(); }));
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_EQ(send->text(), QStringLiteral("Stop Sending"));
    // Drops the leading "ok " of the reply and reads the byte count after it.
    auto received = [&] { return std::stoll(recorder.control("audio-in").substr(3)); };
    ASSERT_TRUE(WaitFor([&] { return received() >= 8000; })) << recorder.control("audio-in");
    // Checked while sending still runs: the count may grow between calls, but only by whole blocks
    // of 1000 bytes.
    EXPECT_EQ(received() % 1000, 0);
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_EQ(send->text(), QStringLiteral("Send"));
    // Stopping closes the microphone.
    EXPECT_TRUE(WaitFor([&] {
        return pulse.Pactl({"list", "short", "source-outputs"}).trimmed().isEmpty();
    }));

    const QString saved = folder.path() + "/heard.ulaw";
    ASSERT_EQ(recorder.control("audio-in save " + saved.toStdString()).rfind("ok ", 0), 0u);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sound = file.readAll();
    ASSERT_GE(sound.size(), 8000);
    EXPECT_EQ(sound.size() % 1000, 0);
    EXPECT_GT(Power(sound, PrivatePulseServer::kMicHz), 20 * Power(sound, 1000.0));
}

// With no sound server the client says so once and goes on.
TEST(AudioWithoutServer, TheClientStartsAndSaysThereIsNoSound) {
    qputenv("PULSE_SERVER", "unix:/nonexistent/ubo-no-pulse");
    QTemporaryDir folder;
    ProgramFolder::SetForTests(folder.path());
    FakeCredentialStore keyring;
    SharedState state;
    {
        // An inner scope ends the dialog before the folder and the server address are reset.
        CMainDialog dialog(state, &keyring);
        ASSERT_TRUE(dialog.OnInitDialog());
        dialog.show();
        QElapsedTimer t;
        t.start();
        while (!dialog.StatusBar()->PaneText(1).startsWith("No sound") && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(dialog.StatusBar()->PaneText(1).startsWith("No sound: no sound server"))
            << dialog.StatusBar()->PaneText(1).toStdString();
        EXPECT_FALSE(dialog.ConnectionTabs()->AudioPage()->SendButton()->isEnabled()); // Idle
        // 8160 bytes of mu-law silence, 1.02 seconds at 8000 Hz; the call has to return without a
        // server to play it.
        dialog.ConnectionTabs()->AudioPage()->Play(std::vector<std::uint8_t>(8160, 0xFF));
    }
    ProgramFolder::SetForTests(QString());
    qunsetenv("PULSE_SERVER");
}

} // namespace
