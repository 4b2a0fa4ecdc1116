#pragma once
// kiln as the client starts it, in a program folder of its own: kiln, cdlist.dat, kiln.ini with an
// image file for its drive, the staging folder "Backup", and a private temporary folder for its
// instance socket. The including target defines KILN_BINARY, the path of the built kiln.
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

inline std::string Capture(const std::string& command) {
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

inline std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

class KilnProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = fs::temp_directory_path() / ("kiln-program-" + std::to_string(::getpid()));
        fs::remove_all(program_);
        fs::create_directories(program_ / "Backup");
        // The instance socket lies in the temporary folder: a private one keeps the test apart
        // from any kiln the developer runs.
        fs::create_directories(program_ / "tmp");
        tmp_ = program_ / "tmp";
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
    // stderr goes to `errors` when given; `program` names a program of the folder, with one
    // argument when `argument` is given.
    pid_t Start(const fs::path& errors = {}, const std::string& program = "kiln",
                const std::string& argument = {}) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::chdir(program_.c_str());
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("TMPDIR", tmp_.c_str(), 1);
            if (!errors.empty() && !std::freopen(errors.c_str(), "w", stderr))
                ::_exit(126);
            const std::string path = (program_ / program).string();
            if (argument.empty())
                ::execl(path.c_str(), program.c_str(), static_cast<char*>(nullptr));
            else
                ::execl(path.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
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

    // Waits (hang guard only) until the file holds `text`.
    static bool WaitForText(const fs::path& file, const std::string& text) {
        for (int i = 0; i < 2400; ++i) {
            std::ifstream in(file);
            std::stringstream ss;
            ss << in.rdbuf();
            if (ss.str().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    static bool Running(pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) == 0;
    }

    fs::path program_;
    fs::path image_;
    fs::path tmp_;
};
