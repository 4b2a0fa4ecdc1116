#include "app/MessageMap.h"

#include "app/HappensBefore.h"

#include <QObject>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#ifdef NDEBUG
Q_LOGGING_CATEGORY(lcUnhandledMessages, "ubo.messages.unhandled", QtCriticalMsg)
#else
Q_LOGGING_CATEGORY(lcUnhandledMessages, "ubo.messages.unhandled", QtWarningMsg)
#endif

namespace {
// The receiver's own class, not the nearest one that declares itself to Qt's meta-object system.
QString ClassName(const QObject& receiver) {
    const char* mangled = typeid(receiver).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}
} // namespace

bool MessageMap::Dispatch(QEvent* event, const QObject& receiver) const {
    AnnounceTakeOver(event);
    if (event->type() == QueuedCall::EventType()) {
        static_cast<QueuedCall*>(event)->Run();
        return true;
    }
    if (event->type() != AppMessage::EventType())
        return false;
    auto* message = static_cast<AppMessage*>(event);
    const auto it = m_handlers.find(message->Id());
    if (it == m_handlers.end()) {
        const std::string_view name = MessageName(message->Id());
        QString receiverName = ClassName(receiver);
        if (!receiver.objectName().isEmpty())
            receiverName += QStringLiteral(" \"%1\"").arg(receiver.objectName());
        qCWarning(lcUnhandledMessages).noquote()
            << QStringLiteral("unhandled message %1 (0x%2) posted to %3")
                   .arg(name.empty() ? QStringLiteral("(not in the catalogue)") : QString::fromLatin1(name),
                        QString::number(message->Id(), 16), receiverName);
        return false;
    }
    it->second(*message);
    return true;
}
