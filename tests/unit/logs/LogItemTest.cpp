// A log entry as the log viewer shows it: the texts of its row, the moment Go to Timeline reads
// back from it, and the pages of the latest search.
#include "logs/LogItem.h"
#include "logs/LogViewerModel.h"
#include "qvXTime.h"

#include <gtest/gtest.h>

namespace {

_sDVR_LOG_ENTRY Entry(int year, int month, int day, int hour, int minute, int second, int camera = 0,
                      std::uint16_t kind = 16, std::uint16_t code = 1, std::uint16_t subCode = 8) {
    _sDVR_LOG_ENTRY e{};
    e.time = qvXTime::makeDTime(year, month, day, hour, minute, second, 60, 0);
    e.camera = camera;
    e.kind = kind;
    e.code = code;
    e.subCode = subCode;
    return e;
}

TEST(LogItemTest, RowTextsOfEntries) {
    _sDVR_LOG_ENTRY impossible = Entry(2006, 3, 3, 7, 5, 9);
    impossible.time.month = 13;
    _sDVR_LOG_ENTRY garbage = Entry(2006, 3, 3, 7, 5, 9);
    garbage.time.year = 0xFFFF;
    garbage.time.day = 0xFF;
    garbage.time.hour = 0xFF;
    const struct {
        const char* what;
        _sDVR_LOG_ENTRY entry;
        int cameraCount;
        QStringList row;
    } cases[] = {
        {"a recording start",
         Entry(2006, 3, 3, 7, 5, 9, 2, 16, 1, 8),
         4,
         {"1", "3", "03-03-2006 07:05:09", "2CH : Record Schedule Start"}},
        {"an alarm of a camera the recorder has not",
         Entry(2026, 12, 31, 23, 59, 59, 5, 4, 4, 0),
         4,
         {"1", " ", "31-12-2026 23:59:59", "5CH : Alarm In Start"}},
        {"the camera word's high bits",
         Entry(2026, 1, 1, 0, 0, 0, 0x10 | 15, 8, 4, 0),
         16,
         {"1", "16", "01-01-2026 00:00:00", "15CH : Motion Detection On"}},
        {"an entry no text describes",
         Entry(2026, 1, 1, 0, 0, 0, 0, 3, 1, 0),
         16,
         {"1", "1", "01-01-2026 00:00:00", ""}},
        {"month 13", impossible, 16, {"1", "1", kInvalidDateText, "0CH : Record Schedule Start"}},
        {"fields of all ones", garbage, 16, {"1", "1", kInvalidDateText, "0CH : Record Schedule Start"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogItem item = MakeLogItem(c.entry);
        item.number = 1;
        FillCameraText(item, c.cameraCount);
        FillDateText(item);
        EXPECT_EQ(RowTexts(item), c.row);
    }
}

// Go to Timeline reads the moment back from the row's date text.
TEST(LogItemTest, TheDateTextNamesItsMomentAndNothingElseDoes) {
    LogItem item = MakeLogItem(Entry(2006, 3, 3, 7, 5, 9));
    FillDateText(item);
    const QDateTime at = DateOfDateText(QString::fromLatin1(item.dateText));
    EXPECT_EQ(at, QDateTime(QDate(2006, 3, 3), QTime(7, 5, 9)));
    EXPECT_EQ(at.time().hour() * 60 + at.time().minute(), 425);
    for (const char* text : {kInvalidDateText, "", "31-02-2006 07:05:09", "03-03-2006 07:05:0x",
                             "03/03/2006 07:05:09 ", "+3-03-2006 07:05:09"})
        EXPECT_FALSE(DateOfDateText(QString::fromLatin1(text)).isValid()) << text;
}

TEST(LogViewerModelTest, PagesOfAHundredOverTheStoredItems) {
    LogViewerModel model;
    int onFirstPage = 0;
    for (int i = 0; i < 101; ++i) {
        LogItem item = MakeLogItem(Entry(2026, 5, 1, 10, 0, i % 60, i % 16));
        onFirstPage += model.Add(item, 16);
        EXPECT_EQ(model.HasNextPage(), i == 100) << i;
    }
    EXPECT_EQ(onFirstPage, 100);
    ASSERT_TRUE(model.NextPage());
    EXPECT_EQ(model.PageEnd() - model.PageFirst(), 1);
    EXPECT_EQ(model.Item(model.PageFirst()).number, 101);
    EXPECT_FALSE(model.HasNextPage());
    EXPECT_TRUE(model.PreviousPage());
    EXPECT_FALSE(model.HasPreviousPage());

    // Past the store every item is counted and numbered; pages cover the stored ones.
    model.Clear();
    for (int i = 0; i < LogViewerModel::kStoreSize + 5; ++i) {
        LogItem item = MakeLogItem(Entry(2026, 5, 1, 10, 0, 0));
        model.Add(item, 16);
        if (i == LogViewerModel::kStoreSize + 4) {
            EXPECT_EQ(item.number, LogViewerModel::kStoreSize + 5);
        }
    }
    EXPECT_EQ(model.Count(), LogViewerModel::kStoreSize + 5);
    EXPECT_EQ(model.Stored(), LogViewerModel::kStoreSize);
    while (model.NextPage()) {
    }
    EXPECT_EQ(model.Page(), LogViewerModel::kStoreSize / LogViewerModel::kPageSize - 1);
    EXPECT_EQ(model.Item(model.PageEnd() - 1).number, LogViewerModel::kStoreSize);
}

} // namespace
