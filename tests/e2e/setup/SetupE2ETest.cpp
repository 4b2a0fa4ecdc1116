// Remote setup against a real ubo-recorder of each family, the operator's way: press "Setup",
// edit a camera's title and covert flag, a motion cell and an hour of the schedule, the events
// that drive the alarm output, the buzzer and e-mail, press "Save";
// then read what the recorder keeps (setup-dump) and what the live view shows. A second client
// waits for the setup, the recorder's administrator takes it over, and a save with a password the
// recorder no longer takes changes nothing.
#include "ClientStrings.h"
#include "ClientTemplates.h"
#include "ClientWindow.h"
#include "SetupSteps.h"
#include "SetupTemplates.h"
#include "app/CMainDialog.h"
#include "app/CMainStatusBar.h"
#include "controls/CCheckComboBox.h"
#include "controls/CMessageBox.h"
#include "controls/TopLevelWindows.h"
#include "setup/CAlarmSetupPage.h"
#include "setup/CCameraSetupPage.h"
#include "setup/CDialogMotionArea.h"
#include "setup/CDialogRecordScheDule.h"
#include "setup/CDialogRecordSettings.h"
#include "setup/CDialogSetup.h"
#include "setup/CDlgPTZInfo.h"
#include "setup/CDlgSubCover.h"
#include "setup/CDlgSubPtz.h"
#include "setup/CSettingsTabCtrl.h"
#include "setup/CSetupRecord.h"
#include "setup/SetupBackups.h"
#include "setup/SetupCommands.h"
#include "ubo/protocol/SetupLayout.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct Family {
    const char* model;
    std::uint32_t version;
};

class SetupE2ETest : public ::testing::TestWithParam<Family>, protected ClientWindow {
protected:
    void SetUp() override {
        ASSERT_TRUE(recorder.start({"--model", GetParam().model})) << recorder.log();
        ASSERT_NO_FATAL_FAILURE(OpenWindow({{"Loopback", recorder.port()}}));
        ASSERT_NO_FATAL_FAILURE(ConnectFirstSlot());
    }

    void TearDown() override { CloseWindow(); }

    CDialogSetup* Container() const { return steps.Container(); }

    std::vector<std::uint8_t> Dump() {
        std::vector<std::uint8_t> record = steps.Dump(recorder);
        EXPECT_FALSE(record.empty()) << "no setup-dump";
        return record;
    }

    void EnterSetup() {
        ASSERT_TRUE(steps.EnterSetup()) << "mode " << static_cast<int>(state.Mode()) << " shown "
                                        << (shown.empty() ? std::string() : shown.back().toStdString());
    }

    void Save() { ASSERT_TRUE(steps.Save()); }

    // Another client holds the setup: Setup is refused with the text for the recorder's lock code
    // and the view stays; then the other client goes.
    void EnterFails(int holder) {
        shown.clear();
        ASSERT_TRUE(WaitFor([&] { return Button(IDC_SETUP)->isEnabled(); }));
        Button(IDC_SETUP)->click();
        ASSERT_TRUE(WaitFor([&] { return !shown.empty(); }));
        EXPECT_EQ(shown.back(), ClientStrings::Load(IDS_SERVER_IN_SETUP));
        EXPECT_EQ(state.Mode(), ViewMode::Live);
        EXPECT_TRUE(Button(IDC_LIVE_MODE)->isChecked());
        dvrClose(holder);
    }

    // Clicks the middle of a rectangle of a widget.
    static void ClickAt(QWidget* w, const QRect& r) { QTest::mouseClick(w, Qt::LeftButton, {}, r.center()); }

    ubo::recorder::RecorderProcess recorder;
    SetupSteps steps{dialog, state, folder.filePath(QStringLiteral("dump.rec"))};
};

TEST_P(SetupE2ETest, SavedEditsReachTheRecorderInExactlyTheirBytes) {
    const std::vector<std::uint8_t> before = Dump();
    EnterSetup();
    CDialogSetup* container = Container();

    // Camera page: camera 2 becomes "Lobby", covert; the top-left motion cell of camera 1 flips.
    container->Tabs()->setCurrentWidget(container->CameraPage());
    CCameraSetupPage* camera = container->CameraPage();
    QLineEdit* title = camera->CoverRows()->Title(1);
    title->clear();
    QTest::keyClicks(title, QStringLiteral("Lobby"));
    camera->CoverRows()->Covert(1)->setCurrentIndex(1);
    CDialogMotionArea* area = camera->MotionArea();
    const bool cellWas = area->Grid(0).Selected(0, 0);
    ClickAt(area, area->CellRect(0, 0));
    EXPECT_NE(area->Grid(0).Selected(0, 0), cellWas);

    // Record page: Monday 14:00 of camera 1 turns continuous recording around.
    container->Tabs()->setCurrentWidget(container->RecordPage());
    CDialogRecordSettings* record = container->RecordPage();
    CDialogRecordScheDule* schedule = record->Schedule();
    ASSERT_FALSE(schedule->Daily());
    ClickAt(schedule, schedule->CellRect(14, 1));
    ASSERT_EQ(schedule->SelectedCells().size(), 1u);
    auto* continuous = record->Get<QCheckBox>(IDC_RECORD_CONTINUOUS);
    const bool wasContinuous = continuous->isChecked();
    continuous->click();

    Save();
    EXPECT_EQ(dialog->StatusBar()->PaneText(1), QStringLiteral("Setup saved."));

    CSetupRecord expected(GetParam().version);
    ASSERT_TRUE(expected.Adopt(before));
    expected.SetTitle(1, "Lobby");
    expected.cameras[1].covert = 1;
    expected.MotionGrid(0)[0] = cellWas ? 0 : 1;
    expected.SetScheduleContinuous(1, 0, 14, !wasContinuous);
    expected.Pack();
    const std::vector<std::uint8_t> after = Dump();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], expected.Bytes()[i]) << "byte " << i;

    // The record as it was before the save is kept beside the configuration.
    QFile backup(dialog->Setup()->LastBackup());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    const QByteArray kept = backup.readAll();
    ASSERT_EQ(static_cast<std::size_t>(kept.size()), before.size());
    EXPECT_TRUE(backup.fileName().startsWith(SetupBackups::Folder()));
    // Every byte as received except the passwords, which are not kept on disk.
    const ubo::proto::SetupLayout& l =
        ubo::proto::setupLayout(ubo::proto::setupKindForModel(std::atoi(GetParam().model)));
    std::vector<bool> secret(before.size(), false);
    for (int u = 0; u < ubo::proto::kSetupUsers; ++u)
        std::fill_n(secret.begin() + l.users + ubo::proto::kSetupUserBytes * u + 32, 32, true);
    std::fill_n(secret.begin() + l.smtpPassword, 32, true);
    bool adminPasswordWasThere = false;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const auto k = static_cast<std::uint8_t>(kept[static_cast<qsizetype>(i)]);
        EXPECT_EQ(k, secret[i] ? 0 : before[i]) << "byte " << i;
        adminPasswordWasThere = adminPasswordWasThere || (secret[i] && before[i] != 0);
    }
    EXPECT_TRUE(adminPasswordWasThere);

    // While this client holds the setup another is refused; after it leaves, the other is let in.
    const int other = dvrOpen("127.0.0.1", recorder.port(), "ADMIN", "1234", nullptr, 5000);
    ASSERT_GE(other, 0);
    CSetupRecord probe(GetParam().version);
    EXPECT_EQ(probe.Load(other, "1234"), DVR_ERR_LOCKED);
    Button(IDC_LIVE_MODE)->click();
    ASSERT_TRUE(WaitFor([&] { return state.Mode() == ViewMode::Live; }));
    EXPECT_FALSE(Container()->isVisible());
    EXPECT_TRUE(WaitFor([&] { return probe.Load(other, "1234") == DVR_OK; }, 5000));
    EXPECT_EQ(state.channelLabels.Live(1).title, QStringLiteral("Lobby"));
    EXPECT_TRUE(state.cameraInfo.IsCovert(0, 1));
    // And now this client is the one refused, with the recorder's text for its lock.
    EnterFails(other);
}

TEST_P(SetupE2ETest, TheRecordersAdministratorClosesTheSetupWindows) {
    EnterSetup();
    CCameraSetupPage* camera = Container()->CameraPage();
    Container()->Tabs()->setCurrentWidget(camera);
    // The administrator takes over while the PTZ properties of camera 1 are open.
    bool dialogWasOpen = false;
    QTimer::singleShot(0, [&] {
        dialogWasOpen = FindTopLevelWindow(QStringLiteral("PTZ Properties")) != nullptr;
        recorder.control("setup-local on");
    });
    camera->PtzRows()->PropertiesButton(0)->click();
    EXPECT_TRUE(dialogWasOpen);
    ASSERT_TRUE(WaitFor([&] { return state.Mode() == ViewMode::Live; }));
    EXPECT_EQ(FindTopLevelWindow(QStringLiteral("PTZ Properties")), nullptr);
    EXPECT_FALSE(Container()->isVisible());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), ClientStrings::Load(IDS_INTERRUPTED_BY_ADMIN));
    // While the recorder holds its setup, Setup is refused with the recorder's text.
    shown.clear();
    ASSERT_TRUE(WaitFor([&] { return Button(IDC_SETUP)->isEnabled(); }));
    Button(IDC_SETUP)->click();
    ASSERT_TRUE(WaitFor([&] { return !shown.empty(); }));
    EXPECT_EQ(shown.back(), ClientStrings::Load(IDS_SERVER_IN_SETUP));
    EXPECT_EQ(state.Mode(), ViewMode::Live);
}

TEST_P(SetupE2ETest, ASaveWithAPasswordTheRecorderNoLongerTakesChangesNothing) {
    EnterSetup();
    const std::vector<std::uint8_t> before = Dump();
    ASSERT_EQ(recorder.control("setup-password ADMIN 4444"), "ok");
    const std::vector<std::uint8_t> changedByAdmin = Dump();
    Container()->Tabs()->setCurrentWidget(Container()->CameraPage());
    QLineEdit* title = Container()->CameraPage()->CoverRows()->Title(0);
    title->clear();
    QTest::keyClicks(title, QStringLiteral("Refused"));
    Save();
    EXPECT_TRUE(dialog->StatusBar()->PaneText(1).contains(QStringLiteral("1006")))
        << dialog->StatusBar()->PaneText(1).toStdString();
    EXPECT_EQ(Dump(), changedByAdmin);
    EXPECT_NE(changedByAdmin, before);
    EXPECT_TRUE(Container()->isEnabled());
    EXPECT_EQ(state.Mode(), ViewMode::RemoteSetup);
}

TEST_P(SetupE2ETest, EventSensorEditsReachTheRecorderInExactlyTheirBytes) {
    const ubo::proto::SetupLayout& l =
        ubo::proto::setupLayout(ubo::proto::setupKindForModel(std::atoi(GetParam().model)));
    const std::vector<std::uint8_t> before = Dump();
    EnterSetup();
    CSettingsTabCtrl* tabs = Container()->Tabs();
    QTabBar* bar = tabs->tabBar();
    int tab = 0;
    while (tab < bar->count() && bar->tabText(tab) != QStringLiteral("Event/Sensor"))
        ++tab;
    ASSERT_LT(tab, bar->count());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    CAlarmSetupPage* page = Container()->EventPage();
    ASSERT_EQ(tabs->currentWidget(), page);
    ASSERT_TRUE(page->isVisible());

    // The recorder's values as the page shows them; a check item for every input and camera.
    auto* relayDuration = page->Get<QComboBox>(IDC_ALARM_OUT_DURATION);
    auto* buzzerDuration = page->Get<QComboBox>(IDC_BUZZER_DURATION);
    auto* operation2 = page->Get<QComboBox>(IDC_ALARM_OPERATION_FIRST + 1);
    auto* polling = page->Get<QLineEdit>(IDC_HDD_POLLING);
    EXPECT_EQ(relayDuration->currentText(), QStringLiteral("5 sec"));
    EXPECT_EQ(buzzerDuration->currentText(), QStringLiteral("10 sec"));
    EXPECT_EQ(operation2->currentText(), QStringLiteral("On"));
    EXPECT_EQ(polling->text(), QStringLiteral("24"));
    for (int id : {IDC_ALARM_OUT_ALARM, IDC_ALARM_OUT_VLOSS, IDC_ALARM_OUT_MOTION, IDC_BUZZER_ALARM,
                   IDC_BUZZER_VLOSS, IDC_BUZZER_MOTION, IDC_MAIL_ALARM, IDC_MAIL_VLOSS, IDC_MAIL_MOTION}) {
        CCheckComboBox* list = page->CheckList(id);
        ASSERT_NE(list, nullptr) << id;
        ASSERT_EQ(list->count(), l.channels) << id;
        EXPECT_EQ(list->itemText(l.channels - 1), QString::number(l.channels)) << id;
    }

    // Combo boxes chosen with the keyboard.
    const auto choose = [](QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), text);
    };
    choose(relayDuration, QStringLiteral("2 min"));
    choose(buzzerDuration, QStringLiteral("Until Key pressed"));
    choose(operation2, QStringLiteral("Off"));
    // Alarm out on motion: camera 2 cleared in the open list, which stays open.
    CCheckComboBox* motion = page->CheckList(IDC_ALARM_OUT_MOTION);
    ASSERT_TRUE(motion->IsChecked(1));
    QTest::mouseClick(motion, Qt::LeftButton);
    QAbstractItemView* items = motion->view();
    ASSERT_TRUE(WaitFor([&] { return items->isVisible(); }));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                      items->visualRect(items->model()->index(1, 0)).center());
    EXPECT_TRUE(items->isVisible());
    QTest::keyClick(items, Qt::Key_Escape);
    EXPECT_FALSE(motion->IsChecked(1));
    // Buzzer on alarm: input 1 cleared with Space on the closed list.
    CCheckComboBox* buzzerAlarm = page->CheckList(IDC_BUZZER_ALARM);
    ASSERT_TRUE(buzzerAlarm->IsChecked(0));
    buzzerAlarm->setFocus();
    QTest::keyClick(buzzerAlarm, Qt::Key_Space);
    // E-mail on video loss: every camera with "All".
    CCheckComboBox* mailLoss = page->CheckList(IDC_MAIL_VLOSS);
    ASSERT_FALSE(mailLoss->AllChecked());
    QTest::mouseClick(page->AllBox(IDC_MAIL_VLOSS), Qt::LeftButton);
    EXPECT_TRUE(mailLoss->AllChecked());
    polling->selectAll();
    QTest::keyClicks(polling, QStringLiteral("48"));

    Save();
    EXPECT_EQ(dialog->StatusBar()->PaneText(1), QStringLiteral("Setup saved."));

    std::vector<std::uint8_t> expected = before;
    const auto put = [&](std::size_t at, std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i)
            expected[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    const bool qrx = l.qrx;
    put(l.relays, 120, 4);
    put(l.buzzer, 0, 4);
    put(l.alarmInputs + 8 + (qrx ? 6 : 0), 0, 1);
    put(l.camera(1) + (qrx ? 4 : 22), 0, qrx ? 4 : 1);
    put(l.alarmInputs + (qrx ? 4 : 3), 0, 1);
    for (int c = 0; c < l.channels; ++c)
        put(l.camera(c) + (qrx ? 9 : 21), 1, 1);
    put(l.diskBlock, 48, 4);
    ASSERT_NE(expected, before);
    const std::vector<std::uint8_t> after = Dump();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], expected[i]) << "byte " << i << " was " << int(before[i]);
}

INSTANTIATE_TEST_SUITE_P(Families, SetupE2ETest,
                         ::testing::Values(Family{"13", 13}, Family{"17", 17}, Family{"5", 5}),
                         [](const auto& info) { return std::string("Model") + info.param.model; });

} // namespace
