#include "app/CMessageThread.h"

#include "app/HappensBefore.h"

#include <QCoreApplication>

class CMessageThread::MessageReceiver final : public QObject {
public:
    explicit MessageReceiver(const MessageMap& map) : m_map(map) {}
    bool event(QEvent* e) override { return m_map.Dispatch(e) || QObject::event(e); }

private:
    const MessageMap& m_map;
};

CMessageThread::CMessageThread(const QString& name)
    : m_receiver(std::make_unique<MessageReceiver>(m_messages)) {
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
        quit();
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
