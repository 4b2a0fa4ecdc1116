// The local settings page in the real main window: Setup without a connection shows it, Save
// writes GlobalSetup.cfg and takes the settings into the process (the display path with the way
// back to Idle), a folder that is gone is refused, and Cancel forgets the edits.
#include "ClientStrings.h"
#include "ClientTemplates.h"
#include "FakeCredentialStore.h"
#include "SettingsTemplates.h"
#include "app/CMainDialog.h"
#include "app/FixedText.h"
#include "app/ProgramFolder.h"
#include "controls/CMessageBox.h"
#include "display/CDirectXDisplay.h"
#include "display/CRGBDisplayThread.h"
#include "settings/CGlobalSetupPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>

namespace {

class LocalSettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ProgramFolder::SetForTests(folder.path());
        CMessageBox::SetResponderForTests([this](const QString& text, const QString&) {
            asked << text;
            return QMessageBox::Ok;
        });
        dialog = std::make_unique<CMainDialog>(state, &keyring);
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
        Settle();
    }

    void TearDown() override {
        dialog.reset();
        CMessageBox::SetResponderForTests({});
        ProgramFolder::SetForTests(QString());
    }

    void Settle() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 150)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    CGlobalSetupPage* Page() const { return dialog->SettingsPage(); }
    template <class T> T* Get(int id) const { return Page()->Get<T>(id); }
    void Click(int id) {
        QTest::mouseClick(Get<QAbstractButton>(id), Qt::LeftButton);
        Settle();
    }
    void EnterLocalSetup() {
        dialog->OnCommand(IDC_SETUP);
        Settle();
        ASSERT_EQ(state.Mode(), ViewMode::LocalSetup);
        ASSERT_TRUE(Page()->isVisible());
    }
    LocalSettings FileRecord() const {
        QFile f(LocalSettingsPath(ProgramFolder::Configuration()));
        LocalSettings s{};
        if (f.open(QIODevice::ReadOnly) && f.size() == sizeof s)
            f.read(reinterpret_cast<char*>(&s), sizeof s);
        return s;
    }

    QTemporaryDir folder;
    QTemporaryDir saving;
    FakeCredentialStore keyring;
    SharedState state;
    std::unique_ptr<CMainDialog> dialog;
    QStringList asked;
};

TEST_F(LocalSettingsPageTest, SaveWritesEverySettingAndTheProcessTakesThemUp) {
    ASSERT_NE(dialog->DirectXDisplay(), nullptr);
    EnterLocalSetup();
    // Every control away from its default.
    for (int id : {IDC_OSD_NAME, IDC_OSD_DATE, IDC_OSD_RESOLUTION, IDC_OSD_SERVER_NAME})
        Click(id);
    Click(IDC_DISPLAY_RGB);
    Get<QComboBox>(IDC_AUDIO_CHANNEL4)->setCurrentIndex(3);
    Get<QComboBox>(IDC_AUDIO_CHANNEL16)->setCurrentIndex(1);
    Get<QLineEdit>(IDC_SAVING_FOLDER)->setText(saving.path());
    Click(IDC_SETTINGS_SAVE);

    const LocalSettings file = FileRecord();
    EXPECT_STREQ(file.version, "2.0");
    EXPECT_EQ(file.osdName + file.osdDate + file.osdResolution + file.osdServerName, 0);
    EXPECT_EQ(file.displayMode, 1);
    EXPECT_EQ(file.audioChannel4, 3);
    EXPECT_EQ(file.audioChannel16, 1);
    EXPECT_EQ(Field(file.savingFolder), saving.path());

    // Back to Idle, which changed the display path; the switches and channels are the process's.
    EXPECT_EQ(state.Mode(), ViewMode::Idle);
    EXPECT_FALSE(Page()->isVisible());
    EXPECT_EQ(dialog->DirectXDisplay(), nullptr);
    ASSERT_NE(dialog->RgbDisplay(), nullptr);
    EXPECT_EQ(state.rgbDisplay.load(), dialog->RgbDisplay());
    EXPECT_EQ(state.osdName.load() + state.osdDate.load() + state.osdResolution.load() +
                  state.osdServerName.load(),
              0);
    EXPECT_EQ(state.audioChannel4.load(), 3);
    EXPECT_EQ(state.audioChannel16.load(), 1);
    EXPECT_EQ(SavingFolderOf(dialog->Settings()), saving.path());

    // The page shows the stored record again, and DirectX brings the YUV display back.
    EnterLocalSetup();
    EXPECT_TRUE(Get<QRadioButton>(IDC_DISPLAY_RGB)->isChecked());
    EXPECT_EQ(Get<QComboBox>(IDC_AUDIO_CHANNEL4)->currentIndex(), 3);
    EXPECT_EQ(Get<QLineEdit>(IDC_SAVING_FOLDER)->text(), saving.path());
    Click(IDC_DISPLAY_DIRECTX);
    Click(IDC_SETTINGS_SAVE);
    EXPECT_EQ(FileRecord().displayMode, 0);
    EXPECT_NE(dialog->DirectXDisplay(), nullptr);
    EXPECT_EQ(dialog->RgbDisplay(), nullptr);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
}

TEST_F(LocalSettingsPageTest, AFolderThatIsGoneOrAFileIsRefusedAndNothingIsWritten) {
    const LocalSettings before = FileRecord();
    QFile plain(QDir(saving.path()).filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const QString& bad : {QDir(saving.path()).filePath(QStringLiteral("gone")), plain.fileName()}) {
        SCOPED_TRACE(bad.toStdString());
        asked.clear();
        EnterLocalSetup();
        Click(IDC_OSD_NAME);
        Get<QLineEdit>(IDC_SAVING_FOLDER)->setText(bad);
        Click(IDC_SETTINGS_SAVE);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0], ClientStrings::Load(IDS_FOLDER_MISSING));
        EXPECT_EQ(state.Mode(), ViewMode::LocalSetup);
        const LocalSettings after = FileRecord();
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
        Click(IDC_SETTINGS_CANCEL);
        EXPECT_EQ(state.Mode(), ViewMode::Idle);
    }
}

TEST_F(LocalSettingsPageTest, CancelLeavesTheFileAndTheNextVisitShowsItAgain) {
    EnterLocalSetup();
    ASSERT_TRUE(Get<QAbstractButton>(IDC_OSD_DATE)->isChecked());
    Click(IDC_OSD_DATE);
    Click(IDC_DISPLAY_RGB);
    Click(IDC_SETTINGS_CANCEL);
    EXPECT_EQ(state.Mode(), ViewMode::Idle);
    EXPECT_EQ(FileRecord().osdDate, 1);
    EXPECT_EQ(state.osdDate.load(), 1);
    EXPECT_NE(dialog->DirectXDisplay(), nullptr);
    EnterLocalSetup();
    EXPECT_TRUE(Get<QAbstractButton>(IDC_OSD_DATE)->isChecked());
    EXPECT_TRUE(Get<QRadioButton>(IDC_DISPLAY_DIRECTX)->isChecked());
}

} // namespace
