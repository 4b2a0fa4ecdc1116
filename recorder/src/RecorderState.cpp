/*
 * Answers what the sessions ask of the recorder they share: the time, the camera list, whether a
 * log request gets a reply. Times are held as wall seconds, UTC plus the offset of the current
 * zone, and wireTime() and wallOf() convert between these and the protocol's civil time. The zone
 * pair is read under mutex, while received sound has a mutex of its own.
 */
#include "ubo/recorder/RecorderState.h"

#include "ubo/protocol/CivilTime.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace ubo::recorder {

// A negative count answers without limit, 0 stays silent, and a positive one is used up: 2 gives
// true, true, then false. A failed exchange reloads left, so two sessions cannot both take the
// last answer.
bool RecorderState::takeLogAnswer() {
    int left = logAnswers.load();
    for (;;) {
        if (left < 0)
            return true;
        if (left == 0)
            return false;
        if (logAnswers.compare_exchange_weak(left, left - 1))
            return true;
    }
}

void RecorderState::warn(const char* format, ...) const {
    if (cfg.logLevel == LogLevel::Quiet)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // One write per report, so reports of several sessions do not interleave.
    std::fprintf(stderr, "ubo-recorder: %s\n", text);
}

int64_t RecorderState::utcNow() const {
    return static_cast<int64_t>(std::time(nullptr));
}

int64_t RecorderState::wallNow() const {
    int a, b;
    zone(a, b);
    return utcNow() + proto::zoneOffsetSeconds(a, b);
}

void RecorderState::zone(int& a, int& b) const {
    std::lock_guard lock(mutex);
    a = zoneA;
    b = zoneB;
}

proto::CameraInfoReply RecorderState::cameraInfo() const {
    proto::CameraInfoReply r;
    r.count = static_cast<uint8_t>(cfg.cameraCount());
    r.standard = cfg.pal ? 1 : 0;
    std::lock_guard lock(mutex);
    for (int i = 0; i < r.count; ++i) {
        const auto& t = cfg.cameras[i].title;
        // Longer titles are cut so that the last byte of the field is left unwritten.
        std::memcpy(r.cameras[i].title.data(), t.data(), std::min(t.size(), proto::kTitleLen - 1));
        r.cameras[i].covert = cfg.cameras[i].covert ? 1 : 0;
    }
    return r;
}

proto::WireTime RecorderState::wireTime(int64_t wall) const {
    const proto::CivilTime c = proto::secondsToCivil(wall);
    proto::WireTime t;
    t.year = static_cast<uint16_t>(c.year);
    t.month = static_cast<uint8_t>(c.month);
    t.day = static_cast<uint8_t>(c.day);
    t.hour = static_cast<uint8_t>(c.hour);
    t.minute = static_cast<uint8_t>(c.minute);
    t.second = static_cast<uint8_t>(c.second);
    zone(t.zoneA, t.zoneB);
    return t;
}

// Takes off the sender's offset and adds the recorder's: 12:00 sent with an offset of 3600 becomes
// 13:00 where the recorder's is 7200.
int64_t RecorderState::wallOf(const proto::WireTime& t) const {
    const proto::CivilTime c{t.year, t.month, t.day, t.hour, t.minute, t.second};
    int a, b;
    zone(a, b);
    return proto::civilToSeconds(c) - proto::zoneOffsetSeconds(t.zoneA, t.zoneB) +
           proto::zoneOffsetSeconds(a, b);
}

void RecorderState::receiveAudio(std::span<const uint8_t> samples) {
    std::lock_guard lock(audioInMutex);
    audioInBytes += samples.size();
    // Bytes beyond kAudioInKept are counted above but dropped here; the inner min keeps the
    // unsigned subtraction from wrapping.
    const size_t room = kAudioInKept - std::min(kAudioInKept, audioIn.size());
    audioIn.insert(audioIn.end(), samples.begin(), samples.begin() + std::min(room, samples.size()));
}

void RecorderState::applyAudio(const AudioFacts& audio) {
    audioLive = audio.live;
    audioMonitor = audio.monitorChannel;
    audioSend = audio.send;
    audioReceive = audio.receive;
}

} // namespace ubo::recorder
