#include "app/CSplashThread.h"

#include "app/CDialogSplash.h"
#include "app/MessagePosting.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSemaphore>
#include <QTimer>
#include <QWindow>
#include <memory>

namespace {
constexpr int kThreadTimeoutMs = 5000; // a hang guard only
} // namespace

CSplashThread::CSplashThread(int bitmapId) : CMessageThread(QStringLiteral("Splash")), m_bitmapId(bitmapId) {
    Messages().On(WM_SPLASH_PROGRESS, [this](AppMessage& m) {
        // The window lives on the user-interface thread; it takes the step there.
        PostToWindow(m_window, WM_SPLASH_PROGRESS, m.WParam());
    });
}

CSplashThread::~CSplashThread() {
    CloseSplash();
    // The thread has ended; Stop says so to the race detector before the object goes.
    Stop();
}

int CSplashThread::PauseLength(int milliseconds) {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ? 0 : milliseconds;
}

void CSplashThread::Pause(int milliseconds) {
    const int length = PauseLength(milliseconds);
    if (length <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(length, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

bool CSplashThread::Start() {
    if (m_window)
        return true;
    m_window = new CDialogSplash();
    if (!m_window->Create()) {
        delete m_window;
        m_window = nullptr;
        return false;
    }
    m_window->show();
    m_window->raise();
    // Wait for the window to be on the screen so the first steps can be seen.
    for (int i = 0; i < 50 && m_window->windowHandle() && !m_window->windowHandle()->isExposed(); ++i)
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers, 20);
    start();
    return true;
}

bool CSplashThread::WaitForThread(int timeoutMs) {
    if (!isRunning())
        return false;
    // Messages from one sender arrive in order, so when this marker is handled every step
    // posted before it has been handed on.
    auto handled = std::make_shared<QSemaphore>();
    PostCall(Receiver(), [handled] { handled->release(); });
    return handled->tryAcquire(1, timeoutMs);
}

void CSplashThread::Pump() {
    if (!m_window)
        return;
    WaitForThread(kThreadTimeoutMs);
    QCoreApplication::sendPostedEvents(m_window, AppMessage::EventType());
    m_window->repaint();
}

int CSplashThread::CloseSplash() {
    if (isRunning()) {
        PostCall(Receiver(), [this] { exit(0); });
        if (!wait(kThreadTimeoutMs))
            Stop();
    }
    if (!m_window)
        return 0;
    QCoreApplication::sendPostedEvents(m_window, AppMessage::EventType());
    const int position = m_window->Position();
    m_window->AllowClose();
    m_window->close();
    delete m_window;
    m_window = nullptr;
    return position;
}
