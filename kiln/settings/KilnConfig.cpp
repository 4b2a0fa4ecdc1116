#include "KilnConfig.h"

#include "KilnFolder.h"
#include "KilnIniFormat.h"

#include <QDir>
#include <QFile>
#include <QSettings>

KilnConfig KilnConfig::Load(const QString& iniPath) {
    KilnConfig config;
    QSettings settings(iniPath, KilnIniFormat::Format());
    const QStringList files =
        settings.value(QStringLiteral("drives/files")).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString file : files) {
        file = file.trimmed();
        if (file.startsWith(QLatin1String("stdio:")))
            file = file.mid(6);
        // Only absolute paths: a relative one would depend on where kiln was started from. (Qt
        // counts ":/..." as absolute, a path into its resources; the file system does not.)
        if (file.startsWith(QLatin1Char('/')))
            config.fileDrives.push_back("stdio:" + QFile::encodeName(file).toStdString());
    }
    bool ok = false;
    const int capacity = settings.value(QStringLiteral("drives/capacity_mb")).toString().trimmed().toInt(&ok);
    if (ok && capacity > 0)
        config.capacityMb = capacity;
    config.recorderBackupFolder =
        QFile::encodeName(settings.value(QStringLiteral("recorder/backup_folder")).toString().trimmed())
            .toStdString();
    return config;
}

QString KilnConfig::IniPath() {
    return QDir(KilnFolder::Path()).filePath(QStringLiteral("kiln.ini"));
}
