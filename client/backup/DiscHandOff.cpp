/*
 * Passes finished backup files to a separate burner program through a job file on disk.
 * NewStagingFolder makes a folder for the files, and once they are written HandOff adds the job to
 * the file and then starts the burner. The job file is the only record of waiting jobs: each write
 * reads it, drops the jobs whose files are gone and writes the rest back with the new one. Paths
 * are compared as text, so both sides go through Clean first.
 */
#include "backup/DiscHandOff.h"

#include "DiscJobFile.h"
#include "KilnLauncher.h"
#include "app/ProgramFolder.h"
#include "files/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <cstring>
#include <vector>

namespace {

// The one place that holds the replacement program, shared by SetBurnerForTests and StartBurner.
// As a local static it is built on first use and does not depend on the start-up order of other
// statics.
QString& BurnerOverride() {
    static QString program;
    return program;
}

QString JobFilePath() {
    return QString::fromStdString(DiscJobFilePath(QFile::encodeName(ProgramFolder::Path()).toStdString()));
}

// Makes the path absolute and drops a trailing slash, so the form stored in a job, which ends in
// one, equals the form of a folder found on disk.
QString Clean(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A file that is absent, cannot be opened or is shorter than its header gives an empty list, so
// the next write starts afresh. An incomplete record at the end is left out.
std::vector<DiscJobRecord> ReadRecords() {
    std::vector<DiscJobRecord> records;
    QFile file(JobFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QByteArray data = file.readAll();
    if (data.size() < static_cast<qsizetype>(kDiscJobHeaderSize))
        return records;
    for (qsizetype at = kDiscJobHeaderSize; at + static_cast<qsizetype>(kDiscJobRecordSize) <= data.size();
         at += kDiscJobRecordSize) {
        DiscJobRecordBytes bytes;
        std::memcpy(bytes.data(), data.constData() + at, bytes.size());
        // A record no writer made (a path without its end) could not be written back, and would
        // keep every later job out of the file.
        if (DiscJobRecord record; TryDecodeDiscJobRecord(bytes, record))
            records.push_back(std::move(record));
    }
    return records;
}

QString SourceOf(const DiscJobRecord& record) {
    return Clean(QFile::decodeName(QByteArray::fromStdString(record.sourcePath)));
}

// A job whose files the burner has not taken yet.
bool Pending(const DiscJobRecord& record) {
    // A job may name a single file or a folder. A folder with no file left at any depth no longer
    // counts as waiting.
    const QFileInfo source(SourceOf(record));
    return source.isFile() || (source.isDir() && DiscHandOff::HoldsFile(source.absoluteFilePath()));
}

} // namespace

QString DiscHandOff::StagingRoot() {
    return QDir(ProgramFolder::Path()).filePath(QStringLiteral("Backup"));
}

// The letters stand where the digits will go, and the 19 characters of the pattern match the 19 of
// the real stamp. A length check on this path therefore gives the same answer as on the folder
// made later.
QString DiscHandOff::NextStagingFolderPattern() {
    return QDir(StagingRoot()).filePath(QStringLiteral("job-yyyyMMdd-hhmmss-zzz-00"));
}

bool DiscHandOff::HoldsFile(const QString& folder) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    return it.hasNext();
}

QString DiscHandOff::NewStagingFolder() {
    QDir root(StagingRoot());
    if (!root.mkpath(QStringLiteral(".")))
        return QString();
    // Folders named by a job are kept even when empty.
    QSet<QString> named;
    for (const DiscJobRecord& record : ReadRecords())
        named.insert(SourceOf(record));
    for (const QFileInfo& entry : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString path = Clean(entry.absoluteFilePath());
        if (!named.contains(path) && !HoldsFile(path))
            QDir(path).removeRecursively();
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    // The two-digit suffix separates jobs made in the same millisecond: 00 is tried first, then
    // 01, up to 99.
    for (int n = 0; n < 100; ++n) {
        const QString name = QStringLiteral("job-%1-%2").arg(stamp).arg(n, 2, 10, QLatin1Char('0'));
        // mkdir fails on a folder that exists, so no two jobs share one.
        if (root.mkdir(name))
            return Clean(root.filePath(name));
    }
    return QString();
}

int DiscHandOff::WriteDiscJob(const QString& sourceFolder, const QString& discPath, bool deleteAfterBurn) {
    const QString source = Clean(sourceFolder);
    std::vector<DiscJobRecord> records;
    // An earlier job for the same folder is left out, so writing it again replaces the job and
    // does not list it twice.
    for (const DiscJobRecord& earlier : ReadRecords())
        if (SourceOf(earlier) != source && Pending(earlier))
            records.push_back(earlier);
    DiscJobRecord job;
    job.include = 1;
    job.deleteAfterBurn = deleteAfterBurn ? 1 : 0;
    job.sourcePath = QFile::encodeName(source + QLatin1Char('/')).toStdString();
    job.discPath = discPath.toStdString();
    records.push_back(job);

    DiscJobHeaderBytes header{};
    std::vector<DiscJobRecordBytes> encoded(records.size());
    // Everything is encoded before the file is touched, so a path that is too long leaves the
    // existing job file as it was.
    if (!EncodeDiscJobHeader(DiscJobHeader{}, header))
        return kDiscJobCannotCreate;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!EncodeDiscJobRecord(records[i], encoded[i]))
            return kDiscJobPathTooLong;
    const bool written = WriteFileAtomically(JobFilePath(), [&](std::FILE* f) {
        if (std::fwrite(header.data(), 1, header.size(), f) != header.size())
            return false;
        for (const DiscJobRecordBytes& record : encoded)
            if (std::fwrite(record.data(), 1, record.size(), f) != record.size())
                return false;
        return true;
    });
    return written ? kDiscJobOk : kDiscJobCannotCreate;
}

bool DiscHandOff::StartBurner() {
    const QString program = BurnerOverride().isEmpty()
                                ? QDir(ProgramFolder::Path()).filePath(QString::fromLatin1(kKilnProgramName))
                                : BurnerOverride();
    // An argument list, never a command line: no shell reads the path.
    return QProcess::startDetached(program, QStringList(), ProgramFolder::Path());
}

void DiscHandOff::SetBurnerForTests(const QString& program) {
    BurnerOverride() = program;
}

bool DiscHandOff::HandOff(const QString& stagingFolder, const QString& discPath) {
    if (stagingFolder.isEmpty() || !HoldsFile(stagingFolder))
        return false;
    // The job has to be on disk before the burner starts, because the burner gets no arguments
    // that could name it.
    WriteDiscJob(stagingFolder, discPath, true);
    return StartBurner();
}
