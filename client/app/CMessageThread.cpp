#include "app/CMessageThread.h"

#include "app/HappensBefore.h"
#include "app/MessagePosting.h"

#include <QCoreApplication>

class CMessageThread::MessageReceiver final : public QObject {
public:
    // Reports name the thread, whose class says whose map lacked the handler.
    MessageReceiver(const MessageMap& map, const QObject& thread) : m_map(map), m_thread(thread) {}
    bool event(QEvent* e) override { return m_map.Dispatch(e, m_thread) || QObject::event(e); }

private:
    const MessageMap& m_map;
    const QObject& m_thread;
};

CMessageThread::CMessageThread(const QString& name)
    : m_receiver(std::make_unique<MessageReceiver>(m_messages, *this)) {
    setObjectName(name);
    m_receiver->moveToThread(this);
}

CMessageThread::~CMessageThread() {
    Stop();
    // Whatever was posted and never handled goes with the receiver's queue.
    QCoreApplication::removePostedEvents(m_receiver.get());
}

void CMessageThread::Stop() {
    if (isRunning()) {
        // The quit request queues behind what was posted before it, so a last request (a
        // disconnect, say) still runs; the thread then ends as soon as its handler returns.
        PostCall(m_receiver.get(), [this] { quit(); });
        wait();
    }
    AnnounceTakeOver(this);
}

void CMessageThread::run() {
    OnThreadStart();
    exec();
    OnThreadEnd();
    AnnounceHandOver(this);
}
