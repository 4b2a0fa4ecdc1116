// The burn procedure on the real back end, burning stdio: image files checked with xorriso.
#include "BurnProcedure.h"
#include "BurnJobList.h"
#include "BurnJournal.h"
#include "CIniFile.h"
#include "IsoBurnBackend.h"
#include "KilnFolder.h"
#include "KilnRegistry.h"
#include "KilnStrings.h"
#include "support/KilnTestSupport.h"

#include <QString>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
using kilntest::ImageFileContent;
using kilntest::ImageFiles;
using kilntest::ImageSessions;
using kilntest::RecordingUi;
using kilntest::ScratchDir;
using Files = std::vector<std::string>;

namespace {

// Thrown from the procedure's step hook: the burn ends there, as kiln killed at that step would.
struct StoppedHere {};

// Each test stages files in a scratch folder, turns them into jobs, runs the procedure through
// Burn and then inspects the image, the remaining sources and what RecordingUi noted. Tests that
// need a disc with history call Burn several times on the same image.
class BurnProcedureTest : public ::testing::Test {
protected:
    BurnProcedureTest() : dir_("burn"), registry_(QString::fromStdString((dir_ / "kiln.ini").string())) {}

    void TearDown() override { KilnFolder::SetForTests({}); }

    void SetUp() override {
        KilnFolder::SetForTests(QString::fromStdString(dir_.Path().string()));
        image_ = dir_ / "disc.iso";
        // Both flags start at "1", so a later "0" was written by a burn.
        registry_.Write(KilnRegistry::kKms4, QStringLiteral("backup"), QStringLiteral("1"));
        registry_.Write(KilnRegistry::kKms4, QStringLiteral("panic"), QStringLiteral("1"));
    }

    // Runs the procedure once over `jobs` on the file drive `drive` (the image by default).
    BurnProcedure::Outcome Burn(BurnJobList& jobs, RecordingUi& ui, int capacityMb = 700,
                                std::string drive = {}) {
        if (drive.empty())
            drive = "stdio:" + image_.string();
        // Back end and procedure are built anew at each call, as at a fresh start of the program.
        // Between two calls only the disc, the sources, the registry and the journal carry over.
        IsoBurnBackend backend({drive}, capacityMb);
        // An aborted burn leaves this true, and without the reset the next burn of the same test
        // would be aborted too.
        abort_ = false;
        BurnProcedure::Options options;
        options.workFolder = [this] { return (dir_ / "work").string(); };
        options.endWaitMs = 0;
        options.journalPath = journal_;
        // The hook is installed only when a test asks for a stop, so the other burns run with
        // none.
        if (stopAt_)
            options.stepReached = [this](BurnProcedure::Step step) {
                // The exception leaves Run and then Burn itself, so result_ keeps the value of the
                // burn before.
                if (step == *stopAt_)
                    throw StoppedHere{};
            };
        BurnProcedure procedure(backend, ui, registry_, jobs, abort_, options);
        auto outcome = procedure.Run("BACKUP");
        result_ = procedure.Result();
        return outcome;
    }

    // A staging folder burnt to "Backup\" with the delete flag, as the client hands it over.
    BurnJobList StagingJobs(const std::string& staging = "stage") {
        // The folder is listed right here, so the files must be staged before this call. A list
        // made earlier does not know files written since.
        BurnJobList jobs;
        jobs.AddJobPath(0, 1, 1, (dir_ / staging).string(), "Backup");
        return jobs;
    }

    // Must stay declared before registry_, whose initializer takes its path from here: members are
    // built in the order of declaration.
    ScratchDir dir_;
    KilnRegistry registry_;
    fs::path image_;
    // Shared with the running procedure, so a test can raise it from a callback in the middle of a
    // burn.
    std::atomic<bool> abort_{false};
    // Reset by no one, but overwritten after each Run that returns.
    int result_ = -1;
    std::string journal_; // the session journal's path; empty: none
    std::optional<BurnProcedure::Step> stopAt_;
};

TEST_F(BurnProcedureTest, BlankDiscGetsTheJobFilesAndTheSourcesGo) {
    dir_.Write("stage/a.avi", "first recording");
    dir_.Write("stage/sub/b.jpg", "picture");
    dir_.Write("stage/.hidden/skip.avi", "hidden");
    // The hidden folder's file never enters the list, which is why it is neither on the image nor
    // deleted below.
    BurnJobList jobs = StagingJobs();

    RecordingUi ui;
    EXPECT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Success);
    EXPECT_EQ(result_, kBurnOk);
    EXPECT_EQ(ImageFiles(image_), (Files{"/Backup/a.avi", "/Backup/sub/b.jpg"}));
    EXPECT_EQ(ImageSessions(image_), 1);
    EXPECT_EQ(ImageFileContent(image_, "/Backup/a.avi"), "first recording");
    EXPECT_FALSE(fs::exists(dir_ / "stage/a.avi"));
    EXPECT_FALSE(fs::exists(dir_ / "stage/sub/b.jpg"));
    EXPECT_TRUE(fs::is_directory(dir_ / "stage/sub")) << "folders stay";
    EXPECT_TRUE(fs::exists(dir_ / "stage/.hidden/skip.avi")) << "what was not burnt is not deleted";
    EXPECT_TRUE(ui.prompts.isEmpty());
    EXPECT_TRUE(ui.Logged(KilnStrings::Load(IDS_FOUND_DEVICES)));
    EXPECT_TRUE(ui.Logged(QString::fromStdString("stdio:" + image_.string())));
    EXPECT_TRUE(ui.lastOkEnabled);
}

TEST_F(BurnProcedureTest, SecondSessionKeepsTheFirstAndAppliesTheReplaceRules) {
    dir_.Write("stage/a.avi", "old recording");
    dir_.Write("stage/notes.txt", "old notes");
    dir_.Write("stage/keep.jpg", "kept");
    {
        // The first burn removes all three sources. What is staged after it is therefore all that
        // the second session can bring, and keep.jpg on the disc can only come from the first.
        BurnJobList jobs = StagingJobs();
        RecordingUi ui;
        ASSERT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Success);
    }
    dir_.Write("stage/a.avi", "new recording"); // same name, AVI: goes beside the old one
    dir_.Write("stage/NOTES.TXT", "new notes"); // same name in another case, not AVI: replaces it
    dir_.Write("stage/c.avi", "third");
    BurnJobList jobs = StagingJobs();
    RecordingUi ui;
    ASSERT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Success) << ui.AllLog().join("\n").toStdString();

    EXPECT_EQ(ImageSessions(image_), 2);
    // The names compare in byte order: capitals come before small letters, and the space in "a
    // (2).avi" before the dot in "a.avi". notes.txt is missing because NOTES.TXT took its place.
    EXPECT_EQ(ImageFiles(image_), (Files{"/Backup/NOTES.TXT", "/Backup/a (2).avi", "/Backup/a.avi",
                                         "/Backup/c.avi", "/Backup/keep.jpg"}));
    EXPECT_EQ(ImageFileContent(image_, "/Backup/a.avi"), "old recording");
    EXPECT_EQ(ImageFileContent(image_, "/Backup/a (2).avi"), "new recording");
    EXPECT_EQ(ImageFileContent(image_, "/Backup/NOTES.TXT"), "new notes");
    EXPECT_EQ(ImageFileContent(image_, "/Backup/keep.jpg"), "kept");
}

TEST_F(BurnProcedureTest, DiscFullPromptRetriesFromScratchAndCancelKeepsEverything) {
    // 2 MiB is 1024 blocks less the room the image's own start takes: under one 2048 KB step,
    // so the disc counts as having no room at all.
    dir_.Write("stage/a.avi", "small");
    BurnJobList jobs = StagingJobs();
    RecordingUi ui;
    // One answer is used up per prompt, in this order.
    ui.answers = {true, false}; // Retry once, then Cancel
    EXPECT_EQ(Burn(jobs, ui, 2), BurnProcedure::Outcome::Ended);
    ASSERT_EQ(ui.prompts.size(), 2);
    EXPECT_EQ(ui.prompts[0], KilnStrings::Load(IDS_NOT_ENOUGH_SPACE));
    EXPECT_TRUE(ui.Logged(QStringLiteral("Total free disk size 0 Kb(s)")));
    // The data size is logged once per pass, so two lines mean that Retry went through the reading
    // of the disc again instead of only asking once more.
    EXPECT_EQ(ui.AllLog().filter(QStringLiteral("Total data size")).size(), 2)
        << "Retry reads the disc again";
    EXPECT_TRUE(fs::exists(dir_ / "stage/a.avi"));
    EXPECT_TRUE(ImageFiles(image_).empty());
    // A cancelled burn lowers the flags as well, though nothing was burnt.
    EXPECT_EQ(registry_.Backup(), QStringLiteral("0"));
    EXPECT_EQ(registry_.Panic(), 0);

    // With a whole step free the same data fits.
    BurnJobList again = StagingJobs();
    RecordingUi ui2;
    // 5 MiB are 5120 KB. Less the image's own start, that leaves two whole steps of 2048 KB, hence
    // the 4096 in the log; the rest is not counted.
    EXPECT_EQ(Burn(again, ui2, 5), BurnProcedure::Outcome::Success);
    EXPECT_TRUE(ui2.Logged(QStringLiteral("Total free disk size 4096 Kb(s)")));
    EXPECT_EQ(ImageFiles(image_), (Files{"/Backup/a.avi"}));
}

TEST_F(BurnProcedureTest, DiscWithoutRoomAsksForAnotherDisc) {
    dir_.Write("big/data.bin", std::string(3 * 1024 * 1024, 'x'));
    {
        BurnJobList jobs;
        // The delete flag is 0 here, so data.bin is burnt but stays in its folder.
        jobs.AddJobPath(0, 1, 0, (dir_ / "big").string(), "Big");
        RecordingUi ui;
        ASSERT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Success);
    }
    dir_.Write("stage/a.avi", "x");
    BurnJobList jobs = StagingJobs();
    RecordingUi ui;
    // The image already holds a 3 MiB file, more than the 1 MB capacity now given. The disc counts
    // as full before the new data matters, so the prompt asks for another disc instead of
    // reporting too little space.
    EXPECT_EQ(Burn(jobs, ui, 1), BurnProcedure::Outcome::Ended);
    EXPECT_EQ(ui.prompts, QStringList{KilnStrings::Load(IDS_INSERT_DISC)});
    EXPECT_TRUE(fs::exists(dir_ / "stage/a.avi"));
    EXPECT_EQ(ImageSessions(image_), 1);
}

TEST_F(BurnProcedureTest, AbortDuringTheBurnKeepsEarlierSessionsAndDeletesNothing) {
    dir_.Write("stage/first.avi", "first");
    {
        BurnJobList jobs = StagingJobs();
        RecordingUi ui;
        ASSERT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Success);
    }
    // 8 MiB of data, so that the burn has progress to report while there is still something left
    // to write.
    dir_.Write("stage/second.avi", std::string(8 * 1024 * 1024, 's'));
    BurnJobList jobs = StagingJobs();
    RecordingUi ui;
    // Raises the flag at the first progress report, which puts the abort inside the write and not
    // before it.
    ui.onProgress = [this](int) { abort_ = true; };
    // Set again just before the run, so that the "0" below belongs to the aborted burn.
    registry_.Write(KilnRegistry::kKms4, QStringLiteral("backup"), QStringLiteral("1"));
    EXPECT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Ended);
    EXPECT_EQ(result_, kBurnUserAborted);
    EXPECT_TRUE(ui.Logged(KilnStrings::Load(IDS_USER_ABORTED)));
    EXPECT_EQ(registry_.Backup(), QStringLiteral("0"));
    EXPECT_TRUE(fs::exists(dir_ / "stage/second.avi"));
    EXPECT_EQ(ImageSessions(image_), 1);
    EXPECT_EQ(ImageFiles(image_), (Files{"/Backup/first.avi"}));

    // The disc takes the next burn as if nothing had happened.
    BurnJobList retry = StagingJobs();
    RecordingUi ui2;
    EXPECT_EQ(Burn(retry, ui2), BurnProcedure::Outcome::Success);
    EXPECT_EQ(ImageFiles(image_), (Files{"/Backup/first.avi", "/Backup/second.avi"}))
        << ui2.AllLog().join("\n").toStdString();
}

TEST_F(BurnProcedureTest, EmptyJobListBurnsNothingAndSucceeds) {
    BurnJobList jobs;
    RecordingUi ui;
    // An empty list is no error: the outcome is Success, but no image file may appear.
    EXPECT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Success);
    EXPECT_TRUE(ui.Logged(QStringLiteral("Total data size 0 Kb(s)")));
    EXPECT_FALSE(fs::exists(image_)) << "no session was written";
}

TEST_F(BurnProcedureTest, ExcludedJobsAreNeitherBurntNorDeleted) {
    dir_.Write("stage/in.avi", "in");
    dir_.Write("other/out.avi", "out");
    BurnJobList jobs = StagingJobs();
    // Include is 0 but the delete flag is 1. The file must survive all the same, as only a burnt
    // file may be deleted.
    jobs.AddJobPath(0, 0, 1, (dir_ / "other").string(), "Other");
    RecordingUi ui;
    ASSERT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Success) << ui.AllLog().join("\n").toStdString();
    EXPECT_EQ(ImageFiles(image_), (Files{"/Backup/in.avi"}));
    EXPECT_TRUE(fs::exists(dir_ / "other/out.avi"));
}

TEST_F(BurnProcedureTest, DiscWithTheViewerTakesNoSecondCopyNorWhatFollows) {
    dir_.Write("viewer/Ubo_Remote/player.exe", "viewer");
    {
        BurnJobList jobs;
        // The empty disc path puts the folder's content at the root of the disc, so the viewer
        // ends up as /Ubo_Remote/player.exe.
        jobs.AddJobPath(0, 1, 0, (dir_ / "viewer").string(), "");
        RecordingUi ui;
        ASSERT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Success);
    }
    const fs::path x = dir_.Write("stage/x.avi", "x");
    const fs::path viewer = dir_.Write("app_remote/viewer.bat", "bat");
    const fs::path y = dir_.Write("stage2/y.avi", "y");
    BurnJobList jobs;
    // The order of the three jobs matters. x.avi comes before the second viewer and is burnt and
    // deleted; viewer.bat is refused because the disc has a viewer; y.avi comes after it and is
    // left out too, though nothing is wrong with it.
    jobs.AddJobPath(0, 1, 1, x.string(), "Backup\\x.avi");
    jobs.AddJobPath(0, 1, 1, viewer.string(), "viewer.bat");
    jobs.AddJobPath(0, 1, 1, y.string(), "Backup\\y.avi");
    RecordingUi ui;
    ASSERT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Success);
    EXPECT_EQ(ImageFiles(image_), (Files{"/Backup/x.avi", "/Ubo_Remote/player.exe"}));
    EXPECT_FALSE(fs::exists(x));
    // What was left out stays in its folder in spite of its delete flag.
    EXPECT_TRUE(fs::exists(viewer));
    EXPECT_TRUE(fs::exists(y));
}

TEST_F(BurnProcedureTest, DescriptionFileIsMergedWithTheDiscsCopy) {
    // Writes sections named "0", "1" and so on, one day apart, so that each site code tells which
    // file and section it came from. A failed ASSERT in here leaves only the lambda.
    auto writeIni = [](const fs::path& path, int sections, int firstDay) {
        CIniFile ini(path.string());
        for (int i = 0; i < sections; ++i) {
            const std::string s = std::to_string(i);
            ini.SetValueI(s, "startday", firstDay + i);
            ini.SetValueI(s, "startsec", 100);
            ini.SetValueI(s, "endday", firstDay + i);
            // A day has 86400 seconds, so 90000 means 3600 seconds into the following day.
            ini.SetValueI(s, "endsec", 90000); // past the day's end: carried into the next day
            ini.SetValue(s, "sitecode", "site" + std::to_string(firstDay + i));
            for (const char* key : {"location", "ip", "history", "camera"})
                ini.SetValue(s, key, key);
        }
        ASSERT_TRUE(ini.WriteFile());
    };
    fs::create_directories(dir_ / "stage");
    // Three sections for days 100 to 102. The burn deletes this source, and the disc's copy is
    // what the next file is merged with.
    writeIni(dir_ / "stage/descrptcd.ini", 3, 100);
    {
        BurnJobList jobs = StagingJobs();
        RecordingUi ui;
        ASSERT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Success);
    }
    // Two new sections for days 200 and 201. They follow the disc's three, so "0" and "1" here
    // become "3" and "4" in the merged file.
    writeIni(dir_ / "stage/descrptcd.ini", 2, 200);
    BurnJobList jobs;
    jobs.AddJobPath(0, 1, 0, (dir_ / "stage").string(), "backup"); // the disc's folder in another case
    RecordingUi ui;
    ASSERT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Success);

    // One file, under the disc's spelling of the folder: the merged text replaces the old copy,
    // and neither a second folder nor an "(2)" copy appears.
    EXPECT_EQ(ImageFiles(image_), (Files{"/Backup/descrptcd.ini"}));
    const fs::path burnt = dir_ / "burnt.ini";
    // CIniFile reads from a path, so the content is first copied out of the image. The temporary
    // stream closes the file before it is read.
    std::ofstream(burnt) << ImageFileContent(image_, "/Backup/descrptcd.ini");
    CIniFile merged(burnt.string());
    ASSERT_TRUE(merged.ReadFile());
    ASSERT_EQ(merged.GetNumKeys(), 5);
    EXPECT_EQ(merged.GetValue("2", "sitecode"), "site102");
    EXPECT_EQ(merged.GetValue("3", "sitecode"), "site200");
    EXPECT_EQ(merged.GetValue("4", "sitecode"), "site201");
    // Section "4" was written with end day 201 and second 90000. Carrying one day gives day 202
    // and 90000 - 86400 = 3600.
    EXPECT_EQ(merged.GetValueI("4", "endday"), 202);
    EXPECT_EQ(merged.GetValueI("4", "endsec"), 3600);
}

TEST_F(BurnProcedureTest, OnlyAnImageRecorderMeansNoDriveIsChosen) {
    dir_.Write("stage/a.avi", "a");
    fs::create_directories(dir_ / "Image Recorder");
    BurnJobList jobs = StagingJobs();
    RecordingUi ui;
    // This drive differs from the fixture's own only by the folder in its path, so it is that name
    // which keeps it from being chosen.
    EXPECT_EQ(Burn(jobs, ui, 700, "stdio:" + (dir_ / "Image Recorder/disc.iso").string()),
              BurnProcedure::Outcome::Ended);
    EXPECT_TRUE(ui.Logged(KilnStrings::Load(IDS_DEVICE_NOT_OPENED)));
    EXPECT_TRUE(fs::exists(dir_ / "stage/a.avi"));
}

TEST_F(BurnProcedureTest, FileDriveNeverWritesIntoAnythingButAnImageFile) {
    dir_.Write("stage/a.avi", "a");
    // A folder whose name ends like an image file's: the name alone must not be enough for the
    // drive to be opened.
    fs::create_directories(dir_ / "folder.iso");
    BurnJobList jobs = StagingJobs();
    RecordingUi ui;
    const std::string drive = "stdio:" + (dir_ / "folder.iso").string();
    EXPECT_EQ(Burn(jobs, ui, 700, drive), BurnProcedure::Outcome::Ended);
    EXPECT_TRUE(ui.Logged(KilnStrings::Load(IDS_DEVICE_NOT_OPENED) + QString::fromStdString(drive)));
    EXPECT_TRUE(fs::exists(dir_ / "stage/a.avi"));
}

// Has to match the log line word for word, as the tests use it to tell whether the journaled
// session was recognized.
const QString kSessionOnDisc =
    QStringLiteral("The last burn's session is on the disc: its files are not burnt again.");

// Ends the burn once before the session is on the disc and once after it, then starts again with
// the same staging folder. Both ways must lead to the same disc and to empty staging. After
// SessionPending the files are burnt by the second start; after SessionWritten they are only
// deleted by it.
TEST_F(BurnProcedureTest, AStopAroundTheSessionNeitherLosesNorRepeatsAFile) {
    journal_ = (dir_ / "cdlist.journal").string();
    const struct {
        BurnProcedure::Step step;
        int sessionsAfterStop;
    } cases[] = {{BurnProcedure::Step::SessionPending, 1}, {BurnProcedure::Step::SessionWritten, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        // An image of its own for each case, so the second case does not start on the disc of the
        // first.
        image_ = dir_ / ("disc" + std::to_string(static_cast<int>(c.step)) + ".iso");
        dir_.Write("stage/first.avi", "first");
        {
            BurnJobList jobs = StagingJobs();
            RecordingUi ui;
            ASSERT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Success);
            ASSERT_TRUE(RemoveBurnJournal(journal_)); // as the window does at OK
        }
        dir_.Write("stage/a.avi", "second");
        dir_.Write("stage/sub/b.txt", "notes");
        stopAt_ = c.step;
        {
            BurnJobList jobs = StagingJobs();
            RecordingUi ui;
            // The stop comes before the sources are deleted, as the checks below confirm, so the
            // journal is all that tells the next start what was under way.
            EXPECT_THROW(Burn(jobs, ui), StoppedHere);
        }
        stopAt_.reset();
        EXPECT_EQ(ImageSessions(image_), c.sessionsAfterStop);
        EXPECT_TRUE(fs::exists(dir_ / "stage/a.avi"));
        EXPECT_TRUE(fs::exists(dir_ / "stage/sub/b.txt"));

        // The files are listed anew, as at a restart, so the list again holds both files, even
        // those that the session already contains.
        BurnJobList jobs = StagingJobs();
        RecordingUi ui;
        ASSERT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Success) << ui.AllLog().join("\n").toStdString();
        // Two sessions in both cases: 1 + 1 when the files still had to be burnt, 2 + 0 when they
        // were already there. A third would mean that they were burnt twice.
        EXPECT_EQ(ImageSessions(image_), 2);
        EXPECT_EQ(ImageFiles(image_), (Files{"/Backup/a.avi", "/Backup/first.avi", "/Backup/sub/b.txt"}));
        EXPECT_EQ(ImageFileContent(image_, "/Backup/a.avi"), "second");
        EXPECT_FALSE(fs::exists(dir_ / "stage/a.avi"));
        EXPECT_FALSE(fs::exists(dir_ / "stage/sub/b.txt"));
        // Checks both directions: the message must appear after SessionWritten and must not appear
        // after SessionPending.
        EXPECT_EQ(ui.Logged(kSessionOnDisc), c.step == BurnProcedure::Step::SessionWritten);
        ASSERT_TRUE(RemoveBurnJournal(journal_));
    }
}

// What changed between a stop after the session and the next start decides what is burnt.
TEST_F(BurnProcedureTest, AfterAStopOnlyTheSessionOnThisDiscSparesItsFiles) {
    journal_ = (dir_ / "cdlist.journal").string();
    const struct {
        const char* change;
        std::function<void()> make;
        Files onDisc;  // the drive's disc after the next burn
        bool reported; // the journaled session was found on it
    } cases[] = {
        // Another (blank) disc in the drive: the journaled session is not on it.
        {"another disc",
         [this] { fs::rename(image_, dir_ / "taken-out.iso"); },
         {"/Backup/a.avi", "/Backup/b.avi"},
         false},
        // A recording staged anew under a name the session holds is a recording of its own.
        {"a restaged file",
         [this] { dir_.Write("stage/a.avi", "a newer and longer recording"); },
         {"/Backup/a (2).avi", "/Backup/a.avi", "/Backup/b.avi"},
         true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        image_ = dir_ / ("changed" + std::to_string(++round) + ".iso");
        dir_.Write("stage/a.avi", "recording a");
        dir_.Write("stage/b.avi", "recording b");
        stopAt_ = BurnProcedure::Step::SessionWritten;
        {
            BurnJobList jobs = StagingJobs();
            RecordingUi ui;
            EXPECT_THROW(Burn(jobs, ui), StoppedHere);
        }
        stopAt_.reset();
        // The change falls between the stop and the listing of the files, so the new start sees
        // both the changed disc or staging folder and the old journal.
        c.make();

        BurnJobList jobs = StagingJobs();
        RecordingUi ui;
        ASSERT_EQ(Burn(jobs, ui), BurnProcedure::Outcome::Success) << ui.AllLog().join("\n").toStdString();
        EXPECT_EQ(ImageFiles(image_), c.onDisc);
        // The other disc ends with one session, the first on a blank image. The restaged file
        // makes 1 + 1 = 2, as it needs a session of its own.
        EXPECT_EQ(ImageSessions(image_), 1 + static_cast<int>(c.reported));
        EXPECT_EQ(ui.Logged(kSessionOnDisc), c.reported);
        EXPECT_FALSE(fs::exists(dir_ / "stage/a.avi"));
        // In the restaged case b.avi is not burnt again but still deleted, because the journaled
        // session holds it.
        EXPECT_FALSE(fs::exists(dir_ / "stage/b.avi"));
        ASSERT_TRUE(RemoveBurnJournal(journal_));
    }
    // image_ still names the disc of the last case, so the restaged file must stay last in the
    // table.
    EXPECT_EQ(ImageFileContent(image_, "/Backup/a (2).avi"), "a newer and longer recording");
}

// A back end whose library cannot be loaded.
class MissingLibrary : public BurnBackend {
public:
    // The failure that the test below is about. The steps after it fail or give nothing as well,
    // so a procedure that went on regardless could not reach a good burn.
    bool Connect() override { return false; }
    std::string VersionText() override { return {}; }
    int Init() override { return 2; }
    bool ListDrives(std::vector<BurnDrive>&) override { return false; }
    bool OpenDevice(const BurnDrive&) override { return false; }
    bool GetDiscInfo(BurnDiscInfo&) override { return false; }
    bool ImportLastSession(CIsoTree&) override { return false; }
    bool CopyFromDisc(const std::vector<std::string>&, const std::string&) override { return false; }
    bool EstimateBlocks(const CIsoTree&, const std::string&, std::uint32_t&) override { return false; }
    int Burn(const CIsoTree&, const std::string&, BurnCallbacks&) override { return kBurnFailed; }
    std::string TakeErrorLog() override { return {}; }
    void CloseDevice() override {}
    void Disconnect() override {}
};

TEST_F(BurnProcedureTest, MissingLibraryLeavesTheWindowWaitingForOk) {
    MissingLibrary backend;
    RecordingUi ui;
    // On a working back end an empty list ends in Success, so the Idle below comes from the failed
    // connection and not from the lack of jobs.
    BurnJobList jobs;
    BurnProcedure procedure(backend, ui, registry_, jobs, abort_, {});
    EXPECT_EQ(procedure.Run("BACKUP"), BurnProcedure::Outcome::Idle);
    EXPECT_TRUE(ui.Logged(KilnStrings::Load(IDS_CANNOT_OPEN_LIBRARY)));
    EXPECT_EQ(ui.messages, QStringList{KilnStrings::Load(IDS_INSTALL_BURNER)});
    // Idle leaves only OK to press, as there is no burn that Abort could stop.
    EXPECT_TRUE(ui.lastOkEnabled);
    EXPECT_FALSE(ui.lastAbortEnabled);
}

} // namespace
