// The "Kiln" window offscreen: its start from the job file, a burn on the worker thread with the
// window live, Abort, the prompts, the idle state, and the strings by language.
#include "CBurnDialog.h"
#include "DiscJobFile.h"
#include "IsoBurnBackend.h"
#include "KilnFolder.h"
#include "KilnRegistry.h"
#include "KilnStrings.h"
#include "KilnTemplates.h"
#include "support/KilnTestSupport.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using kilntest::ImageFileContent;
using kilntest::ImageFiles;
using kilntest::ImageSessions;
using kilntest::ScratchDir;
using Files = std::vector<std::string>;

namespace {

// The real back end, holding the burn at its first phase report until Abort is pressed, so that
// the test presses it while the burn is surely running.
class HeldBurnBackend : public IsoBurnBackend {
public:
    using IsoBurnBackend::IsoBurnBackend;

    // Every callback goes through Hold to the caller's own callbacks unchanged; only Phase adds a
    // wait. The wait blocks the thread that runs this Burn, so the burn cannot end before the
    // window has answered.
    int Burn(const CIsoTree& tree, const std::string& volumeName, BurnCallbacks& callbacks) override {
        struct Hold : BurnCallbacks {
            BurnCallbacks& inner;
            explicit Hold(BurnCallbacks& c) : inner(c) {}
            void Progress(int percent) override { inner.Progress(percent); }
            // The text is passed on before the wait. The abort test presses the button only once
            // "Phase: " stands in the log, so waiting first would leave each side waiting for the
            // other until the guard ran out.
            void Phase(const std::string& text) override {
                inner.Phase(text);
                // 3000 rounds of 10 ms make 30 s, half of the 60 s that RunUntilEnded allows. Once
                // the abort is seen, later phase reports pass without waiting.
                for (int i = 0; i < 3000 && !inner.Aborted(); ++i) // hang guard only
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            void LogLine(const std::string& text) override { inner.LogLine(text); }
            bool Aborted() override { return inner.Aborted(); }
        } hold(callbacks);
        return IsoBurnBackend::Burn(tree, volumeName, hold);
    }
};

// Each test gets a scratch folder that serves as the Kiln folder and holds kiln.ini, the job file
// cdlist.dat, the staging folder Backup and the image disc.iso. The tests drive a real window and
// then look at what it left in that folder.
class BurnDialogTest : public ::testing::Test {
protected:
    BurnDialogTest() : dir_("dialog") {}

    void SetUp() override {
        // Has to come before a window is built, and TearDown clears it again so that the scratch
        // path does not outlast the test.
        KilnFolder::SetForTests(QString::fromStdString(dir_.Path().string()));
        image_ = dir_ / "disc.iso";
        // The settings go first because WriteSettings replaces the whole of kiln.ini; called after
        // the two flag writes it would drop them. The flags start at "1" so that a "0" read later
        // was written by the run under test.
        WriteSettings(700);
        Registry().Write("KMS4", "backup", "1");
        Registry().Write("KMS4", "panic", "1");
    }
    void TearDown() override { KilnFolder::SetForTests({}); }

    // The stream truncates the file, so a later call leaves only the [drives] section with the new
    // capacity.
    void WriteSettings(int capacityMb) {
        std::ofstream(dir_ / "kiln.ini")
            << "[drives]\nfiles=stdio:" << image_.string() << "\ncapacity_mb=" << capacityMb << "\n";
    }
    // Opened anew at each call, so a check after a burn does not lean on an object made before it.
    KilnRegistry Registry() const {
        return KilnRegistry(QString::fromStdString((dir_ / "kiln.ini").string()));
    }
    // A failed ASSERT in here returns from this helper only; the calling test goes on.
    void WriteJob(const std::string& disc = "Backup\\") {
        ASSERT_EQ(WriteDiscJobFile((dir_ / "cdlist.dat").string(), (dir_ / "Backup").string(), disc, true),
                  kDiscJobOk);
    }

    // Runs the window until it ends by itself; returns its result.
    int RunUntilEnded(CBurnDialog& dialog) {
        // The spy is connected before show(), and its wait() runs an event loop. That loop is what
        // lets the window work and the tests' probe timers fire.
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        EXPECT_TRUE(finished.wait(60000)) << "the window did not end: " << dialog.LogText().toStdString();
        // -1 is neither Rejected (0) nor Accepted (1), so a window that never ended cannot pass
        // for either result.
        return finished.isEmpty() ? -1 : finished.first().first().toInt();
    }

    ScratchDir dir_;
    fs::path image_;
};

TEST_F(BurnDialogTest, BurnsTheJobOnAWorkerAndEndsThroughOk) {
    dir_.Write("Backup/a.avi", "recording");
    dir_.Write("Backup/snap/s.jpg", "snapshot");
    WriteJob();
    CBurnDialog dialog;
    dialog.SetEndWait(0);
    QStringList prompts;
    // This burn should ask nothing. A prompt would be recorded and refused, and the check on the
    // empty list then shows its text.
    dialog.SetPromptResponder([&](const QString& text) {
        prompts << text;
        return false;
    });
    // The window stays live while the worker burns: its timer keeps running.
    int ticks = 0;
    // Kept with |= because the probe samples many times and the burn is over by the time the flag
    // is checked.
    bool sawBurning = false;
    // Declared after the dialog its slot uses, so it is destroyed first and no tick can reach a
    // dead window.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ++ticks;
        sawBurning |= dialog.Burning();
    });
    // A zero interval fires on every pass of the event loop, so ticks grow only while the window's
    // thread gets back to that loop.
    probe.start(0);

    EXPECT_EQ(RunUntilEnded(dialog), QDialog::Accepted);
    EXPECT_TRUE(sawBurning);
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(dialog.Progress()->maximum(), 105);
    EXPECT_TRUE(dialog.LogText().isEmpty()) << "the log box is emptied before the window closes";
    EXPECT_EQ(ImageFiles(image_), (Files{"/Backup/a.avi", "/Backup/snap/s.jpg"}));
    // The burnt file is deleted from staging, but its folders stay.
    EXPECT_FALSE(fs::exists(dir_ / "Backup/a.avi"));
    EXPECT_TRUE(fs::exists(dir_ / "Backup/snap"));
    EXPECT_EQ(Registry().Backup(), "0");
    EXPECT_EQ(Registry().Panic(), 0);
    // A relative path: the log is looked for in the working directory, not in the scratch folder.
    EXPECT_TRUE(fs::exists("burnlog.txt"));
}

TEST_F(BurnDialogTest, AbortInTheMiddleKeepsTheDiscAndTheFiles) {
    dir_.Write("Backup/first.avi", "first");
    WriteJob();
    {
        // The first window lives in its own block and is gone before the second starts. Its burn
        // leaves one session on the image and removes first.avi from staging, so the second run
        // has only second.avi to burn.
        CBurnDialog first;
        first.SetEndWait(0);
        ASSERT_EQ(RunUntilEnded(first), QDialog::Accepted);
    }
    dir_.Write("Backup/second.avi", std::string(4 * 1024 * 1024, 'x'));
    // The first run has already reset this flag, so it is raised again to tie the "0" at the end
    // to the aborted run.
    Registry().Write("KMS4", "backup", "1");
    CBurnDialog dialog;
    dialog.SetEndWait(0);
    // The held back end gets the same drives and capacity from the configuration, so the second
    // burn goes to the image that already holds the first session.
    dialog.SetBackendFactory([](const KilnConfig& config) -> std::unique_ptr<BurnBackend> {
        return std::make_unique<HeldBurnBackend>(config.fileDrives, config.capacityMb);
    });
    bool abortWasOn = false;
    bool okWasOff = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Does nothing until the burn has reported a phase, and nothing more once Abort was found
        // enabled. Without the second condition the 5 ms timer could press the button again.
        if (abortWasOn || !dialog.LogText().contains("Phase: "))
            return;
        // Both buttons are read before the click, since the click may change their state.
        abortWasOn = dialog.AbortButton()->isEnabled();
        okWasOff = !dialog.OkButton()->isEnabled();
        QTest::mouseClick(dialog.AbortButton(), Qt::LeftButton);
    });
    probe.start(5);
    EXPECT_EQ(RunUntilEnded(dialog), QDialog::Rejected);
    EXPECT_TRUE(abortWasOn);
    EXPECT_TRUE(okWasOff);
    // The aborted session must not count, and the earlier one must still be readable with its
    // content.
    EXPECT_EQ(ImageSessions(image_), 1);
    EXPECT_EQ(ImageFiles(image_), (Files{"/Backup/first.avi"}));
    EXPECT_EQ(ImageFileContent(image_, "/Backup/first.avi"), "first");
    EXPECT_TRUE(fs::exists(dir_ / "Backup/second.avi"));
    EXPECT_EQ(Registry().Backup(), "0");
}

TEST_F(BurnDialogTest, FullDiscPromptCancelEndsWithoutBurning) {
    // Replaces the 700 MB settings. With 2 MB, less than one 2048 KB step stays free, so even a
    // file of one byte does not fit.
    WriteSettings(2);
    dir_.Write("Backup/a.avi", "a");
    WriteJob();
    CBurnDialog dialog;
    dialog.SetEndWait(0);
    QStringList prompts;
    // The button states are checked inside the responder because they hold only while the prompt
    // is waiting. Returning false answers Cancel.
    dialog.SetPromptResponder([&](const QString& text) {
        prompts << text;
        EXPECT_TRUE(dialog.AbortButton()->isEnabled()) << "waiting for a disc: Abort on";
        EXPECT_FALSE(dialog.OkButton()->isEnabled());
        return false;
    });
    EXPECT_EQ(RunUntilEnded(dialog), QDialog::Rejected);
    EXPECT_EQ(prompts, QStringList{KilnStrings::Load(IDS_NOT_ENOUGH_SPACE)});
    EXPECT_TRUE(fs::exists(dir_ / "Backup/a.avi"));
    // The image file is not even created, so Cancel came before anything was written.
    EXPECT_FALSE(fs::exists(image_));
    EXPECT_EQ(Registry().Panic(), 0);
}

TEST_F(BurnDialogTest, JobMarkedNotToBurnLeavesTheWindowIdleUntilOk) {
    dir_.Write("Backup/a.avi", "a");
    DiscJobHeaderBytes header{};
    DiscJobRecordBytes record{};
    // WriteJob takes only the disc path, so the header fields are set by encoding the header and
    // its one record here.
    EncodeDiscJobHeader(DiscJobHeader{1, 1, "BACKUP"}, header);
    EncodeDiscJobRecord({1, 1, (dir_ / "Backup").string(), "Backup\\"}, record);
    std::ofstream job(dir_ / "cdlist.dat", std::ios::binary);
    job.write(reinterpret_cast<const char*>(header.data()), header.size());
    job.write(reinterpret_cast<const char*>(record.data()), record.size());
    // Closed explicitly, since the bytes must be in the file before the window reads it.
    job.close();

    CBurnDialog dialog;
    // RunUntilEnded would report a failure here, as this window must not end by itself. The test
    // turns the event loop on its own and expects the spy to stay empty.
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QCoreApplication::processEvents();
    // Gives a burn or an end that started by mistake time to show.
    QTest::qWait(50);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_FALSE(dialog.Burning());
    EXPECT_EQ(dialog.windowTitle(), "Kiln");
    EXPECT_EQ(dialog.size(), QSize(435, 193));
    EXPECT_EQ(dialog.OkButton()->geometry(), TemplateBuilder::ToPixels(177, 98, 50, 14));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_FALSE(dialog.AbortButton()->isEnabled());
    dialog.reject(); // Escape does not end it
    EXPECT_TRUE(finished.isEmpty());

    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    // The click is handled before mouseClick returns, so no wait is needed. Exactly one signal
    // also shows that the reject() above left none behind.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toInt(), QDialog::Accepted);
    EXPECT_TRUE(fs::exists(dir_ / "Backup/a.avi"));
    EXPECT_FALSE(fs::exists(image_));
    EXPECT_EQ(Registry().Backup(), "0") << "the OK handler resets the flags";
}

// No WriteJob call, so cdlist.dat does not exist. The window still ends by itself as Accepted, and
// both flags that SetUp raised are lowered.
TEST_F(BurnDialogTest, MissingJobFileResetsTheFlagsAndBurnsNothing) {
    CBurnDialog dialog;
    dialog.SetEndWait(0);
    EXPECT_EQ(RunUntilEnded(dialog), QDialog::Accepted);
    EXPECT_FALSE(fs::exists(image_));
    EXPECT_EQ(Registry().Backup(), "0");
    EXPECT_EQ(Registry().Panic(), 0);
}

TEST(KilnStringsTest, TranslationsFollowTheUsersLanguage) {
    const QString englishPrompt = KilnStrings::Load(IDS_INSERT_DISC, QLocale::English);
    EXPECT_TRUE(englishPrompt.startsWith("Please put in a writeable CD or DVD"));
    EXPECT_TRUE(KilnStrings::Load(IDS_INSERT_DISC, QLocale::Spanish)
                    .startsWith("Incierte por favor el CD o DVD vac"));
    // The fallback to English goes string by string, not by language: this prompt has no Spanish
    // text but has a French one, while the insert prompt below is the other way round.
    EXPECT_EQ(KilnStrings::Load(IDS_INSTALL_BURNER, QLocale::Spanish),
              KilnStrings::Load(IDS_INSTALL_BURNER, QLocale::English));
    EXPECT_TRUE(KilnStrings::Load(IDS_INSTALL_BURNER, QLocale::French).startsWith("Veuillez installer"));
    EXPECT_EQ(KilnStrings::Load(IDS_INSERT_DISC, QLocale::French), englishPrompt);
    // Ids 4 and 17 are left out; the other 21 ids from 1 to 23 must each have an English text.
    for (int id = 1; id <= 23; ++id) {
        if (id == 4 || id == 17)
            continue;
        EXPECT_FALSE(KilnStrings::Load(id, QLocale::English).isEmpty()) << id;
    }

    // Without a language argument Load follows the default QLocale, and the country does not
    // matter: Spanish for Mexico gives the Spanish text.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    EXPECT_TRUE(KilnStrings::Load(IDS_INSERT_DISC).startsWith("Incierte"));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_TRUE(KilnStrings::Load(IDS_INSTALL_BURNER).startsWith("Veuillez"));
    // The default locale belongs to the whole process, so leaving it French would change the
    // strings that later tests load.
    QLocale::setDefault(QLocale::c());
}

} // namespace
