#include "app/MessagePosting.h"

#include "app/CMessageThread.h"
#include "app/HappensBefore.h"

#include <QCoreApplication>

void PostToWindow(QObject* window, unsigned id, std::uintptr_t wParam, std::intptr_t lParam,
                  std::unique_ptr<MessagePayload> payload) {
    if (!window)
        return;
    auto* message = new AppMessage(id, wParam, lParam, std::move(payload));
    AnnounceHandOver(message);
    QCoreApplication::postEvent(window, message);
}

void PostToThread(CMessageThread* thread, unsigned id, std::uintptr_t wParam, std::intptr_t lParam,
                  std::unique_ptr<MessagePayload> payload) {
    if (!thread)
        return;
    auto* message = new AppMessage(id, wParam, lParam, std::move(payload));
    AnnounceHandOver(message);
    QCoreApplication::postEvent(thread->Receiver(), message);
}

void PostCall(QObject* context, std::function<void()> call) {
    if (!context)
        return;
    auto* queued = new QueuedCall(std::move(call));
    AnnounceHandOver(queued);
    QCoreApplication::postEvent(context, queued);
}
