// The setup record holder against the three record layouts, and against the records a recorder of
// each family starts with.
#include "setup/CSetupRecord.h"
#include "ubo/recorder/RecorderConfig.h"
#include "ubo/recorder/SetupStore.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Model {
    std::uint32_t version;
    int channels, audioChannels, grid;
    std::size_t size;
    std::size_t firstCameraTitle, ptzTable, users;
};
// A version code of each family, and codes that share the family.
const Model kModels[] = {
    {13, 4, 4, 12, 12312, 8480, 10892, 9320},
    {17, 8, 2, 16, 22856, 16960 + 12, 21128, 19556},
    {5, 16, 2, 16, 43464, 33888 + 12, 40584, 39012},
};

std::vector<std::uint8_t> RecorderRecord(int model) {
    ubo::recorder::RecorderConfig cfg;
    cfg.model = model;
    cfg.cameras[1].covert = true;
    return ubo::recorder::makeSetupRecord(cfg);
}

TEST(SetupRecord, EachModelHasItsSizeChannelsGridAndOffsets) {
    for (const Model& m : kModels) {
        CSetupRecord r(m.version);
        SCOPED_TRACE(m.version);
        EXPECT_EQ(r.Size(), m.size);
        EXPECT_EQ(r.channels, m.channels);
        EXPECT_EQ(r.audioChannels, m.audioChannels);
        EXPECT_EQ(r.motionGridSize, m.grid);
        EXPECT_EQ((r.zmt4 != nullptr) + (r.qrx8 != nullptr) + (r.qrx16 != nullptr), 1);
        EXPECT_EQ(r.Offset(r.cameras[0].title), m.firstCameraTitle);
        EXPECT_EQ(r.Offset(r.User(0)), m.users);
        const std::size_t n = static_cast<std::size_t>(m.channels);
        // Everyday (day 7), last camera, hour 23: normal and alarm entries and the motion byte.
        const int c = m.channels - 1;
        EXPECT_EQ(r.Offset(r.Properties(c, 7, 23)), 32 + 264 * n * 7 + 96u * c + 4 * 23);
        EXPECT_EQ(r.Offset(r.AlarmProperties(c, 7, 23)), 32 + 264 * n * 7 + 96 * n + 96u * c + 4 * 23);
        r.SetScheduleMotion(7, c, 23, true);
        EXPECT_EQ(r.Bytes()[32 + 264 * n * 7 + 192 * n + 2 * 24 * n + 24u * c + 23], 1);
    }
    CSetupRecord qrx8(17);
    EXPECT_EQ(qrx8.Offset(qrx8.Properties(3, 7, 23)), 15196u);
    for (std::uint32_t code : {2u, 3u, 13u})
        EXPECT_EQ(SetupChannelsForVersion(code), 4);
    for (std::uint32_t code : {7u, 8u, 11u, 17u})
        EXPECT_EQ(SetupChannelsForVersion(code), 8);
    for (std::uint32_t code : {0u, 5u, 12u, 99u})
        EXPECT_EQ(SetupChannelsForVersion(code), 16);
}

TEST(SetupRecord, ARecordersRecordUnpacksToItsCamerasAndPacksBackToTheSameBytes) {
    for (const Model& m : kModels) {
        SCOPED_TRACE(m.version);
        const std::vector<std::uint8_t> bytes = RecorderRecord(static_cast<int>(m.version));
        CSetupRecord r(m.version);
        ASSERT_TRUE(r.Adopt(bytes));
        EXPECT_EQ(r.Title(0), "Camera 1");
        EXPECT_EQ(r.Title(m.channels - 1), "Camera " + std::to_string(m.channels));
        EXPECT_EQ(r.cameras[1].covert, 1);
        EXPECT_EQ(r.cameras[0].covert, 0);
        EXPECT_EQ(r.PtzProtocol(0).name, "Pelco-D");
        EXPECT_EQ(r.PtzProtocol(35).id, -1);
        EXPECT_EQ(r.SoftwareVersion().empty(), false);
        // Every unpacked field goes back where it came from, and nothing else moves.
        r.Pack();
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), r.Bytes().begin(), r.Bytes().end()));
        EXPECT_FALSE(r.Adopt(std::vector<std::uint8_t>(m.size - 1)));
    }
}

TEST(SetupRecord, Zmt4RelayBytesWidenWithTheirSignAndNarrowBack) {
    std::vector<std::uint8_t> bytes = RecorderRecord(13);
    bytes[8480 + 19] = 0xFF; // relay on video loss of camera 1: -1
    bytes[9220 + 2] = 0x80;  // relay on alarm of input 1: -128
    CSetupRecord r(13);
    ASSERT_TRUE(r.Adopt(bytes));
    EXPECT_EQ(r.cameras[0].relayOnVideoLoss, -1);
    EXPECT_EQ(r.alarmInputs[0].relayOnAlarm, -128);
    r.Pack();
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), r.Bytes().begin(), r.Bytes().end()));
}

TEST(SetupRecord, TitlesAreReadAndWrittenWithinTheirFields) {
    std::vector<std::uint8_t> bytes = RecorderRecord(17);
    const std::size_t title = 16960 + 12;
    // A title that fills its field, followed at once by the tint byte.
    for (int i = 0; i < 12; ++i)
        bytes[title + i] = static_cast<std::uint8_t>('A' + i);
    CSetupRecord r(17);
    ASSERT_TRUE(r.Adopt(bytes));
    EXPECT_EQ(r.Title(0), "ABCDEFGHIJKL");
    const std::uint8_t tint = r.Bytes()[title + 12];
    r.SetTitle(0, "A title far too long for the field");
    EXPECT_EQ(r.Title(0), "A title far");
    EXPECT_EQ(r.Bytes()[title + 11], 0);
    EXPECT_EQ(r.Bytes()[title + 12], tint);
    // An unchanged title leaves its field's bytes alone, whatever follows its end.
    bytes = RecorderRecord(17);
    bytes[title + 10] = 0x77; // after "Camera 1" and its NUL
    ASSERT_TRUE(r.Adopt(bytes));
    r.SetTitle(0, "Camera 1");
    EXPECT_EQ(r.Bytes()[title + 10], 0x77);
    r.SetTitle(0, "Gate");
    EXPECT_EQ(r.Title(0), "Gate");
    EXPECT_EQ(r.Bytes()[title + 10], 0);
}

TEST(SetupRecord, TextsAreCopiedWithinTheirBytesAndNeverCutInsideACharacter) {
    const struct {
        const char* what;
        std::string text;
        std::size_t size; // of the field, terminator included
        std::string kept;
    } kCases[] = {
        {"fits", "abc", 4, "abc"},
        {"one byte too many", "abcd", 4, "abc"},
        {"nothing", "", 4, ""},
        {"a two-byte character that fits", "a\xC3\xA9", 4, "a\xC3\xA9"},
        {"a two-byte character that does not", "a\xC3\xA9", 3, "a"},
        {"three-byte characters", "\xE6\x97\xA5\xE6\x9C\xAC", 6, "\xE6\x97\xA5"},
        {"a four-byte character", "\xF0\x9F\x98\x80x", 4, ""},
        {"a four-byte character that fits", "\xF0\x9F\x98\x80x", 6, "\xF0\x9F\x98\x80x"},
        {"a Latin-1 letter counts alone", "caf\xE9s", 5, "caf\xE9"},
        {"a character cut short counts bytewise", "ab\xE6\x97", 4, "ab\xE6"},
        {"a lone continuation byte", "\x80\x80\x80", 3, "\x80\x80"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<char> field(c.size + 1, 'Z'); // one byte past the field, which stays
        field[1] = 'Y';
        WriteBoundedText(field.data(), c.size, c.text);
        EXPECT_EQ(BoundedText(field.data(), c.size), c.kept);
        for (std::size_t i = c.kept.size(); i < c.size; ++i)
            EXPECT_EQ(field[i], 0) << i;
        EXPECT_EQ(field[c.size], 'Z');
        EXPECT_EQ(Utf8FitLength(c.text, c.size - 1), c.kept.size());
    }
}

TEST(SetupRecord, ATitleIsCutAtACharacterAndAnUneditedFullTitleIsKept) {
    std::vector<std::uint8_t> bytes = RecorderRecord(5);
    const std::size_t title = 33888 + 12;
    CSetupRecord r(5);
    ASSERT_TRUE(r.Adopt(bytes));
    // "Caméra éé" is 12 bytes (each é two): the title's 11 end inside the last é.
    r.SetTitle(0, "Cam\xC3\xA9ra \xC3\xA9\xC3\xA9");
    EXPECT_EQ(r.Title(0), "Cam\xC3\xA9ra \xC3\xA9");
    EXPECT_EQ(r.Bytes()[title + 10], 0);
    EXPECT_EQ(r.Bytes()[title + 11], 0);
    // A recorder's title that fills all 12 bytes comes back whole from a box that shows 11.
    for (int i = 0; i < 12; ++i)
        bytes[title + i] = static_cast<std::uint8_t>('A' + i);
    ASSERT_TRUE(r.Adopt(bytes));
    r.SetTitle(0, "ABCDEFGHIJK");
    EXPECT_EQ(r.Title(0), "ABCDEFGHIJKL");
    r.SetTitle(0, "ABCDEFGHIJ");
    EXPECT_EQ(r.Title(0), "ABCDEFGHIJ");
}

} // namespace
