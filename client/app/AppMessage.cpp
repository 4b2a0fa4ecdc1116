#include "app/AppMessage.h"

std::string_view MessageName(unsigned id) {
    switch (id) {
#define UBO_MESSAGE_NAME(name, value)                                                                        \
    case value:                                                                                              \
        return #name;
        UBO_MESSAGE_CATALOGUE(UBO_MESSAGE_NAME)
#undef UBO_MESSAGE_NAME
    case WM_DVR_NOTIFY:
        return "WM_DVR_NOTIFY";
    }
    return {};
}

AppMessage::AppMessage(unsigned id, std::uintptr_t wParam, std::intptr_t lParam,
                       std::unique_ptr<MessagePayload> payload)
    : QEvent(EventType()), m_id(id), m_wParam(wParam), m_lParam(lParam), m_payload(std::move(payload)) {}

QEvent::Type AppMessage::EventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QueuedCall::QueuedCall(std::function<void()> call) : QEvent(EventType()), m_call(std::move(call)) {}

QEvent::Type QueuedCall::EventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
