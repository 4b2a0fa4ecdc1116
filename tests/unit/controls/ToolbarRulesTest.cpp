// Where a dropped toolbar goes, and which connection toolbar buttons a situation allows.
#include "controls/ConnectionToolbar.h"
#include "controls/ToolbarDock.h"

#include <gtest/gtest.h>

namespace {

TEST(ToolbarDockSide, DropPointChoosesTheSide) {
    const QRect panel(0, 0, 158, 351);
    struct Case {
        QPoint drop;
        ToolbarDockSide side;
    };
    const Case cases[] = {
        {{80, 20}, DockTop},     {{2, 20}, DockTop},         {{150, 20}, DockTop}, // whatever the x
        {{80, 30}, DockTop},     {{80, 31}, DockFloating},   {{80, -40}, DockTop},
        {{80, 321}, DockBottom}, {{80, 320}, DockFloating},  {{80, 400}, DockBottom},
        {{30, 150}, DockLeft},   {{31, 150}, DockFloating},  {{-10, 150}, DockLeft},
        {{128, 150}, DockRight}, {{127, 150}, DockFloating}, {{80, 175}, DockFloating}, // the middle floats
        {{5, 5}, DockTop}, // a corner: top and bottom win
        {{5, 340}, DockBottom},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToolbarDock::SideAt(panel, c.drop), c.side) << c.drop.x() << "," << c.drop.y();
}

TEST(ToolbarDockSide, TrackingRectangleLiesAlongTheEdge) {
    const QSize largest(120, 24);
    const QSize floating(126, 46);
    const QPoint at(10, 20);
    EXPECT_EQ(ToolbarDock::TrackingRect(DockTop, at, largest, floating), QRect(10, 20, 120, 24));
    EXPECT_EQ(ToolbarDock::TrackingRect(DockBottom, at, largest, floating), QRect(10, 20, 120, 24));
    EXPECT_EQ(ToolbarDock::TrackingRect(DockLeft, at, largest, floating), QRect(10, 20, 24, 120));
    EXPECT_EQ(ToolbarDock::TrackingRect(DockRight, at, largest.transposed(), floating),
              QRect(10, 20, 24, 120));
    EXPECT_EQ(ToolbarDock::TrackingRect(DockFloating, at, largest, floating), QRect(10, 20, 126, 46));
    EXPECT_TRUE(ToolbarDock::TrackingRect(DockHidden, at, largest, floating).isEmpty());
}

TEST(ConnectionToolbar, ButtonsFollowTheModeAndTheSelectedRecorder) {
    RecorderEntry offline{};
    RecorderEntry online{};
    online.connected = 1;
    constexpr auto U = std::nullopt;
    struct Case {
        ViewMode mode;
        const RecorderEntry* selected;
        int connected;
        ConnectionToolbarState expected;
        bool selectedRetrying = false;
        int retrying = 0;
    };
    const Case cases[] = {
        {ViewMode::Idle, nullptr, 0, {true, true, false, false, false, false}},
        {ViewMode::Live, nullptr, 0, {true, true, false, false, false, false}},
        {ViewMode::LocalSetup, nullptr, 0, {true, false, false, false, false, false}},
        {ViewMode::Live, &offline, 0, {true, true, true, true, true, false}},
        {ViewMode::Idle, &offline, 2, {true, true, true, true, true, false}},
        {ViewMode::Live, &online, 1, {true, true, false, false, false, true}},
        {ViewMode::Live, nullptr, 2, {true, U, false, false, false, true}},
        {ViewMode::Search, &online, 1, {false, false, false, false, false, false}},
        {ViewMode::RemoteSetup, &online, 1, {false, false, false, false, false, false}},
        {ViewMode::LocalSetup, &offline, 1, {false, false, false, false, false, false}},
        {ViewMode::FullScreen, &online, 1, {U, U, U, U, U, U}},
        // A recorder whose lost connection is tried again: Disconnect ends the trying.
        {ViewMode::Idle, &offline, 0, {true, true, true, true, true, true}, true, 1},
        {ViewMode::Idle, nullptr, 0, {true, U, false, false, false, true}, false, 1},
        {ViewMode::Live, &offline, 1, {true, true, true, true, true, false}, false, 1},
    };
    for (const Case& c : cases) {
        const ConnectionToolbarState s =
            ConnectionToolbarStateFor(c.mode, c.selected, c.connected, c.selectedRetrying, c.retrying);
        const auto& e = c.expected;
        EXPECT_TRUE(s.bar == e.bar && s.add == e.add && s.edit == e.edit && s.remove == e.remove &&
                    s.connect == e.connect && s.disconnect == e.disconnect)
            << "mode " << static_cast<int>(c.mode) << " selected "
            << (c.selected ? int(c.selected->connected) : -1) << " connected " << c.connected;
    }
}

} // namespace
