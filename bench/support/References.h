#pragma once
// The yardsticks the live benchmarks hold the client against, fed with the recorder's own
// streams: its encoded picture loops, read from the loop cache it wrote, and written out as
// elementary stream files.
//
// The bare harness decodes with libavcodec and scales with libswscale into the 212 x 161 cells of
// an 848 x 644 image (16 divisions), one thread, paced like the recorder, and nothing else.
// ffmpeg stacks the same files with xstack into 848 x 644 and throws the result away.

#include "ubo/recorder/SyntheticVideo.h"

#include <string>
#include <vector>

namespace bench {

constexpr int kAreaWidth = 848;
constexpr int kAreaHeight = 644;
constexpr int kCellWidth = kAreaWidth / 4;
constexpr int kCellHeight = kAreaHeight / 4;

// The loops a recorder started with these settings replays, read the way it reads them (from
// its cache, which it filled when it started). False with a message when a loop had to be encoded
// anew, which means the settings did not match the recorder's.
bool LoadRecorderLoops(const std::vector<std::string>& recorderArgs,
                       std::vector<ubo::recorder::EncodedLoop>& loops, std::string& error);

// One elementary stream file per loop (.m4v or .h264), the loop repeated until it holds `frames`
// frames; returns the paths.
std::vector<std::string> WriteStreamFiles(const std::vector<ubo::recorder::EncodedLoop>& loops,
                                          const std::string& dir, int frames);

struct HarnessResult {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    long frames = 0;
    long errors = 0;
    double decodeMsPerFrame = 0; // thread CPU time
    double scaleMsPerFrame = 0;
};
// Decodes `frames` frames round the cameras at `framesPerSecond` in all (0: as fast as it can),
// each scaled into its cell.
HarnessResult RunBareHarness(const std::vector<ubo::recorder::EncodedLoop>& loops, long frames,
                             double framesPerSecond);

struct FfmpegResult {
    bool ok = false;
    double cpuSeconds = 0; // user + system of the ffmpeg process and its threads
    double wallSeconds = 0;
    std::string command;
    std::string error;
};
// ffmpeg (from PATH) on the files: each decoded with one thread, its first field taken when it
// has two (as the display shows 576-line pictures), scaled bilinearly into a 212 x 161 BGRA
// cell, 16 cells stacked by xstack, `framesPerCamera` output frames to the null muxer, unpaced.
FfmpegResult RunFfmpeg(const std::vector<std::string>& files, const ubo::recorder::EncodedLoop& shape,
                       int framesPerCamera, int cameraRate, const std::string& logPath);

} // namespace bench
