#pragma once
// What the burn procedure needs from its window. Called on the burn worker thread; the dialog's
// implementation posts each call to the user-interface thread, and the two blocking calls wait
// there for the operator's answer.

#include <QString>

class BurnUi {
public:
    virtual ~BurnUi() = default;
    virtual void AppendLog(const QString& text) = 0;
    virtual void ClearLog() = 0;
    virtual void SetProgressRange(int low, int high) = 0;
    virtual void SetProgress(int position) = 0;
    virtual void SetButtons(bool abortEnabled, bool okEnabled) = 0;
    // Top-left corner of the screen, 465 x 217 pixels, top-most, shown.
    virtual void ShowBurnWindow() = 0;
    // Retry/Cancel question, caption "Kiln"; true for Retry. Cancel when the window goes away.
    virtual bool PromptRetry(const QString& text) = 0;
    // A message with an OK button only.
    virtual void ShowMessage(const QString& text) = 0;
};
