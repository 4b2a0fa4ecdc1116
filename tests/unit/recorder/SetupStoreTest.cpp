// The recorder's setup record: its lock, its state file and what a saved record says.
#include "ubo/recorder/SetupStore.h"
#include "ubo/protocol/ResultCodes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace ubo::recorder;

TEST(SetupStore, OneClientHoldsTheSetupUntilItGivesItBack) {
    RecorderConfig cfg;
    SetupStore store;
    store.init(cfg, {});
    std::vector<uint8_t> record, before;
    EXPECT_EQ(store.get(1, record), DVR_OK);
    EXPECT_EQ(record.size(), 43464u);
    EXPECT_EQ(store.get(2, record), DVR_ERR_LOCKED);
    EXPECT_EQ(store.set(2, record, before), DVR_ERR_LOCKED);
    store.release(2); // not the holder: nothing changes
    EXPECT_EQ(store.get(2, record), DVR_ERR_LOCKED);
    EXPECT_EQ(store.get(1, record), DVR_OK) << "the holder may read again";
    store.release(1);
    EXPECT_EQ(store.get(2, record), DVR_OK);
    // The recorder's own administrator takes it from the client that held it.
    EXPECT_EQ(store.takeLocal(true), 2u);
    EXPECT_EQ(store.get(2, record), DVR_ERR_LOCKED);
    store.takeLocal(false);
    EXPECT_EQ(store.get(1, record), DVR_OK);
}

TEST(SetupStore, ASavedRecordOutlivesARestartInItsStateFolder) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("setup-store-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    RecorderConfig cfg;
    cfg.model = 7;
    SetupStore store;
    EXPECT_FALSE(store.init(cfg, dir.string()));
    std::vector<uint8_t> record, before;
    ASSERT_EQ(store.get(1, record), DVR_OK);
    writeCameraFacts(record, store.layout(), 2, "Yard", true);
    ASSERT_EQ(store.set(1, record, before), DVR_OK);
    SetupStore again;
    EXPECT_TRUE(again.init(cfg, dir.string()));
    EXPECT_EQ(again.record(), record);
    const SetupFacts facts = readSetupFacts(again.record(), again.layout());
    EXPECT_EQ(facts.titles[2], "Yard");
    EXPECT_TRUE(facts.covert[2]);
    // Another model's recorder does not take a record of the wrong size.
    cfg.model = 5;
    SetupStore other;
    EXPECT_FALSE(other.init(cfg, dir.string()));
    EXPECT_EQ(other.record().size(), 43464u);
    std::filesystem::remove_all(dir);
}

TEST(SetupStore, ARecordsAccountsAreUsableOnlyWithAnAdministratorAndEndedTexts) {
    RecorderConfig cfg;
    cfg.model = 13;
    cfg.accounts = {{"ADMIN", "1234", 1}, {"GUEST", "11", 3}};
    std::vector<uint8_t> record = makeSetupRecord(cfg);
    const auto& layout = ubo::proto::setupLayout(ubo::proto::SetupKind::Zmt4);
    SetupFacts facts = readSetupFacts(record, layout);
    ASSERT_EQ(facts.accounts.size(), 2u);
    EXPECT_TRUE(facts.accountsValid);
    EXPECT_EQ(facts.accounts[1].id, "GUEST");
    EXPECT_EQ(facts.accounts[1].group, 3);
    std::vector<uint8_t> noAdmin = record;
    noAdmin[layout.users + 129] = 1; // ADMIN becomes a manager
    EXPECT_FALSE(readSetupFacts(noAdmin, layout).accountsValid);
    std::vector<uint8_t> unended = record;
    for (int i = 0; i < 32; ++i)
        unended[layout.users + 132 + 32 + i] = '1'; // GUEST's password fills its field
    facts = readSetupFacts(unended, layout);
    EXPECT_FALSE(facts.accountsValid);
    EXPECT_EQ(facts.accounts[1].password.size(), 32u) << "read within the field";
}

TEST(SetupStore, ARecordsAudioBytesSayWhatTheRecorderPlaysSendsAndTakes) {
    RecorderConfig cfg;
    cfg.model = 13;
    std::vector<uint8_t> record = makeSetupRecord(cfg);
    const auto& layout = ubo::proto::setupLayout(ubo::proto::SetupKind::Zmt4);
    const AudioFacts fresh = readSetupFacts(record, layout).audio;
    EXPECT_TRUE(fresh.live && fresh.send && fresh.receive);
    EXPECT_EQ(fresh.monitorChannel, 0);
    // Live audio, monitoring channel, network TX, network RX; any byte but 0 is on.
    const struct {
        uint8_t bytes[4];
        AudioFacts facts;
    } kCases[] = {
        {{0, 3, 0, 0}, {false, 3, false, false}},
        {{7, 1, 1, 0}, {true, 1, true, false}},
        {{1, 200, 0, 255}, {true, 200, false, true}},
    };
    for (const auto& c : kCases) {
        std::copy(std::begin(c.bytes), std::end(c.bytes), record.begin() + layout.audio);
        const AudioFacts got = readSetupFacts(record, layout).audio;
        EXPECT_EQ(got.live, c.facts.live) << int(c.bytes[0]);
        EXPECT_EQ(got.monitorChannel, c.facts.monitorChannel) << int(c.bytes[1]);
        EXPECT_EQ(got.send, c.facts.send) << int(c.bytes[2]);
        EXPECT_EQ(got.receive, c.facts.receive) << int(c.bytes[3]);
    }
}

} // namespace
