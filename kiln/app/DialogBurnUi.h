#pragma once
// The burn window as the burn worker sees it: every call is posted to the dialog on the
// user-interface thread. The two questions wait for their answer; closing the channel answers
// every open and later question with Cancel, so the worker never waits on a window that is gone.
//
// Called from the burn worker; Close() and the answers come from the user-interface thread. The
// answer state is guarded by lock_.

#include "BurnUi.h"

#include <condition_variable>
#include <mutex>

class CBurnDialog;

class DialogBurnUi : public BurnUi {
public:
    explicit DialogBurnUi(CBurnDialog* dialog) : dialog_(dialog) {}

    void AppendLog(const QString& text) override;
    void ClearLog() override;
    void SetProgressRange(int low, int high) override;
    void SetProgress(int position) override;
    void SetButtons(bool abortEnabled, bool okEnabled) override;
    void ShowBurnWindow() override;
    bool PromptRetry(const QString& text) override;
    void ShowMessage(const QString& text) override;

    void Close();

private:
    bool Ask(bool retryCancel, const QString& text);

    CBurnDialog* dialog_;
    std::mutex lock_;
    std::condition_variable answered_;
    bool closed_ = false;
    unsigned serial_ = 0;       // question being asked
    unsigned answerSerial_ = 0; // question last answered
    bool answer_ = false;
};
