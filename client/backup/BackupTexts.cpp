#include "backup/BackupTexts.h"

QString BackupTexts::LiveStarted(const QStringList& includedFullNames) {
    QString text;
    for (const QString& name : includedFullNames)
        text += name + QStringLiteral(".avi \r\n");
    return text + kRule + QStringLiteral("Saving...\r\n");
}

QString BackupTexts::StartFailed(bool cannotCreate) {
    QString text = QStringLiteral("Starting...\r\n");
    if (cannotCreate)
        text += QStringLiteral("Cannot create saving file(s)...\r\n");
    return text + kRule + QStringLiteral("Start fail...\r\n");
}

QString BackupTexts::LiveStopped(const QStringList& includedFullNames, bool stopped, int reason) {
    // After a failure (a full disk, a folder gone) the files hold only what came before it.
    const bool done = stopped && reason != 4;
    QString text;
    for (const QString& name : includedFullNames)
        text += name + (done ? QStringLiteral(".avi.....done \r\n") : QStringLiteral(".avi \r\n"));
    text += kRule + (stopped ? QStringLiteral("Stopped...\r\n") : QStringLiteral("Stop fail...\r\n"));
    if (reason == 4)
        text += QStringLiteral("\r\nBackup fail!!!");
    return text;
}

QString BackupTexts::SearchStarted(const QStringList& names) {
    QString text;
    for (const QString& name : names)
        text += name + QStringLiteral("\r\n");
    return text + kRule + QStringLiteral("Saving...\r\n");
}

QString BackupTexts::ChannelDone(bool saved, int camera) {
    return saved ? QStringLiteral("Channel %1 backups successfully...\r\n").arg(camera)
                 : QStringLiteral("Channel %1 has no data record...\r\n").arg(camera);
}

QString BackupTexts::SearchCompleted() {
    return QStringLiteral("\r\n Backup successfully completed...\r\n");
}

QString BackupTexts::SearchStopped() {
    return QStringLiteral("\r\nStopped...\r\n");
}

QString BackupTexts::ForDisplay(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}
