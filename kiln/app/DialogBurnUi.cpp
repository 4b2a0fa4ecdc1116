/*
 * Hands the burn worker's calls to the dialog's event queue, so they run on the dialog's own
 * thread in the order they were made. Log, progress and button updates return at once. PromptRetry
 * and ShowMessage go through Ask, which posts the question and blocks until it is answered or
 * Close() is called. Ask must therefore not be called on the dialog's thread: the posted question
 * could never run there.
 */
#include "DialogBurnUi.h"

#include "CBurnDialog.h"

#include <QMetaObject>

void DialogBurnUi::AppendLog(const QString& text) {
    QMetaObject::invokeMethod(
        dialog_, [d = dialog_, text] { d->AppendLog(text); }, Qt::QueuedConnection);
}

void DialogBurnUi::ClearLog() {
    QMetaObject::invokeMethod(
        dialog_, [d = dialog_] { d->ClearLog(); }, Qt::QueuedConnection);
}

void DialogBurnUi::SetProgressRange(int low, int high) {
    QMetaObject::invokeMethod(
        dialog_, [d = dialog_, low, high] { d->SetProgressRange(low, high); }, Qt::QueuedConnection);
}

void DialogBurnUi::SetProgress(int position) {
    QMetaObject::invokeMethod(
        dialog_, [d = dialog_, position] { d->SetProgress(position); }, Qt::QueuedConnection);
}

void DialogBurnUi::SetButtons(bool abortEnabled, bool okEnabled) {
    QMetaObject::invokeMethod(
        dialog_, [d = dialog_, abortEnabled, okEnabled] { d->SetButtons(abortEnabled, okEnabled); },
        Qt::QueuedConnection);
}

void DialogBurnUi::ShowBurnWindow() {
    QMetaObject::invokeMethod(
        dialog_, [d = dialog_] { d->ShowBurnWindow(); }, Qt::QueuedConnection);
}

bool DialogBurnUi::PromptRetry(const QString& text) {
    return Ask(true, text);
}

void DialogBurnUi::ShowMessage(const QString& text) {
    Ask(false, text);
}

bool DialogBurnUi::Ask(bool retryCancel, const QString& text) {
    unsigned serial = 0;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (closed_)
            return false;
        // The number ties an answer to its question, so one left from an earlier question cannot
        // end this wait.
        serial = ++serial_;
    }
    QMetaObject::invokeMethod(
        dialog_,
        [this, d = dialog_, retryCancel, text, serial] {
            const bool answer = retryCancel ? d->AskRetry(text) : (d->ShowMessage(text), true);
            // Locked only after the operator has answered: Close() may run on this same thread
            // while the question is open.
            std::lock_guard<std::mutex> lock(lock_);
            answerSerial_ = serial;
            answer_ = answer;
            answered_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(lock_);
    answered_.wait(lock, [&] { return closed_ || answerSerial_ == serial; });
    // A close that comes together with an answer wins, and the caller sees Cancel.
    return answerSerial_ == serial && answer_ && !closed_;
}

void DialogBurnUi::Close() {
    std::lock_guard<std::mutex> lock(lock_);
    closed_ = true;
    answered_.notify_all();
}
