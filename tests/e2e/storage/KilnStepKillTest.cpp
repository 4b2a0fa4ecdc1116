// kiln killed at the edges of writing a session: just before it (the journal of the session
// written) and just after it (the session the disc's last, the staged files not yet deleted).
// Either way the next kiln leaves every staged file on the disc exactly once, none as a " (2)"
// copy, and the staging folder empty.
#include "KilnProgramFixture.h"

namespace {

struct StepCase {
    const char* step;      // where the killed kiln stops
    int sessionsAfterKill; // what the disc has then
    bool backupMeanwhile;  // the client hands over another backup before kiln starts again
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.step << (c.backupMeanwhile ? " then another backup" : "");
}

class KilnStepKillTest : public KilnProgramFixture, public ::testing::WithParamInterface<StepCase> {
protected:
    std::vector<std::string> StagedFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(program_ / "Backup"))
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), program_ / "Backup").string());
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_P(KilnStepKillTest, TheNextStartPutsEachStagedFileOnTheDiscOnce) {
    const StepCase c = GetParam();
    Stage("first.avi", "first recording");
    HandOver();
    ASSERT_EQ(Wait(Start()), 0);
    ASSERT_EQ(Sessions(), 1);

    Stage("cam1.avi", "camera 1 recording");
    Stage("cam2.avi", "camera 2 recording");
    Stage("day/notes.txt", "notes of the day");
    HandOver();
    fs::copy_file(KILN_KILLED_AT_STEP_BINARY, program_ / "kiln-killed");
    ASSERT_EQ(Wait(Start({}, "kiln-killed", c.step)), 128 + SIGKILL);
    EXPECT_EQ(Sessions(), c.sessionsAfterKill);
    EXPECT_EQ(StagedFiles(), (std::vector<std::string>{"cam1.avi", "cam2.avi", "day/notes.txt"}))
        << "nothing staged went";

    std::vector<std::string> expected = {"'/Backup/cam1.avi'", "'/Backup/cam2.avi'",
                                         "'/Backup/day/notes.txt'", "'/Backup/first.avi'"};
    if (c.backupMeanwhile) {
        Stage("cam3.avi", "camera 3 recording");
        HandOver();
        expected.insert(expected.begin() + 2, "'/Backup/cam3.avi'");
    }
    ASSERT_EQ(Wait(Start()), 0);
    EXPECT_EQ(Sessions(), c.backupMeanwhile ? 3 : 2);
    EXPECT_EQ(ImageFiles(), expected);
    EXPECT_EQ(ImageFile("/Backup/first.avi"), "first recording");
    EXPECT_EQ(ImageFile("/Backup/cam1.avi"), "camera 1 recording");
    EXPECT_EQ(ImageFile("/Backup/day/notes.txt"), "notes of the day");
    if (c.backupMeanwhile) {
        EXPECT_EQ(ImageFile("/Backup/cam3.avi"), "camera 3 recording");
    }
    EXPECT_TRUE(StagedFiles().empty()) << StagedFiles().front();
    EXPECT_FALSE(fs::exists(program_ / "cdlist.journal")) << "the clean-up was finished";

    // A further start has nothing left to burn.
    ASSERT_EQ(Wait(Start()), 0);
    EXPECT_EQ(Sessions(), c.backupMeanwhile ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(Steps, KilnStepKillTest,
                         ::testing::Values(StepCase{"session-pending", 1, false},
                                           StepCase{"session-written", 2, false},
                                           StepCase{"session-written", 2, true}),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             std::string name = info.param.step;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name + (info.param.backupMeanwhile ? "ThenAnotherBackup" : "");
                         });

} // namespace
