#pragma once
// The main window logged in to a real ubo-recorder on loopback (NTSC, 704 x 480) on one of the two
// display paths, driven the way the operator takes a snapshot: Search, a camera chosen, play,
// pause, one division shown by a double click, "PrintScreen", and the "Save as" dialog's file name
// and Enter. With the pixel helpers that hold the written files against the division on screen.
#include "ClientTemplates.h"
#include "EventLoopWait.h"
#include "FakeCredentialStore.h"
#include "SearchTemplates.h"
#include "ServerListSeed.h"
#include "app/CMainDialog.h"
#include "app/CVideoAreaWidget.h"
#include "app/MainMenu.h"
#include "app/ProgramFolder.h"
#include "controls/CMessageBox.h"
#include "controls/TopLevelWindows.h"
#include "display/CDirectXDisplay.h"
#include "display/CRGBDisplayThread.h"
#include "search/CTimeSearchDlg.h"
#include "search/SearchView.h"
#include "settings/LocalSettings.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

// A picture as the operator sees it: top row first, R, G, B bytes.
struct Rgb {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
    const std::uint8_t* At(int x, int y) const { return bytes.data() + (std::size_t(y) * width + x) * 3; }
};

inline Rgb FromImage(const QImage& image) {
    Rgb p{image.width(), image.height(),
          std::vector<std::uint8_t>(std::size_t(image.width()) * image.height() * 3)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            std::uint8_t* out = p.bytes.data() + (std::size_t(y) * p.width + x) * 3;
            out[0] = std::uint8_t(qRed(c)), out[1] = std::uint8_t(qGreen(c)), out[2] = std::uint8_t(qBlue(c));
        }
    return p;
}

inline std::uint32_t U32(const QByteArray& b, int at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(b[at + i]);
    return v;
}
inline std::uint16_t U16(const QByteArray& b, int at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// The pixels of a 24-bit bottom-up BMP file, as read by its own headers.
inline Rgb ReadBmp(const QByteArray& file) {
    Rgb p;
    if (file.size() < 54)
        return p;
    p.width = int(U32(file, 18));
    p.height = int(U32(file, 22));
    const int rowSize = (p.width * 24 + 31) / 32 * 4;
    const int offset = int(U32(file, 10));
    if (file.size() < offset + qsizetype(rowSize) * p.height)
        return {};
    p.bytes.resize(std::size_t(p.width) * p.height * 3);
    for (int y = 0; y < p.height; ++y) {
        const char* row = file.constData() + offset + std::size_t(p.height - 1 - y) * rowSize;
        for (int x = 0; x < p.width; ++x) {
            std::uint8_t* out = p.bytes.data() + (std::size_t(y) * p.width + x) * 3;
            out[0] = std::uint8_t(row[x * 3 + 2]), out[1] = std::uint8_t(row[x * 3 + 1]);
            out[2] = std::uint8_t(row[x * 3]);
        }
    }
    return p;
}

inline Rgb DecodeJpeg(const QString& path) {
    Rgb p;
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return p;
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    p.width = int(info.output_width);
    p.height = int(info.output_height);
    p.bytes.resize(std::size_t(p.width) * p.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = p.bytes.data() + std::size_t(info.output_scanline) * p.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return p;
}

// The mean colour of a block given as shares of the picture's width and height.
inline std::array<double, 3> Mean(const Rgb& p, double left, double top, double right, double bottom) {
    std::array<double, 3> sum{};
    int n = 0;
    for (int y = int(top * p.height); y < int(bottom * p.height); ++y)
        for (int x = int(left * p.width); x < int(right * p.width); ++x, ++n)
            for (int c = 0; c < 3; ++c)
                sum[c] += p.At(x, y)[c];
    for (double& s : sum)
        s /= std::max(n, 1);
    return sum;
}

// How far apart two pictures of any sizes are: the mean difference of the colours of a grid of
// blocks over their middle, where neither the on-screen texts nor the stamps stand.
inline double Apart(const Rgb& a, const Rgb& b) {
    constexpr int kColumns = 8, kRows = 5;
    constexpr double kTop = 0.15, kBottom = 0.8;
    double total = 0;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const double l = double(column) / kColumns, r = double(column + 1) / kColumns;
            const double t = kTop + (kBottom - kTop) * row / kRows,
                         bt = kTop + (kBottom - kTop) * (row + 1) / kRows;
            const auto ma = Mean(a, l, t, r, bt), mb = Mean(b, l, t, r, bt);
            for (int c = 0; c < 3; ++c)
                total += std::abs(ma[c] - mb[c]);
        }
    return total / (kColumns * kRows * 3);
}

// How much a picture varies over its middle (the camera's gradient, not a flat fill).
inline double Spread(const Rgb& p) {
    const auto left = Mean(p, 0.05, 0.2, 0.2, 0.35), right = Mean(p, 0.8, 0.6, 0.95, 0.75);
    return std::abs(left[0] - right[0]) + std::abs(left[1] - right[1]) + std::abs(left[2] - right[2]);
}

class SnapshotWindowFixture : public ::testing::TestWithParam<DisplayMode> {
protected:
    void SetUp() override {
        ASSERT_TRUE(recorder.start({"--model", "2", "--standard", "NTSC", "--resolution", "704x480"}))
            << recorder.log();
        ASSERT_TRUE(folder.isValid());
        ProgramFolder::SetForTests(folder.path());
        saving = QDir(folder.path()).filePath(QStringLiteral("Pictures"));
        QDir().mkpath(saving);
        ASSERT_TRUE(SeedServerList({{"Loopback", recorder.port()}}, keyring));
        LocalSettings settings = DefaultLocalSettings();
        SetSavingFolder(settings, saving);
        settings.displayMode = GetParam() == DisplayMode::Rgb ? 1 : 0;
        QDir().mkpath(ProgramFolder::Configuration());
        ASSERT_TRUE(SaveLocalSettings(LocalSettingsPath(ProgramFolder::Configuration()), settings));
        CMessageBox::SetResponderForTests([this](const QString& text, const QString&) {
            shown.push_back(text);
            return QMessageBox::Ok;
        });
        dialog = std::make_unique<CMainDialog>(state, &keyring);
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
        ASSERT_EQ(state.Display(), GetParam());
        dialog->ConnectSlot(0);
        ASSERT_TRUE(WaitFor([&] { return Button(IDC_SEARCH_MODE)->isEnabled(); })) << "no live picture";
    }

    void TearDown() override {
        dialog.reset();
        CMessageBox::SetResponderForTests({});
        ProgramFolder::SetForTests(QString());
    }

    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(dialog->Control(id)); }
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
    QTemporaryDir folder;
    QString saving;
    SharedState state;
    FakeCredentialStore keyring;
    std::unique_ptr<CMainDialog> dialog;
    std::vector<QString> shown;
};
