// The log viewer on its own: what Search refuses, the rows and pages of the entries that arrive,
// a list read only in part, Go to Timeline and Close, with the recorder's answers posted by hand.
#include "ClientTemplates.h"
#include "LogTemplates.h"
#include "app/MessagePosting.h"
#include "controls/CMessageBox.h"
#include "controls/CReportListCtrl.h"
#include "logs/CDlgLogViewer.h"
#include "qvXTime.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The main window's side: the viewer's messages, as they arrive.
class WindowStandIn final : public QObject {
public:
    WindowStandIn() {
        m_map.On(WM_LOG_GOTO,
                 [this](AppMessage& m) { goTo.push_back(m.TakePayload<QDateTime>().value_or(QDateTime())); });
        m_map.On(WM_LOG_VIEWER_CLOSE, [this](AppMessage&) { ++closes; });
    }
    bool event(QEvent* e) override { return m_map.Dispatch(e, *this) || QObject::event(e); }

    std::vector<QDateTime> goTo;
    int closes = 0;

private:
    MessageMap m_map;
};

class LogViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMessageBox::SetResponderForTests([this](const QString& text, const QString&) {
            shown.push_back(text);
            return QMessageBox::Ok;
        });
        LogViewerHooks hooks;
        hooks.playing = [this] { return playing; };
        hooks.cameraCount = [] { return 4; };
        hooks.query = [this](const QDateTime& from, const QDateTime& to) {
            asked.push_back({from, to});
            return ++lastQuery;
        };
        viewer = std::make_unique<CDlgLogViewer>(&window, std::move(hooks));
        viewer->SetInitialTime(QDateTime(QDate(2006, 3, 3), QTime(7, 0)));
        viewer->show();
    }
    void TearDown() override { CMessageBox::SetResponderForTests({}); }

    QAbstractButton* Button(int id) const { return viewer->Get<QAbstractButton>(id); }
    CReportListCtrl* List() const { return viewer->List(); }

    // The operator's range and Search.
    void Search(const QTime& from, const QTime& to) {
        viewer->Get<QDateTimeEdit>(IDC_LOG_START_TIME)->setTime(from);
        viewer->Get<QDateTimeEdit>(IDC_LOG_END_TIME)->setTime(to);
        Button(IDC_LOG_SEARCH)->click();
    }
    // An entry of the recorder's answer to a query.
    void Arrive(unsigned query, const QTime& at, int camera = 0, std::uint16_t kind = 8,
                std::uint16_t code = 4) {
        _sDVR_LOG_ENTRY entry{};
        entry.time = qvXTime::makeDTime(2006, 3, 3, at.hour(), at.minute(), at.second(), 60, 0);
        entry.camera = camera;
        entry.kind = kind;
        entry.code = code;
        Send(query, MakeLogItem(entry));
    }
    void Send(unsigned query, const LogItem& item) {
        auto payload = std::make_unique<PayloadOf<LogItem>>(item);
        const auto address = reinterpret_cast<std::intptr_t>(&payload->value);
        PostToWindow(viewer.get(), WM_LOG_DATA, query, address, std::move(payload));
    }
    QStringList Row(int r) const {
        QStringList row;
        for (int c = 0; c < List()->ColumnCount(); ++c)
            row << List()->ItemText(r, c);
        return row;
    }
    void Select(int r) {
        QTreeWidgetItem* item = List()->topLevelItem(r);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->visualItemRect(item).center());
    }

    WindowStandIn window;
    std::unique_ptr<CDlgLogViewer> viewer;
    std::vector<QString> shown;
    std::vector<std::pair<QDateTime, QDateTime>> asked;
    unsigned lastQuery = 0;
    bool playing = false;
};

TEST_F(LogViewerTest, OpensAtTheInitialTimeWithItsColumnsAndNoPages) {
    for (int id : {IDC_LOG_START_DATE, IDC_LOG_END_DATE})
        EXPECT_EQ(viewer->Get<QDateTimeEdit>(id)->text(), QStringLiteral("03/03/2006")) << id;
    EXPECT_EQ(viewer->Get<QDateTimeEdit>(IDC_LOG_START_TIME)->time(), QTime(7, 0));
    QStringList headers;
    for (int c = 0; c < List()->ColumnCount(); ++c)
        headers << List()->headerItem()->text(c);
    EXPECT_EQ(headers, (QStringList{"No", "Camera", "Date time", "Description"}));
    EXPECT_FALSE(Button(IDC_LOG_PREVIOUS_PAGE)->isEnabled());
    EXPECT_FALSE(Button(IDC_LOG_NEXT_PAGE)->isEnabled());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Log Viewer"));
}

TEST_F(LogViewerTest, SearchRefusesAnEmptyRangeAndARunningPlayback) {
    Search(QTime(7, 0), QTime(8, 0));
    Arrive(1, QTime(7, 5, 9));
    QCoreApplication::processEvents();
    viewer->QueryEnded(1, true);
    ASSERT_EQ(List()->RowCount(), 1);

    Search(QTime(7, 30), QTime(7, 30));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back(), QStringLiteral("The Start time must preceed the End time."));
    playing = true;
    Search(QTime(7, 0), QTime(8, 0));
    Select(0);
    Button(IDC_LOG_GO_TO_TIMELINE)->click();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], QStringLiteral("Please stop playback first."));
    EXPECT_EQ(shown[2], QStringLiteral("Please stop playback first."));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(List()->RowCount(), 1) << "the list is not touched";
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.goTo.empty());
}

TEST_F(LogViewerTest, RowsArriveInPagesOfAHundredAndAPartListSaysSo) {
    Search(QTime(7, 0), QTime(8, 0));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, QDateTime(QDate(2006, 3, 3), QTime(7, 0)));
    EXPECT_FALSE(Button(IDC_LOG_SEARCH)->isEnabled());
    EXPECT_FALSE(Button(IDOK)->isEnabled());
    for (int i = 0; i < 101; ++i)
        Arrive(1, QTime(7, i / 60, i % 60), i % 6);
    Arrive(7, QTime(7, 59)); // of no search of this viewer
    QCoreApplication::processEvents();
    EXPECT_EQ(List()->RowCount(), 100);
    EXPECT_TRUE(Button(IDC_LOG_NEXT_PAGE)->isEnabled());
    // Camera 5 (value 5) is none of a 4-camera recorder's.
    EXPECT_EQ(Row(5), (QStringList{"6", " ", "03-03-2006 07:00:05", "5CH : Motion Detection On"}));
    EXPECT_EQ(Row(2), (QStringList{"3", "3", "03-03-2006 07:00:02", "2CH : Motion Detection On"}));

    // The recorder failed after these: the list stays, and says it is not all there is.
    viewer->QueryEnded(1, false);
    EXPECT_TRUE(Button(IDC_LOG_SEARCH)->isEnabled());
    EXPECT_TRUE(List()->isEnabled());
    EXPECT_TRUE(viewer->StatusText().contains(QStringLiteral("incomplete")))
        << viewer->StatusText().toStdString();

    Button(IDC_LOG_NEXT_PAGE)->click();
    ASSERT_EQ(List()->RowCount(), 1);
    EXPECT_EQ(Row(0).front(), QStringLiteral("101"));
    EXPECT_FALSE(Button(IDC_LOG_NEXT_PAGE)->isEnabled());
    Button(IDC_LOG_PREVIOUS_PAGE)->click();
    EXPECT_EQ(List()->RowCount(), 100);
    EXPECT_FALSE(Button(IDC_LOG_PREVIOUS_PAGE)->isEnabled());

    // A new search starts from nothing, with nothing to say yet.
    Search(QTime(9, 0), QTime(9, 1));
    viewer->QueryEnded(2, true);
    EXPECT_EQ(List()->RowCount(), 0);
    EXPECT_TRUE(viewer->StatusText().isEmpty());
    EXPECT_FALSE(Button(IDC_LOG_NEXT_PAGE)->isEnabled());
}

TEST_F(LogViewerTest, GoToTimelineTellsTheWindowTheSelectedEntrysMoment) {
    Search(QTime(7, 0), QTime(8, 0));
    Arrive(1, QTime(7, 5, 9));
    LogItem impossible{};
    Send(1, impossible);
    QCoreApplication::processEvents();
    viewer->QueryEnded(1, true);
    ASSERT_EQ(List()->RowCount(), 2);

    Button(IDC_LOG_GO_TO_TIMELINE)->click(); // nothing selected
    Select(1);
    Button(IDC_LOG_GO_TO_TIMELINE)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.goTo.empty());
    EXPECT_EQ(Row(1)[2], QString::fromLatin1(kInvalidDateText));
    EXPECT_FALSE(viewer->StatusText().isEmpty());

    Select(0);
    Button(IDC_LOG_GO_TO_TIMELINE)->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(window.goTo.size(), 1u);
    EXPECT_EQ(window.goTo[0], QDateTime(QDate(2006, 3, 3), QTime(7, 5, 9)));

    // Escape leaves the viewer open; Enter closes it, as Close does.
    QTest::keyClick(viewer.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.closes, 0);
    EXPECT_TRUE(viewer->isVisible());
    QTest::keyClick(viewer.get(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.closes, 1);
    EXPECT_EQ(List()->RowCount(), 0);
}

} // namespace
