// Writes the first inputs of every fuzz target's corpus, made with the project's own writers where
// it has one (the server list, settings, job file, kiln.ini and description writers, the recorder's
// setup record, the protocol's encoders), by hand for the layouts only earlier releases wrote; and a
// few cut short or grown past their size. The fuzzer's finds are merged in beside them.
//
//   fuzz_seeds <tests/fuzz folder>

#include "FuzzCheck.h"

#include "CIniFile.h"
#include "DiscJobFile.h"
#include "KilnFolder.h"
#include "KilnIniFormat.h"
#include "app/FixedText.h"
#include "connection/ServerListFile.h"
#include "settings/LocalSettings.h"
#include "setup/CSetupRecord.h"
#include "ubo/protocol/Messages.h"
#include "ubo/protocol/SetupMessages.h"
#include "ubo/recorder/SetupStore.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
// Root folder for all output. main sets it from its argument before the first seed is made, and
// Put builds each path from it.
std::string g_folder;
// Borrowed pointer to the temporary folder that lives in main. Scratch dereferences it without a
// check, so it has to be set before a seed function runs.
QTemporaryDir* g_scratch = nullptr;

// Writes one input to <folder>/<target>/corpus/seed-<name>. A file of that name is overwritten, so
// a second run replaces the seeds and leaves differently named inputs in place. The target name
// has to match the fuzz target's folder.
void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
    const std::string dir = g_folder + "/" + target + "/corpus";
    std::filesystem::create_directories(dir);
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // seed is on disk when Put returns.
    std::ofstream(dir + "/seed-" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads back what a project writer has just saved. A file that can't be opened ends the run, so
// that no empty seed is written in its place.
Bytes FileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray all = f.readAll();
    return Bytes(all.begin(), all.end());
}

// Joins the parts in order. In the calls below a part such as {0} is a Bytes holding one zero
// byte, not an empty one, because the list constructor of vector takes precedence over the one for
// a size.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Works on its own copy, so the caller's bytes stay whole for the next seed. It only shortens: an
// n past the end returns everything.
Bytes Cut(Bytes b, std::size_t n) {
    b.resize(std::min(b.size(), n));
    return b;
}

// Gives a path in the temporary folder without creating the file. The same name gives the same
// path on each call.
QString Scratch(const char* name) {
    return g_scratch->filePath(QString::fromLatin1(name));
}

// ---- User.cfg ----
void ServerListSeeds() {
    // Sixteen entries that alternate between 4 and 16 cameras, with account groups cycling through
    // 1, 2 and 3.
    RecorderSlots entries;
    for (int i = 0; i < 16; ++i) {
        auto e = std::make_unique<RecorderEntry>(NewRecorderEntry());
        SetField(e->name, QStringLiteral("Recorder %1").arg(i + 1));
        SetField(e->address, QStringLiteral("192.168.0.%1").arg(10 + i));
        SetField(e->port, QStringLiteral("7000"));
        e->cameraCount = i % 2 ? 16 : 4;
        e->accountGroup = 1 + i % 3;
        entries[i] = std::move(e);
    }
    const QString path = Scratch("User.cfg");
    SaveServerList(path, entries, nullptr);
    // This one saved list is cut and extended for the seeds below. The cuts count in
    // sizeof(RecorderEntry) from the first byte, so they rely on the records lying back to back
    // with nothing before them.
    const Bytes sixteen = FileBytes(path);
    // The leading byte marks the record layout: 0 for the current one here, 1 and 2 for the older
    // ones further down.
    Put("serverlist", "current-16", Cat({{0}, sixteen}));
    Put("serverlist", "current-2", Cat({{0}, Cut(sixteen, 2 * sizeof(RecorderEntry))}));
    // One whole record, then 70 bytes of the second.
    Put("serverlist", "current-cut", Cat({{0}, Cut(sixteen, sizeof(RecorderEntry) + 70)}));
    // One record more than the sixteen entries filled above.
    Put("serverlist", "current-17", Cat({{0}, sixteen, Cut(sixteen, sizeof(RecorderEntry))}));
    // A record that still holds its password as text, as releases before the keyring wrote it.
    Bytes withPassword = Cut(sixteen, sizeof(RecorderEntry));
    // An offset within the struct serves as an offset in the file because this record is the
    // file's first.
    std::memcpy(withPassword.data() + offsetof(RecorderEntry, password), "1234", 4);
    Put("serverlist", "current-password", Cat({{0}, withPassword}));

    // Earlier releases' records: name, address, user, password, port and group at their places.
    struct Old {
        // Byte offsets from the start of a record. The name needs none, as it is copied to offset
        // 0.
        std::size_t size, addressAt, userAt, passwordAt, portAt, groupAt;
        std::uint8_t format;
    };
    for (const Old& l : {Old{132, 31, 62, 93, 101, 112, 1}, Old{128, 30, 60, 90, 97, 108, 2}}) {
        Bytes file;
        for (int i = 0; i < 3; ++i) {
            // The zero fill matters: the texts below are copied without a terminator, and the
            // zeros after them end each one.
            Bytes r(l.size, 0);
            const std::string name = "Old " + std::to_string(i + 1);
            std::memcpy(r.data(), name.data(), name.size());
            std::memcpy(r.data() + l.addressAt, "10.0.0.2", 8);
            std::memcpy(r.data() + l.userAt, "ADMIN", 5);
            std::memcpy(r.data() + l.passwordAt, "1111", 4);
            std::memcpy(r.data() + l.portAt, "6100", 4);
            r[l.groupAt] = 1;
            file.insert(file.end(), r.begin(), r.end());
        }
        const std::string size = std::to_string(l.size);
        Put("serverlist", "release" + size, Cat({{l.format}, file}));
        // The second record stops after 40 bytes. In the 132-byte layout its address text fills
        // bytes 31 to 38, so it is whole, while the user at 62 and all later fields are gone.
        Put("serverlist", "release" + size + "-cut", Cat({{l.format}, Cut(file, l.size + 40)}));
    }
}

// ---- GlobalSetup.cfg ----
void LocalSettingsSeeds() {
    LocalSettings s = DefaultLocalSettings();
    SetSavingFolder(s, QStringLiteral("/tmp"));
    const QString path = Scratch("GlobalSetup.cfg");
    SaveLocalSettings(path, s);
    const Bytes current = FileBytes(path);
    Put("localsettings", "current", current);
    Put("localsettings", "current-long", Cat({current, Bytes(40, 0x41)}));
    Bytes odd = current;
    // These values are patched into the saved bytes, after the writer has run, so that they reach
    // the reader exactly as given.
    const std::int32_t mode = 7, channel = -3;
    std::memcpy(odd.data() + offsetof(LocalSettings, displayMode), &mode, 4);
    std::memcpy(odd.data() + offsetof(LocalSettings, audioChannel4), &channel, 4);
    std::memset(odd.data() + offsetof(LocalSettings, savingFolder), 'x', 200);
    Put("localsettings", "current-out-of-range", odd);
    // Earlier releases: four on-screen flags, the folder, then the audio channel (and display mode).
    Bytes r212(212, 0), r136(136, 0);
    for (Bytes* r : {&r212, &r136}) {
        (*r)[0] = (*r)[1] = (*r)[2] = (*r)[3] = 1;
        std::memcpy(r->data() + 4, "/tmp", 4);
    }
    // The folder starts at 4, which leaves 200 bytes for it before the audio channel at 204 here
    // and 128 bytes before 132 in the shorter record. Only the lowest byte of each number is set;
    // the rest stay zero.
    r212[204] = 2;
    r212[208] = 1;
    r136[132] = 1;
    Put("localsettings", "release212", r212);
    Put("localsettings", "release136", r136);
    // 100 bytes is less than either earlier layout, 136 or 212.
    Put("localsettings", "short", Cut(r136, 100));
}

// ---- cdlist.dat ----
void DiscJobSeeds() {
    const std::string path = QFile::encodeName(Scratch("cdlist.dat")).toStdString();
    WriteDiscJobFile(path, "files/", "Backup\\", true);
    const Bytes one = FileBytes(QString::fromStdString(path));
    Put("discjob", "one", one);
    Put("discjob", "header-cut", Cut(one, kDiscJobHeaderSize - 10));
    Put("discjob", "record-cut", Cut(one, kDiscJobHeaderSize + 100));
    // Keeps just the header of the one-job file, unchanged, and puts the records below after it.
    Bytes many = Cut(one, kDiscJobHeaderSize);
    const DiscJobRecord records[] = {{1, 1, "files/a.avi", "Live_Backup\\a.avi"},
                                     {1, 0, "files/sub/", "Backup\\sub\\"},
                                     {1, 1, "job/", "Backup\\"},
                                     {0, 1, "files/pipe", "Backup\\pipe"},
                                     {1, 1, "files/sub/up/", "Backup\\up\\"},
                                     {1, 1, "files", "Backup\\files\\a.avi"},
                                     {1, 1, "no such file", "x"}};
    for (const DiscJobRecord& r : records) {
        DiscJobRecordBytes bytes;
        // A record that won't encode ends the run, so the seed can't silently lack one of its
        // cases.
        if (!EncodeDiscJobRecord(r, bytes))
            std::abort();
        many.insert(many.end(), bytes.begin(), bytes.end());
    }
    Put("discjob", "many", many);
    Bytes busy = one;
    busy[4] = 1; // the burner waits
    Put("discjob", "busy", busy);
}

// ---- kiln.ini ----
void KilnIniSeeds() {
    const QString path = Scratch("kiln.ini");
    {
        // The inner block is needed: QSettings writes its values out at the latest when it is
        // destroyed, and the file is read straight after the block.
        QSettings s(path, KilnIniFormat::Format());
        s.setValue(QStringLiteral("drives/files"), QStringLiteral("stdio:/tmp/disc.iso;stdio:/tmp/two.iso"));
        s.setValue(QStringLiteral("drives/capacity_mb"), QStringLiteral("700"));
        s.setValue(QStringLiteral("recorder/backup_folder"), QStringLiteral("/tmp/backups"));
        s.setValue(QStringLiteral("KMS4/backup"), QStringLiteral("1"));
        s.setValue(QStringLiteral("KMS4/panic"), QStringLiteral("2"));
        s.setValue(QStringLiteral("KMS4/SUID"), QStringLiteral("0012"));
        s.setValue(QStringLiteral("KMS4/SETTINGS/RunningPath"), QStringLiteral("/var/recorder"));
    }
    const Bytes written = FileBytes(path);
    Put("kilnini", "all", written);
    Put("kilnini", "cut", Cut(written, written.size() / 2));
    // Written by hand for forms a settings writer would not produce: comments, spaces around the
    // separator, a negative capacity, a number with letters after it, one too large for 32 bits,
    // and a mix of line endings.
    const std::string hand = "; kiln's settings\n[drives]\nfiles = relative.iso ; stdio:/abs.iso\n"
                             "capacity_mb=-5\n# comment\n[KMS4]\npanic=12abc\nbackup=99999999999\n"
                             "[KMS4/SETTINGS]\r\nRunningPath=  /x  \r\n";
    Put("kilnini", "hand", Bytes(hand.begin(), hand.end()));
}

// ---- description files ----
Bytes DescriptionFile(int sections, int firstDay) {
    const std::string path = QFile::encodeName(Scratch("descrpt.ini")).toStdString();
    // Each call uses the same scratch name, so the previous call's file goes first and each
    // description starts without one. Removing a file that isn't there is no error.
    std::filesystem::remove(path);
    CIniFile ini(path);
    for (int i = 0; i < sections; ++i) {
        // Sections are named by number from "0". Section i starts on day firstDay + i at i
        // o'clock.
        const std::string s = std::to_string(i);
        ini.SetValueI(s, "startday", firstDay + i);
        ini.SetValueI(s, "startsec", 3600 * i);
        ini.SetValueI(s, "endday", firstDay + i);
        // 90000 is 86400 + 3600, one hour into the following day.
        ini.SetValueI(s, "endsec", 90000); // past the day's end: carried into the next
        ini.SetValue(s, "sitecode", "SITE");
        ini.SetValue(s, "location", "Front door");
        ini.SetValue(s, "ip", "10.0.0.2");
        ini.SetValue(s, "history", "1");
        ini.SetValue(s, "camera", "1111000000000000");
    }
    // The seed is taken from the disk, so the file has to be written before it is read back.
    ini.WriteFile();
    return FileBytes(QString::fromStdString(path));
}

// The length as two bytes, low byte first: 300 becomes 0x2C, 0x01. Only the low 16 bits are kept,
// so the input has to be shorter than 65536 bytes.
Bytes Length16(const Bytes& b) {
    return {static_cast<std::uint8_t>(b.size()), static_cast<std::uint8_t>(b.size() >> 8)};
}

// Each input is a length, a first description of that length, and then the disc's copy as whatever
// remains. With nothing after the first description there is no disc copy.
void DescriptionSeeds() {
    const Bytes fresh = DescriptionFile(1, 19000);
    const Bytes disc = DescriptionFile(3, 18000);
    Put("description", "no-disc-copy", Cat({Length16(fresh), fresh}));
    Put("description", "with-disc-copy", Cat({Length16(fresh), fresh, disc}));
    Put("description", "disc-copy-cut", Cat({Length16(fresh), fresh, Cut(disc, disc.size() / 2 + 1)}));
    const Bytes two = DescriptionFile(2, 19500);
    Put("description", "two-sections", Cat({Length16(two), two, disc}));
}

// ---- setup records ----
void SetupRecordSeeds() {
    // The form byte: model 4, 8, 16 cameras by its value modulo 3; even takes the record as it came.
    const int models[] = {2, 7, 5};
    // Both lists follow the order of models. These values are even and give 0, 1, 2 modulo 3: 4 %
    // 3 is 1, the 8-camera model.
    const std::uint8_t raw[] = {0, 4, 2};
    // The odd counterparts, for inputs made of patches: 5 % 3 is 2, the 16-camera model.
    const std::uint8_t patched[] = {3, 1, 5};
    for (int m = 0; m < 3; ++m) {
        ubo::recorder::RecorderConfig cfg;
        cfg.model = models[m];
        const Bytes record = ubo::recorder::makeSetupRecord(cfg);
        const std::string name =
            std::to_string(ubo::proto::setupLayout(ubo::proto::setupKindForModel(models[m])).channels);
        Put("setuprecord", "record-" + name, Cat({{raw[m]}, record}));
        // A title of twelve characters, a PTZ protocol name without its end, a baud rate, a grid cell.
        CSetupRecord holder(static_cast<std::uint32_t>(models[m]));
        // The holder serves only to turn fields into byte positions within the record, which
        // differ by model. The record itself is not part of the patched seed.
        holder.Adopt(record);
        const std::size_t title = holder.Offset(holder.cameras[0].title);
        const std::size_t ptzName =
            ubo::proto::setupLayout(ubo::proto::setupKindForModel(models[m])).ptzTable + 4;
        const std::size_t baud = holder.Offset(holder.PtzLine(0));
        // Encodes one patch: the position in three bytes, low byte first, then the length less
        // one, then the bytes. Forty bytes are announced as 39. The length has to be 1 to 256 to
        // fit this form.
        auto patch = [](std::size_t at, Bytes bytes) {
            Bytes out{static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at >> 8),
                      static_cast<std::uint8_t>(at >> 16), static_cast<std::uint8_t>(bytes.size() - 1)};
            out.insert(out.end(), bytes.begin(), bytes.end());
            return out;
        };
        // The baud rate bytes 0x80, 0x25, 0, 0 are 0x2580 with the low byte first, which is 9600.
        Put("setuprecord", "patched-" + name,
            Cat({{patched[m]},
                 patch(title, Bytes(12, 'T')),
                 patch(ptzName, Bytes(40, 'P')),
                 patch(baud, {0x80, 0x25, 0, 0}),
                 patch(holder.Offset(holder.MotionGrid(0)), {1, 2, 255})}));
    }
    ubo::recorder::RecorderConfig cfg;
    cfg.model = 2;
    const Bytes record = ubo::recorder::makeSetupRecord(cfg);
    // The record seven bytes short, and below it three bytes too long. Form byte 0 in both means 4
    // cameras and the record as it came.
    Put("setuprecord", "record-4-cut", Cat({{0}, Cut(record, record.size() - 7)}));
    Put("setuprecord", "record-4-long", Cat({{0}, record, {0, 0, 0}}));
}

// ---- the recorder library's log pages and camera info ----
void SdkLogSeeds() {
    _sDVR_CAMERA_INFO info{};
    info.cameraCount = 4;
    info.standard = 1;
    // All sixteen titles are filled although the count says 4, since the fuzz target looks at the
    // titles of all sixteen channels.
    for (int c = 0; c < 16; ++c)
        std::snprintf(info.cameras[c].title, sizeof info.cameras[c].title, "Camera %d", c + 1);
    info.cameras[2].covert = 1;
    // Copies a struct's memory as it lies, padding included. The fuzz target reads its structs
    // back with a plain memcpy, so the two agree as long as both are built with the same layout.
    auto bytesOf = [](const auto& v) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        return Bytes(p, p + sizeof v);
    };
    _sDVR_DTIME from{};
    from.year = 2024;
    from.month = 3;
    from.day = 9;
    from.zoneA = 60;
    _sDVR_DTIME to = from;
    to.hour = 23;
    to.minute = 59;
    to.second = 59;
    // The order has to match the reads at the start of the fuzz target: info, camera count 4, view
    // byte 0 (live), the range, then the day. The target turns 34, 2, 8 into 1990 + 34, 1 + 2, 1 +
    // 8, which is 9 March 2024, the day of the range.
    const Bytes head = Cat({bytesOf(info), {4, 0}, bytesOf(from), bytesOf(to), {34, 2, 8}});
    // Builds one page as the fuzz target reads it: flag byte, claimed count, entries present,
    // entries. count and present are separate so that a page can claim more than it holds. present
    // has to stay within DVR_MAX_LOG_ENTRIES, or the target's modulo changes it and the bytes
    // after it shift.
    auto page = [&](int count, int present, int firstSecond) {
        Bytes p{0};
        const std::int32_t c = count;
        const auto* cb = reinterpret_cast<const std::uint8_t*>(&c);
        p.insert(p.end(), cb, cb + 4);
        p.push_back(static_cast<std::uint8_t>(present));
        for (int i = 0; i < present; ++i) {
            _sDVR_LOG_ENTRY e{};
            e.time = from;
            // Entries are one second apart from firstSecond on: 300 gives 0:05:00. The hour wraps
            // at 24, but the date stays the same.
            e.time.hour = static_cast<std::uint8_t>((firstSecond + i) / 3600 % 24);
            e.time.minute = static_cast<std::uint8_t>((firstSecond + i) / 60 % 60);
            e.time.second = static_cast<std::uint8_t>((firstSecond + i) % 60);
            // Cameras run from 0 to 4, so every fifth entry names one past the camera count of 4
            // in head.
            e.camera = i % 5;
            e.kind = static_cast<std::uint16_t>(1u << (i % 6));
            e.code = static_cast<std::uint16_t>(i % 4);
            e.subCode = static_cast<std::uint16_t>(i % 3);
            const Bytes eb = bytesOf(e);
            // Stops at reserved, as the target takes only the bytes before it for each entry. More
            // would push the following entries out of step.
            p.insert(p.end(), eb.begin(), eb.begin() + offsetof(_sDVR_LOG_ENTRY, reserved));
        }
        return p;
    };
    Put("sdklog", "one-page", Cat({head, page(3, 3, 100)}));
    // The first page covers seconds 0 to 99 and the second starts again at 99, so the two share a
    // second. The third starts at 300, after a gap from 198.
    Put("sdklog", "full-pages", Cat({head, page(100, 100, 0), page(100, 100, 99), page(20, 20, 300)}));
    // The second page repeats the first exactly, so time jumps back from second 99 to 0.
    Put("sdklog", "same-second", Cat({head, page(100, 100, 0), page(100, 100, 0)}));
    Put("sdklog", "count-lies", Cat({head, page(1000, 2, 0)}));
    Bytes fails = page(0, 0, 0);
    // Bit 0 of the first byte makes the read fail. The page keeps its count and its zero entries,
    // because the target reads those before it acts on the flag.
    fails[0] = 1;
    Put("sdklog", "read-fails", Cat({head, page(100, 100, 0), fails}));
    // Past the info block remain the camera count, the view byte and three bytes of the range's
    // start. The target leaves what is missing at zero.
    Put("sdklog", "cut", Cut(head, sizeof info + 5));
}

// ---- the recorder's side of the protocol ----
void RecorderSeeds() {
    using namespace ubo::proto;
    WireTime a{2024, 3, 9, 10, 0, 0, 60, 0};
    WireTime b{2024, 3, 9, 10, 5, 0, 60, 0};
    // Puts the byte that tells the kind of session before the messages: 0 for most seeds, 1 for
    // the viewer, 2 for the one that begins with a login.
    auto session = [](std::uint8_t who, const Bytes& bytes) { return Cat({{who}, bytes}); };
    Bytes info, clock, live, search, log, ptz, audio, backup, setup, stop, unknown;
    encode(clock, MsgType::GetClock, SimpleRequest{1});
    encode(info, MsgType::GetCameraInfo, SimpleRequest{2});
    encode(live, PlayLive{3, 0x000F, 0});
    encode(search, PlaySearch{4, a, b, 0x0003, 1, 8});
    encode(log, GetLog{5, a, b, 0x3F, 100});
    encode(ptz, ControlPtz{6, 0, 3, 5, 0});
    const Bytes sound(160, 0xFF);
    encode(audio, AudioIn{80, sound});
    SearchBackup sb;
    sb.requestId = 7;
    sb.mask = 0x0005;
    sb.audioMask = 0x0001;
    // The mask 0x0005 has bits 0 and 2 set, so the times are given at those two indexes and the
    // others keep their defaults.
    sb.from[0] = sb.from[2] = a;
    sb.to[0] = sb.to[2] = b;
    encode(backup, sb);
    encode(stop, MsgType::StopStream, SimpleRequest{8});
    ubo::recorder::RecorderConfig cfg;
    cfg.model = 2;
    const Bytes record = ubo::recorder::makeSetupRecord(cfg);
    // Get, set and release share one buffer in this order, with request ids 9, 10 and 11, so that
    // one session goes through the whole exchange.
    encode(setup, SetupGet{9, static_cast<std::uint8_t>(SetupKind::Zmt4)});
    SetupSet set;
    set.requestId = 10;
    set.kind = static_cast<std::uint8_t>(SetupKind::Zmt4);
    set.record = record;
    encode(setup, set);
    encodeSetupRelease(setup, 11);
    encode(unknown, Refused{0x0777, 1});
    Bytes newer = {0x55, 0x42, 0x4F, 0x50, 1, 0, 0x77, 0x07, 0, 0, 0, 0}; // a type of a newer client
    Put("recorder", "requests", session(0, Cat({clock, info, log, ptz, audio, stop, unknown, newer})));
    Put("recorder", "live", session(0, Cat({live, ptz, stop})));
    Put("recorder", "search", session(0, Cat({search, stop})));
    Put("recorder", "backup", session(0, backup));
    Put("recorder", "setup", session(0, setup));
    Put("recorder", "setup-viewer", session(1, setup));
    // The clock request is whole and the log request ends after nine bytes, so the cut falls
    // inside a message that follows a good one.
    Put("recorder", "requests-cut", session(0, Cut(Cat({clock, log}), clock.size() + 9)));
    LoginRequest login;
    // Only the user is filled in. The clock request sent after this login tests what the session
    // still answers.
    login.user = "ADMIN";
    Bytes loginBytes;
    encode(loginBytes, login);
    Put("recorder", "login-wrong", session(2, Cat({loginBytes, clock})));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <tests/fuzz folder>\n");
        return 2;
    }
    g_folder = argv[1];
    // Declared in main so that it outlives all the seed functions. The folder and the scratch
    // files in it are deleted when main returns.
    QTemporaryDir scratch;
    g_scratch = &scratch;
    // Done before the first writer runs, so that code asking KilnFolder for its place gets the
    // temporary folder.
    KilnFolder::SetForTests(scratch.path());
    // The seed functions share no data and use different scratch names, so their order is free.
    // They need only the three settings made above.
    ServerListSeeds();
    LocalSettingsSeeds();
    DiscJobSeeds();
    KilnIniSeeds();
    DescriptionSeeds();
    SetupRecordSeeds();
    SdkLogSeeds();
    RecorderSeeds();
    return 0;
}
