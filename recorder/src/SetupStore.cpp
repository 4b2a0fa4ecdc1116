/*
 * Builds, reads, guards and saves the recorder's setup record, one block of bytes whose field
 * offsets come from a proto::SetupLayout. SetupStore::init has to run first: it picks the layout
 * for the model, builds a default record and swaps in the saved file if that one fits. Clients
 * then work through get, set and release, which share one owner id as the setup lock, while the
 * recorder's own changes go straight into the record. The store's methods hold mutex_ while they
 * touch this state, and changes reach disk through a temporary file and a rename.
 */
#include "ubo/recorder/SetupStore.h"

#include "ubo/protocol/ResultCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ubo::recorder {

namespace proto = ubo::proto;

namespace {

constexpr const char* kStateFile = "setup.rec";
constexpr size_t kTextId = 32;
constexpr size_t kTextPassword = 32;
constexpr size_t kTextMail = 64;

struct Protocol {
    int32_t id;
    const char* name;
};
// Seven entries, written to the front of the record's protocol table; makeSetupRecord marks the
// slots left over with an id of 0xFFFFFFFF.
constexpr Protocol kProtocols[] = {{0, "Pelco-D"}, {1, "Pelco-P"}, {2, "Samsung"}, {3, "Panasonic"},
                                   {4, "LG"},      {5, "Vicon"},   {6, "Kalatel"}};

// Stores the low byte first whatever the host's byte order or the field's alignment: 9600 is
// 0x2580 and becomes 80 25 00 00. The caller must leave four bytes of room at the offset.
void put32(std::span<uint8_t> r, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        r[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(std::span<uint8_t> r, size_t at, uint16_t v) {
    r[at] = static_cast<uint8_t>(v);
    r[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Copies at most size - 1 characters and pads with NULs, so the field always ends inside itself;
// a 12-character camera title fills its field whole, as the recorders write it.
void putText(std::span<uint8_t> r, size_t at, size_t size, const std::string& text, bool mayFill = false) {
    const size_t n = std::min(text.size(), mayFill ? size : size - 1);
    // The whole field is cleared first, so a shorter text leaves no tail of a longer one behind,
    // which matters when updatePassword overwrites an old password.
    std::memset(&r[at], 0, size);
    std::memcpy(&r[at], text.data(), n);
}
// A text field read with its bound: up to its first NUL or its end.
std::string getText(std::span<const uint8_t> r, size_t at, size_t size, bool* terminated = nullptr) {
    const auto* p = reinterpret_cast<const char*>(&r[at]);
    const size_t n = strnlen(p, size);
    // False when the text fills its field with no NUL. That is normal for a camera title, but
    // readSetupFacts rejects it for an id or a password.
    if (terminated)
        *terminated = n < size;
    return std::string(p, n);
}

// Login group (1 full rights, 2 search, 3 live only) and the record's (2 administrator, 1
// manager, 0 user).
uint8_t recordGroup(int loginGroup) {
    return static_cast<uint8_t>(loginGroup == 1 ? 2 : loginGroup == 2 ? 1 : 0);
}
int loginGroup(uint8_t recordGroup) {
    // A byte above 2 falls through to 3, the group with the fewest rights, so readSetupFacts has
    // to test the raw byte to notice it.
    return recordGroup == 2 ? 1 : recordGroup == 1 ? 2 : 3;
}

// Bytes whose meaning only the recorder knows get a pattern of their own, so a client that
// rewrites what it should carry shows.
void fillKept(std::span<uint8_t> r, size_t at, size_t n) {
    // The value depends on the absolute offset, so bytes moved elsewhere usually show as well as
    // bytes changed. Offset 30 gives 0xA0 + 1 = 0xA1; the range is 0xA0 to 0xBC.
    for (size_t i = 0; i < n; ++i)
        r[at + i] = static_cast<uint8_t>(0xA0 + ((at + i) % 29));
}

AudioFacts readAudioFacts(std::span<const uint8_t> r, const proto::SetupLayout& l) {
    AudioFacts a;
    a.live = r[l.audio] != 0;
    a.monitorChannel = r[l.audio + 1];
    a.send = r[l.audio + 2] != 0;
    a.receive = r[l.audio + 3] != 0;
    return a;
}

} // namespace

// Starts from zeroed bytes, lays the fillKept pattern over a block and then writes the known
// fields on top; swapping those two steps would wipe the fields. cfg.cameras needs an entry for
// each channel of the layout.
std::vector<uint8_t> makeSetupRecord(const RecorderConfig& cfg) {
    const proto::SetupLayout& l = proto::setupLayout(proto::setupKindForModel(cfg.model));
    std::vector<uint8_t> bytes(l.size, 0);
    std::span<uint8_t> r(bytes);
    const int n = l.channels;

    fillKept(r, 0, 12);
    r[proto::kSetupHeaderScheduleMode] = 1; // weekly
    r[proto::kSetupHeaderPreEvent] = r[proto::kSetupHeaderPreEvent2] = 3;
    r[proto::kSetupHeaderPostEvent] = r[proto::kSetupHeaderPostEvent2] = 10;

    for (int d = 0; d < 8; ++d)
        for (int c = 0; c < n; ++c)
            for (int h = 0; h < 24; ++h) {
                // Cameras past the last audio channel store 0x0F instead of a channel index.
                const uint8_t audio = static_cast<uint8_t>(c < l.audioChannels ? c : 0x0F);
                const size_t normal = l.properties(d, c, h, false);
                r[normal] = static_cast<uint8_t>(c % 2 == 0 ? 1 : 2);
                r[normal + 1] = 15;
                r[normal + 2] = 1;
                r[normal + 3] = audio;
                const size_t alarm = l.properties(d, c, h, true);
                r[alarm] = 4;
                r[alarm + 1] = 30;
                r[alarm + 2] = 3;
                r[alarm + 3] = audio;
                const bool weekday = d >= 1 && d <= 5;
                const bool office = h >= 8 && h < 18;
                // Weekdays are on from 8 to 17 and d == 7 around the clock, but odd cameras are
                // off before 6. That exception only bites on d == 7, since office hours start at
                // 8: camera 1 at hour 5 gets 0, camera 0 gets 1.
                r[l.schedule(d, 0, c, h)] = (d == 7 || (weekday && office)) && !(c % 2 == 1 && h < 6) ? 1 : 0;
                r[l.schedule(d, 1, c, h)] = !office ? 1 : 0;
                // Two hours of every three, shifted by camera: camera 0 is off at hours 0, 3, 6
                // and camera 1 at 2, 5, 8.
                r[l.schedule(d, 2, c, h)] = (c + h) % 3 != 0 ? 1 : 0;
            }
    // The day blocks start at byte 32. The gap up to the camera blocks gets the pattern, so the
    // layout must not place cameraBlocks before daysEnd: the unsigned difference would wrap.
    const size_t daysEnd = 32 + l.dayBlockBytes() * 8;
    fillKept(r, daysEnd, l.cameraBlocks - daysEnd);

    for (int c = 0; c < n; ++c) {
        const size_t b = l.camera(c);
        fillKept(r, b, l.cameraStride);
        // The two layouts hold these settings at different offsets and widths: Qrx starts with two
        // 32-bit values, the other uses single bytes from 19 to 24.
        if (l.qrx) {
            put32(r, b + 0, c % 2);
            put32(r, b + 4, 1);
            r[b + 8] = 1;
            r[b + 9] = 0;
            r[b + 10] = static_cast<uint8_t>(c % 2);
            r[b + 11] = 0;
        } else {
            r[b + 19] = static_cast<uint8_t>(c % 2);
            r[b + 22] = 1;
            r[b + 20] = 1;
            r[b + 21] = 0;
            r[b + 23] = static_cast<uint8_t>(c % 2);
            r[b + 24] = 0;
        }
        putText(r, b + l.camTitle, proto::kSetupTitleBytes, cfg.cameras[c].title, true);
        r[b + l.camTint] = 50;
        r[b + l.camColour] = 50;
        r[b + l.camContrast] = static_cast<uint8_t>(45 + c);
        r[b + l.camBrightness] = static_cast<uint8_t>(60 - c);
        r[b + l.camCovert] = cfg.cameras[c].covert ? 1 : 0;
        r[b + l.camPtzProtocol] = static_cast<uint8_t>(c % 4);
        r[b + l.camPtzAddress] = static_cast<uint8_t>(c + 1);
        const int g = l.gridSize;
        for (int y = 0; y < g; ++y)
            for (int x = 0; x < g; ++x) {
                // The watched area shifts with the camera. For camera 1, x runs from 3 to g - 3
                // and y from 3 to g - 5, both ends included.
                const bool watched = x >= 2 + c % 3 && x < g - 2 && y >= 3 && y < g - 3 - c % 2;
                r[b + l.camGrid + static_cast<size_t>(y * g + x)] = watched ? 1 : 0;
            }

        const size_t ptz = l.ptzLines + 12u * c;
        put32(r, ptz, c % 2 == 0 ? 9600 : 2400);
        r[ptz + 4] = 4;
        r[ptz + 5] = 3;
        r[ptz + 6] = 2;
        r[ptz + 7] = 1;
        r[ptz + 8] = 1;
        r[ptz + 9] = 0;
        fillKept(r, ptz + 10, 2);
    }
    r[l.audio] = 1;
    r[l.audio + 1] = 0;
    r[l.audio + 2] = 1;
    r[l.audio + 3] = 1;
    for (int i = 0; i < n; ++i) {
        const size_t a = l.alarmInputs + 8u * i;
        fillKept(r, a, 8);
        // Qrx sets all eight bytes of an input, while the other layout sets five and leaves the
        // pattern in the last three.
        if (l.qrx) {
            put32(r, a, i % 2);
            r[a + 4] = 1;
            r[a + 5] = 0;
            r[a + 6] = 1;
            r[a + 7] = static_cast<uint8_t>(i % 2);
        } else {
            r[a] = 1;
            r[a + 1] = static_cast<uint8_t>(i % 2);
            r[a + 2] = static_cast<uint8_t>(i % 2);
            r[a + 3] = 1;
            r[a + 4] = 0;
        }
    }
    for (int o = 0; o < l.relayCount; ++o) {
        const size_t a = l.relays + 8u * o;
        fillKept(r, a, 8);
        put32(r, a, 5);
        r[a + 4] = 0;
        r[a + 5] = 0;
        r[a + 6] = 1;
    }
    fillKept(r, l.buzzer, l.buzzerRemote - l.buzzer);
    put32(r, l.buzzer, 10);
    r[l.buzzer + 4] = 1;
    r[l.buzzerRemote] = 1;
    r[l.buzzerKeypad] = 1;
    fillKept(r, l.diskBlock, l.mailOn - l.diskBlock);
    put32(r, l.diskBlock, 24);
    put32(r, l.diskBlock + 4, 55);
    put32(r, l.diskBlock + 20, 1);
    // From offset 36 the layouts part: Qrx has a 32-bit value there, so its next two bytes sit at
    // 40 and 41 instead of 37 and 38.
    if (l.qrx) {
        put32(r, l.diskBlock + 36, 1);
        r[l.diskBlock + 40] = 1;
        r[l.diskBlock + 41] = 0;
    } else {
        r[l.diskBlock + 36] = 1;
        r[l.diskBlock + 37] = 1;
        r[l.diskBlock + 38] = 0;
    }
    r[l.mailOn] = 0;
    for (int u = 0; u < proto::kSetupUsers; ++u) {
        const size_t a = l.users + proto::kSetupUserBytes * u;
        fillKept(r, a + 130, 2);
        // A slot without an account keeps its zeros apart from the two pattern bytes, and its
        // empty id is what makes readSetupFacts skip it.
        if (u >= static_cast<int>(cfg.accounts.size()))
            continue;
        const Account& acc = cfg.accounts[u];
        putText(r, a, kTextId, acc.id);
        putText(r, a + 32, kTextPassword, acc.password);
        putText(r, a + 64, kTextMail, acc.id == "ADMIN" ? "admin@example.com" : "");
        r[a + 128] = 0;
        r[a + 129] = recordGroup(acc.group);
    }
    put32(r, l.smtpPort, 25);
    putText(r, l.smtpUser, 64, "recorder");
    putText(r, l.smtpServer, 64, "smtp.example.com");
    r[l.smtpSecurity] = 0;
    r[l.smtpSecurity + 1] = 2;
    r[l.smtpSecurity + 2] = 1;
    const char* family = l.kind == proto::SetupKind::Zmt4   ? "ZMT4"
                         : l.kind == proto::SetupKind::Qrx8 ? "QRX8"
                                                            : "QRX16";
    putText(r, l.softwareVersion, 32, std::string(family) + " 2.1.07");
    putText(r, l.hardwareVersion, 32, std::string(family) + " HW 1.2");
    r[l.videoType] = cfg.pal ? 1 : 0;
    put16(r, l.diskCount, 2);
    put32(r, l.diskSize, 500);
    put32(r, l.reserved, 0x5EC0DE01);
    const uint8_t mac[6] = {0x00, 0x1C, 0x7A, 0x10, static_cast<uint8_t>(cfg.model), static_cast<uint8_t>(n)};
    std::memcpy(&r[l.mac], mac, 6);
    for (int p = 0; p < proto::kSetupPtzProtocols; ++p) {
        const size_t a = l.ptzTable + 32u * p;
        if (p < static_cast<int>(std::size(kProtocols))) {
            put32(r, a, static_cast<uint32_t>(kProtocols[p].id));
            putText(r, a + 4, 28, kProtocols[p].name);
        } else {
            put32(r, a, 0xFFFFFFFFu);
        }
    }
    const size_t tail = l.ptzTable + 32u * proto::kSetupPtzProtocols;
    fillKept(r, tail, l.size - tail);
    return bytes;
}

// Fields are read by offset with no length check, so the record must be at least as long as the
// layout says. accountsValid is only ever lowered here, and callers must test it before using the
// accounts, because faulty ones are listed too.
SetupFacts readSetupFacts(std::span<const uint8_t> record, const proto::SetupLayout& l) {
    SetupFacts f;
    for (int c = 0; c < l.channels; ++c) {
        const size_t b = l.camera(c);
        f.titles.push_back(getText(record, b + l.camTitle, proto::kSetupTitleBytes));
        f.covert.push_back(record[b + l.camCovert] != 0);
    }
    bool administrator = false;
    for (int u = 0; u < proto::kSetupUsers; ++u) {
        const size_t a = l.users + proto::kSetupUserBytes * u;
        bool idEnds = false, passwordEnds = false;
        Account acc;
        acc.id = getText(record, a, kTextId, &idEnds);
        if (acc.id.empty())
            continue;
        acc.password = getText(record, a + 32, kTextPassword, &passwordEnds);
        const uint8_t group = record[a + 129];
        acc.group = loginGroup(group);
        const bool duplicate = std::any_of(f.accounts.begin(), f.accounts.end(),
                                           [&](const Account& o) { return o.id == acc.id; });
        // Both texts need a NUL inside their 32 bytes, so 31 characters is the longest that
        // passes. Ids must be unique because logins are looked up by id.
        if (!idEnds || !passwordEnds || acc.password.empty() || group > 2 || duplicate)
            f.accountsValid = false;
        administrator = administrator || group == 2;
        f.accounts.push_back(acc);
    }
    // Without at least one account of record group 2, nobody could log in with the rights to
    // change the setup again.
    if (!administrator)
        f.accountsValid = false;
    f.audio = readAudioFacts(record, l);
    return f;
}

// Does not check the camera number; updateCamera does so before calling. A title longer than its
// field is cut.
void writeCameraFacts(std::span<uint8_t> record, const proto::SetupLayout& l, int camera,
                      const std::string& title, bool covert) {
    const size_t b = l.camera(camera);
    putText(record, b + l.camTitle, proto::kSetupTitleBytes, title, true);
    record[b + l.camCovert] = covert ? 1 : 0;
}

// Readers of path see either the old file or the complete new one, and on failure the old one
// stays. Calls for the same path must not overlap, as they would share one .tmp name; for the
// state file, mutex_ sees to that.
bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    const std::string tmp = path + ".tmp";
    // Mode 0600 keeps the file to its owner, since the record carries the account passwords as
    // plain text.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + tmp;
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            error = "cannot write " + tmp;
            return false;
        }
        // write may take only part of the bytes; the loop goes on from where it stopped.
        done += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename, or a power cut could leave the new name pointing
    // at an incomplete file.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        error = "cannot replace " + path;
        return false;
    }
    return true;
}

// True means a saved record was loaded. False is not fatal: with no directory, no file or an unfit
// one, the store runs on the record built from cfg.
bool SetupStore::init(const RecorderConfig& cfg, const std::string& stateDir) {
    std::lock_guard lock(mutex_);
    layout_ = &proto::setupLayout(proto::setupKindForModel(cfg.model));
    record_ = makeSetupRecord(cfg);
    owner_ = kNoOwner;
    // An empty path means nothing is saved; the methods that change the record test for it before
    // writing.
    statePath_.clear();
    if (stateDir.empty())
        return false;
    statePath_ = stateDir + "/" + kStateFile;
    FILE* f = std::fopen(statePath_.c_str(), "rb");
    if (!f)
        return false;
    // One byte more than the record, so a file that is too long reads as size + 1 and fails the
    // size test instead of passing as cut.
    std::vector<uint8_t> saved(layout_->size + 1);
    const size_t n = std::fread(saved.data(), 1, saved.size(), f);
    std::fclose(f);
    // A file of another model's size (the recorder's model was changed) is not this record.
    if (n != layout_->size || !readSetupFacts(std::span(saved).first(n), *layout_).accountsValid)
        return false;
    saved.resize(n);
    record_ = std::move(saved);
    return true;
}

// A free lock goes to the caller, and its owner may read again. Anyone else gets DVR_ERR_LOCKED
// and out is left alone.
int SetupStore::get(uint64_t owner, std::vector<uint8_t>& out) {
    std::lock_guard lock(mutex_);
    if (owner_ != kNoOwner && owner_ != owner)
        return DVR_ERR_LOCKED;
    owner_ = owner;
    out = record_;
    return DVR_OK;
}

// No get is needed beforehand: a free lock is taken here too, and it stays taken after the save
// until release. before receives the replaced record, which the session compares with the new one
// to choose its notifications.
int SetupStore::set(uint64_t owner, std::span<const uint8_t> record, std::vector<uint8_t>& before) {
    std::lock_guard lock(mutex_);
    if (owner_ != kNoOwner && owner_ != owner)
        return DVR_ERR_LOCKED;
    if (record.size() != layout_->size)
        return DVR_ERR_INVALID_ARG;
    // Taken only after the size check, so a refused record does not leave the setup locked.
    owner_ = owner;
    before = record_;
    record_.assign(record.begin(), record.end());
    std::string error;
    // A failed write is reported but does not undo the change: the new record stays in memory and
    // the caller still gets DVR_OK.
    if (!statePath_.empty() && !writeStateLocked(error))
        std::fprintf(stderr, "ubo-recorder: %s; the saved setup lasts until the recorder stops\n",
                     error.c_str());
    return DVR_OK;
}

// A call from anyone but the owner changes nothing, so one session cannot free another's lock.
void SetupStore::release(uint64_t owner) {
    std::lock_guard lock(mutex_);
    if (owner_ == owner)
        owner_ = kNoOwner;
}

// Overrides whoever holds the lock. If a client had it, take == true returns that client's id, and
// its next get or set is answered DVR_ERR_LOCKED. The result is kNoOwner if the lock was free or
// already the recorder's.
uint64_t SetupStore::takeLocal(bool take) {
    std::lock_guard lock(mutex_);
    const uint64_t was = owner_;
    owner_ = take ? kRecorderOwner : kNoOwner;
    return was == kRecorderOwner ? kNoOwner : was;
}

uint64_t SetupStore::owner() const {
    std::lock_guard lock(mutex_);
    return owner_;
}

// Ignores owner_, so the change goes in even while a client holds the lock. A camera number
// outside the layout is dropped silently.
void SetupStore::updateCamera(int camera, const std::string& title, bool covert) {
    std::lock_guard lock(mutex_);
    if (camera < 0 || camera >= layout_->channels)
        return;
    writeCameraFacts(record_, *layout_, camera, title, covert);
    std::string error;
    if (!statePath_.empty() && !writeStateLocked(error))
        std::fprintf(stderr, "ubo-recorder: %s\n", error.c_str());
}

// False means no slot has this id; a failed file write still returns true. id must not be empty,
// since unused slots read as empty, and a password over 31 characters is cut.
bool SetupStore::updatePassword(const std::string& id, const std::string& password) {
    std::lock_guard lock(mutex_);
    for (int u = 0; u < proto::kSetupUsers; ++u) {
        const size_t a = layout_->users + proto::kSetupUserBytes * u;
        if (getText(record_, a, kTextId) != id)
            continue;
        putText(record_, a + 32, kTextPassword, password);
        std::string error;
        if (!statePath_.empty() && !writeStateLocked(error))
            std::fprintf(stderr, "ubo-recorder: %s\n", error.c_str());
        return true;
    }
    return false;
}

std::vector<uint8_t> SetupStore::record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

// record() hands over a copy made under mutex_, so the slow file write runs without blocking the
// store.
bool SetupStore::dump(const std::string& path, std::string& error) const {
    return writeFileAtomically(path, record(), error);
}

// The caller must hold mutex_ and have checked that statePath_ is not empty; no lock is taken
// here.
bool SetupStore::writeStateLocked(std::string& error) const {
    return writeFileAtomically(statePath_, record_, error);
}

} // namespace ubo::recorder
