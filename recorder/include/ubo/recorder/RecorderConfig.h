#pragma once
// What a recorder is: its name, model, video standard, accounts, zone, cameras, limits. Defaults
// make a 16-camera PAL "Ubo Server" with one account "ADMIN" / "1234" in group 1; a configuration
// file and the command line override them (the command line last).

#include "ubo/protocol/Messages.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ubo::recorder {

struct Account {
    std::string id;       // at most 7 characters
    std::string password; // 1 to 7 digits, each 1 to 4
    int group = 1;        // 1, 2 or 3
};

struct CameraConfig {
    std::string title; // at most 12 characters
    bool covert = false;
    int width = 0; // 0: the standard's smallest size
    int height = 0;
    std::optional<proto::Codec> codec; // unset: the recorder's
    bool ptz = false;                  // a pan/tilt/zoom head on a PTZ line (cameras 1 and 2 by default)
};

// What the recorder reports on stderr about its clients (a malformed message, a connection it
// closed): everything, or nothing for a run that sends it faulty clients on purpose.
enum class LogLevel { Quiet, Warnings };

struct RecorderConfig {
    std::string name = "Ubo Server";
    int model = 5;
    bool pal = true;
    std::vector<Account> accounts{{"ADMIN", "1234", 1}};
    bool zoneGiven = false; // else the host's current offset
    int zoneA = 0;
    int zoneB = 0;
    proto::Codec codec = proto::Codec::Mpeg4; // every camera's that names none of its own
    std::array<CameraConfig, 16> cameras;
    int maxClients = 4;
    int historyDays = 7;
    int loopFrames = 24;
    std::string bind = "127.0.0.1";
    int port = 7000;
    std::string controlPath; // local socket of the control channel; empty: none
    std::string readyFile;   // written with the port once the recorder listens
    std::string cacheDir;    // where encoded loops are kept; empty: the user's cache folder
    std::string stateDir;    // where the setup record is kept across restarts; empty: nowhere
    LogLevel logLevel = LogLevel::Warnings;

    RecorderConfig();
    int cameraCount() const;
    int frameBudget() const { return pal ? 100 : 120; } // frames a second across one stream
    int cameraRate() const { return pal ? 25 : 30; }    // at most, per camera
    void frameSize(int camera, int& width, int& height) const;
    proto::Codec codecOf(int camera) const { return cameras[camera].codec.value_or(codec); }
};

// The names settings give the codecs: "mpeg4" and "h264".
const char* codecName(proto::Codec codec);

// Applies a configuration file of "key = value" lines ('#' starts a comment).
bool applyConfigFile(const std::string& path, RecorderConfig& cfg, std::string& error);

enum class ArgsResult { Run, Help, Error };
ArgsResult parseArgs(int argc, const char* const* argv, RecorderConfig& cfg, std::string& error);
std::string usageText();

// Checks every field; the message names the first bad one.
bool validate(const RecorderConfig& cfg, std::string& error);

} // namespace ubo::recorder
