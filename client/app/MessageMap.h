#pragma once

#include "app/AppMessage.h"

#include <functional>
#include <unordered_map>

class QEvent;

// A receiver's table from message number to handler. Filled while the receiver is built, before
// any message can arrive, and only read afterwards, so it needs no lock.
class MessageMap {
public:
    using Handler = std::function<void(AppMessage&)>;

    void On(unsigned id, Handler handler) { m_handlers[id] = std::move(handler); }

    // Runs the handler of a message. False when the event is not one of ours or its number has
    // no handler here; the message (and any heap block it still holds) is then freed unread.
    bool Dispatch(QEvent* event) const;

private:
    std::unordered_map<unsigned, Handler> m_handlers;
};
