// Fuzz target: a recorder's setup record as the client holds it (CSetupRecord), in each of its
// three layouts (ZMT4, QRX8, QRX16). The first byte picks the model and the form of the rest:
//   even: the rest is the record as it came from the recorder (any size; only the model's is taken)
//   odd:  the rest patches the record a recorder of the model starts with, as runs of
//         (u24 offset, u8 length - 1, bytes), so every field of a large record is in reach
//
// The record is unpacked and read through every accessor the setup pages read, then the pages'
// own writes of what they showed are made and the record packed: nothing the operator did not
// change may differ from the bytes that came.

#include "FuzzCheck.h"

#include "setup/CSetupRecord.h"
#include "setup/SetupEncodings.h"
#include "ubo/protocol/SetupLayout.h"
#include "ubo/recorder/SetupStore.h"

#include <QString>
#include <algorithm>
#include <vector>

namespace SE = SetupEncodings;

namespace {

// Model codes of the three families.
constexpr int kModels[] = {2, 7, 5};

std::vector<std::uint8_t> StartRecord(int model) {
    ubo::recorder::RecorderConfig cfg;
    cfg.model = model;
    return ubo::recorder::makeSetupRecord(cfg);
}

// What the record and camera pages, the properties dialog and the PTZ dialog read.
std::size_t ReadAsThePagesDo(CSetupRecord& r) {
    std::size_t seen = 0;
    auto see = [&](const QString& text) { seen += static_cast<std::size_t>(text.size()); };
    for (int d = 0; d < CSetupRecord::kDays; ++d)
        for (int c = 0; c < r.channels; ++c)
            for (int h = 0; h < CSetupRecord::kHours; ++h) {
                seen += static_cast<std::size_t>(SE::CellCode(r.ScheduleContinuous(d, c, h) != 0,
                                                              r.ScheduleAlarm(d, c, h) != 0,
                                                              r.ScheduleMotion(d, c, h) != 0));
                for (const std::uint8_t* e : {r.Properties(c, d, h), r.AlarmProperties(c, d, h)}) {
                    see(SE::ResolutionText(e[0], r.videoType));
                    see(SE::FrameRateText(e[1], r.videoType, r.channels));
                    see(SE::QualityText(e[2]));
                    see(SE::AudioText(e[3], r.audioChannels));
                }
            }
    seen += static_cast<std::size_t>(SE::FrameBudget(r.channels, r.videoType));
    see(SE::VideoTypeText(r.videoType));
    seen += r.scheduleMode + r.preEvent + r.postEvent;
    for (int c = 0; c < r.channels; ++c) {
        const CSetupRecord::Camera& cam = r.cameras[c];
        see(QString::fromLatin1(r.Title(c).c_str()));
        seen += cam.covert + cam.brightness + cam.contrast + cam.tint + cam.colour + cam.ptzAddress;
        for (int i = 0; i < CSetupRecord::kPtzProtocols; ++i) {
            const CSetupRecord::PtzProtocolEntry entry = r.PtzProtocol(i);
            if (entry.id != -1)
                see(QString::fromLatin1(entry.name.c_str()));
        }
        see(QString::asprintf("%d", static_cast<int>(r.PtzBaudRate(c))));
        const std::uint8_t* line = r.PtzLine(c);
        for (int i = 4; i < 12; ++i)
            seen += line[i];
        const std::uint8_t* grid = r.MotionGrid(c);
        for (int i = 0; i < r.motionGridSize * r.motionGridSize; ++i)
            seen += grid[i];
    }
    for (int u = 0; u < CSetupRecord::kUsers; ++u) {
        const std::uint8_t* user = r.User(u);
        for (int i = 0; i < CSetupRecord::kUserBytes; ++i)
            seen += user[i];
    }
    see(QString::fromStdString(r.SoftwareVersion() + r.HardwareVersion() + r.SmtpServer() + r.SmtpUser()));
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t form = in.U8();
    const int model = kModels[form % 3];
    CSetupRecord record(static_cast<std::uint32_t>(model));
    FUZZ_CHECK(record.Size() == ubo::proto::setupLayout(ubo::proto::setupKindForModel(model)).size,
               "the client and the recorder disagree on the record's size");

    std::vector<std::uint8_t> bytes;
    if (form % 2 == 0) {
        const auto rest = in.Rest();
        bytes.assign(rest.begin(), rest.end());
        const bool taken = record.Adopt(bytes);
        FUZZ_CHECK(taken == (bytes.size() == record.Size()),
                   "a record of the wrong size taken, or the right one refused");
        if (!taken)
            return 0;
    } else {
        bytes = StartRecord(model);
        while (in.Left() > 4) {
            const std::size_t at = (in.U16() | static_cast<std::size_t>(in.U8()) << 16) % bytes.size();
            const auto patch = in.Bytes(std::size_t{in.U8()} + 1);
            for (std::size_t i = 0; i < patch.size() && at + i < bytes.size(); ++i)
                bytes[at + i] = patch[i];
        }
        FUZZ_CHECK(record.Adopt(bytes), "a record of the model's size refused");
    }

    (void)ReadAsThePagesDo(record);

    // The camera page writes back every title and baud rate it showed, the title as its edit holds
    // it (a character less than the field); unchanged, they must leave their bytes alone.
    for (int c = 0; c < record.channels; ++c) {
        record.SetTitle(c, record.Title(c).substr(0, CSetupRecord::kTitleBytes - 1));
        record.SetPtzBaudRate(c, record.PtzBaudRate(c));
    }
    record.Pack();
    const auto packed = record.Bytes();
    const auto differs = std::mismatch(packed.begin(), packed.end(), bytes.begin(), bytes.end());
    if (differs.first != packed.end())
        std::fprintf(stderr, "first changed byte: %zu\n",
                     static_cast<std::size_t>(differs.first - packed.begin()));
    FUZZ_CHECK(packed.size() == bytes.size() && std::equal(packed.begin(), packed.end(), bytes.begin()),
               "packing an unchanged record changed its bytes");
    return 0;
}
