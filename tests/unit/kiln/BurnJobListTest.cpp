/*
 * Checks how job records grow into a flat list of files to burn, each with its disc path, depth
 * and flags. The table cases build a small folder tree, encode records into a job file and read it
 * back with ReadDiscJobs, so encoding, decoding and expansion are tested as one path. The repeat
 * test calls AddJobPath directly, because there the order of calls and the starting depth decide
 * whose flags win. The sources must exist before a path is added, since the folders are listed at
 * that moment.
 */
#include "BurnJobList.h"
#include "DiscJobFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

struct Record {
    // Both flags go into the encoded record as they are; include comes back with each job and is
    // compared with the expected table.
    std::uint8_t include;
    std::uint8_t deleteAfterBurn;
    std::string source; // relative to the test folder
    std::string disc;
};

struct ExpandCase {
    const char* name;
    std::vector<std::string> files; // created below the test folder
    std::vector<Record> records;
    // disc path -> (depth, include); order-free, as folders list in the file system's order
    std::map<std::string, std::pair<int, int>> expected;
};

class BurnJobListExpansion : public ::testing::TestWithParam<ExpandCase> {
protected:
    void SetUp() override {
        // The process id and the case name keep test processes that run side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("kiln-joblist-" + std::to_string(::getpid()) + "-" + GetParam().name);
        // Clears what a crashed run with the same process id may have left, since stray files
        // would turn up as extra jobs.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_P(BurnJobListExpansion, YieldsOneJobPerFile) {
    const ExpandCase& c = GetParam();
    for (const std::string& f : c.files) {
        fs::create_directories((dir_ / f).parent_path());
        std::ofstream(dir_ / f) << f;
    }
    // Through the real file, as the burner reads it.
    std::vector<std::uint8_t> bytes;
    DiscJobHeaderBytes header{};
    EncodeDiscJobHeader(DiscJobHeader{}, header);
    bytes.assign(header.begin(), header.end());
    for (const Record& r : c.records) {
        DiscJobRecordBytes rec{};
        ASSERT_TRUE(
            EncodeDiscJobRecord({r.include, r.deleteAfterBurn, (dir_ / r.source).string(), r.disc}, rec));
        bytes.insert(bytes.end(), rec.begin(), rec.end());
    }
    std::string jobFile = (dir_ / "cdlist.dat").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ReadDiscJobs opens it.
    std::ofstream(jobFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    BurnJobList jobs;
    std::uint32_t w0 = 0, w4 = 0;
    std::string label;
    ASSERT_EQ(ReadDiscJobs(jobFile, w0, w4, label, jobs), kDiscJobOk);

    std::map<std::string, std::pair<int, int>> got;
    for (const BurnJob& job : jobs.Jobs()) {
        // emplace refuses a disc path that is already there. Plain assignment would overwrite it
        // and hide a file listed twice.
        EXPECT_TRUE(got.emplace(job.discPath, std::make_pair(job.depth, int(job.include))).second)
            << "twice: " << job.discPath;
        // The source is the file the disc path was derived from.
        std::string tail = job.discPath.substr(job.discPath.rfind('\\') + 1);
        // For "Backup\sub\b.jpg" the tail is "b.jpg" and the source must end in "/b.jpg". The
        // slash keeps a longer name such as "xb.jpg" from matching.
        EXPECT_TRUE(job.sourcePath.ends_with("/" + tail)) << job.sourcePath;
        EXPECT_TRUE(fs::is_regular_file(job.sourcePath)) << job.sourcePath;
    }
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BurnJobListExpansion,
    ::testing::Values(
        ExpandCase{"nested",
                   {"stage/a.avi", "stage/sub/b.jpg", "stage/sub/deeper/c.txt"},
                   {{1, 1, "stage", "Backup\\"}},
                   {{"Backup\\a.avi", {0, 1}},
                    {"Backup\\sub\\b.jpg", {1, 1}},
                    {"Backup\\sub\\deeper\\c.txt", {2, 1}}}},
        ExpandCase{"dots",
                   {"stage/.dotfile", "stage/.hidden/x.avi", "stage/.hidden/deep/y.avi", "stage/keep/z.avi"},
                   {{1, 1, "stage", "Backup\\"}},
                   {{"Backup\\.dotfile", {0, 1}}, {"Backup\\keep\\z.avi", {1, 1}}}},
        ExpandCase{"twice",
                   {"stage/a.avi", "stage/s/b.avi"},
                   {{1, 1, "stage", "Backup\\"}, {1, 0, "stage/", "BACKUP"}},
                   {{"Backup\\a.avi", {0, 1}}, {"Backup\\s\\b.avi", {1, 1}}}},
        ExpandCase{"excluded", {"stage/a.avi"}, {{0, 1, "stage", "Backup\\"}}, {{"Backup\\a.avi", {0, 0}}}},
        ExpandCase{
            "noTrailingBackslash", {"stage/a.avi"}, {{1, 1, "stage", "Backup"}}, {{"Backup\\a.avi", {0, 1}}}},
        ExpandCase{"singleFile",
                   {"stage/one.jpg"},
                   {{1, 1, "stage/one.jpg", "Snapshot_Backup\\one.jpg"}},
                   {{"Snapshot_Backup\\one.jpg", {0, 1}}}},
        ExpandCase{"missingSource", {}, {{1, 1, "nowhere", "Backup\\"}}, {}}),
    [](const ::testing::TestParamInfo<ExpandCase>& info) { return std::string(info.param.name); });

TEST(BurnJobListTest, RepeatedFileTakesTheShallowerRecordsFlags) {
    fs::path dir = fs::temp_directory_path() / ("kiln-joblist-repeat-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "stage/sub");
    std::ofstream(dir / "stage/sub/f.avi") << "f";

    BurnJobList jobs;
    jobs.AddJobPath(0, 1, 1, (dir / "stage").string(), "Backup"); // finds f at depth 1
    // The first argument is the depth to start from, so f.avi is found at depth 5 this time. That
    // is deeper than the 1 on record, so the repeat changes nothing.
    jobs.AddJobPath(5, 0, 0, (dir / "stage/sub").string(), "Backup\\sub");
    ASSERT_EQ(jobs.Jobs().size(), 1u);
    EXPECT_EQ(jobs.Jobs()[0].include, 1) << "a deeper repeat keeps the earlier flags";
    // Now f.avi is found at depth 0, which is shallower than 1, so this record's depth and both
    // flags replace the earlier ones.
    jobs.AddJobPath(0, 0, 0, (dir / "stage/sub").string(), "backup\\SUB");
    ASSERT_EQ(jobs.Jobs().size(), 1u) << "disc paths compare without regard to case";
    EXPECT_EQ(jobs.Jobs()[0].depth, 0);
    EXPECT_EQ(jobs.Jobs()[0].include, 0);
    EXPECT_EQ(jobs.Jobs()[0].deleteAfterBurn, 0);

    // A folder linked into its own ancestry is expanded once, not without end.
    fs::create_directory_symlink(dir / "stage", dir / "stage/sub/loop");
    BurnJobList looped;
    looped.AddJobPath(0, 1, 1, (dir / "stage").string(), "Backup");
    // stage/sub/loop leads back to stage, yet f.avi is listed once and the call returns.
    EXPECT_EQ(looped.Jobs().size(), 1u);
    fs::remove_all(dir);
}

TEST(BurnJobListTest, TextHelpers) {
    // A match at the very start of the text does not count, only one further in.
    EXPECT_TRUE(ContainsAfterFirst("x_remote", "_remote"));
    EXPECT_FALSE(ContainsAfterFirst("_remote", "_remote"));
    EXPECT_FALSE(ContainsAfterFirst("abc", "_remote"));
    EXPECT_TRUE(EqualsIgnoreCase("Backup\\A.AVI", "backup\\a.avi"));
    // A text that is merely the beginning of the other is not equal to it.
    EXPECT_FALSE(EqualsIgnoreCase("a", "ab"));
}

} // namespace
