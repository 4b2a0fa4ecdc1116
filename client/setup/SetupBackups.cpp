/*
 * Turns a setup record into a file on disk and prunes the older ones. WithoutSecrets blanks the
 * passwords in a copy, and Keep writes the bytes it is given as they are, so the blanking has to
 * come first. RecorderPart ties a recorder to its files, both when naming a new one and when
 * finding the old.
 */
#include "setup/SetupBackups.h"

#include "app/ProgramFolder.h"
#include "files/AtomicFile.h"
#include "setup/CSetupRecord.h"
#include "setup/UserAccounts.h"

#include <cstring>

#include <QDir>
#include <QFile>

namespace SetupBackups {

QString Folder() {
    return ProgramFolder::Configuration() + QStringLiteral("/SetupBackups");
}

// Other characters are dropped, so "Gate 2/B" becomes "Gate_2B"; a name with nothing left becomes
// "recorder".
QString RecorderPart(const QString& recorderName) {
    QString part;
    for (QChar c : recorderName)
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('_'))
            part += c;
        else if (c == QLatin1Char(' '))
            part += QLatin1Char('_');
    return part.isEmpty() ? QStringLiteral("recorder") : part;
}

std::vector<std::uint8_t> WithoutSecrets(std::uint32_t versionCode, std::span<const std::uint8_t> record) {
    CSetupRecord holder(versionCode);
    if (!holder.Adopt(record))
        return {};
    // The unpacked text fields point into the holder's bytes.
    for (int u = 0; u < CSetupRecord::kUsers; ++u)
        std::memset(UserAccounts::PasswordField(holder.User(u)), 0, UserAccounts::kPasswordBytes);
    std::memset(holder.smtpPassword, 0, CSetupRecord::kSmtpPasswordBytes);
    // The result is a copy, since the holder ends with this function.
    const auto bytes = holder.Bytes();
    return {bytes.begin(), bytes.end()};
}

QString Keep(const QString& recorderName, std::span<const std::uint8_t> record, const QDateTime& at) {
    QDir dir(Folder());
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        return QString();
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString part = RecorderPart(recorderName);
    const QString path = dir.filePath(
        QStringLiteral("%1-%2.rec").arg(part, at.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
    const bool written = WriteFileAtomically(
        path, [&](std::FILE* f) { return std::fwrite(record.data(), 1, record.size(), f) == record.size(); });
    // A failed write returns before the pruning, so it costs no older backup.
    if (!written)
        return QString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The names sort by time within a recorder.
    QStringList mine = dir.entryList({part + QStringLiteral("-*.rec")}, QDir::Files, QDir::Name);
    // The stamp has 19 characters and ".rec" 4: for "Gate" a name of 28 stays, while
    // "Gate-2-<stamp>.rec" with 30 is left out.
    mine.erase(std::remove_if(mine.begin(), mine.end(),
                              [&](const QString& name) {
                                  // "<part>-" followed by the stamp alone: another recorder's name may
                                  // start with this one's.
                                  return name.size() != part.size() + 1 + 19 + 4;
                              }),
               mine.end());
    // The fixed-width stamp puts the oldest name first; the file just written counts towards
    // kKept.
    while (mine.size() > kKept)
        QFile::remove(dir.filePath(mine.takeFirst()));
    return path;
}

} // namespace SetupBackups
