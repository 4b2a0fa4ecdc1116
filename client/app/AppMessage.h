#pragma once

#include "app/MessageIds.h"

#include <QEvent>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// A heap block handed over with a message. The message owns it until a handler takes it, so a
// message that nobody handles (its receiver gone, its id unmapped, its target absent) still frees
// the block.
class MessagePayload {
public:
    virtual ~MessagePayload() = default;
};

template <class T> class PayloadOf final : public MessagePayload {
public:
    template <class... Args> explicit PayloadOf(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
};

template <class T, class... Args> std::unique_ptr<MessagePayload> MakePayload(Args&&... args) {
    return std::make_unique<PayloadOf<T>>(std::forward<Args>(args)...);
}

// A call queued to a receiver's thread (PostCall), run by the receiver's message map. Our own
// event rather than Qt's queued invocation, so the hand-over can be announced to the race
// detector like a message's.
class QueuedCall final : public QEvent {
public:
    explicit QueuedCall(std::function<void()> call);
    static QEvent::Type EventType();
    void Run() { m_call(); }

private:
    std::function<void()> m_call;
};

// One posted message of the client's catalogue: its number and its two parameters. lParam may
// carry the address of a longer-lived buffer (the shared frame packet, a point kept in the
// sender); such buffers are never owned by the message.
class AppMessage final : public QEvent {
public:
    AppMessage(unsigned id, std::uintptr_t wParam, std::intptr_t lParam,
               std::unique_ptr<MessagePayload> payload = nullptr);

    static QEvent::Type EventType();

    unsigned Id() const { return m_id; }
    std::uintptr_t WParam() const { return m_wParam; }
    std::intptr_t LParam() const { return m_lParam; }
    template <class T> T* LParamAs() const { return reinterpret_cast<T*>(m_lParam); }

    bool HasPayload() const { return m_payload != nullptr; }

    // Moves the heap block's value out of the message and frees the block; empty when there is none or it is
    // of another type.
    template <class T> std::optional<T> TakePayload() {
        auto* typed = dynamic_cast<PayloadOf<T>*>(m_payload.get());
        if (!typed)
            return std::nullopt;
        std::optional<T> value(std::move(typed->value));
        m_payload.reset();
        return value;
    }
    template <class T> T* PeekPayload() const {
        auto* typed = dynamic_cast<PayloadOf<T>*>(m_payload.get());
        return typed ? &typed->value : nullptr;
    }

private:
    unsigned m_id;
    std::uintptr_t m_wParam;
    std::intptr_t m_lParam;
    std::unique_ptr<MessagePayload> m_payload;
};
