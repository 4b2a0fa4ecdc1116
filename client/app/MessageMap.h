#pragma once

#include "app/AppMessage.h"

#include <QLoggingCategory>
#include <functional>
#include <unordered_map>

class QEvent;
class QObject;

// Reports of catalogue messages that reached a receiver without a handler for them: a sender and
// a receiver that disagree, which would otherwise vanish without a trace. The category is on in
// debug builds and off in release builds, where such a message is dropped quietly; the test
// suites turn it on and fail on every report.
Q_DECLARE_LOGGING_CATEGORY(lcUnhandledMessages)

// A receiver's table from message number to handler. Filled while the receiver is built, before
// any message can arrive, and only read afterwards, so it needs no lock.
class MessageMap {
public:
    using Handler = std::function<void(AppMessage&)>;

    void On(unsigned id, Handler handler) { m_handlers[id] = std::move(handler); }

    // Runs the handler of a message for `receiver`. False when the event is not one of ours or its
    // number has no handler here; the message (and any heap block it still holds) is then freed
    // unread, and a catalogue message is reported under lcUnhandledMessages with the receiver's
    // class.
    bool Dispatch(QEvent* event, const QObject& receiver) const;

private:
    std::unordered_map<unsigned, Handler> m_handlers;
};
