// The kiln program end to end: the client's job file and start, two burns appended to one image,
// the staging files deleted, and a second kiln ending at once while the first one is busy.
#include "DiscJobFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

class KilnProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = fs::temp_directory_path() / ("kiln-program-" + std::to_string(::getpid()));
        fs::remove_all(program_);
        fs::create_directories(program_ / "Backup");
        fs::copy_file(KILN_BINARY, program_ / "kiln");
        image_ = program_ / "disc.iso";
        Settings(700);
    }
    void TearDown() override { fs::remove_all(program_); }

    void Settings(int capacityMb) {
        std::ofstream(program_ / "kiln.ini")
            << "[drives]\nfiles=stdio:" << image_.string() << "\ncapacity_mb=" << capacityMb << "\n";
    }
    void Stage(const std::string& relative, const std::string& content) {
        fs::create_directories((program_ / "Backup" / relative).parent_path());
        std::ofstream(program_ / "Backup" / relative) << content;
    }
    // What the client does at a search backup's end.
    void HandOver() {
        ASSERT_EQ(WriteDiscJobFile(DiscJobFilePath(program_.string()), (program_ / "Backup").string(),
                                   "Backup\\", true),
                  kDiscJobOk);
        ASSERT_EQ(fs::file_size(program_ / "cdlist.dat"), 778u);
    }
    pid_t Start() {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::chdir(program_.c_str());
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl((program_ / "kiln").c_str(), "kiln", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }
    // Exit code, or -1 when the process did not end within the hang guard.
    static int Wait(pid_t pid, int seconds = 120) {
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    std::vector<std::string> ImageFiles() const {
        auto files =
            Lines(Capture("xorriso -indev 'stdio:" + image_.string() + "' -find / -type f 2>/dev/null"), "'");
        std::sort(files.begin(), files.end());
        return files;
    }
    std::string ImageFile(const std::string& path) const {
        const fs::path out = program_ / "extracted";
        fs::remove(out);
        Capture("xorriso -osirrox on -indev 'stdio:" + image_.string() + "' -extract '" + path + "' '" +
                out.string() + "' 2>/dev/null");
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    int Sessions() const {
        return int(
            Lines(Capture("xorriso -indev 'stdio:" + image_.string() + "' -toc 2>&1"), "ISO session").size());
    }

    fs::path program_;
    fs::path image_;
};

TEST_F(KilnProgramTest, TwoBurnsAppendSessionsAndASecondKilnEndsAtOnce) {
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
    const pid_t second = Start();
    EXPECT_EQ(Wait(second), 0);
    EXPECT_EQ(::kill(first, 0), 0) << "the first kiln is still at work";
    ::kill(first, SIGTERM);
    Wait(first);
    EXPECT_TRUE(fs::exists(program_ / "Backup/d.avi"));
    EXPECT_EQ(Sessions(), 2);
}

} // namespace
