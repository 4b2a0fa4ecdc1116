// The kiln program end to end: the client's job file and start, two burns appended to one image,
// the staging files deleted, a second kiln waiting for a busy first one and then burning its own
// job, and a kiln that cannot claim the instance saying so.
#include "KilnProgramFixture.h"

namespace {

using KilnProgramTest = KilnProgramFixture;

TEST_F(KilnProgramTest, TwoBurnsAppendSessionsAndASecondKilnWaitsForTheFirst) {
    Stage("a.avi", "first recording");
    Stage("notes.txt", "old notes");
    Stage("cam1/x.jpg", "picture");
    HandOver();
    ASSERT_EQ(Wait(Start()), 0);
    EXPECT_EQ(Sessions(), 1);
    EXPECT_EQ(ImageFiles(),
              (std::vector<std::string>{"'/Backup/a.avi'", "'/Backup/cam1/x.jpg'", "'/Backup/notes.txt'"}));
    EXPECT_FALSE(fs::exists(program_ / "Backup/a.avi"));
    EXPECT_FALSE(fs::exists(program_ / "Backup/cam1/x.jpg"));
    EXPECT_TRUE(fs::exists(program_ / "burnlog.txt"));

    Stage("a.avi", "second recording");
    Stage("notes.txt", "new notes");
    Stage("c.avi", "third");
    HandOver();
    ASSERT_EQ(Wait(Start()), 0);
    EXPECT_EQ(Sessions(), 2);
    EXPECT_EQ(ImageFiles(),
              (std::vector<std::string>{"'/Backup/a (2).avi'", "'/Backup/a.avi'", "'/Backup/c.avi'",
                                        "'/Backup/cam1/x.jpg'", "'/Backup/notes.txt'"}));
    EXPECT_EQ(ImageFile("/Backup/a.avi"), "first recording");
    EXPECT_EQ(ImageFile("/Backup/a (2).avi"), "second recording");
    EXPECT_EQ(ImageFile("/Backup/notes.txt"), "new notes");
    EXPECT_FALSE(fs::exists(program_ / "Backup/c.avi"));

    // A disc too small for the job: the first kiln waits at its prompt, in the middle of its burn.
    Settings(2);
    Stage("d.avi", "fourth");
    HandOver();
    fs::remove(program_ / "burnlog.txt");
    const pid_t first = Start();
    for (int i = 0; i < 2400 && !fs::exists(program_ / "burnlog.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(program_ / "burnlog.txt"));
    fs::remove(program_ / "burnlog.txt");
    // The second start waits for the first in a window of its own, burning nothing meanwhile.
    const fs::path errors = program_ / "second.err";
    const pid_t second = Start(errors);
    ASSERT_TRUE(WaitForText(errors, "waiting for the burner already running to end"));
    EXPECT_TRUE(Running(second));
    EXPECT_TRUE(Running(first)) << "the first kiln is still at work";
    EXPECT_FALSE(fs::exists(program_ / "burnlog.txt")) << "the second kiln started its burn window";
    // The first one goes (as if it crashed); the second one burns the job, now on a disc with room.
    Settings(700);
    ::kill(first, SIGTERM);
    Wait(first);
    EXPECT_EQ(Wait(second), 0);
    EXPECT_EQ(Sessions(), 3);
    EXPECT_EQ(ImageFile("/Backup/d.avi"), "fourth");
    EXPECT_FALSE(fs::exists(program_ / "Backup/d.avi"));
}

TEST_F(KilnProgramTest, AKilnThatCannotClaimTheInstanceSaysSoAndBurnsNothing) {
    Stage("a.avi", "recording");
    HandOver();
    // A folder that is no socket and cannot be removed stands where kiln's socket goes.
    fs::create_directories(
        tmp_ / ("Application-Unique-Check-Is-Present-KilnBurn-" + std::to_string(::getuid())) / "x");
    const fs::path errors = program_ / "kiln.err";
    const pid_t kiln = Start(errors);
    // The message box waits for the operator (offscreen, nobody answers it).
    ASSERT_TRUE(WaitForText(errors, "cannot be opened"));
    EXPECT_TRUE(Running(kiln));
    ::kill(kiln, SIGTERM);
    Wait(kiln);
    EXPECT_FALSE(fs::exists(program_ / "burnlog.txt"));
    EXPECT_FALSE(fs::exists(image_));
    EXPECT_TRUE(fs::exists(program_ / "Backup/a.avi"));
    EXPECT_EQ(fs::file_size(program_ / "cdlist.dat"), 778u);
}

} // namespace
