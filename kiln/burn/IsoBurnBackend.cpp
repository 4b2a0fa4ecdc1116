#include "IsoBurnBackend.h"

#include "CIsoTree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

// libisofs and libisoburn want the integer types declared before their headers.
#include <cstdint>
#define HAVE_STDINT_H 1
#include <libburn/libburn.h>
#include <libisofs/libisofs.h>
// libburn declares itself in namespace burn when included from C++, while libisoburn names the
// same structures without it: the using-directive lets both headers mean the same types.
using namespace burn;
#include <libisoburn/libisoburn.h>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(100);
constexpr std::uint32_t kBlocksPerMb = 512; // 2048-byte blocks in one MiB
// libburn's message "Write thread on drive N ended", its last word before it lets go of the drive.
constexpr int kWriteThreadEnded = 0x00020178;

bool g_initialised = false;
std::mutex g_initLock;

bool InitialiseLibraries(std::string& error) {
    std::lock_guard<std::mutex> lock(g_initLock);
    if (g_initialised)
        return true;
    char msg[1024] = {};
    if (!isoburn_initialize(msg, 0)) {
        error = msg;
        return false;
    }
    // Messages are collected for the log rather than printed.
    burn_msgs_set_severities(const_cast<char*>("DEBUG"), const_cast<char*>("NEVER"),
                             const_cast<char*>("kiln: "));
    // Names on the local disk and on the disc are UTF-8 whatever the locale says.
    iso_set_local_charset(const_cast<char*>("UTF-8"), 0);
    g_initialised = true;
    return true;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& part : parts)
        path += "/" + part;
    return path.empty() ? "/" : path;
}

void CollectImported(const IsoItem& item, const std::string& path, std::set<std::string>& keep) {
    for (const auto& child : item.children) {
        const std::string childPath = path + "/" + child->name;
        if (child->imported) {
            keep.insert(childPath);
            if (child->directory)
                CollectImported(*child, childPath, keep);
        }
    }
}

// Takes a node off the loaded session, a folder with everything under it. (iso_node_remove_tree
// of libisofs 1.5.4 crashes on a plain file.)
bool RemoveNode(IsoNode* node) {
    if (iso_node_get_type(node) == LIBISO_DIR) {
        IsoDirIter* iter = nullptr;
        if (iso_dir_get_children(reinterpret_cast<IsoDir*>(node), &iter) < 0)
            return false;
        std::vector<IsoNode*> children;
        IsoNode* child = nullptr;
        while (iso_dir_iter_next(iter, &child) == 1)
            children.push_back(child);
        iso_dir_iter_free(iter);
        for (IsoNode* c : children) {
            if (!RemoveNode(c))
                return false;
        }
    }
    return iso_node_remove(node) >= 0;
}

// Removes from the loaded session whatever the tree no longer holds (replaced files). The nodes
// are gathered first and taken off after the listing, which must not change under it.
bool RemoveDropped(IsoDir* dir, const std::string& path, const std::set<std::string>& keep) {
    IsoDirIter* iter = nullptr;
    if (iso_dir_get_children(dir, &iter) < 0)
        return false;
    std::vector<IsoNode*> dropped;
    std::vector<std::pair<IsoDir*, std::string>> folders;
    IsoNode* node = nullptr;
    while (iso_dir_iter_next(iter, &node) == 1) {
        const std::string childPath = path + "/" + iso_node_get_name(node);
        if (!keep.count(childPath))
            dropped.push_back(node);
        else if (iso_node_get_type(node) == LIBISO_DIR)
            folders.emplace_back(reinterpret_cast<IsoDir*>(node), childPath);
    }
    iso_dir_iter_free(iter);
    bool ok = true;
    for (IsoNode* gone : dropped)
        ok = RemoveNode(gone) && ok;
    for (const auto& [folder, folderPath] : folders)
        ok = RemoveDropped(folder, folderPath, keep) && ok;
    return ok;
}

} // namespace

IsoBurnBackend::IsoBurnBackend(std::vector<std::string> fileDrives, int capacityMb)
    : fileDrives_(std::move(fileDrives)), capacityMb_(capacityMb) {}

IsoBurnBackend::~IsoBurnBackend() {
    CloseDevice();
}

void IsoBurnBackend::Error(const std::string& text) {
    if (!errorLog_.empty())
        errorLog_ += "\r\n";
    errorLog_ += text;
}

bool IsoBurnBackend::Connect() {
    std::string error;
    if (InitialiseLibraries(error))
        return true;
    Error(error);
    return false;
}

std::string IsoBurnBackend::VersionText() {
    int major = 0, minor = 0, micro = 0;
    isoburn_version(&major, &minor, &micro);
    char text[64];
    std::snprintf(text, sizeof text, "libisoburn version %d.%d.%d", major, minor, micro);
    return text;
}

int IsoBurnBackend::Init() {
    return g_initialised ? 0 : 2;
}

bool IsoBurnBackend::ListDrives(std::vector<BurnDrive>& drives) {
    drives.clear();
    for (const std::string& address : fileDrives_)
        drives.push_back(BurnDrive{address, address});
    if (!drives.empty())
        return true;

    burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    if (burn_drive_scan(&infos, &count) <= 0)
        return false;
    for (unsigned int i = 0; i < count; ++i) {
        char address[BURN_DRIVE_ADR_LEN] = {};
        if (burn_drive_get_adr(&infos[i], address) <= 0)
            continue;
        std::string name = std::string(infos[i].vendor) + " " + infos[i].product;
        drives.push_back(BurnDrive{name, address});
    }
    burn_drive_info_free(infos);
    DrainMessages(nullptr);
    return true;
}

bool IsoBurnBackend::OpenDevice(const BurnDrive& drive) {
    CloseDevice();
    isFileDrive_ = drive.address.rfind("stdio:", 0) == 0;
    if (isFileDrive_) {
        // A file drive writes into an image file: never into a device or anything else.
        struct stat st {};
        const std::string path = drive.address.substr(6);
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            Error("Not an image file: " + path);
            return false;
        }
    }
    // Files found on the local disk are burnt without their ACLs and extended attributes.
    const int flags = (1 << 5) | (1 << 6);
    if (isoburn_drive_aquire(&driveInfo_, const_cast<char*>(drive.address.c_str()), flags) <= 0) {
        driveInfo_ = nullptr;
        DrainMessages(nullptr);
        return false;
    }
    drive_ = driveInfo_[0].drive;
    return true;
}

void IsoBurnBackend::CloseDevice() {
    ReleaseImage();
    if (drive_)
        isoburn_drive_release(drive_, 0);
    if (driveInfo_)
        burn_drive_info_free(driveInfo_);
    drive_ = nullptr;
    driveInfo_ = nullptr;
}

void IsoBurnBackend::Disconnect() {
    CloseDevice();
    // The libraries stay initialised for the life of the process: they cannot be started twice
    // cleanly after isoburn_finish().
}

bool IsoBurnBackend::GetDiscInfo(BurnDiscInfo& info) {
    // A new look at the disc: it may have been changed since the session was loaded.
    ReleaseImage();
    if (!drive_)
        return false;
    const burn_disc_status status = isoburn_disc_get_status(drive_);
    if (status != BURN_DISC_BLANK && status != BURN_DISC_APPENDABLE && status != BURN_DISC_FULL)
        return false;
    info.writeable = status != BURN_DISC_FULL;

    int profile = 0;
    char profileName[80] = {};
    burn_disc_get_profile(drive_, &profile, profileName);
    info.mediaType = profile;

    info.tracks = 0;
    if (status != BURN_DISC_BLANK) {
        if (isoburn_toc_disc* toc = isoburn_toc_drive_get_disc(drive_)) {
            int sessions = 0;
            isoburn_toc_disc_get_sessions(toc, &sessions);
            info.tracks = sessions > 0 ? std::uint32_t(sessions) : 0;
            isoburn_toc_disc_free(toc);
        }
    }

    info.freeBlocks = 0;
    if (info.writeable) {
        if (isFileDrive_) {
            int lba = 0, nwa = 0;
            if (isoburn_disc_track_lba_nwa(drive_, nullptr, 0, &lba, &nwa) <= 0)
                nwa = 0;
            const std::int64_t capacity = std::int64_t(capacityMb_) * kBlocksPerMb;
            const std::int64_t left = capacity - std::int64_t(nwa);
            info.freeBlocks = left > 0 ? std::uint32_t(left) : 0;
        } else {
            const off_t bytes = isoburn_disc_available_space(drive_, nullptr);
            info.freeBlocks = bytes > 0 ? std::uint32_t(bytes / 2048) : 0;
        }
    }
    DrainMessages(nullptr);
    return true;
}

bool IsoBurnBackend::LoadImage() {
    ReleaseImage();
    isoburn_read_opts* ropts = nullptr;
    if (isoburn_ropt_new(&ropts, 0) <= 0)
        return false;
    isoburn_ropt_set_extensions(ropts, isoburn_ropt_noiso1999 | isoburn_ropt_noaaip | isoburn_ropt_noacl |
                                           isoburn_ropt_noea | isoburn_ropt_nomd5);
    isoburn_ropt_set_input_charset(ropts, const_cast<char*>("UTF-8"));
    IsoImage* image = nullptr;
    const int ret = isoburn_read_image(drive_, ropts, &image);
    isoburn_ropt_destroy(&ropts, 0);
    DrainMessages(nullptr);
    if (ret <= 0 || !image) {
        Error("The disc's last session could not be read.");
        return false;
    }
    image_ = image;
    iso_tree_set_follow_symlinks(image_, 1);
    return true;
}

void IsoBurnBackend::ReleaseImage() {
    if (image_)
        iso_image_unref(image_);
    image_ = nullptr;
}

bool IsoBurnBackend::ImportLastSession(CIsoTree& tree) {
    tree.Clear();
    if (!drive_ || !LoadImage())
        return false;
    // Mirrors the loaded session into the tree, every item marked as coming from the disc.
    auto copyLevel = [](auto& self, IsoDir* dir, IsoItem& into) -> void {
        IsoDirIter* iter = nullptr;
        if (iso_dir_get_children(dir, &iter) < 0)
            return;
        IsoNode* node = nullptr;
        while (iso_dir_iter_next(iter, &node) == 1) {
            auto item = std::make_unique<IsoItem>();
            item->name = iso_node_get_name(node);
            item->directory = iso_node_get_type(node) == LIBISO_DIR;
            item->imported = true;
            if (iso_node_get_type(node) == LIBISO_FILE)
                item->size = iso_file_get_size(reinterpret_cast<IsoFile*>(node));
            if (item->directory)
                self(self, reinterpret_cast<IsoDir*>(node), *item);
            into.children.push_back(std::move(item));
        }
        iso_dir_iter_free(iter);
    };
    copyLevel(copyLevel, iso_image_get_root(image_), tree.Root());
    return true;
}

bool IsoBurnBackend::CopyFromDisc(const std::vector<std::string>& discPath, const std::string& localPath) {
    if (!image_ && (!drive_ || !LoadImage()))
        return false;
    IsoNode* node = nullptr;
    if (iso_tree_path_to_node(image_, Join(discPath).c_str(), &node) != 1 || !node ||
        iso_node_get_type(node) != LIBISO_FILE)
        return false;
    IsoStream* stream = iso_file_get_stream(reinterpret_cast<IsoFile*>(node));
    if (!stream || iso_stream_open(stream) < 0)
        return false;
    std::ofstream out(localPath, std::ios::binary | std::ios::trunc);
    bool ok = out.is_open();
    char buffer[64 * 1024];
    while (ok) {
        const int n = iso_stream_read(stream, buffer, sizeof buffer);
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        out.write(buffer, n);
        ok = bool(out);
    }
    iso_stream_close(stream);
    return ok;
}

bool IsoBurnBackend::PrepareImage(const CIsoTree& tree, const std::string& volumeName) {
    // The session loaded for this disc is reshaped in place, as often as asked: new items of an
    // earlier reshaping are not in the tree's imported set, so they go and come back. (Loading
    // the session again would cost libisoburn's read cache each time: it keeps the old one.)
    if (!drive_ || (!image_ && !LoadImage()))
        return false;
    std::set<std::string> keep;
    CollectImported(tree.Root(), "", keep);
    IsoDir* root = iso_image_get_root(image_);
    if (!RemoveDropped(root, "", keep)) {
        Error("Replaced files could not be taken off the new session.");
        return false;
    }

    // Adds what is new, in tree order; folders of the disc are found by their own names.
    bool ok = true;
    auto addLevel = [&](auto& self, const IsoItem& item, IsoDir* dir) -> void {
        for (const auto& child : item.children) {
            if (!ok)
                return;
            if (child->imported) {
                if (!child->directory)
                    continue;
                IsoNode* existing = nullptr;
                if (iso_dir_get_node(dir, child->name.c_str(), &existing) == 1 && existing &&
                    iso_node_get_type(existing) == LIBISO_DIR)
                    self(self, *child, reinterpret_cast<IsoDir*>(existing));
                continue;
            }
            if (child->directory) {
                IsoDir* made = nullptr;
                if (iso_image_add_new_dir(image_, dir, child->name.c_str(), &made) < 0 || !made) {
                    Error("Cannot create folder " + child->name);
                    ok = false;
                    return;
                }
                self(self, *child, made);
            } else {
                IsoNode* made = nullptr;
                if (iso_tree_add_new_node(image_, dir, child->name.c_str(), child->sourcePath.c_str(),
                                          &made) < 0) {
                    Error("Cannot add " + child->sourcePath);
                    ok = false;
                    return;
                }
            }
        }
    };
    addLevel(addLevel, tree.Root(), root);
    iso_image_set_volume_id(image_, volumeName.c_str());
    iso_image_set_application_id(image_, "KILN");
    DrainMessages(nullptr);
    return ok;
}

namespace {

isoburn_imgen_opts* MakeWriteOptions(bool estimateOnly) {
    isoburn_imgen_opts* opts = nullptr;
    if (isoburn_igopt_new(&opts, 0) <= 0)
        return nullptr;
    // Level 3 keeps recordings over 4 GiB whole; Joliet for Windows, Rock Ridge for the rest.
    isoburn_igopt_set_level(opts, 3);
    isoburn_igopt_set_extensions(opts, isoburn_igopt_rockridge | isoburn_igopt_joliet |
                                           (estimateOnly ? isoburn_igopt_will_cancel : 0));
    isoburn_igopt_set_relaxed(opts, isoburn_igopt_allow_deep_paths | isoburn_igopt_joliet_longer_paths |
                                        isoburn_igopt_joliet_long_names);
    isoburn_igopt_set_sort_files(opts, 1);
    isoburn_igopt_set_out_charset(opts, const_cast<char*>("UTF-8"));
    isoburn_igopt_set_fifo_size(opts, 4 * 1024 * 1024);
    return opts;
}

const char* PhaseText(burn_drive_status status) {
    switch (status) {
    case BURN_DRIVE_SPAWNING:
        return "Starting";
    case BURN_DRIVE_WRITING:
    case BURN_DRIVE_WRITING_PREGAP:
        return "Writing data";
    case BURN_DRIVE_WRITING_LEADIN:
        return "Writing lead-in";
    case BURN_DRIVE_WRITING_LEADOUT:
        return "Writing lead-out";
    case BURN_DRIVE_CLOSING_TRACK:
        return "Closing track";
    case BURN_DRIVE_CLOSING_SESSION:
        return "Closing session";
    case BURN_DRIVE_WRITING_SYNC:
        return "Synchronising cache";
    default:
        return "Working";
    }
}

} // namespace

bool IsoBurnBackend::EstimateBlocks(const CIsoTree& tree, const std::string& volumeName,
                                    std::uint32_t& blocks) {
    blocks = 0;
    if (!PrepareImage(tree, volumeName))
        return false;
    isoburn_imgen_opts* opts = MakeWriteOptions(true);
    if (!opts)
        return false;
    burn_disc* disc = nullptr;
    const int ret = isoburn_prepare_disc(drive_, &disc, opts);
    isoburn_igopt_destroy(&opts, 0);
    if (ret <= 0 || !disc) {
        DrainMessages(nullptr);
        Error("The new session could not be laid out.");
        return false;
    }
    const int sectors = burn_disc_get_sectors(disc);
    isoburn_cancel_prepared_write(drive_, nullptr, 0);
    burn_disc_free(disc);
    DrainMessages(nullptr);
    if (sectors < 0)
        return false;
    blocks = std::uint32_t(sectors);
    return true;
}

int IsoBurnBackend::Burn(const CIsoTree& tree, const std::string& volumeName, BurnCallbacks& callbacks) {
    if (!drive_)
        return kBurnInvalidDrive;
    if (callbacks.Aborted())
        return kBurnUserAborted;
    if (!PrepareImage(tree, volumeName))
        return kBurnFailed;
    isoburn_imgen_opts* opts = MakeWriteOptions(false);
    if (!opts)
        return kBurnFailed;
    burn_disc* disc = nullptr;
    const int prepared = isoburn_prepare_disc(drive_, &disc, opts);
    isoburn_igopt_destroy(&opts, 0);
    if (prepared <= 0 || !disc) {
        DrainMessages(nullptr);
        return kBurnFailed;
    }

    burn_write_opts* wopts = burn_write_opts_new(drive_);
    burn_write_opts_set_perform_opc(wopts, 0);
    // Every burn leaves the disc open for the next session.
    burn_write_opts_set_multi(wopts, 1);
    burn_write_opts_set_underrun_proof(wopts, 1);
    burn_drive_set_speed(drive_, 0, 0);

    callbacks.Progress(0);
    writeThreadEnded_ = false;
    isoburn_disc_write(wopts, disc);
    DrainMessages(&callbacks);
    // libburn starts its write thread before returning, or refuses the job (with a message).
    const bool started = burn_drive_get_status(drive_, nullptr) != BURN_DRIVE_IDLE || writeThreadEnded_;

    bool cancelRequested = false;
    int lastStatus = -1;
    int lastPercent = -1;
    for (;;) {
        if (!started)
            break;
        burn_progress progress{};
        const burn_drive_status status = burn_drive_get_status(drive_, &progress);
        if (status == BURN_DRIVE_IDLE)
            break;
        if (int(status) != lastStatus) {
            lastStatus = int(status);
            callbacks.Phase(PhaseText(status));
        }
        if (progress.sectors > 0) {
            const int percent = int(std::int64_t(progress.sector) * 100 / progress.sectors);
            if (percent != lastPercent && percent >= 0 && percent <= 100) {
                lastPercent = percent;
                callbacks.Progress(percent);
            }
        }
        DrainMessages(&callbacks);
        if (!cancelRequested && callbacks.Aborted()) {
            burn_drive_cancel(drive_);
            cancelRequested = true;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    DrainMessages(&callbacks);

    const bool wroteWell = started && isoburn_drive_wrote_well(drive_) == 1;
    // On a file or rewritable disc the new session only becomes the disc's last one when it is
    // activated; an Abort that came too late to stop the writing can still keep it off.
    const bool emulated = isoburn_needs_emulation(drive_) == 1;
    const bool aborted = cancelRequested || (callbacks.Aborted() && emulated);
    if (aborted || !wroteWell)
        isoburn_cancel_prepared_write(drive_, nullptr, 0);
    if (started)
        AwaitWriteThreadEnd(callbacks);

    int result = kBurnOk;
    if (aborted) {
        result = kBurnUserAborted;
    } else if (!wroteWell) {
        result = kBurnFailed;
    } else {
        callbacks.Phase("Activating session");
        if (isoburn_activate_session(drive_) <= 0)
            result = kBurnFailed;
        isoburn_sync_after_write(drive_, nullptr, 0);
        callbacks.Progress(100);
    }
    burn_write_opts_free(wopts);
    burn_disc_free(disc);
    DrainMessages(&callbacks);
    return result;
}

void IsoBurnBackend::DrainMessages(BurnCallbacks* callbacks) {
    int code = 0, osErrno = 0;
    char text[BURN_MSGS_MESSAGE_LEN];
    char severity[80];
    while (burn_msgs_obtain(const_cast<char*>("ALL"), &code, text, &osErrno, severity) == 1) {
        if (code == kWriteThreadEnded)
            writeThreadEnded_ = true;
        if (std::strcmp(severity, "DEBUG") == 0 || std::strcmp(severity, "UPDATE") == 0)
            continue;
        const std::string line = std::string(severity) + " : " + text;
        const bool problem = std::strcmp(severity, "WARNING") == 0 || std::strcmp(severity, "SORRY") == 0 ||
                             std::strcmp(severity, "FAILURE") == 0 || std::strcmp(severity, "FATAL") == 0 ||
                             std::strcmp(severity, "ABORT") == 0;
        if (callbacks)
            callbacks->LogLine(line);
        else if (problem)
            Error(line);
    }
}

void IsoBurnBackend::AwaitWriteThreadEnd(BurnCallbacks& callbacks) {
    // libburn reports its drive idle a moment before its write thread lets go of the drive; a
    // next write on the drive within that moment would be refused. The thread's last message
    // tells when it is gone. The limit is only a guard against a library that never says so.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!writeThreadEnded_ && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        DrainMessages(&callbacks);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string IsoBurnBackend::TakeErrorLog() {
    DrainMessages(nullptr);
    std::string log;
    log.swap(errorLog_);
    return log;
}
