#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

// The setup records as received from recorders, kept before each save in
// Configuration/SetupBackups/ so a bad save can be undone by hand: one file per recorder and time,
// named "<recorder>-<yyyyMMdd-HHmmss-zzz>.rec" (the recorder's name reduced to letters, digits,
// '-' and '_'), the newest kKept of each recorder kept. The files hold the recorder's own format with
// the account and e-mail passwords blanked: a copy on disk is no place for them, and restoring a
// file by hand means typing the passwords again. They are readable by the user alone all the same.
namespace SetupBackups {

constexpr int kKept = 20;

QString Folder();
// The file name's recorder part for a recorder's name.
QString RecorderPart(const QString& recorderName);
// The record of the model the version code names with every account password and the e-mail
// password cleared; a record of another size comes back empty.
std::vector<std::uint8_t> WithoutSecrets(std::uint32_t versionCode, std::span<const std::uint8_t> record);
// Writes the record and removes the recorder's oldest files beyond kKept; the path, or an empty
// string when it could not be written.
QString Keep(const QString& recorderName, std::span<const std::uint8_t> record,
             const QDateTime& at = QDateTime::currentDateTime());

} // namespace SetupBackups
