#pragma once
// A private folder for the files a fuzz target writes and reads, made once per process and removed
// when the process ends normally.

#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& FuzzSandbox() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ubo-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return pattern;
    }();
    return folder;
}
