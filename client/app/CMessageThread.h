#pragma once

#include "app/MessageMap.h"

#include <QThread>
#include <memory>

// A worker thread with its own message loop and message map: the stand-in for a framework
// user-interface thread that other threads command with posted thread messages. Subclasses fill
// MessageMap() in their constructor; handlers and thread timers then run on the worker thread.
class CMessageThread : public QThread {
    Q_OBJECT
public:
    explicit CMessageThread(const QString& name);
    ~CMessageThread() override;

    // The object that receives this thread's messages; it lives on the worker thread.
    QObject* Receiver() const { return m_receiver.get(); }

    // Asks the message loop to quit once the messages already posted to it are handled, and
    // waits for the thread to end. Messages posted later are freed unread. Safe to call when the
    // thread never started or has ended.
    void Stop();

protected:
    MessageMap& Messages() { return m_messages; }

    // Run on the worker thread before and after its message loop (thread timers start and end
    // here).
    virtual void OnThreadStart() {}
    virtual void OnThreadEnd() {}

private:
    void run() final;

    class MessageReceiver;
    MessageMap m_messages;
    std::unique_ptr<QObject> m_receiver;
};
