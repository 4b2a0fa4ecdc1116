#include "app/MainMenu.h"
#include "app/CMainStatusBar.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

const MenuItemSpec* Find(const std::vector<MenuItemSpec>& items, int id) {
    for (const MenuItemSpec& item : items) {
        if (item.id == id && id != 0)
            return &item;
        if (const MenuItemSpec* found = Find(item.children, id))
            return found;
    }
    return nullptr;
}

// Enabled state of an entry: 1 enabled, 0 greyed, -1 left out.
int State(const std::vector<MenuItemSpec>& menu, int id) {
    const MenuItemSpec* item = Find(menu, id);
    return item ? (item->enabled ? 1 : 0) : -1;
}

TEST(MainMenuTest, GreyingByModeBusyAndAccountGroup) {
    struct Case {
        ViewMode mode;
        bool busy;
        int group;
        int divisions, live, search, setup, exit;
    };
    const Case cases[] = {
        {ViewMode::Live, false, 1, 1, 1, 1, 1, 1},       {ViewMode::Live, false, 2, 1, 1, 1, 0, 1},
        {ViewMode::Live, false, 3, 1, 1, 0, 0, 1},       {ViewMode::Live, false, 7, 1, 1, -1, -1, 1},
        {ViewMode::Live, true, 1, 1, 0, 0, 0, 0},        {ViewMode::Search, false, 1, 0, 1, 1, 1, 1},
        {ViewMode::RemoteSetup, true, 1, 0, 0, 0, 0, 0}, {ViewMode::RemoteSetup, false, -1, 0, 1, -1, -1, 1},
        {ViewMode::Idle, false, -1, 0, 0, 0, 1, 1},      {ViewMode::LocalSetup, false, -1, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const auto menu = BuildMenuSpec(c.mode, c.busy, c.group);
        SCOPED_TRACE(testing::Message()
                     << "mode " << static_cast<int>(c.mode) << " busy " << c.busy << " group " << c.group);
        for (int id : {ID_VIEW_DIVISION4, ID_VIEW_DIVISION9, ID_VIEW_DIVISION16, ID_VIEW_FULLSCREEN})
            EXPECT_EQ(State(menu, id), c.divisions) << id;
        EXPECT_EQ(State(menu, ID_TOOLS_LIVE_MODE), c.live);
        EXPECT_EQ(State(menu, ID_TOOLS_SEARCH_MODE), c.search);
        EXPECT_EQ(State(menu, ID_TOOLS_SETUP_MODE), c.setup);
        EXPECT_EQ(State(menu, ID_FILE_EXIT), c.exit);
        EXPECT_EQ(State(menu, ID_HELP_ABOUT), 1);
    }
}

TEST(MainMenuTest, ModeTitles) {
    EXPECT_EQ(ModeTitle(ViewMode::Live, 31016), QStringLiteral("Ubo 31016 - Live Mode"));
    EXPECT_EQ(ModeTitle(ViewMode::Search, 31004), QStringLiteral("Ubo 31004 - Search Mode"));
    EXPECT_EQ(ModeTitle(ViewMode::RemoteSetup, 31008), QStringLiteral("Ubo 31008 - Setup Mode"));
    for (ViewMode m : {ViewMode::Idle, ViewMode::FullScreen, ViewMode::LocalSetup})
        EXPECT_EQ(ModeTitle(m, 31016), QStringLiteral("Ubo Remote"));
}

TEST(MainMenuTest, ModelNumberFollowsTheActiveRecorder) {
    SharedState s;
    EXPECT_EQ(s.ModelNumber(), 31000);
    RecorderEntry entry{};
    entry.cameraCount = 8;
    s.activeRecorder = &entry;
    EXPECT_EQ(s.ModelNumber(), 31008);
}

TEST(StatusClockTest, DayFirstWithTwoSpacesBeforeTheTime) {
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(FormatStatusClock(when), QStringLiteral("04/03/2026  05:06:07"));
}

} // namespace
