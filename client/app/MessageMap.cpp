#include "app/MessageMap.h"

#include "app/HappensBefore.h"

bool MessageMap::Dispatch(QEvent* event) const {
    AnnounceTakeOver(event);
    if (event->type() != AppMessage::EventType())
        return false;
    auto* message = static_cast<AppMessage*>(event);
    const auto it = m_handlers.find(message->Id());
    if (it == m_handlers.end())
        return false;
    it->second(*message);
    return true;
}
