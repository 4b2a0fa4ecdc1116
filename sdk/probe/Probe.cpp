/*
 * Opens one recorder connection through the SDK, prints its model, camera count, account group,
 * clock, zone and titles, then counts the live video frames of each camera for a set time. The
 * calls run in a fixed order: socket start-up, login, queries, live stream, and at the end stop,
 * close and clean-up. After login every exit goes through the done lambda, so the handle is
 * released on failure too.
 */
#include "Probe.h"

#include "qvXTime.h"
#include "qvdvrsdk.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Accepts the text only when the whole of it is a number: "80x" parses as 80 but leaves p before
// the end, so it is refused.
bool toInt(const char* s, int& out) {
    const std::string v = s;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && p == v.data() + v.size();
}

int fail(std::ostream& out, const char* what, int code) {
    out << "error: " << what << " failed: code " << code << ": " << dvrErrorText(code) << "\n";
    return 1;
}

} // namespace

int runProbe(int argc, const char* const* argv, std::ostream& out) {
    int port = 0, seconds = 5;
    if (argc < 5 || argc > 6 || !toInt(argv[2], port) ||
        (argc == 6 && (!toInt(argv[5], seconds) || seconds < 0))) {
        out << "usage: qvdvr-probe HOST PORT USER PASSWORD [SECONDS]\n";
        return 2;
    }
    dvrSocketStartUp();
    const int h = dvrOpen(argv[1], port, argv[3], argv[4], nullptr, 5000);
    if (h < 0) {
        // No handle exists after a failed login, so the code is asked for with -1, and before the
        // clean-up.
        const int code = dvrGetLastError(-1);
        dvrSocketCleanUp();
        return fail(out, "login", code);
    }
    int rc = 0;
    // The argument, often a fail() call, is evaluated first, so the error is printed before the
    // connection is taken down.
    auto done = [&](int status) {
        dvrStopStream(h);
        dvrClose(h);
        dvrSocketCleanUp();
        return status;
    };
    int model = 0, group = 0;
    dvrGetDvrVersion(h, &model, 0);
    dvrGetAccountGroup(h, &group);
    _sDVR_CAMERA_INFO* info = nullptr;
    if ((rc = dvrGetCameraInfo(h, &info)) != DVR_OK)
        return done(fail(out, "reading the camera info", rc));
    _sDVR_DTIME now{};
    if ((rc = dvrGetCurrentDTime(h, &now)) != DVR_OK)
        return done(fail(out, "reading the time", rc));
    int32_t zone[2] = {};
    if ((rc = dvrGetTimezone(h, zone)) != DVR_OK)
        return done(fail(out, "reading the time zone", rc));
    const int cameras = static_cast<int>(info->cameraCount);
    char line[96];
    out << "model: " << model << "\n";
    out << "cameras: " << cameras << "\n";
    out << "group: " << group << "\n";
    std::snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    out << "time: " << line << "\n";
    out << "zone: " << zone[0] << " " << zone[1] << "\n";
    for (int k = 0; k < cameras; ++k)
        out << "title " << k + 1 << ": " << info->cameras[k].title << "\n";
    out.flush();

    if ((rc = dvrPlayLiveStream(h, 0xFFFF, 0xFFFF, 0)) != DVR_OK)
        return done(fail(out, "starting the live stream", rc));
    std::vector<uint8_t> buffer(DVR_MAX_VIDEO_BYTES);
    std::vector<long> frames(cameras, 0);
    std::vector<std::pair<int, int>> size(cameras, {0, 0});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        _sDVR_FRAME_HEADER hdr{};
        rc = dvrPeekFrame(h, &hdr, 500);
        // No frame yet is no failure; the loop goes back to test the deadline.
        if (rc == DVR_ERR_NO_FRAME)
            continue;
        if (rc != DVR_OK)
            return done(fail(out, "receiving frames", rc));
        if ((rc = dvrGetFrame(h, buffer.data(), &hdr, DVR_FORMAT_YUV420, 1, 5000)) != DVR_OK)
            return done(fail(out, "receiving frames", rc));
        // hdr.camera indexes both vectors, which have one element for each reported camera, so a
        // larger number is skipped.
        if (hdr.kind == DVR_FRAME_VIDEO && hdr.camera < cameras) {
            ++frames[hdr.camera];
            size[hdr.camera] = {hdr.width, hdr.height};
        }
    }
    for (int k = 0; k < cameras; ++k)
        out << "camera " << k + 1 << ": " << frames[k] << " frames " << size[k].first << "x" << size[k].second
            << "\n";
    return done(0);
}
