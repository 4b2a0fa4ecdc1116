#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <span>

// The setup records as received from recorders, kept before each save in
// Configuration/SetupBackups/ so a bad save can be undone by hand: one file per recorder and time,
// named "<recorder>-<yyyyMMdd-HHmmss-zzz>.rec" (the recorder's name reduced to letters, digits,
// '-' and '_'), the newest kKept of each recorder kept. The files hold the recorder's own format,
// account passwords included, so they are readable by the user alone.
namespace SetupBackups {

constexpr int kKept = 20;

QString Folder();
// The file name's recorder part for a recorder's name.
QString RecorderPart(const QString& recorderName);
// Writes the record and removes the recorder's oldest files beyond kKept; the path, or an empty
// string when it could not be written.
QString Keep(const QString& recorderName, std::span<const std::uint8_t> record,
             const QDateTime& at = QDateTime::currentDateTime());

} // namespace SetupBackups
