#pragma once
// The burning library as the burn procedure sees it: open a drive, read the disc's state, import
// its last session, build and size a new session from a tree, and append it while reporting.
// The real one is IsoBurnBackend (libisoburn, libisofs, libburn); tests may use their own.
//
// One back end is used by one thread at a time (the burn worker).

#include <cstdint>
#include <string>
#include <vector>

class CIsoTree;

struct BurnDrive {
    std::string name;    // shown in the log; "Image Recorder" marks a drive never chosen
    std::string address; // the library's address of the drive ("/dev/sr0", "stdio:/path.iso")
};

struct BurnDiscInfo {
    std::uint32_t freeBlocks = 0; // free capacity in 2048-byte blocks
    bool writeable = false;
    int mediaType = 1;
    std::uint32_t tracks = 0; // sessions already on the disc
};

// Burn results; their texts are the burner's strings 5 to 11 and 23.
enum BurnResult : int {
    kBurnOk = 0,
    kBurnUnknownFormat = 1,
    kBurnInvalidDrive = 2,
    kBurnFailed = 3,
    kBurnFunctionNotAllowed = 4,
    kBurnDriveNotAllowed = 5,
    kBurnUserAborted = 6,
    kBurnBadMessageFile = 7,
};

// Called back on the burning thread while a burn runs.
class BurnCallbacks {
public:
    virtual ~BurnCallbacks() = default;
    virtual void Progress(int percent) = 0;
    virtual void Phase(const std::string& text) = 0;
    virtual void LogLine(const std::string& text) = 0;
    // Polled throughout; true ends the burn with kBurnUserAborted and leaves the disc as it was.
    virtual bool Aborted() = 0;
};

class BurnBackend {
public:
    virtual ~BurnBackend() = default;

    virtual bool Connect() = 0;
    // "<library> version a.b.c" for the log.
    virtual std::string VersionText() = 0;
    // 0 success, 1 invalid arguments, other values failure.
    virtual int Init() = 0;
    // False when the library gives no list at all.
    virtual bool ListDrives(std::vector<BurnDrive>& drives) = 0;
    virtual bool OpenDevice(const BurnDrive& drive) = 0;
    virtual bool GetDiscInfo(BurnDiscInfo& info) = 0;
    // Fills `tree` with the items of the disc's last session (all marked imported).
    virtual bool ImportLastSession(CIsoTree& tree) = 0;
    // Copies a file of the disc's last session (components below the root) to a local file.
    virtual bool CopyFromDisc(const std::vector<std::string>& discPath, const std::string& localPath) = 0;
    // Size in 2048-byte blocks of the session `tree` would append.
    virtual bool EstimateBlocks(const CIsoTree& tree, const std::string& volumeName,
                                std::uint32_t& blocks) = 0;
    // Appends `tree` as a new session, leaving the disc open for more. Returns a BurnResult.
    virtual int Burn(const CIsoTree& tree, const std::string& volumeName, BurnCallbacks& callbacks) = 0;
    // Errors gathered since the last call, one per line; empty when there were none.
    virtual std::string TakeErrorLog() = 0;
    virtual void CloseDevice() = 0;
    virtual void Disconnect() = 0;
};
