#pragma once
// Helpers shared by kiln's tests: a scratch folder, a recording stand-in for the burn window,
// and the xorriso checks of burnt images.

#include "BurnUi.h"

#include <QStringList>
#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kilntest {

// A fresh folder under the system's temporary folder, removed again with the object.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag);
    ~ScratchDir();
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }
    // Writes `content` to the file, creating its folders.
    std::filesystem::path Write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path path_;
};

// Records what the procedure shows; prompts are answered from a script (Cancel when it runs out).
class RecordingUi : public BurnUi {
public:
    void AppendLog(const QString& text) override;
    void ClearLog() override;
    void SetProgressRange(int, int) override {}
    void SetProgress(int position) override;
    void SetButtons(bool abortEnabled, bool okEnabled) override;
    void ShowBurnWindow() override { ++shown; }
    bool PromptRetry(const QString& text) override;
    void ShowMessage(const QString& text) override;

    QStringList AllLog() const; // every line appended, clearing or not
    bool Logged(const QString& text) const { return AllLog().contains(text); }

    std::deque<bool> answers; // true = Retry
    QStringList prompts;
    QStringList messages;
    std::function<void(int)> onProgress;
    int shown = 0;
    bool lastAbortEnabled = false;
    bool lastOkEnabled = true;

private:
    mutable std::mutex lock_;
    QStringList all_;
};

std::string RunCapture(const std::string& command);
// Files on the image's last session, as "/Backup/a.avi".
std::vector<std::string> ImageFiles(const std::filesystem::path& image);
int ImageSessions(const std::filesystem::path& image);
// Content of one file of the image's last session; empty when it is not there.
std::string ImageFileContent(const std::filesystem::path& image, const std::string& discPath);
std::string ReadFile(const std::filesystem::path& path);

} // namespace kilntest
