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
// claiming any file done. A stop for any reason but the operator's (0) ends a backup that failed:
// it claims no file done either and adds "Backup fail!!!", then `why` on a line of its own.
QString LiveStopped(const QStringList& includedFullNames, bool stopped, int reason, const QString& why = {});

// The sentence that tells the operator why a backup failed, for the recorder library's reasons
// (DVR_BACKUP_ERR_*); empty when it gave none.
QString FailureReason(int backupError);

// Search backup: the file names, then "Saving...".
QString SearchStarted(const QStringList& names);
QString ChannelDone(bool saved, int camera /* 1 to 16 */);
QString SearchCompleted();
QString SearchStopped();
inline const QString kFailedToBackup = QStringLiteral("Failed to backup.");
// Why a live backup ended when its recorder's connection broke.
inline const QString kConnectionLost = QStringLiteral("The connection to the recorder was lost.");

// The progress windows show "\r\n" as line breaks.
QString ForDisplay(const QString& text);

} // namespace BackupTexts
