#pragma once

#include <QString>
#include <QStringList>

// The progress texts of live and search backups, as the operator reads them. They grow with the
// number and length of the names; nothing is cut.
namespace BackupTexts {

inline const QString kRule = QStringLiteral("----------------------\r\n");

// Live backup: the files being written, then "Saving...".
QString LiveStarted(const QStringList& includedFullNames);
// A start the recorder library refused.
QString StartFailed(bool cannotCreate);
// After Stop: each file as done, or, when the library could not stop, "Stop fail..." without
// claiming any file done. Reason 4 (the backup failed) claims no file done either and adds
// "Backup fail!!!".
QString LiveStopped(const QStringList& includedFullNames, bool stopped, int reason);

// Search backup: the file names, then "Saving...".
QString SearchStarted(const QStringList& names);
QString ChannelDone(bool saved, int camera /* 1 to 16 */);
QString SearchCompleted();
QString SearchStopped();
inline const QString kFailedToBackup = QStringLiteral("Failed to backup.");

// The progress windows show "\r\n" as line breaks.
QString ForDisplay(const QString& text);

} // namespace BackupTexts
