/*
 * Gives QSettings a reader and a writer for line-based settings text. Both work on one flat map
 * whose keys join group path and key name with '/': reading fills it line by line, writing sorts
 * it back under headers. Comments never enter the map, so a rewritten file no longer has them.
 */
#include "KilnIniFormat.h"

#include <QIODevice>
#include <QMap>
#include <QStringList>

namespace {

bool ReadIni(QIODevice& device, QSettings::SettingsMap& map) {
    QString group;
    const QStringList lines = QString::fromUtf8(device.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c". A key repeated within
        // a group keeps its last value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        map.insert(group.isEmpty() ? key : group + QLatin1Char('/') + key, line.mid(eq + 1).trimmed());
    }
    return true;
}

bool WriteIni(QIODevice& device, const QSettings::SettingsMap& map) {
    QMap<QString, QStringList> groups;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The last slash splits, so "KMS4/SETTINGS/RunningPath" goes under "KMS4/SETTINGS" as
        // "RunningPath".
        const qsizetype slash = it.key().lastIndexOf(QLatin1Char('/'));
        const QString group = slash < 0 ? QString() : it.key().left(slash);
        const QString key = slash < 0 ? it.key() : it.key().mid(slash + 1);
        QString value = it.value().toString();
        // A line break inside a value would be read back as a separate line.
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
        groups[group].append(key + QLatin1Char('=') + value);
    }
    QByteArray out;
    // QMap iterates in sorted order, so the empty group comes first; written later, its keys would
    // fall under the header before them.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (!out.isEmpty())
            out += '\n';
        if (!it.key().isEmpty())
            out += '[' + it.key().toUtf8() + "]\n";
        for (const QString& line : it.value())
            out += line.toUtf8() + '\n';
    }
    return device.write(out) == out.size();
}

} // namespace

QSettings::Format KilnIniFormat::Format() {
    // The static registers the format once, as each registerFormat call would use up another of
    // Qt's limited custom formats.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), ReadIni, WriteIni, Qt::CaseSensitive);
    return format;
}
