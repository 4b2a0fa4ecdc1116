/*
 * Fills a RecorderConfig from a configuration file and the command line, and checks the result.
 * Both sources pass through applySetting one key at a time, so they share the same names and value
 * formats, and a later setting overwrites an earlier one. Parsing mostly checks the form of a
 * value; validate checks ranges and combinations and belongs after parseArgs, once all settings
 * are in. Reading stops at the first fault with a message in error, and cfg then keeps whatever
 * was applied before it.
 */
#include "ubo/recorder/RecorderConfig.h"

#include "ubo/protocol/Models.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace ubo::recorder {

namespace {

// Carriage returns count as blanks, so files with Windows line ends read the same. Text of nothing
// but blanks gives an empty string.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The whole text must be a number: "12x", "+5" and an empty string are refused, "-60" is accepted.
// On failure out may still have changed, since "12x" stores 12 before the rest is found.
bool toInt(const std::string& s, int& out) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// Splits at the first small x, so "704x576" gives 704 and 576, while a capital X is refused.
bool parseSize(const std::string& v, int& w, int& h) {
    size_t x = v.find('x');
    return x != std::string::npos && toInt(v.substr(0, x), w) && toInt(v.substr(x + 1), h);
}

// Case does not matter, as the copy is put in small letters first. Comparing with codecName keeps
// the accepted words the same as the printed ones.
bool parseCodec(std::string v, proto::Codec& out) {
    // tolower is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    for (char& c : v)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (proto::Codec c : {proto::Codec::Mpeg4, proto::Codec::H264})
        if (v == codecName(c)) {
            out = c;
            return true;
        }
    return false;
}

bool parseAccount(const std::string& v, Account& a) {
    // "ID PASSWORD GROUP" or "ID:PASSWORD:GROUP"
    std::string s = v;
    // Colons become blanks so that one reader serves both forms; an ID or password therefore
    // cannot contain either.
    for (char& c : s)
        if (c == ':')
            c = ' ';
    std::istringstream in(s);
    std::string group;
    if (!(in >> a.id >> a.password >> group))
        return false;
    // A fourth word makes the account invalid, which catches a password typed with a blank in it.
    std::string extra;
    return !(in >> extra) && toInt(group, a.group);
}

// One setting; `accountsSeen` makes the first account given replace the built-in one.
bool applySetting(const std::string& key, const std::string& value, RecorderConfig& cfg, bool& accountsSeen,
                  std::string& error) {
    // Sets the message and returns false, so that a branch can report a fault and leave in one
    // statement.
    auto bad = [&](const char* what) {
        error = "bad value for " + key + ": \"" + value + "\" (" + what + ")";
        return false;
    };
    if (key == "name") {
        cfg.name = value;
    } else if (key == "model") {
        if (!toInt(value, cfg.model))
            return bad("a number");
    } else if (key == "standard") {
        if (value == "PAL" || value == "pal")
            cfg.pal = true;
        else if (value == "NTSC" || value == "ntsc")
            cfg.pal = false;
        else
            return bad("PAL or NTSC");
    } else if (key == "account") {
        Account a;
        if (!parseAccount(value, a))
            return bad("ID PASSWORD GROUP");
        // The first account of a source empties the list and the following ones are added to it.
        // parseArgs passes a flag of its own for the command line, so accounts given there replace
        // those of the file instead of joining them.
        if (!accountsSeen)
            cfg.accounts.clear();
        accountsSeen = true;
        cfg.accounts.push_back(a);
    } else if (key == "timezone") {
        std::string a, b, extra;
        std::string v = value;
        // Accepts "60,60" as well as "60 60".
        for (char& c : v)
            if (c == ',')
                c = ' ';
        std::istringstream in2(v);
        if (!(in2 >> a >> b) || (in2 >> extra) || !toInt(a, cfg.zoneA) || !toInt(b, cfg.zoneB))
            return bad("two numbers of minutes");
        // Without this mark Recorder::start takes the zone from the host, so an explicit "0 0"
        // differs from no setting at all.
        cfg.zoneGiven = true;
    } else if (key == "max_clients") {
        if (!toInt(value, cfg.maxClients))
            return bad("a number");
    } else if (key == "history_days") {
        if (!toInt(value, cfg.historyDays))
            return bad("a number");
    } else if (key == "loop_frames") {
        if (!toInt(value, cfg.loopFrames))
            return bad("a number");
    } else if (key == "bind") {
        cfg.bind = value;
    } else if (key == "port") {
        if (!toInt(value, cfg.port))
            return bad("a number");
    } else if (key == "control") {
        cfg.controlPath = value;
    } else if (key == "ready_file") {
        cfg.readyFile = value;
    } else if (key == "cache_dir") {
        cfg.cacheDir = value;
    } else if (key == "state_dir") {
        cfg.stateDir = value;
    } else if (key == "log") {
        if (value == "warnings")
            cfg.logLevel = LogLevel::Warnings;
        else if (value == "quiet")
            cfg.logLevel = LogLevel::Quiet;
        else
            return bad("warnings or quiet");
    } else if (key == "codec") {
        // Stored apart from the cameras' own codec fields, so this setting does not overwrite a
        // codec given for one camera.
        if (!parseCodec(value, cfg.codec))
            return bad("mpeg4 or h264");
    } else if (key == "resolution") {
        int w, h;
        if (!parseSize(value, w, h))
            return bad("WIDTHxHEIGHT");
        // Written into each camera at once, so order counts: a camera's own resolution holds if it
        // comes after this one and is lost if it comes before.
        for (auto& c : cfg.cameras) {
            c.width = w;
            c.height = h;
        }
    } else if (key.rfind("camera.", 0) == 0) {
        // The search starts at 7, just past "camera.". For "camera.12.title" the next dot is at 9,
        // which gives the number 12 and the field "title".
        size_t dot = key.find('.', 7);
        int n = 0;
        if (dot == std::string::npos || !toInt(key.substr(7, dot - 7), n) || n < 1 || n > 16) {
            error = "unknown setting " + key + " (cameras are camera.1 to camera.16)";
            return false;
        }
        CameraConfig& c = cfg.cameras[n - 1];
        const std::string field = key.substr(dot + 1);
        if (field == "title") {
            c.title = value;
        } else if (field == "covert") {
            if (value != "0" && value != "1")
                return bad("0 or 1");
            c.covert = value == "1";
        } else if (field == "ptz") {
            if (value != "0" && value != "1")
                return bad("0 or 1");
            c.ptz = value == "1";
        } else if (field == "resolution") {
            if (!parseSize(value, c.width, c.height))
                return bad("WIDTHxHEIGHT");
        } else if (field == "codec") {
            proto::Codec codec;
            if (!parseCodec(value, codec))
                return bad("mpeg4 or h264");
            c.codec = codec;
        } else {
            error = "unknown setting " + key;
            return false;
        }
    } else {
        error = "unknown setting " + key;
        return false;
    }
    return true;
}

// Each standard allows a small picture, a wide one of the same height, and the wide one at double
// height. 704x288 thus passes for PAL and fails for NTSC.
bool validSize(bool pal, int w, int h) {
    if (pal)
        return (w == 352 && h == 288) || (w == 704 && h == 288) || (w == 704 && h == 576);
    return (w == 352 && h == 240) || (w == 704 && h == 240) || (w == 704 && h == 480);
}

// Lives outside applyConfigFile so that several files in one command line add up their accounts,
// with only the first account dropping the built-in one. parseArgs resets it at the start of each
// run.
bool accountsSeenByFile = false;

} // namespace

const char* codecName(proto::Codec codec) {
    return codec == proto::Codec::H264 ? "h264" : "mpeg4";
}

// These defaults are also written out in usageText, which has to be changed along with them.
RecorderConfig::RecorderConfig() {
    for (int i = 0; i < 16; ++i)
        cameras[i].title = "Camera " + std::to_string(i + 1);
    cameras[0].ptz = cameras[1].ptz = true;
}

int RecorderConfig::cameraCount() const {
    return proto::cameraCountForModel(model);
}

// Zero in either dimension means that no size was set. The default is chosen at the time of the
// call, so it follows the standard even when that is set after the cameras: 352x288 for PAL,
// 352x240 for NTSC.
void RecorderConfig::frameSize(int camera, int& width, int& height) const {
    width = cameras[camera].width;
    height = cameras[camera].height;
    if (width == 0 || height == 0) {
        width = 352;
        height = pal ? 288 : 240;
    }
}

// Takes one "key = value" per line and skips blank lines and lines that start with #. A # further
// along is part of the value. The first bad line ends the reading, and the message names the file
// and the line.
bool applyConfigFile(const std::string& path, RecorderConfig& cfg, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the configuration file " + path;
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        // The first equals sign divides the line, so a value may contain more of them.
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = path + ":" + std::to_string(lineNo) + ": expected key = value";
            return false;
        }
        std::string e;
        if (!applySetting(trim(line.substr(0, eq)), trim(line.substr(eq + 1)), cfg, accountsSeenByFile, e)) {
            error = path + ":" + std::to_string(lineNo) + ": " + e;
            return false;
        }
    }
    return true;
}

ArgsResult parseArgs(int argc, const char* const* argv, RecorderConfig& cfg, std::string& error) {
    // The configuration file first, so flags override it wherever they stand.
    accountsSeenByFile = false;
    // This pass looks for help and configuration files and ignores other arguments, so a request
    // for help is answered before any flag is checked. Several --config files are applied in the
    // order given, a later one overriding an earlier one.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h")
            return ArgsResult::Help;
        if (a == "--config") {
            if (i + 1 >= argc) {
                error = "--config needs a file";
                return ArgsResult::Error;
            }
            if (!applyConfigFile(argv[i + 1], cfg, error))
                return ArgsResult::Error;
        }
    }
    // Starts as false even if a file gave accounts, so the first --account on the command line
    // clears those too.
    bool accountsSeen = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            error = "unexpected argument " + a;
            return ArgsResult::Error;
        }
        std::string key = a.substr(2);
        std::string value;
        size_t eq = key.find('=');
        // "--port=7000" carries its value with it; "--port 7000" takes the next argument, whatever
        // it looks like, so a value may itself begin with dashes.
        if (eq != std::string::npos) {
            value = key.substr(eq + 1);
            key = key.substr(0, eq);
        } else {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return ArgsResult::Error;
            }
            value = argv[++i];
        }
        if (key == "config")
            continue;
        // Flags are written with dashes and settings with underscores: "--max-clients" becomes
        // max_clients. The value is left as it is.
        for (char& c : key)
            if (c == '-')
                c = '_';
        if (!applySetting(key, value, cfg, accountsSeen, error))
            return ArgsResult::Error;
    }
    return ArgsResult::Run;
}

// Reports the first fault found and changes nothing in cfg. Port 0 passes, as it asks the system
// for a free port.
bool validate(const RecorderConfig& cfg, std::string& error) {
    if (cfg.name.empty() || cfg.name.size() > 63) {
        error = "name must have 1 to 63 characters";
        return false;
    }
    if (cfg.port < 0 || cfg.port > 65535) {
        error = "port must be 0 to 65535";
        return false;
    }
    if (cfg.accounts.empty()) {
        error = "at least one account is needed";
        return false;
    }
    for (size_t i = 0; i < cfg.accounts.size(); ++i) {
        const Account& a = cfg.accounts[i];
        if (a.id.empty() || a.id.size() > 7) {
            error = "account \"" + a.id + "\": user ID must have 1 to 7 characters";
            return false;
        }
        if (a.password.empty() || a.password.size() > 7 ||
            a.password.find_first_not_of("1234") != std::string::npos) {
            error = "account \"" + a.id + "\": password must be 1 to 7 digits, each 1 to 4";
            return false;
        }
        if (a.group < 1 || a.group > 3) {
            error = "account \"" + a.id + "\": group must be 1, 2 or 3";
            return false;
        }
        // Comparing with the earlier accounts is enough to cover each pair once.
        for (size_t j = 0; j < i; ++j)
            if (cfg.accounts[j].id == a.id) {
                error = "account \"" + a.id + "\" is given twice";
                return false;
            }
    }
    if (cfg.zoneA < -720 || cfg.zoneA > 840 || cfg.zoneB < 0 || cfg.zoneB > 120) {
        error = "timezone must be an offset of -720 to 840 minutes and a daylight offset of 0 to 120";
        return false;
    }
    if (cfg.maxClients < 1 || cfg.maxClients > 64) {
        error = "max_clients must be 1 to 64";
        return false;
    }
    if (cfg.historyDays < 0 || cfg.historyDays > 60) {
        error = "history_days must be 0 to 60";
        return false;
    }
    if (cfg.loopFrames < 2 || cfg.loopFrames > 250) {
        error = "loop_frames must be 2 to 250";
        return false;
    }
    // All sixteen cameras are checked, even when the model has fewer, so a bad setting for an
    // unused camera is refused too.
    for (int i = 0; i < 16; ++i) {
        const CameraConfig& c = cfg.cameras[i];
        if (c.title.size() > 12) {
            error = "camera." + std::to_string(i + 1) + ".title must have at most 12 characters";
            return false;
        }
        int w, h;
        // Goes through frameSize so that a camera without a size is judged by its default, which
        // fits either standard. Sizes set for PAL fail here if the standard is switched to NTSC,
        // since 288 and 576 lines are not in its list.
        cfg.frameSize(i, w, h);
        if (!validSize(cfg.pal, w, h)) {
            error = "camera." + std::to_string(i + 1) + ".resolution " + std::to_string(w) + "x" +
                    std::to_string(h) + " is not a " + (cfg.pal ? "PAL" : "NTSC") + " frame size (" +
                    (cfg.pal ? "352x288, 704x288, 704x576" : "352x240, 704x240, 704x480") + ")";
            return false;
        }
    }
    return true;
}

// Printed exactly as it stands, line breaks included. Defaults, limits and setting names are
// repeated here by hand, so a change in applySetting or validate needs the matching change in this
// text.
std::string usageText() {
    return R"(Usage: ubo-recorder [--config FILE] [--KEY VALUE ...]

A recorder of the Ubo Server family for demos and tests: synthetic cameras, recordings, a log,
accounts and events, served on a TCP port to qvdvrsdk clients.

Every setting can stand in the configuration file as "key = value" or on the command line as
"--key value" (the command line wins):
  --port P                TCP port (default 7000; 0 picks a free one)
  --bind ADDR             address to listen on (default 127.0.0.1)
  --name TEXT             recorder name (default "Ubo Server")
  --model CODE            model code: 2, 3, 13 give 4 cameras; 7, 8, 11, 17 give 8; others 16 (default 5)
  --standard PAL|NTSC     video standard (default PAL)
  --resolution WxH        frame size of every camera (PAL 352x288, 704x288, 704x576;
                          NTSC 352x240, 704x240, 704x480)
  --codec mpeg4|h264      what every camera sends: MPEG-4 Part 2 or H.264 main profile
                          (default mpeg4)
  --account "ID PASS G"   a user account (repeatable; replaces the default ADMIN 1234 1)
  --timezone "A B"        zone pair in minutes: offset from UTC and daylight offset
                          (default: the host's current offset, 0)
  --max-clients N         simultaneous logins (default 4)
  --history-days N        days of recordings and log before today (default 7)
  --loop-frames N         length of each camera's picture loop (default 24)
  --control PATH          local socket of the control channel (default: none)
  --ready-file PATH       written with the port number once the recorder listens
  --cache-dir DIR         where encoded picture loops are kept (default ~/.cache/ubo-recorder)
  --state-dir DIR         where the setup record is kept across restarts (default: nowhere)
  --log warnings|quiet    whether clients' faults (malformed messages) are reported on stderr
                          (default warnings)
Per camera N (1-16), likewise in the file or as --camera.N.KEY VALUE:
  camera.N.title = TEXT   camera N's title (at most 12 characters)
  camera.N.covert = 0|1   covert camera
  camera.N.ptz = 0|1      a pan/tilt/zoom head on the camera's PTZ line (default: 1 for
                          cameras 1 and 2, 0 for the others)
  camera.N.resolution = WxH
  camera.N.codec = mpeg4|h264
                          camera N's codec, whatever codec says
)";
}

} // namespace ubo::recorder
