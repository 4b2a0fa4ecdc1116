#include "app/MessagePosting.h"

#include "app/CMessageThread.h"

#include <QCoreApplication>

void PostToWindow(QObject* window, unsigned id, std::uint32_t wParam, std::intptr_t lParam,
                  std::unique_ptr<MessagePayload> payload) {
    if (!window)
        return;
    QCoreApplication::postEvent(window, new AppMessage(id, wParam, lParam, std::move(payload)));
}

void PostToThread(CMessageThread* thread, unsigned id, std::uint32_t wParam, std::intptr_t lParam,
                  std::unique_ptr<MessagePayload> payload) {
    if (!thread)
        return;
    QCoreApplication::postEvent(thread->Receiver(), new AppMessage(id, wParam, lParam, std::move(payload)));
}
