#include "KilnTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace kilntest {

ScratchDir::ScratchDir(const std::string& tag) {
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("kiln-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path ScratchDir::Write(const std::string& relative, const std::string& content) const {
    fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    return file;
}

void RecordingUi::AppendLog(const QString& text) {
    std::lock_guard<std::mutex> lock(lock_);
    all_.append(text);
}

void RecordingUi::ClearLog() {}

void RecordingUi::SetProgress(int position) {
    if (onProgress)
        onProgress(position);
}

void RecordingUi::SetButtons(bool abortEnabled, bool okEnabled) {
    lastAbortEnabled = abortEnabled;
    lastOkEnabled = okEnabled;
}

bool RecordingUi::PromptRetry(const QString& text) {
    prompts.append(text);
    if (answers.empty())
        return false;
    bool retry = answers.front();
    answers.pop_front();
    return retry;
}

void RecordingUi::ShowMessage(const QString& text) {
    messages.append(text);
}

QStringList RecordingUi::AllLog() const {
    std::lock_guard<std::mutex> lock(lock_);
    return all_;
}

std::string RunCapture(const std::string& command) {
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

static std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<std::string> ImageFiles(const fs::path& image) {
    std::istringstream in(
        RunCapture("xorriso -indev " + Quote("stdio:" + image.string()) + " -find / -type f 2>/dev/null"));
    std::vector<std::string> files;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() >= 2 && line.front() == '\'' && line.back() == '\'')
            files.push_back(line.substr(1, line.size() - 2));
    }
    std::sort(files.begin(), files.end());
    return files;
}

int ImageSessions(const fs::path& image) {
    std::istringstream in(RunCapture("xorriso -indev " + Quote("stdio:" + image.string()) + " -toc 2>&1"));
    int sessions = 0;
    std::string line;
    while (std::getline(in, line))
        sessions += line.rfind("ISO session", 0) == 0;
    return sessions;
}

std::string ImageFileContent(const fs::path& image, const std::string& discPath) {
    fs::path out = fs::temp_directory_path() / ("kiln-extract-" + std::to_string(::getpid()));
    fs::remove(out);
    RunCapture("xorriso -osirrox on -indev " + Quote("stdio:" + image.string()) + " -extract " +
               Quote(discPath) + " " + Quote(out.string()) + " 2>/dev/null");
    std::string content = ReadFile(out);
    fs::remove(out);
    return content;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace kilntest
