// Test entry point for suites that need a Qt event loop or widgets: the QApplication must exist
// before any test body runs, and it must be the only one in the process.
#include "UnhandledMessageCheck.h"

#include <QApplication>
#include <QLoggingCategory>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>

namespace {
constexpr char kUnhandledCategory[] = "ubo.messages.unhandled";

QtMessageHandler g_previous = nullptr;
std::mutex g_lock;
QStringList* g_captured = nullptr; // guarded by g_lock

// A message without a handler is a sender and a receiver that disagree: the running test fails,
// whichever thread the receiver runs on.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category && std::strcmp(context.category, kUnhandledCategory) == 0) {
        std::lock_guard lock(g_lock);
        if (g_captured)
            g_captured->push_back(text);
        else
            ADD_FAILURE() << text.toStdString();
        return;
    }
    if (g_previous)
        g_previous(type, context, text);
}
} // namespace

CapturedUnhandledMessages::CapturedUnhandledMessages() {
    std::lock_guard lock(g_lock);
    g_captured = new QStringList;
}

CapturedUnhandledMessages::~CapturedUnhandledMessages() {
    std::lock_guard lock(g_lock);
    delete g_captured;
    g_captured = nullptr;
}

QStringList CapturedUnhandledMessages::Reports() const {
    std::lock_guard lock(g_lock);
    return g_captured ? *g_captured : QStringList();
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(
        QStringLiteral("%1.warning=true").arg(QLatin1String(kUnhandledCategory)));
    g_previous = qInstallMessageHandler(&OnQtMessage);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
