#include "app/MessageMap.h"

bool MessageMap::Dispatch(QEvent* event) const {
    if (event->type() != AppMessage::EventType())
        return false;
    auto* message = static_cast<AppMessage*>(event);
    const auto it = m_handlers.find(message->Id());
    if (it == m_handlers.end())
        return false;
    it->second(*message);
    return true;
}
