// The backups' names, texts and disc hand-off as plain logic.
#include "DiscJobFile.h"
#include "app/ProgramFolder.h"
#include "backup/BackupNames.h"
#include "backup/BackupTexts.h"
#include "backup/DiscHandOff.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

_sDVR_DTIME At(int day, int month, int year, int hour, int minute, int second) {
    _sDVR_DTIME t{};
    t.day = static_cast<std::uint8_t>(day);
    t.month = static_cast<std::uint8_t>(month);
    t.year = static_cast<std::uint16_t>(year);
    t.hour = static_cast<std::uint8_t>(hour);
    t.minute = static_cast<std::uint8_t>(minute);
    t.second = static_cast<std::uint8_t>(second);
    return t;
}

TEST(BackupNames, RecorderNamesThatCannotStandInAFileNameAreMadeSafe) {
    // Each character that can't stand in a file name becomes one underscore, so lengths in
    // characters stay the same. A dot is replaced just when it comes first: in "../etc" the first
    // dot and the slash turn into underscores and the second dot stays, giving "_._etc". Non-ASCII
    // letters, spaces and the percent sign pass through unchanged.
    const std::pair<const char*, const char*> kCases[] = {
        {"Shop", "Shop"},       {"../etc", "_._etc"},      {"a/b\\c", "a_b_c"},
        {".hidden", "_hidden"}, {"tab\there", "tab_here"}, {"Caf\xc3\xa9 50%", "Caf\xc3\xa9 50%"},
    };
    for (const auto& [name, safe] : kCases)
        EXPECT_EQ(BackupNames::FileSafe(QString::fromUtf8(name)), QString::fromUtf8(safe)) << name;
    const _sDVR_DTIME t = At(14, 12, 2005, 9, 30, 5);
    // The time is written as day, month, year, hour, minute and second with zero padding, so 14
    // December 2005 9:30:05 becomes 14122005093005. The live name carries no extension, while the
    // search name below has two times and ends in ".avi".
    EXPECT_EQ(BackupNames::LiveFileName(QStringLiteral("Shop"), t, 3),
              QStringLiteral("Shop_LV_14122005093005_Camera_3"));
    EXPECT_EQ(BackupNames::SearchFileName(QStringLiteral("Shop"), At(14, 12, 2005, 9, 30, 0),
                                          At(14, 12, 2005, 9, 31, 0), 2),
              QStringLiteral("Shop_BACKUP_14122005093000_14122005093100_Camera_2.avi"));
    // The recorder name goes through the same replacement inside the name builder: the slash of
    // "a/.." becomes an underscore, and its dots stay because they are not at the start.
    EXPECT_EQ(BackupNames::LiveFileName(QStringLiteral("a/.."), t, 1),
              QStringLiteral("a_.._LV_14122005093005_Camera_1"));
}

TEST(BackupNames, LiveEntriesFillTheRecordersCamerasOnlyAndRefuseWhatDoesNotFit) {
    BackupRequest request;
    // A camera is asked for by storing its own index in its slot. Slots 1 and 3 keep the request's
    // default, and their entries must come out as not included.
    request.cameras[0] = 0;
    request.cameras[2] = 2;
    request.includeAudio = 1;
    BackupNames::LiveEntries entries{};
    QStringList full;
    ASSERT_TRUE(BackupNames::FillLive(QStringLiteral("/video"), QStringLiteral("Shop"),
                                      At(14, 12, 2005, 9, 30, 5), 4, request, entries, full));
    // The list has one path for each of the recorder's four cameras, including the two that were
    // not asked for, so it can be indexed by camera.
    ASSERT_EQ(full.size(), 4);
    // Camera numbers in names start at 1, so index 2 is Camera_3.
    EXPECT_EQ(full[2], QStringLiteral("/video/Shop_LV_14122005093005_Camera_3"));
    // The folder was given as "/video"; the entry stores it with a closing slash, so folder and
    // name can be joined directly.
    EXPECT_STREQ(entries[2].folder, "/video/");
    EXPECT_STREQ(entries[2].name, "Shop_LV_14122005093005_Camera_3");
    EXPECT_EQ(entries[2].mark, DVR_BACKUP_MARK);
    const std::uint8_t included[4] = {1, 0, 1, 0};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(entries[c].included, included[c]) << c;
        // The audio flag comes from the request as a whole and is set in the entries of cameras 1
        // and 3 as well, although those are not included.
        EXPECT_EQ(entries[c].includeAudio, 1) << c;
    }
    // The entries start zeroed, so comparing bytes shows that nothing was written past the
    // recorder's four cameras.
    const _sDVR_LIVE_BACKUP_ENTRY zero{};
    for (int c = 4; c < 16; ++c)
        EXPECT_EQ(std::memcmp(&entries[c], &zero, sizeof zero), 0) << c;

    // A folder whose full names would pass 199 characters is refused, and nothing is filled.
    const QString deep = QStringLiteral("/") + QString(170, QLatin1Char('d'));
    // The folder has 171 characters. A slash and "Shop_LV_14122005093005_Camera_1", which has 31,
    // bring the full name to 203, past the limit of 199.
    BackupNames::LiveEntries untouched{};
    QStringList none;
    EXPECT_FALSE(BackupNames::FillLive(deep, QStringLiteral("Shop"), At(14, 12, 2005, 9, 30, 5), 4, request,
                                       untouched, none));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(BackupNames::Check(deep, QStringLiteral("Shop"), true), BackupNames::Fit::FolderTooLong);
    // The same folder fits when the last argument is false, so that argument decides whether the
    // limit refuses it.
    EXPECT_EQ(BackupNames::Check(deep, QStringLiteral("Shop"), false), BackupNames::Fit::Fits);
}

TEST(BackupTexts, StoppedListsTheFilesDoneOnlyWhenTheStopWorkedAndNothingFailed) {
    // The second name holds a percent sign, which must reach the text as it is and not be read as
    // part of a format.
    const QStringList names = {QStringLiteral("/v/A_Camera_1"), QStringLiteral("/v/100%_Camera_3")};
    // The "done" mark needs both a stop that worked (true) and a failure reason of 0. The names
    // come without an extension, and the text adds ".avi".
    EXPECT_EQ(BackupTexts::LiveStopped(names, true, 0),
              QStringLiteral("/v/A_Camera_1.avi.....done \r\n/v/100%_Camera_3.avi.....done \r\n"
                             "----------------------\r\nStopped...\r\n"));
    // A reason other than 0 takes the "done" marks away even though the stop itself worked, and
    // adds the failure line after a blank one, with no line break at its end.
    EXPECT_EQ(BackupTexts::LiveStopped(names, true, 4),
              QStringLiteral("/v/A_Camera_1.avi \r\n/v/100%_Camera_3.avi \r\n"
                             "----------------------\r\nStopped...\r\n\r\nBackup fail!!!"));
    // A failure with its reason (a full disk, the connection lost) says why on a line of its own.
    for (int reason : {3, 4})
        EXPECT_EQ(BackupTexts::LiveStopped(names, true, reason, QStringLiteral("The disk is full.")),
                  QStringLiteral("/v/A_Camera_1.avi \r\n/v/100%_Camera_3.avi \r\n"
                                 "----------------------\r\nStopped...\r\n\r\nBackup fail!!!\r\n"
                                 "The disk is full."))
            << reason;
    // Here nothing failed during the backup, but the stop did not work, so the files are listed
    // without "done" and no failure line follows.
    EXPECT_EQ(
        BackupTexts::LiveStopped(names, false, 0),
        QStringLiteral(
            "/v/A_Camera_1.avi \r\n/v/100%_Camera_3.avi \r\n----------------------\r\nStop fail...\r\n"));
    EXPECT_EQ(
        BackupTexts::StartFailed(true),
        QStringLiteral(
            "Starting...\r\nCannot create saving file(s)...\r\n----------------------\r\nStart fail...\r\n"));
}

// Two backups handed to the burner before it burnt the first: both jobs stay listed, neither
// staging folder is removed while it holds a file, and an empty one goes.
TEST(DiscHandOff, AJobNotBurntYetKeepsItsFolderAndItsPlaceInTheJobFile) {
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    ProgramFolder::SetForTests(program.path());
    // This program ends at once and touches no file, so the staged files stay in place as they
    // would with a burner that has not got to them yet.
    DiscHandOff::SetBurnerForTests(QStringLiteral("/bin/true"));
    // Puts a one-byte file into the folder, which is enough for it to count as holding something
    // to burn. The file is closed when the lambda returns, before the folder is handed off.
    const auto fill = [](const QString& folder) {
        QFile file(QDir(folder).filePath(QStringLiteral("a.avi")));
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    const QString first = DiscHandOff::NewStagingFolder();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_FALSE(DiscHandOff::HandOff(first, DiscHandOff::kLiveDiscFolder)) << "nothing to burn yet";
    EXPECT_FALSE(QFile::exists(QDir(program.path()).filePath(QStringLiteral("cdlist.dat"))));
    ASSERT_TRUE(fill(first));
    EXPECT_TRUE(DiscHandOff::HandOff(first, DiscHandOff::kLiveDiscFolder));

    const QString empty = DiscHandOff::NewStagingFolder();
    // By the time this second folder exists, the empty one must be gone. The first one stays,
    // since it holds a file and a job names it.
    const QString second = DiscHandOff::NewStagingFolder();
    ASSERT_FALSE(empty.isEmpty());
    // The empty folder no job names went (its name may serve the next folder).
    QStringList folders = QDir(DiscHandOff::StagingRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList kept = {QFileInfo(first).fileName(), QFileInfo(second).fileName()};
    // The folders are compared as sorted lists because neither the directory listing nor the
    // generated names promise the order of creation.
    folders.sort();
    kept.sort();
    EXPECT_EQ(folders, kept);
    ASSERT_TRUE(fill(second));
    EXPECT_TRUE(DiscHandOff::HandOff(second, DiscHandOff::kSearchDiscFolder));

    QFile job(QDir(program.path()).filePath(QStringLiteral("cdlist.dat")));
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    const QByteArray bytes = job.readAll();
    // Handing off the second folder rewrote the job file with both records, as the first folder
    // still holds its file. The exact size also keeps the copies below within the bytes read.
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(kDiscJobHeaderSize + 2 * kDiscJobRecordSize));
    const std::pair<QString, std::string> expected[] = {{first, "Live_Backup\\"}, {second, "Backup\\"}};
    for (int r = 0; r < 2; ++r) {
        DiscJobRecordBytes record;
        // Records follow the header without gaps, so record r starts at the header size plus r
        // record sizes. They stand in the order in which the folders were handed off.
        std::memcpy(record.data(), bytes.constData() + kDiscJobHeaderSize + r * kDiscJobRecordSize,
                    record.size());
        const DiscJobRecord decoded = DecodeDiscJobRecord(record);
        EXPECT_EQ(QString::fromStdString(decoded.sourcePath), expected[r].first + QLatin1Char('/'));
        EXPECT_EQ(decoded.discPath, expected[r].second);
    }

    // Once the burner took the first job's file, the next job file leaves it out.
    ASSERT_TRUE(QFile::remove(QDir(first).filePath(QStringLiteral("a.avi"))));
    // The first folder is now empty, so its record goes. The second folder was listed already and
    // must appear once, which leaves the header and a single record.
    ASSERT_EQ(DiscHandOff::WriteDiscJob(second, DiscHandOff::kSearchDiscFolder, true), kDiscJobOk);
    EXPECT_EQ(QFileInfo(job.fileName()).size(), static_cast<qint64>(kDiscJobHeaderSize + kDiscJobRecordSize));
    // Both settings live outside this test's objects and would outlast it, while the temporary
    // folder is deleted on return.
    ProgramFolder::SetForTests(QString());
    DiscHandOff::SetBurnerForTests(QString());
}

} // namespace
