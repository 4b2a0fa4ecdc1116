#pragma once
// The registry values of a recorder-side installation, kept in kiln.ini under groups named after
// their keys: [KMS4] backup, panic, SUID and [KMS4/SETTINGS] RunningPath. Values are decimal
// text; a missing value reads as the empty text, which counts as 0. Failures are silent.
//
// Used from the user-interface thread (Abort, OK) and from the burn worker (prompt answers,
// burn results); every call opens the file afresh under one lock, so the writers never mix.

#include <QMutex>
#include <QString>

class KilnRegistry {
public:
    static constexpr const char* kKms4 = "KMS4";
    static constexpr const char* kKms4Settings = "KMS4/SETTINGS";

    explicit KilnRegistry(QString iniPath);

    QString Read(const QString& key, const QString& value) const;
    int ReadInt(const QString& key, const QString& value) const;
    void Write(const QString& key, const QString& value, const QString& text);

    QString Backup() const { return Read(kKms4, QStringLiteral("backup")); }
    int Panic() const { return ReadInt(kKms4, QStringLiteral("panic")); }
    QString Suid() const { return Read(kKms4, QStringLiteral("SUID")); }
    QString RunningPath() const { return Read(kKms4Settings, QStringLiteral("RunningPath")); }

    // "backup" and "panic" set to "0" (a prompt cancelled, a failed or aborted burn).
    void ResetFlags();
    // "backup" set to "0" when it reads as nonzero, then "panic" set to "0" (Abort, OK, no job).
    void AbortReset();

    const QString& Path() const { return path_; }

private:
    QString path_;
    mutable QMutex lock_;
};
