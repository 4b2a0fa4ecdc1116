/*
 * Yields the override folder when one is set, otherwise the running executable's directory; a
 * mutex guards the override between threads.
 */
#include "KilnFolder.h"

#include <QCoreApplication>
#include <QMutex>

namespace {
QMutex g_lock;
QString g_override;
} // namespace

QString KilnFolder::Path() {
    {
        QMutexLocker lock(&g_lock);
        if (!g_override.isEmpty())
            return g_override;
    }
    return QCoreApplication::applicationDirPath();
}

void KilnFolder::SetForTests(const QString& folder) {
    QMutexLocker lock(&g_lock);
    g_override = folder;
}
