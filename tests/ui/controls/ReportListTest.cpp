#include "controls/CReportListCtrl.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QHeaderView>
#include <gtest/gtest.h>

namespace {

TEST(ReportListCtrl, HeadingsMakeOneColumnPerPairWithItsWidth) {
    CReportListCtrl list;
    EXPECT_TRUE(list.SetHeadings(QStringLiteral("No,50;Camera,70;Date time,150;Description,300")));
    ASSERT_EQ(list.ColumnCount(), 4);
    const std::pair<const char*, int> expected[] = {
        {"No", 50}, {"Camera", 70}, {"Date time", 150}, {"Description", 300}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(list.headerItem()->text(c), QString::fromLatin1(expected[c].first));
        EXPECT_EQ(list.columnWidth(c), expected[c].second);
        EXPECT_EQ(list.headerItem()->textAlignment(c) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }
    EXPECT_FALSE(list.header()->sectionsClickable()) << "the headers never sort";
    EXPECT_FALSE(list.isSortingEnabled());
}

TEST(ReportListCtrl, HeadingsStopWhereNoCommaFollows) {
    CReportListCtrl none;
    EXPECT_TRUE(none.SetHeadings(QStringLiteral("No columns here")));
    EXPECT_EQ(none.ColumnCount(), 0);

    CReportListCtrl partial;
    EXPECT_TRUE(partial.SetHeadings(QStringLiteral("Time,120;Event")));
    EXPECT_EQ(partial.ColumnCount(), 1);
    EXPECT_EQ(partial.columnWidth(0), 120);

    // A second call appends.
    EXPECT_TRUE(partial.SetHeadings(QStringLiteral("Event,200")));
    EXPECT_EQ(partial.ColumnCount(), 2);
    EXPECT_EQ(partial.headerItem()->text(1), QStringLiteral("Event"));
}

TEST(ReportListCtrl, RowsAreAddedBehindTheLastAndDeleted) {
    CReportListCtrl list;
    list.SetHeadings(QStringLiteral("No,50;Camera,70"));
    EXPECT_EQ(list.AddItem({QStringLiteral("1"), QStringLiteral("Camera 1")}), 0);
    EXPECT_EQ(list.AddItem({QStringLiteral("2"), QStringLiteral("Camera 2"), QStringLiteral("extra")}), 1);
    EXPECT_EQ(list.AddItem({QStringLiteral("3")}), 2);
    EXPECT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.ItemText(1, 1), QStringLiteral("Camera 2"));
    EXPECT_EQ(list.ItemText(2, 1), QString());

    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_FALSE(list.DeleteItem(5));
    EXPECT_FALSE(list.DeleteItem(-1));
    EXPECT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.ItemText(0, 0), QStringLiteral("2"));

    list.DeleteAllItems();
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.ColumnCount(), 2) << "the columns stay";
}

TEST(ReportListCtrl, RowsReadCellByCellThroughTheAccessibleTable) {
    // As with a screen reader listening, so that Qt follows the rows as they come and go.
    QAccessible::setActive(true);
    {
        CReportListCtrl list;
        ASSERT_TRUE(list.SetHeadings(QStringLiteral("No,50;Camera,70;Description,300")));
        list.AddItem({QStringLiteral("1"), QStringLiteral("Camera 1"), QStringLiteral("Motion")});
        list.AddItem({QStringLiteral("2"), QStringLiteral("Camera 2"), QStringLiteral("Video loss")});
        list.AddItem({QStringLiteral("3"), QStringLiteral("Camera 4"), QStringLiteral("Sensor")});
        list.show();
        QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(&list)->tableInterface();
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(list.DeleteItem(1));
        // The view lays its rows out in the event loop, which runs while a screen reader reads.
        QCoreApplication::processEvents();

        const QStringList heads = {QStringLiteral("No"), QStringLiteral("Camera"),
                                   QStringLiteral("Description")};
        const QStringList rows[] = {
            {QStringLiteral("1"), QStringLiteral("Camera 1"), QStringLiteral("Motion")},
            {QStringLiteral("3"), QStringLiteral("Camera 4"), QStringLiteral("Sensor")}};
        ASSERT_EQ(table->rowCount(), 2);
        ASSERT_EQ(table->columnCount(), 3);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(table->columnDescription(c), heads[c]);
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(table->cellAt(r, c)->text(QAccessible::Name), rows[r][c]) << r << "," << c;
        }
    }
    QAccessible::setActive(false);
}

} // namespace
