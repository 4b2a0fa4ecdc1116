// The "Audio" setup page: the monitoring channels a recorder of each family offers, and what Save
// writes back for values the lists show, values they do not, and the operator's picks.
#include "setup/CAudioSetupPage.h"
#include "setup/CSetupRecord.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

TEST(AudioSetupPage, OffersOneMonitoringChannelPerAudioChannelOfTheModel) {
    const struct {
        std::uint32_t version;
        QStringList channels;
    } kModels[] = {
        {5, {"1", "2"}},            // 16 cameras
        {17, {"1", "2"}},           // 8 cameras
        {13, {"1", "2", "3", "4"}}, // 4 cameras
    };
    CAudioSetupPage page(nullptr);
    // One page shows recorders of every family in turn: the list follows each.
    for (const auto& model : kModels) {
        CSetupRecord record(model.version);
        record.monitorChannel = 1;
        page.Refresh(record);
        EXPECT_EQ(Items(page.MonitorChannel()), model.channels) << model.version;
        EXPECT_EQ(page.MonitorChannel()->currentText(), QStringLiteral("2")) << model.version;
        for (QComboBox* box : {page.LiveAudio(), page.NetworkTx(), page.NetworkRx()})
            EXPECT_EQ(Items(box), QStringList({"Off", "On"}));
    }
}

TEST(AudioSetupPage, SaveKeepsWhatNoItemShowsUntilTheOperatorPicksOne) {
    using Field = std::uint8_t CSetupRecord::*;
    const struct Case {
        const char* what;
        std::uint32_t version;
        Field field;
        QComboBox* (CAudioSetupPage::*box)() const;
        std::uint8_t stored;
        int picked; // the item the operator chooses, -1 for none
        const char* shown;
        std::uint8_t saved;
    } kCases[] = {
        {"live audio on, untouched", 5, &CSetupRecord::liveAudio, &CAudioSetupPage::LiveAudio, 1, -1, "On",
         1},
        {"live audio turned off", 5, &CSetupRecord::liveAudio, &CAudioSetupPage::LiveAudio, 1, 0, "Off", 0},
        {"a live audio byte of 7", 5, &CSetupRecord::liveAudio, &CAudioSetupPage::LiveAudio, 7, -1, "", 7},
        {"a live audio byte of 7, then Off", 5, &CSetupRecord::liveAudio, &CAudioSetupPage::LiveAudio, 7, 0,
         "Off", 0},
        {"channel 5 of a 2-channel model", 5, &CSetupRecord::monitorChannel, &CAudioSetupPage::MonitorChannel,
         5, -1, "", 5},
        {"channel 5, then channel 2", 5, &CSetupRecord::monitorChannel, &CAudioSetupPage::MonitorChannel, 5,
         1, "2", 1},
        {"channel 4 of a 4-channel model", 13, &CSetupRecord::monitorChannel,
         &CAudioSetupPage::MonitorChannel, 3, -1, "4", 3},
        {"channel 4 of a 2-channel model", 17, &CSetupRecord::monitorChannel,
         &CAudioSetupPage::MonitorChannel, 3, -1, "", 3},
        {"network TX byte of 255", 13, &CSetupRecord::netAudioTx, &CAudioSetupPage::NetworkTx, 255, -1, "",
         255},
        {"network TX turned off", 13, &CSetupRecord::netAudioTx, &CAudioSetupPage::NetworkTx, 1, 0, "Off", 0},
        {"network RX byte of 2, then On", 13, &CSetupRecord::netAudioRx, &CAudioSetupPage::NetworkRx, 2, 1,
         "On", 1},
    };
    for (const Case& c : kCases) {
        CSetupRecord record(c.version);
        record.liveAudio = record.netAudioTx = record.netAudioRx = 1;
        record.monitorChannel = 0;
        record.*c.field = c.stored;
        CAudioSetupPage page(nullptr);
        page.Refresh(record);
        QComboBox* box = (page.*c.box)();
        if (c.picked >= 0)
            box->setCurrentIndex(c.picked);
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.shown)) << c.what;
        page.SaveToRecord(record);
        EXPECT_EQ(record.*c.field, c.saved) << c.what;
        // The other boxes write back what they showed.
        for (Field f : {&CSetupRecord::liveAudio, &CSetupRecord::monitorChannel, &CSetupRecord::netAudioTx,
                        &CSetupRecord::netAudioRx}) {
            if (f == c.field)
                continue;
            EXPECT_EQ(record.*f, f == &CSetupRecord::monitorChannel ? 0 : 1) << c.what;
        }
    }
}

TEST(AudioSetupPage, APageNeverShownARecordWritesNothing) {
    CSetupRecord record(5);
    record.liveAudio = 9;
    record.monitorChannel = 9;
    record.netAudioTx = 9;
    record.netAudioRx = 9;
    CAudioSetupPage page(nullptr);
    page.Create();
    page.SaveToRecord(record);
    EXPECT_EQ(record.liveAudio, 9);
    EXPECT_EQ(record.monitorChannel, 9);
    EXPECT_EQ(record.netAudioTx, 9);
    EXPECT_EQ(record.netAudioRx, 9);
}

} // namespace
