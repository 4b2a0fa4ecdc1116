#pragma once

#include "app/AppMessage.h"

#include <functional>

class CMessageThread;
class QObject;

// The two ways a message crosses to its receiver. Posting never blocks; the receiver's map runs
// the handler on the receiver's own thread, in the order the messages were posted by one sender.
// A missing receiver is not an error: the message is dropped and its heap block freed, which is
// how a message for a recorder slot without a connection thread disappears.

// To a window (or dialog) on the user-interface thread.
void PostToWindow(QObject* window, unsigned id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0,
                  std::unique_ptr<MessagePayload> payload = nullptr);

// To a worker thread's message loop.
void PostToThread(CMessageThread* thread, unsigned id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0,
                  std::unique_ptr<MessagePayload> payload = nullptr);

// A call queued to `context`'s thread, in order with the messages posted to it; for requests and
// replies that carry more than a message's two parameters (a clock reading, a reply callback).
// A null context drops the call. The context's message map runs it (MessageMap::Dispatch).
void PostCall(QObject* context, std::function<void()> call);
