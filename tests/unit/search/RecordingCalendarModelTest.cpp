#include "search/RecordingCalendarModel.h"

#include <QDate>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using Model = RecordingCalendarModel;
using Click = RecordingCalendarModel::Click;
using CellMonth = RecordingCalendarModel::CellMonth;

TEST(RecordingCalendarModel, DaysInMonthFollowTheGregorianCalendar) {
    const struct {
        int year, month, days;
    } kCases[] = {
        {2000, 2, 29},  {2100, 2, 28}, {2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28},
        {2024, 1, 31},  {2024, 4, 30}, {2024, 6, 30}, {2024, 9, 30}, {2024, 11, 30},
        {2024, 12, 31}, {2024, 0, 0},  {2024, 13, 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Model::DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(RecordingCalendarModel, SetFromADateTheFirstCellIsTheWeekdayOfTheFirst) {
    const struct {
        QDate date;
        int firstCell, endCell;
    } kCases[] = {
        {QDate(2024, 9, 17), 0, 30},  // a Sunday: no row of August
        {QDate(2024, 2, 29), 4, 33},  // a Thursday, leap February
        {QDate(2005, 1, 1), 6, 37},   // a Saturday
        {QDate(2023, 10, 31), 0, 31}, // a Sunday again, 31 days
        {QDate(2021, 2, 1), 1, 29},   // a Monday, 28 days: four whole weeks
    };
    for (const auto& c : kCases) {
        Model model(QDate(2000, 1, 1));
        model.SetDate(c.date);
        EXPECT_EQ(model.FirstCell(), c.firstCell) << c.date.toString().toStdString();
        EXPECT_EQ(model.EndCell(), c.endCell) << c.date.toString().toStdString();
        EXPECT_EQ(model.SelectedDay(), c.date.day());
        EXPECT_EQ(model.MarkDay(), c.date.day());
        EXPECT_EQ(model.MarkMonth(), c.date.month());
        EXPECT_EQ(model.MarkYear(), c.date.year());
        EXPECT_EQ(model.SearchDate(), c.date);
    }
}

TEST(RecordingCalendarModel, OpensOnTodayWithoutAMark) {
    Model model(QDate(2024, 5, 8));
    EXPECT_EQ(model.DisplayedYear(), 2024);
    EXPECT_EQ(model.DisplayedMonth(), 5);
    EXPECT_EQ(model.SelectedDay(), 8);
    EXPECT_EQ(model.MarkDay(), -1);
    EXPECT_FALSE(model.IsMarkShown());
}

TEST(RecordingCalendarModel, AnInvalidDateUnsetsEveryDateFieldAndStopsTheArrows) {
    Model model(QDate(2024, 5, 8));
    model.SetDate(QDate());
    for (int field : {model.DisplayedMonth(), model.DisplayedYear(), model.SelectedDay(), model.MarkDay(),
                      model.MarkMonth(), model.MarkYear()})
        EXPECT_EQ(field, -1);
    EXPECT_FALSE(model.SearchDate().isValid());
    model.NextMonth();
    model.PreviousMonth();
    EXPECT_EQ(model.DisplayedMonth(), -1);
    EXPECT_EQ(model.ClickCell(10), Click::Ignored);
}

TEST(RecordingCalendarModel, ArrowsCrossYearEndsAndKeepTheCellsOnTheRightWeekday) {
    struct Case {
        QDate start;
        bool forward;
        int year, month, firstCell, endCell;
    };
    const Case kCases[] = {
        {QDate(2005, 1, 10), false, 2004, 12, 3, 34}, // Dec 1 2004 a Wednesday
        {QDate(2005, 12, 10), true, 2006, 1, 7, 38},  // Jan 1 2006 a Sunday: a row of December
        {QDate(2024, 8, 5), true, 2024, 9, 7, 37},    // Sep 1 2024 a Sunday
        {QDate(2024, 10, 5), false, 2024, 9, 7, 37},  // the same month from the other side
        {QDate(2024, 3, 5), false, 2024, 2, 4, 33},   // leap February from March
        {QDate(2100, 3, 5), false, 2100, 2, 1, 29},   // February 2100 has 28 days
        {QDate(2000, 1, 5), true, 2000, 2, 2, 31},    // February 2000 has 29 days
    };
    for (const Case& c : kCases) {
        Model model(QDate(2000, 1, 1));
        model.SetDate(c.start);
        c.forward ? model.NextMonth() : model.PreviousMonth();
        const std::string what =
            c.start.toString(Qt::ISODate).toStdString() + (c.forward ? " next" : " back");
        EXPECT_EQ(model.DisplayedYear(), c.year) << what;
        EXPECT_EQ(model.DisplayedMonth(), c.month) << what;
        EXPECT_EQ(model.FirstCell(), c.firstCell) << what;
        EXPECT_EQ(model.EndCell(), c.endCell) << what;
        EXPECT_EQ(model.SelectedDay(), c.start.day()) << what;
        // Whatever the arrows left as the first cell, it falls on the 1st's weekday.
        EXPECT_EQ(model.FirstCell() % 7, QDate(c.year, c.month, 1).dayOfWeek() % 7) << what;
    }
}

TEST(RecordingCalendarModel, AMonthStartingOnSundayShowsAPreviousRowOnlyWhenReachedByTheArrows) {
    Model byDate(QDate(2000, 1, 1));
    byDate.SetDate(QDate(2024, 9, 1));
    Model byArrow(QDate(2000, 1, 1));
    byArrow.SetDate(QDate(2024, 8, 1));
    byArrow.NextMonth();
    const struct {
        const Model* model;
        int previousDays;
    } kCases[] = {{&byDate, 0}, {&byArrow, 7}};
    for (const auto& c : kCases) {
        int previous = 0;
        for (int cell = 0; cell < Model::kCells; ++cell)
            previous += c.model->DayInCell(cell).month == CellMonth::Previous;
        EXPECT_EQ(previous, c.previousDays);
        EXPECT_EQ(c.model->DayInCell(c.previousDays).day, 1);
        EXPECT_EQ(c.model->DayInCell(c.previousDays).month, CellMonth::Displayed);
    }
    // August's last week fills the row: 25 to 31.
    EXPECT_EQ(byArrow.DayInCell(0).day, 25);
    EXPECT_EQ(byArrow.DayInCell(6).day, 31);
}

TEST(RecordingCalendarModel, CellsShowThePreviousMonthCountingDownAndTheNextCountingUp) {
    const struct {
        QDate date;
        int cell, day;
        CellMonth month;
    } kCases[] = {
        {QDate(2024, 3, 1), 0, 25, CellMonth::Previous}, // Mar 1 2024 a Friday: Feb 25..29
        {QDate(2024, 3, 1), 4, 29, CellMonth::Previous},
        {QDate(2024, 3, 1), 5, 1, CellMonth::Displayed},
        {QDate(2024, 3, 1), 35, 31, CellMonth::Displayed},
        {QDate(2024, 3, 1), 36, 1, CellMonth::Next},
        {QDate(2024, 3, 1), 41, 6, CellMonth::Next},
        {QDate(2025, 1, 1), 0, 29, CellMonth::Previous}, // Jan 1 2025 a Wednesday: Dec 29..31
        {QDate(2025, 1, 1), 2, 31, CellMonth::Previous},
    };
    for (const auto& c : kCases) {
        Model model(QDate(2000, 1, 1));
        model.SetDate(c.date);
        const auto shown = model.DayInCell(c.cell);
        EXPECT_EQ(shown.day, c.day) << c.date.toString().toStdString() << " cell " << c.cell;
        EXPECT_EQ(shown.month, c.month) << c.date.toString().toStdString() << " cell " << c.cell;
    }
}

TEST(RecordingCalendarModel, ArrowsShrinkTheSelectedDayToTheLastDayOfAShorterMonth) {
    const struct {
        QDate start;
        bool forward;
        int selected;
    } kCases[] = {
        {QDate(2024, 5, 31), true, 30},  // June
        {QDate(2024, 5, 31), false, 30}, // April
        {QDate(2024, 3, 31), false, 29}, // leap February
        {QDate(2100, 1, 30), true, 28},  // February 2100
        {QDate(2024, 7, 31), true, 31},  // August is as long
        {QDate(2024, 6, 15), true, 15},
    };
    for (const auto& c : kCases) {
        Model model(QDate(2000, 1, 1));
        model.SetDate(c.start);
        c.forward ? model.NextMonth() : model.PreviousMonth();
        EXPECT_EQ(model.SelectedDay(), c.selected) << c.start.toString().toStdString();
        EXPECT_TRUE(model.SearchDate().isValid());
    }
}

// September 2024, set from a date: Sep 1 in cell 0, Sep 30 in cell 29, October from cell 30.
class CalendarClicks : public ::testing::Test {
protected:
    void SetUp() override { model.SetDate(QDate(2024, 9, 10)); }
    Model model{QDate(2000, 1, 1)};
};

TEST_F(CalendarClicks, OnlyARecordedDayIsChosen) {
    struct Case {
        const char* what;
        std::vector<QDate> recorded;
        int cell;
        Click result;
        int year, month, selected, firstCell;
    };
    const Case kCases[] = {
        {"recorded day", {QDate(2024, 9, 3), QDate(2024, 9, 20)}, 19, Click::DayChosen, 2024, 9, 20, 0},
        {"unrecorded day", {QDate(2024, 9, 3)}, 19, Click::Ignored, 2024, 9, 10, 0},
        {"no month check yet", {}, 2, Click::Ignored, 2024, 9, 10, 0},
        {"next month's day, not recorded", {QDate(2024, 9, 3)}, 31, Click::Ignored, 2024, 9, 10, 0},
        {"outside the grid", {QDate(2024, 9, 3)}, 42, Click::Ignored, 2024, 9, 10, 0},
        {"left of the grid", {QDate(2024, 9, 3)}, -1, Click::Ignored, 2024, 9, 10, 0},
    };
    for (const Case& c : kCases) {
        model.SetDate(QDate(2024, 9, 10));
        model.ClearRecordedDays();
        for (const QDate& d : c.recorded)
            model.AddRecordedDay(d);
        EXPECT_EQ(model.ClickCell(c.cell), c.result) << c.what;
        EXPECT_EQ(model.DisplayedYear(), c.year) << c.what;
        EXPECT_EQ(model.DisplayedMonth(), c.month) << c.what;
        EXPECT_EQ(model.SelectedDay(), c.selected) << c.what;
        EXPECT_EQ(model.FirstCell(), c.firstCell) << c.what;
        EXPECT_EQ(model.EndCell(), 30) << c.what;
    }
}

TEST_F(CalendarClicks, AnotherMonthsRecordedDayMovesTheCalendarThere) {
    // Days recorded in September stay in the list when the operator moves on without a recorder
    // to ask; October's grid starts with September's last two days (Oct 1 is a Tuesday).
    model.AddRecordedDay(QDate(2024, 9, 30));
    model.NextMonth();
    ASSERT_EQ(model.FirstCell(), 2);
    EXPECT_EQ(model.ClickCell(0), Click::Ignored); // Sep 29
    EXPECT_EQ(model.DisplayedMonth(), 10);
    EXPECT_EQ(model.ClickCell(1), Click::DayChosenElsewhere); // Sep 30
    EXPECT_EQ(model.DisplayedMonth(), 9);
    EXPECT_EQ(model.SelectedDay(), 30);
    // Back as September reached by the arrow from October would show it.
    EXPECT_EQ(model.FirstCell(), 7);
    EXPECT_EQ(model.EndCell(), 37);
}

TEST_F(CalendarClicks, ANextMonthsDayNumbersCountFromTheEndCell) {
    model.AddRecordedDay(QDate(2024, 9, 1));
    model.NextMonth(); // October: first cell 2, end cell 33; cells 33.. show Nov 1..
    model.ClearRecordedDays();
    model.AddRecordedDay(QDate(2024, 10, 9));
    ASSERT_EQ(model.EndCell(), 33);
    // Nothing of November is recorded: clicking Nov 3 restores October with its selection.
    EXPECT_EQ(model.ClickCell(35), Click::Ignored);
    EXPECT_EQ(model.DisplayedMonth(), 10);
    EXPECT_EQ(model.SelectedDay(), 10);
    EXPECT_EQ(model.ClickCell(2 + 8), Click::DayChosen);
    EXPECT_EQ(model.SelectedDay(), 9);
}

TEST_F(CalendarClicks, AnswersForAMonthAlreadyLeftAreDropped) {
    model.AddRecordedDay(QDate(2024, 8, 20));
    model.AddRecordedDay(QDate(2023, 9, 20));
    model.AddRecordedDay(QDate(2024, 9, 21));
    model.AddRecordedDay(QDate());
    EXPECT_EQ(model.RecordedDaysShown(), std::vector<int>{21});
    EXPECT_TRUE(model.IsRecordedDayShown(21));
    EXPECT_FALSE(model.IsRecordedDayShown(20));
}

TEST_F(CalendarClicks, DaysArriveFromAnotherThreadWhileTheWindowReadsThem) {
    std::atomic<bool> done{false};
    std::thread connection([this, &done] {
        for (int day = 1; day <= 30; ++day)
            model.AddRecordedDay(QDate(2024, 9, day));
        done = true;
    });
    std::size_t previous = 0;
    while (!done) {
        // Days only ever arrive, in order, and never torn.
        const std::vector<int> seen = model.RecordedDaysShown();
        ASSERT_GE(seen.size(), previous);
        for (std::size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ(seen[i], int(i) + 1);
        previous = seen.size();
    }
    connection.join();
    EXPECT_EQ(model.RecordedDaysShown().size(), 30u);
    EXPECT_EQ(model.ClickCell(5), Click::DayChosen);
    EXPECT_EQ(model.SelectedDay(), 6);
}

TEST_F(CalendarClicks, TheMarkShowsOnlyInItsOwnMonth) {
    const struct {
        bool forward;
        bool shown;
    } kSteps[] = {{true, false}, {false, true}, {false, false}, {true, true}};
    for (const auto& s : kSteps) {
        s.forward ? model.NextMonth() : model.PreviousMonth();
        EXPECT_EQ(model.IsMarkShown(), s.shown) << model.DisplayedMonth();
    }
    // September came back by the arrow from August, so a row of August stands before it.
    EXPECT_EQ(model.CellOfDay(model.MarkDay()), 7 + 9);
}

} // namespace
