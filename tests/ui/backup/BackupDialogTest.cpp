// The backup dialog's own checks, without a recorder: the range it starts with, and what OK
// refuses (range, free space through the volumes seam, no camera, names too long) or fills.
#include "BackupTemplates.h"
#include "app/FixedText.h"
#include "backup/CDlgBackup.h"
#include "backup/CheckDrive.h"
#include "connection/ServerListFile.h"
#include "controls/CMessageBox.h"
#include "settings/LocalSettings.h"
#include "volumes/Volumes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The range must stay within one day. From 23:59:30 a minute forward would end at 00:00:30 the
// next day, so the range is the minute before instead, 23:58:30 to 23:59:30. The 10:59:10 row
// checks the carry into the next hour.
TEST(BackupRange, AMinuteFromTheSearchTimeOrTheMinuteBeforeItAtTheDaysEnd) {
    const struct {
        QTime at, start, end;
    } kCases[] = {
        {QTime(9, 30, 0), QTime(9, 30, 0), QTime(9, 31, 0)},
        {QTime(10, 59, 10), QTime(10, 59, 10), QTime(11, 0, 10)},
        {QTime(23, 59, 30), QTime(23, 58, 30), QTime(23, 59, 30)},
    };
    const QDate day(2005, 12, 14);
    for (const auto& c : kCases) {
        const auto [start, end] = CDlgBackup::InitialRange(QDateTime(day, c.at));
        EXPECT_EQ(start, QDateTime(day, c.start)) << c.at.toString().toStdString();
        EXPECT_EQ(end, QDateTime(day, c.end)) << c.at.toString().toStdString();
    }
}

// Owns the settings, recorder entry and request that the dialogs work on. The dialogs are locals
// of the tests, so they are gone before these members are.
class BackupDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        SetSavingFolder(settings, folder.path());
        SetField(entry.name, QStringLiteral("Shop"));
        entry.cameraCount = 8;
        entry.sdkHandle = 7;
        CMessageBox::SetResponderForTests([this](const QString& text, const QString&) {
            shown.push_back(text);
            return QMessageBox::Ok;
        });
    }
    // The volume declarations live outside the fixture, so they are withdrawn here, or the next
    // test would still see a made-up amount of free space.
    void TearDown() override {
        CMessageBox::SetResponderForTests({});
        Volumes::DeclareFreeBytesForTests(QString(), 0);
        Volumes::DeclareOpticalForTests(QString());
    }

    // Everything is set before show. The request and settings are passed by address: OK fills the
    // test's own request, and a later change to the settings reaches the open dialog. The initial
    // time gives a range of 9:30:05 to 9:31:05.
    std::unique_ptr<CDlgBackup> Open(int mode) {
        auto dialog = std::make_unique<CDlgBackup>();
        dialog->SetRecorder(entry);
        dialog->SetRequest(&request);
        dialog->SetMode(mode);
        dialog->SetWorkingSettings(&settings);
        dialog->SetInitialTime(QDateTime(QDate(2005, 12, 14), QTime(9, 30, 5)));
        dialog->show();
        return dialog;
    }
    // Cameras count from 1 here and the box ids follow one another, so camera 5 is
    // IDC_BACKUP_CAMERA1 + 4.
    static void Tick(CDlgBackup& dialog, int camera) {
        dialog.Get<QCheckBox>(IDC_BACKUP_CAMERA1 + camera - 1)->click();
    }
    static void PressOk(CDlgBackup& dialog) { dialog.Get<QAbstractButton>(IDC_BACKUP_OK)->click(); }

    QTemporaryDir folder;
    LocalSettings settings = DefaultLocalSettings();
    RecorderEntry entry = NewRecorderEntry();
    BackupRequest request;
    std::vector<QString> shown;
};

TEST_F(BackupDialogTest, OkRefusesWhatCannotBeBackedUpAndKeepsTheDialogOpen) {
    const QString noSpace = QStringLiteral("There is not enough disk space to properly complete the "
                                           "operation.\nBackup function requires at least "
                                           "30MB free space.\nChoose another destination partition or delete "
                                           "files on your hard disk, and then try "
                                           "again.");
    struct Case {
        const char* what;
        // Runs on the open dialog just before OK is pressed.
        std::function<void(CDlgBackup&)> arrange;
        QString refusal; // empty: OK closes the dialog
    };
    const Case kCases[] = {
        {"start equals end",
         [](CDlgBackup& d) {
             // A camera is ticked so that the missing choice cannot be the reason for the refusal.
             // Copying the start time makes both ends 9:30:05 on the same day, which is refused as
             // well as a reversed range would be.
             Tick(d, 1);
             d.Get<QDateTimeEdit>(IDC_BACKUP_END_TIME)
                 ->setTime(d.Get<QDateTimeEdit>(IDC_BACKUP_START_TIME)->time());
         },
         QStringLiteral("The Start time must preceed the End time.")},
        {"exactly 30 MB free",
         [this](CDlgBackup& d) {
             // The limit itself is enough; the next case, one byte below it, is refused.
             Volumes::DeclareFreeBytesForTests(folder.path(), kBackupMinimumFree);
             Tick(d, 1);
         },
         QString()},
        {"one byte less",
         [this](CDlgBackup& d) {
             Volumes::DeclareFreeBytesForTests(folder.path(), kBackupMinimumFree - 1);
             Tick(d, 1);
         },
         noSpace},
        {"a disc drive with no space to read",
         [this](CDlgBackup& d) {
             // An optical drive is let through even with 0 bytes reported, so the free-space limit
             // is not applied to it.
             Volumes::DeclareOpticalForTests(folder.path());
             Volumes::DeclareFreeBytesForTests(folder.path(), 0);
             Tick(d, 1);
         },
         QString()},
        {"no camera", [](CDlgBackup&) {}, QStringLiteral("Please select the camera(s) for backup.")},
        {"a folder too long for the names",
         [this](CDlgBackup& d) {
             // Changed after the dialog has opened, so the refusal shows that the folder is read
             // again from the settings. The slash and 150 letters add 151 characters to the
             // temporary path.
             SetSavingFolder(settings, folder.path() + QLatin1Char('/') + QString(150, QLatin1Char('x')));
             Tick(d, 1);
         },
         QStringLiteral(
             "The destination folder's path is too long for the backup files.\nChoose a folder with a "
             "shorter path, and then try again.")},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        // The long-folder case changes the shared settings, so each case sets the plain folder
        // again.
        SetSavingFolder(settings, folder.path());
        auto dialog =
            Open(c.what == std::string("a folder too long for the names") ? CDlgBackup::kLiveMode
                                                                          : CDlgBackup::kSearchMode);
        c.arrange(*dialog);
        PressOk(*dialog);
        if (c.refusal.isEmpty()) {
            // The streamed part is evaluated only when the check fails, that is when the list has
            // an entry, so front() is not called on an empty list.
            EXPECT_TRUE(shown.empty()) << shown.front().toStdString();
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], c.refusal);
            EXPECT_TRUE(dialog->isVisible());
        }
        // Withdrawn after each case, so a declared size or optical drive does not decide the next
        // one.
        Volumes::DeclareFreeBytesForTests(QString(), 0);
        Volumes::DeclareOpticalForTests(QString());
    }
}

TEST_F(BackupDialogTest, TwoBoxesOfAnEightCameraRecorderFillTheRequest) {
    auto dialog = Open(CDlgBackup::kSearchMode);
    for (int i = 9; i <= 16; ++i)
        EXPECT_FALSE(dialog->Control(IDC_BACKUP_CAMERA1 + i - 1)->isEnabled()) << i;
    Tick(*dialog, 2);
    Tick(*dialog, 5);
    dialog->Get<QCheckBox>(IDC_BACKUP_AUDIO)->click();
    PressOk(*dialog);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    // A chosen camera holds its zero-based number in its own slot and the others hold -1: camera 2
    // gives 1 at index 1, camera 5 gives 4 at index 4.
    const std::int32_t expected[16] = {-1, 1, -1, -1, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(request.cameras[i], expected[i]) << i;
    EXPECT_EQ(request.includeAudio, 1);
    EXPECT_EQ(request.handle, 7u);
    EXPECT_EQ(request.start.hour, 9);
    EXPECT_EQ(request.start.second, 5);
    // One minute after the start of 9:30:05.
    EXPECT_EQ(request.end.minute, 31);
}

TEST_F(BackupDialogTest, LiveModeHidesTheRangeAndIsShorter) {
    const auto search = Open(CDlgBackup::kSearchMode);
    const auto live = Open(CDlgBackup::kLiveMode);
    // Without the range the dialog shrinks by that block's height, and OK moves up by the same
    // amount, so the space below the button stays as it was.
    EXPECT_EQ(live->height(), search->height() - CDlgBackup::kRangeHeight);
    for (int id : {IDC_BACKUP_START_DATE, IDC_BACKUP_END_TIME, IDC_BACKUP_TIME_RANGE})
        EXPECT_FALSE(live->Control(id)->isVisible()) << id;
    EXPECT_EQ(live->Control(IDC_BACKUP_OK)->y(),
              search->Control(IDC_BACKUP_OK)->y() - CDlgBackup::kRangeHeight);
    // Known as soon as the dialog is open, before OK is pressed.
    EXPECT_EQ(live->Destination(), folder.path());
}

} // namespace
