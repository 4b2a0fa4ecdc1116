#include "SearchTemplates.h"
#include "search/CCalendar.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

// September 2024 set from the recorder's date, the 10th: Sep 1 (a Sunday) in cell 0, the 30th in
// cell 29, October's days from cell 30.
class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        _sDVR_DTIME date{};
        date.year = 2024;
        date.month = 9;
        date.day = 10;
        date.hour = 13;
        calendar.SetRecorderDate(date);
        calendar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    }

    void ClickCell(int cell) {
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, CCalendar::CellRect(cell).center());
    }
    QAbstractButton* Button(int id) { return calendar.Get<QAbstractButton>(id); }

    CCalendar calendar;
    QSignalSpy monthChanged{&calendar, &CCalendar::monthChanged};
    QSignalSpy dayChosen{&calendar, &CCalendar::dayChosen};
};

TEST_F(CalendarTest, FitsTheMainWindowsCalendarAreaWithTheGridInside) {
    // The window gives the calendar its calendar area: 111 x 112 units from (3, 40).
    const QRect area(0, 0, 166, 182);
    EXPECT_LE(std::abs(calendar.width() - area.width()), 1);
    EXPECT_EQ(calendar.height(), area.height());
    const QRect grid = CCalendar::CellRect(0).united(CCalendar::CellRect(41));
    EXPECT_TRUE(area.contains(grid)) << grid.right() << "," << grid.bottom();
    for (int id : {IDC_CALENDAR_PREVIOUS, IDC_CALENDAR_NEXT}) {
        ASSERT_NE(Button(id), nullptr);
        EXPECT_EQ(Button(id)->size(), QSize(20, 18));
        EXPECT_TRUE(area.contains(Button(id)->geometry()));
        EXPECT_LT(Button(id)->geometry().bottom(), grid.top());
    }
    // No cell lies under a button, and each point of the grid is in one cell.
    EXPECT_EQ(CCalendar::CellAt(Button(IDC_CALENDAR_NEXT)->geometry().center()), -1);
    EXPECT_EQ(CCalendar::CellAt(CCalendar::CellRect(8).bottomRight()), 8);
    EXPECT_EQ(CCalendar::CellAt(CCalendar::CellRect(8).bottomRight() + QPoint(1, 0)), 9);
}

TEST_F(CalendarTest, AClickOnARecordedDayChoosesItAndOnAnyOtherDayChangesNothing) {
    calendar.ClearRecordedDays();
    calendar.AddRecordedDay(QDate(2024, 9, 3));
    calendar.AddRecordedDay(QDate(2024, 9, 20));
    const struct {
        const char* what;
        int cell;
        int selected;
        int chosen;
    } kClicks[] = {
        {"an unrecorded day", 14, 10, 0},
        {"a recorded day", 19, 20, 1},
        {"October's 1st, not recorded", 30, 20, 1},
        {"another recorded day", 2, 3, 2},
    };
    for (const auto& c : kClicks) {
        ClickCell(c.cell);
        EXPECT_EQ(calendar.SelectedDay(), c.selected) << c.what;
        EXPECT_EQ(calendar.DisplayedMonth(), 9) << c.what;
        EXPECT_EQ(dayChosen.count(), c.chosen) << c.what;
    }
    EXPECT_EQ(calendar.SearchDate(), QDate(2024, 9, 3));
    EXPECT_EQ(monthChanged.count(), 0);
}

TEST_F(CalendarTest, TheArrowsMoveTheMonthAndAskForAMonthCheck) {
    const struct {
        int button;
        int year, month;
    } kSteps[] = {
        {IDC_CALENDAR_NEXT, 2024, 10}, {IDC_CALENDAR_NEXT, 2024, 11},     {IDC_CALENDAR_NEXT, 2024, 12},
        {IDC_CALENDAR_NEXT, 2025, 1},  {IDC_CALENDAR_PREVIOUS, 2024, 12},
    };
    int steps = 0;
    for (const auto& s : kSteps) {
        QTest::mouseClick(Button(s.button), Qt::LeftButton);
        EXPECT_EQ(calendar.DisplayedYear(), s.year);
        EXPECT_EQ(calendar.DisplayedMonth(), s.month);
        EXPECT_EQ(monthChanged.count(), ++steps);
    }
    EXPECT_EQ(calendar.Title(), QStringLiteral("Dec 2024"));
    EXPECT_EQ(dayChosen.count(), 0);
}

TEST_F(CalendarTest, ARecordedDayOfTheNeighbouringMonthMovesTheCalendarThere) {
    calendar.AddRecordedDay(QDate(2024, 9, 30));
    QTest::mouseClick(Button(IDC_CALENDAR_NEXT), Qt::LeftButton);
    ASSERT_EQ(monthChanged.count(), 1);
    ClickCell(1); // October's grid begins with September's 29th and 30th
    EXPECT_EQ(calendar.SearchDate(), QDate(2024, 9, 30));
    EXPECT_EQ(monthChanged.count(), 2);
    EXPECT_EQ(dayChosen.count(), 0);
}

TEST_F(CalendarTest, DaysAddedFromAConnectionThreadReachTheScreenReadersDescription) {
    std::thread connection([this] {
        calendar.AddRecordedDay(QDate(2024, 9, 4));
        calendar.AddRecordedDay(QDate(2024, 8, 31)); // an answer for a month already left
        calendar.AddRecordedDay(QDate(2024, 9, 12));
    });
    connection.join();
    QCoreApplication::sendPostedEvents(&calendar);
    EXPECT_EQ(calendar.accessibleDescription(),
              QStringLiteral("Sep 2024, day 10 selected, recorder's date 10. Recorded days: 4, 12."));
    calendar.SetDate(QDate());
    EXPECT_EQ(calendar.accessibleDescription(), QStringLiteral("No month"));
    EXPECT_EQ(calendar.SelectedDay(), -1);
}

// Whether any pixel of a cell has the colour.
bool CellHasColour(const QImage& image, int cell, const QColor& colour) {
    const QRect r = CCalendar::CellRect(cell);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

TEST_F(CalendarTest, PaintsTheMarkTheSelectionAndTheRecordedDays) {
    calendar.AddRecordedDay(QDate(2024, 9, 20));
    calendar.AddRecordedDay(QDate(2024, 9, 5));
    ClickCell(19);
    ASSERT_EQ(calendar.SelectedDay(), 20);
    const QImage shown = calendar.grab().toImage();
    // Inside each ring, left of its number.
    const struct {
        const char* what;
        int cell;
        QColor ring;
    } kRings[] = {
        {"the recorder's date, the 10th", 9, QColor(0, 128, 0)},
        {"the search day", 19, QColor(128, 128, 128)},
        {"a plain day", 6, QColor(187, 189, 191)},
    };
    for (const auto& r : kRings) {
        const QRect ring = CCalendar::CellRect(r.cell).translated(0, -2);
        EXPECT_EQ(shown.pixelColor(ring.left() + 3, ring.center().y()), r.ring) << r.what;
    }
    // Recorded days are written in red, the chosen one in white; plain days in neither.
    const struct {
        const char* what;
        int cell;
        bool white, red;
    } kNumbers[] = {
        {"the chosen recorded day, in its red-edged ring", 19, true, true},
        {"another recorded day", 4, false, true},
        {"a day without recordings", 6, false, false},
    };
    for (const auto& n : kNumbers) {
        EXPECT_EQ(CellHasColour(shown, n.cell, Qt::white), n.white) << n.what;
        EXPECT_EQ(CellHasColour(shown, n.cell, QColor(255, 0, 0)), n.red) << n.what;
    }
}

} // namespace
