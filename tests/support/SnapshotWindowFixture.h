#pragma once
// The main window logged in to a real ubo-recorder on loopback (NTSC, 704 x 480) on one of the two
// display paths, driven the way the operator takes a snapshot: Search, a camera chosen, play,
// pause, one division shown by a double click, "PrintScreen", and the "Save as" dialog's file name
// and Enter. With the pixel helpers that hold the written files against the division on screen.
#include "ClientTemplates.h"
#include "ClientWindow.h"
#include "EventLoopWait.h"
#include "PictureFiles.h"
#include "SearchTemplates.h"
#include "app/CMainDialog.h"
#include "app/CVideoAreaWidget.h"
#include "app/MainMenu.h"
#include "controls/TopLevelWindows.h"
#include "display/CDirectXDisplay.h"
#include "display/CRGBDisplayThread.h"
#include "search/CTimeSearchDlg.h"
#include "search/SearchView.h"
#include "settings/LocalSettings.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

class SnapshotWindowFixture : public ::testing::TestWithParam<DisplayMode>, protected ClientWindow {
protected:
    void SetUp() override {
        ASSERT_TRUE(recorder.start({"--model", "2", "--standard", "NTSC", "--resolution", "704x480"}))
            << recorder.log();
        ASSERT_TRUE(folder.isValid());
        saving = QDir(folder.path()).filePath(QStringLiteral("Pictures"));
        QDir().mkpath(saving);
        LocalSettings settings = DefaultLocalSettings();
        SetSavingFolder(settings, saving);
        settings.displayMode = GetParam() == DisplayMode::Rgb ? 1 : 0;
        ASSERT_NO_FATAL_FAILURE(OpenWindow({{"Loopback", recorder.port()}}, settings));
        ASSERT_EQ(state.Display(), GetParam());
        ASSERT_NO_FATAL_FAILURE(ConnectFirstSlot()) << "no live picture";
    }

    void TearDown() override { CloseWindow(); }

    bool SnapshotEnabled() const { return Button(IDC_PRINT_SCREEN)->isEnabled(); }

    // Search division 0 as the composition shows it.
    QImage Division() const {
        const WinRect r = state.searchDivisions[0].rect.Load();
        if (GetParam() == DisplayMode::Rgb) {
            const WinRect area = dialog->RgbDisplay()->SearchArea();
            return dialog->RgbDisplay()->Composition().copy(r.left - area.left, r.top - area.top, r.Width(),
                                                            r.Height());
        }
        const WinRect area = dialog->DirectXDisplay()->VideoArea();
        return dialog->DirectXDisplay()->Composition().copy(r.left - area.left, r.top - area.top, r.Width(),
                                                            r.Height());
    }

    // Double-clicks search division 0 where the window shows it.
    void DoubleClickDivision() {
        const WinRect r = state.searchDivisions[0].rect.Load();
        QPoint screen((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // The RGB display lays its divisions out in the window's client coordinates, below the menu
        // bar.
        if (GetParam() == DisplayMode::Rgb)
            screen += QPoint(state.windowOrigin.left, state.windowOrigin.top + 20);
        CVideoAreaWidget* area = dialog->VideoArea();
        QTest::mouseDClick(area, Qt::LeftButton, {}, area->mapFromGlobal(screen));
    }

    // Search with camera 1 played from a while ago, then paused with its picture in division 0.
    void PlayAndPause() {
        auto* picker = qobject_cast<QDateTimeEdit*>(dialog->Control(IDC_SEARCH_TIME));
        const QDateTime unset(QDate(2001, 1, 1), QTime(0, 0));
        picker->setDateTime(unset);
        Button(IDC_SEARCH_MODE)->click();
        ASSERT_EQ(state.Mode(), ViewMode::Search);
        CTimeSearchDlg* bar = dialog->Search()->Bar();
        ASSERT_TRUE(WaitFor([&] { return picker->dateTime() != unset && bar->isEnabled(); }));
        qobject_cast<QAbstractButton*>(bar->Control(IDC_TIMEBAR_ROW1))->click();
        ASSERT_TRUE(WaitFor([&] { return Button(IDC_PLAY_RIGHT)->isEnabled(); }));
        // Camera 1 records round the clock: twenty minutes back (or the day's start) has pictures.
        const QTime now = picker->time();
        picker->setTime(now.msecsSinceStartOfDay() > 25 * 60 * 1000 ? now.addSecs(-20 * 60) : QTime(0, 0, 5));
        const QImage before = Division();
        Button(IDC_PLAY_RIGHT)->click();
        ASSERT_TRUE(WaitFor([&] { return state.searchPlaying.load() == 1; }));
        ASSERT_TRUE(WaitFor([&] { return Spread(FromImage(Division())) > 40 && Division() != before; }))
            << "no picture in division 1";
        EXPECT_FALSE(SnapshotEnabled()) << "while playing";
        Pump(300);
        Button(IDC_PLAY_STOP)->click();
        ASSERT_EQ(state.searchPlaying.load(), 0);
    }

    // "PrintScreen", then the file name typed into "Save as" and Enter, until the dialog is gone;
    // the dialog's question whether to replace a file of that name is answered Yes.
    void SubmitSnapshotAs(const QString& path) {
        Button(IDC_PRINT_SCREEN)->click();
        QFileDialog* save = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            save = qobject_cast<QFileDialog*>(FindTopLevelWindow(QStringLiteral("Save as")));
            return save && save->isVisible();
        })) << "no Save as dialog";
        auto* name = save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QTimer replace;
        QObject::connect(&replace, &QTimer::timeout, [] {
            if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                if (QAbstractButton* yes = question->button(QMessageBox::Yes))
                    yes->click();
        });
        replace.start(20);
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return FindTopLevelWindow(QStringLiteral("Save as")) == nullptr; }));
    }
    // The same, for a file that is then written.
    void SaveSnapshotAs(const QString& path) {
        SubmitSnapshotAs(path);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(path); })) << path.toStdString();
    }

    ubo::recorder::RecorderProcess recorder;
    QString saving;
};
