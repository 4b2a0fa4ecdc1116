#pragma once
// The recorder's setup record and its lock. The record has the layout of the recorder's model
// family (SetupLayout.h); it starts from the configuration (titles, covert flags, accounts, video
// standard) with the values a recorder of the family holds, and, when the recorder has a state
// folder, is kept in the file "setup.rec" there so a saved setup outlives a restart.
//
// One client at a time holds the setup: reading it takes the lock, and every other client is
// refused with DVR_ERR_LOCKED until the holder gives it back or goes away. The recorder's own
// administrator can take it too (kRecorderOwner).
//
// Threads: every session thread and the control channel; all state is guarded by `mutex_`.

#include "ubo/protocol/SetupLayout.h"
#include "ubo/recorder/RecorderConfig.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace ubo::recorder {

constexpr uint64_t kNoOwner = 0;
constexpr uint64_t kRecorderOwner = UINT64_MAX;

// The record's audio settings as the recorder applies them. A byte other than 0 is on.
struct AudioFacts {
    bool live = true;       // the recorder's own output plays the monitored channel's live sound
    int monitorChannel = 0; // from 0; one the model does not have leaves the output silent
    bool send = true;       // sound goes to the clients: the live streams' and the backups'
    bool receive = true;    // sound the clients send is played (kept)
};

// What a record says about the cameras, logins and sound; read with bounds, whatever the bytes hold.
struct SetupFacts {
    std::vector<std::string> titles; // one per camera
    std::vector<bool> covert;
    std::vector<Account> accounts; // entries with a user ID
    bool accountsValid = true;     // every entry is usable as a login, and an administrator is left
    AudioFacts audio;
};

// The record a recorder of cfg's model starts with.
std::vector<uint8_t> makeSetupRecord(const RecorderConfig& cfg);
SetupFacts readSetupFacts(std::span<const uint8_t> record, const proto::SetupLayout& layout);
// Writes one camera's title and covert flag into a record (the control channel changes them).
void writeCameraFacts(std::span<uint8_t> record, const proto::SetupLayout& layout, int camera,
                      const std::string& title, bool covert);

class SetupStore {
public:
    // Builds the record from cfg, or takes the state file's when stateDir holds a valid one.
    // True when the state file's record was taken.
    bool init(const RecorderConfig& cfg, const std::string& stateDir);

    proto::SetupKind kind() const { return layout_->kind; }
    const proto::SetupLayout& layout() const { return *layout_; }

    // Takes the lock for owner and copies the record out; DVR_ERR_LOCKED when another holds it.
    int get(uint64_t owner, std::vector<uint8_t>& out);
    // Replaces the record for owner (taking the lock if free) and writes the state file;
    // DVR_ERR_LOCKED when another holds it. `before` receives the record replaced.
    int set(uint64_t owner, std::span<const uint8_t> record, std::vector<uint8_t>& before);
    // Gives the lock back if owner holds it.
    void release(uint64_t owner);
    // The recorder's administrator takes (true) or leaves (false) the setup; returns the client
    // that held it, or kNoOwner.
    uint64_t takeLocal(bool take);
    uint64_t owner() const;

    void updateCamera(int camera, const std::string& title, bool covert);
    // False when the record has no account of that ID.
    bool updatePassword(const std::string& id, const std::string& password);
    std::vector<uint8_t> record() const;
    // Writes the record to path (through a temporary file); false with a message.
    bool dump(const std::string& path, std::string& error) const;

private:
    bool writeStateLocked(std::string& error) const;

    mutable std::mutex mutex_;
    const proto::SetupLayout* layout_ = &proto::setupLayout(proto::SetupKind::Qrx16);
    std::vector<uint8_t> record_; // guarded by mutex_
    uint64_t owner_ = kNoOwner;   // guarded by mutex_
    std::string statePath_;       // set by init
};

// Writes bytes to path through a temporary file in the same folder, flushed before the rename.
bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

} // namespace ubo::recorder
