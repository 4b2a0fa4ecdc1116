/*
 * Puts together the progress texts of both backup kinds from file names, flags and error codes.
 * The functions keep no state; each returns a complete text or a piece that the caller appends.
 * Lines end in "\r\n" until ForDisplay turns them into the line breaks the text boxes take.
 */
#include "backup/BackupTexts.h"

#include "qvdvrsdk.h"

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

QString BackupTexts::LiveStopped(const QStringList& includedFullNames, bool stopped, int reason,
                                 const QString& why) {
    // After a failure (a full disk, a folder gone, the connection lost) the files hold only what
    // came before it.
    const bool failed = reason != 0;
    // A file is called done only when the stop succeeded and no failure came before it.
    const bool done = stopped && !failed;
    QString text;
    for (const QString& name : includedFullNames)
        text += name + (done ? QStringLiteral(".avi.....done \r\n") : QStringLiteral(".avi \r\n"));
    // This line tells only whether the stop itself worked. A full disk followed by a clean stop
    // therefore reads "Stopped..." and then "Backup fail!!!".
    text += kRule + (stopped ? QStringLiteral("Stopped...\r\n") : QStringLiteral("Stop fail...\r\n"));
    if (failed)
        text += QStringLiteral("\r\nBackup fail!!!");
    if (failed && !why.isEmpty())
        text += QStringLiteral("\r\n") + why;
    return text;
}

QString BackupTexts::FailureReason(int backupError) {
    switch (backupError) {
    case DVR_BACKUP_ERR_DISK_FULL:
        return QStringLiteral("The disk is full.");
    case DVR_BACKUP_ERR_FOLDER_GONE:
        return QStringLiteral("The saving folder was removed or renamed.");
    case DVR_BACKUP_ERR_WRITE:
        return QStringLiteral("The file could not be written.");
    case DVR_BACKUP_ERR_RECORDER:
        return QStringLiteral("The recorder ended the backup.");
    case DVR_BACKUP_ERR_CONNECTION:
        return kConnectionLost;
    // An unknown code gives an empty text, and LiveStopped then leaves out the line for the
    // reason.
    default:
        return QString();
    }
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
    // Works on a copy, so the window's stored text keeps its "\r\n" and can still be appended to.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}
