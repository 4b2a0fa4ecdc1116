#include "display/ChannelLabels.h"
#include "app/FixedText.h"
#include "app/SharedState.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

class ChannelLabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetField(entry.name, QStringLiteral("North Gate"));
        entry.slot = 2;
        entry.cameraCount = 4;
        s.recorders[2] = &entry;
        _sDVR_CAMERA_INFO info{};
        info.cameraCount = 4;
        std::strcpy(info.cameras[0].title, "Door");
        std::strcpy(info.cameras[3].title, "Yard");
        s.cameraInfo.Set(2, info);
    }
    SharedState s;
    RecorderEntry entry{};
};

TEST_F(ChannelLabelsTest, LiveViewsWriteTheChannelRecordsOfTheRecorder) {
    for (ViewMode m : {ViewMode::Live, ViewMode::FullScreen, ViewMode::RemoteSetup}) {
        SharedState fresh;
        fresh.recorders[2] = &entry;
        fresh.cameraInfo.Set(2, _sDVR_CAMERA_INFO{});
        fresh.SetMode(m);
        UpdateCameraTitles(fresh, 2);
        EXPECT_EQ(fresh.channelLabels.Live(32).label, QStringLiteral("Server:North Gate"));
    }
    s.SetMode(ViewMode::Live);
    UpdateCameraTitles(s, 2);
    EXPECT_EQ(s.channelLabels.Live(32).title, QStringLiteral("Door"));
    EXPECT_EQ(s.channelLabels.Live(35).title, QStringLiteral("Yard"));
    EXPECT_EQ(s.channelLabels.Live(35).label, QStringLiteral("Server:North Gate"));
    // Only the recorder's own cameras.
    EXPECT_TRUE(s.channelLabels.Live(36).label.isEmpty());
    EXPECT_TRUE(s.channelLabels.Search(0).label.isEmpty());
}

TEST_F(ChannelLabelsTest, SearchWritesTheSearchRecordsAndOtherViewsNothing) {
    s.SetMode(ViewMode::Search);
    UpdateCameraTitles(s, 2);
    EXPECT_EQ(s.channelLabels.Search(3).title, QStringLiteral("Yard"));
    EXPECT_TRUE(s.channelLabels.Live(35).title.isEmpty());

    SharedState idle;
    idle.recorders[2] = &entry;
    idle.SetMode(ViewMode::Idle);
    UpdateCameraTitles(idle, 2);
    EXPECT_TRUE(idle.channelLabels.Live(32).label.isEmpty());
    // No recorder in the slot: nothing.
    s.SetMode(ViewMode::Live);
    UpdateCameraTitles(s, 5);
    EXPECT_TRUE(s.channelLabels.Live(80).label.isEmpty());
}

TEST_F(ChannelLabelsTest, LongTextsAreCutToTheirRecords) {
    s.channelLabels.SetLive(1, QString(50, QLatin1Char('x')), QString(20, QLatin1Char('y')));
    EXPECT_EQ(s.channelLabels.Live(1).label.size(), ChannelLabels::kLabelChars);
    EXPECT_EQ(s.channelLabels.Live(1).title.size(), ChannelLabels::kTitleChars);
    EXPECT_TRUE(s.channelLabels.Live(256).label.isEmpty());
}

} // namespace
