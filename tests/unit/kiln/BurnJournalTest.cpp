// The session journal on its own: what it keeps, and that only a whole journal is believed.
#include "BurnJournal.h"
#include "support/KilnTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using kilntest::ScratchDir;

namespace {

// The values sit at the edges on purpose: a drive name with a space, a size of 0, a negative
// fourth field and both settings of the flag. The journal is built anew at each call, so a test
// can compare with a copy that nothing has changed.
BurnJournal Sample() {
    BurnJournal journal;
    journal.drive = "stdio:/media/disc 1.iso";
    journal.sessionsBefore = 3;
    // Local names may hold anything but '/' and NUL: tabs, line ends, '%' and '\' too.
    journal.files = {{"/stage/a.avi", "/Backup/a (2).avi", 1234, 1700000000123456789, true},
                     {"/stage/odd\tname\n%41\\x.txt", "/Backup/odd\tname\n%41\\x.txt", 0, -5, false}};
    return journal;
}

TEST(BurnJournalTest, KeepsEveryFieldOfEveryFile) {
    ScratchDir dir("journal");
    const std::string path = BurnJournalPath(dir.Path().string());
    EXPECT_EQ(fs::path(path).filename(), "cdlist.journal");
    BurnJournal read;
    // Before the first write the answer is Missing, which callers can tell apart from Damaged.
    EXPECT_EQ(ReadBurnJournal(path, read), BurnJournalRead::Missing);

    ASSERT_TRUE(WriteBurnJournal(path, Sample()));
    ASSERT_EQ(ReadBurnJournal(path, read), BurnJournalRead::Ok);
    EXPECT_EQ(read.drive, Sample().drive);
    EXPECT_EQ(read.sessionsBefore, 3u);
    EXPECT_EQ(read.files, Sample().files);

    // A new journal replaces the old one whole.
    BurnJournal empty;
    // Only the drive is set, so a file entry read back after this write would be left over from
    // the old journal.
    empty.drive = "/dev/sr0";
    ASSERT_TRUE(WriteBurnJournal(path, empty));
    ASSERT_EQ(ReadBurnJournal(path, read), BurnJournalRead::Ok);
    EXPECT_TRUE(read.files.empty());
    EXPECT_EQ(read.drive, "/dev/sr0");
    // Neither write may leave a "cdlist.journal.new" beside the journal.
    EXPECT_FALSE(fs::exists(path + ".new"));

    EXPECT_TRUE(RemoveBurnJournal(path));
    EXPECT_EQ(ReadBurnJournal(path, read), BurnJournalRead::Missing);
    EXPECT_TRUE(RemoveBurnJournal(path)) << "nothing to remove is no failure";
}

TEST(BurnJournalTest, OnlyAWholeJournalIsBelieved) {
    ScratchDir dir("journal");
    const std::string path = BurnJournalPath(dir.Path().string());
    ASSERT_TRUE(WriteBurnJournal(path, Sample()));
    std::ifstream in(path, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first sample file as it must stand in the journal: size, fourth field, flag, source and
    // disc path, parted by tabs. Several damages below search for this line or parts of it.
    const std::string fileLine = "file\t1234\t1700000000123456789\t1\t/stage/a.avi\t/Backup/a (2).avi\n";
    // Stops the test if the format differs, since the searches below would then find nothing and
    // damage the wrong place.
    ASSERT_NE(whole.find(fileLine), std::string::npos) << whole;

    // Each entry is the whole journal with a single change, made on a copy so that the next entry
    // starts from undamaged text.
    const struct {
        const char* what;
        std::string text;
    } damaged[] = {
        {"empty", ""},
        {"cut before its end line", whole.substr(0, whole.rfind("end\t"))},
        {"cut inside a line", whole.substr(0, whole.find(fileLine) + 20)},
        {"a file line lost",
         [&] {
             // Every line that remains is well formed, so the loss can be noticed only by checking
             // the lines against each other.
             std::string t = whole;
             return t.erase(t.find(fileLine), fileLine.size());
         }()},
        {"another format", "kiln session journal 2" + whole.substr(whole.find('\n'))},
        {"a bad escape",
         [&] {
             std::string t = whole;
             // "%09" is the escaped tab of the second file's name, and G is not a hexadecimal
             // digit.
             return t.replace(t.find("%09"), 3, "%G9");
         }()},
        {"an escape cut short",
         [&] {
             std::string t = whole;
             // Leaves "odd%0name", where the "n" stands in the place of the second digit.
             return t.replace(t.find("%09"), 3, "%0");
         }()},
        {"a bad delete flag",
         [&] {
             std::string t = whole;
             return t.replace(t.find("\t1\t/stage"), 3, "\t7\t");
         }()},
        {"a negative size",
         [&] {
             std::string t = whole;
             // The first "1234" in the text is the size of the first file; the long number holding
             // the same digits comes later in that line.
             return t.replace(t.find("1234"), 4, "-1234");
         }()},
        {"no drive",
         [&] {
             std::string t = whole;
             // Cuts from "drive" up to "sessions", which is exactly the drive line.
             return t.erase(t.find("drive\t"), t.find("sessions\t") - t.find("drive\t"));
         }()},
        {"lines after the end", whole + "file\t1\t1\t1\t/x\t/y\n"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << d.text;
        BurnJournal read;
        EXPECT_EQ(ReadBurnJournal(path, read), BurnJournalRead::Damaged);
        // A damaged journal must hand out no files at all, not even those read before the damage.
        EXPECT_TRUE(read.files.empty());
    }
}

} // namespace
