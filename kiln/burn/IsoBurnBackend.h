#pragma once
// The burning back end on libisoburn, libisofs and libburn. Drives are the file drives named in
// kiln.ini ("stdio:" image files, listed first, so a configured file drive is the one chosen)
// and, when none is named, the optical drives libburn finds. Every burn is appended as a new
// ISO 9660 session with Joliet and Rock Ridge names that carries the last session's files over;
// the disc is never closed.
//
// Used by the burn worker thread only. The libraries are initialised once per process.

#include "BurnBackend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace burn {
struct burn_drive;
struct burn_drive_info;
} // namespace burn
struct Iso_Image;

class IsoBurnBackend : public BurnBackend {
public:
    // `fileDrives`: "stdio:/absolute/path" addresses; `capacityMb`: the size a file drive's disc
    // is given (its free space is that less what earlier sessions use).
    IsoBurnBackend(std::vector<std::string> fileDrives, int capacityMb);
    ~IsoBurnBackend() override;

    bool Connect() override;
    std::string VersionText() override;
    int Init() override;
    bool ListDrives(std::vector<BurnDrive>& drives) override;
    bool OpenDevice(const BurnDrive& drive) override;
    bool GetDiscInfo(BurnDiscInfo& info) override;
    bool ImportLastSession(CIsoTree& tree) override;
    bool CopyFromDisc(const std::vector<std::string>& discPath, const std::string& localPath) override;
    bool EstimateBlocks(const CIsoTree& tree, const std::string& volumeName, std::uint32_t& blocks) override;
    int Burn(const CIsoTree& tree, const std::string& volumeName, BurnCallbacks& callbacks) override;
    std::string TakeErrorLog() override;
    void CloseDevice() override;
    void Disconnect() override;

private:
    // Loads the disc's last session afresh and reshapes it into `tree`.
    bool PrepareImage(const CIsoTree& tree, const std::string& volumeName);
    bool LoadImage();
    void ReleaseImage();
    void DrainMessages(BurnCallbacks* callbacks);
    void AwaitWriteThreadEnd(BurnCallbacks& callbacks);
    void Error(const std::string& text);

    std::vector<std::string> fileDrives_;
    int capacityMb_;
    bool isFileDrive_ = false;
    burn::burn_drive_info* driveInfo_ = nullptr;
    burn::burn_drive* drive_ = nullptr;
    Iso_Image* image_ = nullptr;
    std::string errorLog_;
    bool writeThreadEnded_ = false;
};
