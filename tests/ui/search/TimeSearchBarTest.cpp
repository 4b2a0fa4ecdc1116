#include "ClientArtwork.h"
#include "SearchTemplates.h"
#include "app/MessageIds.h"
#include "app/MessageMap.h"
#include "search/CTimeBarButton.h"
#include "search/CTimeSearchDlg.h"
#include "search/DayMap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The main window as far as the bar is concerned: it keeps the minutes the bar reports.
class MinuteReceiver final : public QObject {
public:
    MinuteReceiver() {
        m_map.On(WM_TIMEBAR_MINUTE,
                 [this](AppMessage& m) { minutes.push_back(static_cast<int>(m.WParam())); });
    }
    bool event(QEvent* e) override { return m_map.Dispatch(e, *this) || QObject::event(e); }

    // The minutes posted since the last call.
    std::vector<int> Take() {
        QCoreApplication::sendPostedEvents(this);
        std::vector<int> taken;
        taken.swap(minutes);
        return taken;
    }

    std::vector<int> minutes;

private:
    MessageMap m_map;
};

class TimeSearchBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        bar.SetCameraCount(16);
        bar.ResetChannels();
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        bar.SetMessageTarget(&window);
        ASSERT_EQ(window.Take(), std::vector<int>{0}); // the search time starts at the cursor
    }

    CTimeBarButton* Button(int id) { return qobject_cast<CTimeBarButton*>(bar.Control(id)); }
    QScrollBar* ScrollBar() { return bar.findChild<QScrollBar*>(); }
    void Wheel(int delta) {
        const QPointF at(400, 50);
        QWheelEvent wheel(at, bar.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&bar, &wheel);
    }

    MinuteReceiver window;
    CTimeSearchDlg bar;
    QSignalSpy selection{&bar, &CTimeSearchDlg::selectionChanged};
};

TEST_F(TimeSearchBarTest, AClickOnTheBarMovesTheCursorThereAndReportsItsMinute) {
    const struct { int x, minute; } kClicks[] = {{436, 720}, {100, 0}, {771, 1437}, {184, 180}};
    for (const auto& c : kClicks) {
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(c.x, 50));
        EXPECT_EQ(window.Take(), std::vector<int>{c.minute}) << "x " << c.x;
        EXPECT_EQ(bar.CursorMinute(), c.minute);
        EXPECT_EQ(bar.Model().CursorLeft() + TimeBarModel::kCursorWidth / 2, c.x);
    }
    EXPECT_EQ(selection.count(), 4);
    EXPECT_FALSE(selection.last().at(0).toBool());
}

TEST_F(TimeSearchBarTest, PressesThatDoNotStayOnTheBarMoveNothing) {
    const struct {
        const char* what;
        QPoint press, release;
    } kCases[] = {
        {"pressed on the bar, released over a row button", {300, 50}, {30, 50}},
        {"pressed above the bar, released on it", {300, 10}, {300, 50}},
        {"pressed on the bar, released below it", {300, 50}, {300, 120}},
    };
    for (const auto& c : kCases) {
        QTest::mousePress(&bar, Qt::LeftButton, {}, c.press);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, c.release);
        EXPECT_TRUE(window.Take().empty()) << c.what;
        EXPECT_EQ(bar.CursorMinute(), 0) << c.what;
    }
    EXPECT_EQ(selection.count(), 0);
}

TEST_F(TimeSearchBarTest, DraggingTheCursorReportsWhereItWasLeft) {
    // The cursor's knob at minute 0 spans x 97 to 102 above the bar.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(99, 15));
    QTest::mouseMove(&bar, QPoint(250, 15));
    QTest::mouseMove(&bar, QPoint(433, 15)); // left edge 433: centre 436, noon
    EXPECT_TRUE(window.Take().empty());
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(433, 15));
    EXPECT_EQ(window.Take(), std::vector<int>{720});
    EXPECT_EQ(selection.count(), 1);
}

TEST_F(TimeSearchBarTest, RowButtonsAndAllChooseCamerasAndSaySo) {
    bar.SetCameraCount(4);
    const struct {
        const char* what;
        int button;
        std::uint32_t mask;
        const char* allCaption;
    } kSteps[] = {
        {"camera 2", IDC_TIMEBAR_ROW2, 0x2, "Select All"},
        {"camera 1", IDC_TIMEBAR_ROW1, 0x3, "Select All"},
        {"camera 3", IDC_TIMEBAR_ROW3, 0x7, "Select All"},
        {"the last completes all", IDC_TIMEBAR_ROW4, 0xF, "Deselect All"},
        {"all off", IDC_TIMEBAR_ALL, 0x0, "Select All"},
        {"all on", IDC_TIMEBAR_ALL, 0xF, "Deselect All"},
        {"camera 3 off", IDC_TIMEBAR_ROW3, 0xB, "Select All"},
    };
    int told = 0;
    for (const auto& s : kSteps) {
        QTest::mouseClick(Button(s.button), Qt::LeftButton);
        EXPECT_EQ(bar.GetSelectedChannelMask(), s.mask) << s.what;
        EXPECT_EQ(Button(IDC_TIMEBAR_ALL)->text(), QString::fromLatin1(s.allCaption)) << s.what;
        ASSERT_EQ(selection.count(), ++told) << s.what;
        EXPECT_EQ(selection.last().at(0).toBool(), s.mask != 0) << s.what;
        for (int r = 0; r < 4; ++r) {
            const bool chosen = s.mask & (1u << r);
            EXPECT_EQ(Button(IDC_TIMEBAR_ROW1 + r)->isChecked(), chosen) << s.what << ", row " << r;
            EXPECT_EQ(Button(IDC_TIMEBAR_ROW1 + r)->Bitmap(),
                      chosen ? IDB_CAMERA_BUTTON_PRESSED : IDB_CAMERA_BUTTON_RELEASED)
                << s.what << ", row " << r;
        }
    }
    EXPECT_EQ(bar.GetSelectedChannelCount(), 3);
}

TEST_F(TimeSearchBarTest, TheKeyboardReachesTheButtonsAndSpaceChoosesACamera) {
    for (int id : {IDC_TIMEBAR_ALL, IDC_TIMEBAR_ROW1, IDC_TIMEBAR_ROW4})
        EXPECT_EQ(Button(id)->focusPolicy(), Qt::TabFocus) << id;
    QTest::keyClick(Button(IDC_TIMEBAR_ROW3), Qt::Key_Space);
    EXPECT_EQ(bar.GetSelectedChannelMask(), 1u << 2);
    EXPECT_EQ(selection.count(), 1);
}

TEST_F(TimeSearchBarTest, ScrolledToTheBottomTheRowButtonsActOnCamerasThirteenToSixteen) {
    for (int i = 0; i < 6; ++i)
        ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar.Model().FirstVisibleRow(), 12);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(Button(IDC_TIMEBAR_ROW1 + r)->text(), QStringLiteral("Camera %1").arg(13 + r));
    QTest::mouseClick(Button(IDC_TIMEBAR_ROW4), Qt::LeftButton);
    EXPECT_EQ(bar.GetSelectedChannelMask(), 1u << 15);
    ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Button(IDC_TIMEBAR_ROW1)->text(), QStringLiteral("Camera 12"));
    EXPECT_FALSE(Button(IDC_TIMEBAR_ROW4)->isChecked()); // camera 15 now
    ScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(bar.Model().FirstVisibleRow(), 11);
}

TEST_F(TimeSearchBarTest, TheWheelStepsOneRowAndDropsStepsThatComeTooSoon) {
    QElapsedTimer between;
    between.start();
    Wheel(-120);
    Wheel(-120);
    // Only where the two steps came within the pace can the second be expected to be dropped.
    if (between.elapsed() < CTimeSearchDlg::kScrollPaceMs) {
        EXPECT_EQ(bar.Model().FirstVisibleRow(), 1);
    }
    EXPECT_EQ(Button(IDC_TIMEBAR_ROW1)->text(),
              QStringLiteral("Camera %1").arg(bar.Model().FirstVisibleRow() + 1));
}

TEST_F(TimeSearchBarTest, FirstAndLastRecordingReportOnlyOnADayWithRecordings) {
    bar.GoToFirstRecording();
    bar.GoToLastRecording();
    EXPECT_TRUE(window.Take().empty());
    EXPECT_EQ(bar.CursorMinute(), 0);
    std::array<std::uint8_t, DayMap::kSize> map{};
    map[5 * DayMap::kSlots + 40] = 1; // camera 6, 10:00
    map[0 * DayMap::kSlots + 70] = 1; // camera 1, 17:30
    bar.ApplyDayMap(map.data(), 16);
    EXPECT_TRUE(bar.HasMarks());
    bar.GoToFirstRecording();
    EXPECT_EQ(window.Take(), std::vector<int>{600});
    EXPECT_EQ(bar.Model().CursorLeft(), 600 * 7 / 15 + 97);
    bar.GoToLastRecording();
    EXPECT_EQ(window.Take(), std::vector<int>{1064});
    bar.SetCursorMinute(30);
    EXPECT_TRUE(window.Take().empty());
}

TEST_F(TimeSearchBarTest, PaintsRecordedQuarterHoursAndChosenRows) {
    bar.SetCameraCount(8);
    bar.MarkMinutes(1, 30, 45, 1); // camera 2, quarter hour 2
    bar.MarkMinutes(2, 600, 615, 1);
    QTest::mouseClick(Button(IDC_TIMEBAR_ROW3), Qt::LeftButton); // camera 3 chosen
    const QImage shown = bar.grab().toImage();
    const QColor mark(200, 20, 220);
    const QColor chosen(135, 206, 235);
    const struct {
        const char* what;
        QPoint at;
        QColor colour;
    } kPixels[] = {
        {"camera 2's recorded quarter hour", {100 + 7 * 2 + 3, 40 + 10}, mark},
        {"camera 2's next quarter hour", {100 + 7 * 3 + 3, 40 + 10}, Qt::white},
        {"the same quarter hour of camera 1", {100 + 7 * 2 + 3, 20 + 10}, Qt::white},
        {"camera 3's recorded quarter hour", {100 + 7 * 40 + 3, 60 + 10}, mark},
        {"camera 3's row beside it, chosen", {100 + 7 * 41 + 3, 60 + 10}, chosen},
        {"camera 3's row, under its marks' ends", {100 + 7 * 40 + 3, 60 + 2}, chosen},
        {"camera 4's row, not chosen", {100 + 7 * 41 + 3, 80 + 10}, Qt::white},
        {"the bar's background", {790, 110}, QColor(83, 88, 94)},
    };
    for (const auto& p : kPixels)
        EXPECT_EQ(shown.pixelColor(p.at), p.colour) << p.what;
}

TEST_F(TimeSearchBarTest, TheDescriptionReadsTheVisibleCamerasRecordings) {
    bar.SetCameraCount(4);
    bar.MarkMinutes(0, 60, 90, 1);
    bar.MarkMinutes(0, 120, 135, 1);
    QTest::mouseClick(Button(IDC_TIMEBAR_ROW2), Qt::LeftButton);
    EXPECT_EQ(
        bar.accessibleDescription(),
        QStringLiteral("Cursor at 00:00. Camera 1: 01:00 to 01:30, 02:00 to 02:15. Camera 2, chosen: no "
                       "recordings. Camera 3: no recordings. Camera 4: no recordings."));
}

} // namespace
