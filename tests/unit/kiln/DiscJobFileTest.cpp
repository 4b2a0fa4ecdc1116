/*
 * Checks the binary disc job file from both ends, on a fresh temporary folder for each test. The
 * write tests compare the produced bytes, sizes and result codes. The read tests build a file from
 * Header and Append, store it with WriteRaw, and look at what ReadDiscJobs fills in. The layout
 * behind the offsets is a 264-byte header followed by 514-byte records.
 */
#include "DiscJobFile.h"
#include "BurnJobList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DiscJobFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs and neighbouring tests out of each
        // other's folder.
        dir_ = fs::temp_directory_path() / ("kiln-discjob-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        jobFile_ = (dir_ / "cdlist.dat").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A job file that can't be opened gives an empty vector, so callers check the size or compare
    // the contents.
    std::vector<std::uint8_t> ReadAll() const {
        std::ifstream in(jobFile_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void WriteRaw(const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(jobFile_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The ASSERT ends only this helper: on a failed encode nothing is appended and the calling
    // test goes on.
    static void Append(std::vector<std::uint8_t>& to, const DiscJobRecord& record) {
        DiscJobRecordBytes bytes{};
        ASSERT_TRUE(EncodeDiscJobRecord(record, bytes));
        to.insert(to.end(), bytes.begin(), bytes.end());
    }
    static std::vector<std::uint8_t> Header(std::uint32_t w0, std::uint32_t w4, const std::string& label) {
        DiscJobHeaderBytes bytes{};
        EncodeDiscJobHeader(DiscJobHeader{w0, w4, label}, bytes);
        return {bytes.begin(), bytes.end()};
    }
    void Touch(const std::string& relative) const {
        fs::create_directories((dir_ / relative).parent_path());
        std::ofstream(dir_ / relative) << relative;
    }

    fs::path dir_;
    std::string jobFile_;
};

TEST_F(DiscJobFileTest, WrittenJobIsOneHeaderAndOneRecordByteForByte) {
    ASSERT_EQ(WriteDiscJobFile(jobFile_, "/srv/ubo/Backup", "Backup\\", true), kDiscJobOk);
    std::vector<std::uint8_t> bytes = ReadAll();
    ASSERT_EQ(bytes.size(), 778u);

    // Starting from zeros also pins the padding: each byte not set below must be 0 in the file.
    std::vector<std::uint8_t> expected(778, 0);
    expected[0] = 1; // header word 0 = 1, word 4 = 0
    std::memcpy(&expected[8], "BACKUP", 6);
    expected[264] = 1; // include
    expected[265] = 1; // delete after burn
    // 264 header bytes and two flag bytes put the first path at 266; its 256-byte field puts the
    // second at 522, which ends at 778.
    std::memcpy(&expected[266], "/srv/ubo/Backup", 15);
    std::memcpy(&expected[266 + 256], "Backup\\", 7);
    EXPECT_EQ(bytes, expected);

    ASSERT_EQ(WriteDiscJobFile(jobFile_, "/a", "Live_Backup\\", false), kDiscJobOk);
    bytes = ReadAll();
    ASSERT_EQ(bytes.size(), 778u) << "a new job truncates the old one";
    EXPECT_EQ(bytes[265], 0);
}

TEST_F(DiscJobFileTest, PathTooLongIsRefusedAndLeavesThePreviousJob) {
    // 255 characters is the longest path accepted; the 256 characters further down are refused.
    EXPECT_EQ(WriteDiscJobFile(jobFile_, std::string(255, 'a'), "Backup\\", true), kDiscJobOk);
    ASSERT_EQ(WriteDiscJobFile(jobFile_, "/first", "Backup\\", true), kDiscJobOk);
    std::vector<std::uint8_t> before = ReadAll();
    EXPECT_EQ(WriteDiscJobFile(jobFile_, "/" + std::string(255, 'a'), "Backup\\", true), kDiscJobPathTooLong);
    EXPECT_EQ(ReadAll(), before);
}

TEST_F(DiscJobFileTest, UncreatableFileIsReported) {
    EXPECT_EQ(WriteDiscJobFile((dir_ / "no-such-folder" / "cdlist.dat").string(), "/a", "b", true),
              kDiscJobCannotCreate);
}

TEST_F(DiscJobFileTest, ReaderPassesHeaderWordsAndAlwaysLabelsBackup) {
    Touch("stage/a.avi");
    std::vector<std::uint8_t> bytes = Header(7, 3, "SOMETHING ELSE");
    // The record names a folder, and the reader turns it into one job per file found there, here
    // a.avi.
    Append(bytes, {1, 1, (dir_ / "stage").string(), "Backup\\"});
    WriteRaw(bytes);

    BurnJobList jobs;
    std::uint32_t w0 = 0, w4 = 0;
    std::string label;
    ASSERT_EQ(ReadDiscJobs(jobFile_, w0, w4, label, jobs), kDiscJobOk);
    EXPECT_EQ(w0, 7u);
    EXPECT_EQ(w4, 3u);
    EXPECT_EQ(label, "BACKUP");
    ASSERT_EQ(jobs.Jobs().size(), 1u);
    EXPECT_EQ(jobs.Jobs()[0].discPath, "Backup\\a.avi");
}

TEST_F(DiscJobFileTest, ReaderHandlesMissingShortAndTruncatedFiles) {
    BurnJobList jobs;
    std::uint32_t w0 = 9, w4 = 9;
    std::string label;
    EXPECT_EQ(ReadDiscJobs(jobFile_, w0, w4, label, jobs), kDiscJobMissing);
    EXPECT_EQ(w0, 0u);
    EXPECT_EQ(w4, 0u);
    EXPECT_EQ(label, "BACKUP");

    WriteRaw(std::vector<std::uint8_t>(100, 1));
    // Set again so that the zero below proves the short-file path resets it too.
    w4 = 9;
    EXPECT_EQ(ReadDiscJobs(jobFile_, w0, w4, label, jobs), kDiscJobUnreadable);
    EXPECT_EQ(w4, 0u);
    EXPECT_TRUE(jobs.Empty());

    // A job file that ends in the middle of a record burns the complete records before it.
    Touch("one/x.txt");
    Touch("two/y.txt");
    std::vector<std::uint8_t> bytes = Header(1, 0, "BACKUP");
    Append(bytes, {1, 1, (dir_ / "one").string(), "A"});
    Append(bytes, {1, 1, (dir_ / "two").string(), "B"});
    // 264 + 2 * 514 = 1292 bytes become 1291, which leaves the second record one byte short.
    bytes.resize(bytes.size() - 1);
    WriteRaw(bytes);
    EXPECT_EQ(ReadDiscJobs(jobFile_, w0, w4, label, jobs), kDiscJobOk);
    ASSERT_EQ(jobs.Jobs().size(), 1u);
    // The record's disc path "A" has no trailing backslash, so the reader puts one in; "Backup\\"
    // above gets no second one.
    EXPECT_EQ(jobs.Jobs()[0].discPath, "A\\x.txt");
}

} // namespace
