/*
 * Reads and writes single text values, opening the settings file anew for each call while holding
 * the lock. The integer reader and the two resets are built on Read and Write, so a reset takes
 * the lock separately for each flag and another thread can see the state between them. The lock is
 * not recursive: none of these may be called with it held.
 */
#include "KilnRegistry.h"

#include "KilnIniFormat.h"

#include <QSettings>

KilnRegistry::KilnRegistry(QString iniPath) : path_(std::move(iniPath)) {}

QString KilnRegistry::Read(const QString& key, const QString& value) const {
    QMutexLocker locker(&lock_);
    QSettings settings(path_, KilnIniFormat::Format());
    return settings.value(key + QLatin1Char('/') + value).toString();
}

int KilnRegistry::ReadInt(const QString& key, const QString& value) const {
    // Decimal text read the way atoi reads it: leading digits count, anything else is 0.
    const QString text = Read(key, value).trimmed();
    qsizetype end = 0;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))
        ++end;
    while (end < text.size() && text[end].isDigit())
        ++end;
    // "12abc" stops at 2 characters and gives 12; a lone "-" or a number too large for int makes
    // toInt return 0.
    return text.left(end).toInt();
}

void KilnRegistry::Write(const QString& key, const QString& value, const QString& text) {
    QMutexLocker locker(&lock_);
    QSettings settings(path_, KilnIniFormat::Format());
    settings.setValue(key + QLatin1Char('/') + value, text);
    settings.sync();
}

void KilnRegistry::ResetFlags() {
    Write(kKms4, QStringLiteral("backup"), QStringLiteral("0"));
    Write(kKms4, QStringLiteral("panic"), QStringLiteral("0"));
}

void KilnRegistry::AbortReset() {
    if (ReadInt(kKms4, QStringLiteral("backup")) != 0)
        Write(kKms4, QStringLiteral("backup"), QStringLiteral("0"));
    Write(kKms4, QStringLiteral("panic"), QStringLiteral("0"));
}
