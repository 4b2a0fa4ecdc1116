// kiln killed (SIGKILL) in the middle of a burn to a file drive: the disc's earlier sessions still
// read, every staging file and the job are still there, and the next kiln burns them.
#include "KilnProgramFixture.h"

namespace {

// Enough to be caught in the middle of writing: the new session's data reaches the image file
// for a good while before the session is made the disc's last.
constexpr int kBigFiles = 3;
constexpr std::uintmax_t kBigFileBytes = 64ull << 20;

class KilnKillTest : public KilnProgramFixture {
protected:
    // A staged file of `bytes`, each MiB telling which file and which MiB it is.
    void StageBig(const std::string& relative, std::uintmax_t bytes) {
        const fs::path path = program_ / "Backup" / relative;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        std::string block(1 << 20, '\0');
        for (std::uintmax_t mib = 0; mib < bytes >> 20; ++mib) {
            const std::string tag = relative + " MiB " + std::to_string(mib) + "\n";
            for (std::size_t i = 0; i < block.size(); ++i)
                block[i] = tag[i % tag.size()];
            out.write(block.data(), std::streamsize(block.size()));
        }
    }
    static std::string Contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::uintmax_t SizeOf(const fs::path& file) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(file, ec);
        return ec ? 0 : size;
    }
};

TEST_F(KilnKillTest, AKillMidBurnLosesNoSessionAndNoStagedFile) {
    Stage("first.avi", "first recording");
    HandOver();
    ASSERT_EQ(Wait(Start()), 0);
    ASSERT_EQ(Sessions(), 1);
    const std::uintmax_t imageBefore = SizeOf(image_);

    for (int i = 1; i <= kBigFiles; ++i)
        StageBig("big" + std::to_string(i) + ".avi", kBigFileBytes);
    HandOver();
    const std::string job = Contents(program_ / "cdlist.dat");

    // Killed once the new session's data is on its way into the image.
    const pid_t kiln = Start();
    bool writing = false;
    for (int i = 0; i < 120000 && !writing && Running(kiln); ++i) {
        writing = SizeOf(image_) > imageBefore + (8u << 20);
        if (!writing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(writing) << "kiln ended before it wrote";
    ::kill(kiln, SIGKILL);
    EXPECT_EQ(Wait(kiln), 128 + SIGKILL);
    ASSERT_LT(SizeOf(image_), imageBefore + kBigFiles * kBigFileBytes) << "the burn was over";

    // The disc reads as before: its one session, with its file.
    EXPECT_EQ(Sessions(), 1);
    EXPECT_EQ(ImageFiles(), std::vector<std::string>{"'/Backup/first.avi'"});
    EXPECT_EQ(ImageFile("/Backup/first.avi"), "first recording");
    // Nothing staged went, and the job is as the client wrote it.
    for (int i = 1; i <= kBigFiles; ++i)
        EXPECT_EQ(SizeOf(program_ / "Backup" / ("big" + std::to_string(i) + ".avi")), kBigFileBytes) << i;
    EXPECT_EQ(Contents(program_ / "cdlist.dat"), job);

    // The next kiln burns the job onto the disc as its second session.
    ASSERT_EQ(Wait(Start()), 0);
    EXPECT_EQ(Sessions(), 2);
    EXPECT_EQ(ImageFiles(), (std::vector<std::string>{"'/Backup/big1.avi'", "'/Backup/big2.avi'",
                                                      "'/Backup/big3.avi'", "'/Backup/first.avi'"}));
    EXPECT_EQ(ImageFile("/Backup/first.avi"), "first recording");
    const std::string big2 = ImageFile("/Backup/big2.avi");
    EXPECT_EQ(big2.size(), kBigFileBytes);
    EXPECT_EQ(big2.substr(0, 15), "big2.avi MiB 0\n");
    for (int i = 1; i <= kBigFiles; ++i)
        EXPECT_FALSE(fs::exists(program_ / "Backup" / ("big" + std::to_string(i) + ".avi"))) << i;
}

} // namespace
