/*
 * Creates the log folder when an object is constructed and records whether that worked. Failures
 * go to one process-wide reporter, or to Qt's warning log while none is set.
 */
#include "CLogHome.h"

#include "KilnFolder.h"

#include <QDebug>
#include <QDir>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace {
std::mutex g_reporterLock;
CLogHome::Reporter g_reporter;

void Report(const QString& text, const QString& caption) {
    CLogHome::Reporter reporter;
    {
        // The reporter is copied under the lock and called after its release, so a callback that
        // itself calls SetReporter does not deadlock.
        std::lock_guard<std::mutex> lock(g_reporterLock);
        reporter = g_reporter;
    }
    if (reporter)
        reporter(text, caption);
    else
        qWarning().noquote() << caption << ":" << text;
}
} // namespace

void CLogHome::SetReporter(Reporter reporter) {
    std::lock_guard<std::mutex> lock(g_reporterLock);
    g_reporter = std::move(reporter);
}

CLogHome::CLogHome() : folder_(QDir(KilnFolder::Path()).filePath(QStringLiteral("Logs"))) {
    const QByteArray path = QFile::encodeName(folder_);
    if (::mkdir(path.constData(), 0777) == 0 || errno == EEXIST)
        return;
    // errno is saved first, because the calls below may change it.
    const int code = errno;
    ok_ = false;
    Report(QString::fromLocal8Bit(std::strerror(code)), QStringLiteral("Error: %1").arg(unsigned(code)));
    Report(QStringLiteral("Creating log home direcotry %1 failed!").arg(folder_), QStringLiteral("Error"));
}
