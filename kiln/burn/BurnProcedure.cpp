/*
 * Runs one burn from start to end: picks a drive, loops until the disc is usable and the jobs fit,
 * burns, then cleans up. Each pass of that loop rebuilds tree_ from the disc's last session and
 * lays the jobs over it. AddJobToTree marks a job burnt when its file got into the tree, and both
 * WriteJournal and DeleteBurntSources go by that mark. result_ and cancelled_ together decide
 * success. An old journal is settled on the first usable disc, before the jobs join the tree; a
 * new one is written just ahead of the burn.
 */
#include "BurnProcedure.h"

#include "BurnJobList.h"
#include "BurnJournal.h"
#include "BurnUi.h"
#include "DescriptionFiles.h"
#include "DiscJobFile.h"
#include "KilnRegistry.h"
#include "KilnStrings.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

constexpr const char* kImageRecorder = "Image Recorder";

QString FromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
}

// Forwards the back end's reports to the window while the burn runs.
class ProcedureCallbacks : public BurnCallbacks {
public:
    ProcedureCallbacks(BurnUi& ui, std::atomic<bool>& abortFlag) : ui_(ui), abort_(abortFlag) {}
    void Progress(int percent) override { ui_.SetProgress(percent); }
    void Phase(const std::string& text) override {
        ui_.AppendLog(QStringLiteral("Phase: ") + FromLocal(text));
    }
    void LogLine(const std::string& text) override {
        ui_.AppendLog(QStringLiteral("Log line:") + FromLocal(text));
    }
    // Only reads the flag: a raised abort stays raised until Run clears it after the burn.
    bool Aborted() override { return abort_.load(); }

private:
    BurnUi& ui_;
    std::atomic<bool>& abort_;
};

} // namespace

// The back end, the window and the abort flag are used by reference and must outlive this object.
BurnProcedure::BurnProcedure(BurnBackend& backend, BurnUi& ui, KilnRegistry& registry, BurnJobList& jobs,
                             std::atomic<bool>& abortFlag, Options options)
    : backend_(backend), ui_(ui), registry_(registry), jobs_(jobs), abort_(abortFlag),
      options_(std::move(options)) {}

// Zero or a negative time means no wait.
void BurnProcedure::Pause(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Leaves in chosen the first listed drive whose name does not contain the Image Recorder mark;
// false when there is none. The result of Init() is only logged: the drive list decides whether
// the run goes on.
bool BurnProcedure::InitLibrary(BurnDrive& chosen) {
    // An abort left over from before would otherwise end the next burn at its first poll.
    abort_ = false;
    chosen = BurnDrive{};
    if (!backend_.Connect()) {
        ui_.AppendLog(KilnStrings::Load(IDS_CANNOT_OPEN_LIBRARY));
        return false;
    }
    ui_.AppendLog(KilnStrings::Load(IDS_RETRIEVING_VERSION));
    ui_.AppendLog(FromLocal(backend_.VersionText()));
    ui_.AppendLog(KilnStrings::Load(IDS_FILLING_SETTINGS));
    const int init = backend_.Init();
    ui_.AppendLog(KilnStrings::Load(init == 0   ? IDS_INIT_OK
                                    : init == 1 ? IDS_INVALID_ARGUMENTS
                                                : IDS_INIT_ERROR));

    std::vector<BurnDrive> drives;
    if (!backend_.ListDrives(drives)) {
        ui_.AppendLog(KilnStrings::Load(IDS_NO_DEVICES));
        return false;
    }
    if (drives.empty()) {
        ui_.AppendLog(KilnStrings::Load(IDS_DEVICE_COUNT_ZERO));
        return false;
    }
    ui_.AppendLog(KilnStrings::Load(IDS_FOUND_DEVICES));
    for (const BurnDrive& drive : drives) {
        ui_.AppendLog(FromLocal(drive.name));
        if (drive.name.find(kImageRecorder) == std::string::npos) {
            chosen = drive;
            return true;
        }
    }
    return false;
}

// Idle means the library could not be reached: the run stops before it touches the jobs. Success
// also covers a run that found nothing new to write; every other end is Ended.
BurnProcedure::Outcome BurnProcedure::Run(const std::string& label) {
    result_ = 0;
    burnRan_ = false;
    cancelled_ = false;

    ui_.ShowBurnWindow();
    if (!backend_.Connect()) {
        ui_.AppendLog(KilnStrings::Load(IDS_CANNOT_OPEN_LIBRARY));
        ui_.ShowMessage(KilnStrings::Load(IDS_INSTALL_BURNER));
        return Outcome::Idle;
    }

    ui_.SetButtons(false, false);
    BurnDrive chosen;
    const bool haveDrive = InitLibrary(chosen);
    driveAddress_ = chosen.address;
    // Without a journal path there is nothing to settle, and WriteJournal does nothing either.
    journalUnsettled_ = !options_.journalPath.empty();

    bool success = false;
    if (!haveDrive || !backend_.OpenDevice(chosen)) {
        ui_.AppendLog(KilnStrings::Load(IDS_DEVICE_NOT_OPENED) +
                      (haveDrive ? FromLocal(chosen.name) : QString()));
        ui_.SetButtons(false, true);
    } else {
        ui_.SetProgressRange(0, 105);
        ui_.SetButtons(true, false);
        remoteDisc_ = false;
        tracks_ = 0;

        bool fits = false;
        bool estimated = true;
        std::uint32_t dataKb = 0;
        std::uint32_t freeKb = 0;
        for (;;) {
            remoteDisc_ = false;
            // A retry may bring another disc, so nothing of the previous pass may stay in the
            // tree.
            tree_.Clear();
            BurnDiscInfo info;
            if (!backend_.GetDiscInfo(info) || info.freeBlocks == 0 || !info.writeable) {
                if (ui_.PromptRetry(KilnStrings::Load(IDS_INSERT_DISC)))
                    continue;
                fits = false;
                // result_ is still 0 here, which reads as kBurnOk further down; this flag is what
                // keeps a cancelled run from counting as a success.
                cancelled_ = true;
                registry_.ResetFlags();
                break;
            }
            // Whole steps of 2048 KB: a disc with less than 1024 free blocks counts as full.
            freeKb = (info.freeBlocks / 1024) * 2048;
            tracks_ = info.tracks;
            // When the import fails, imported stays false and a journal cannot be matched against
            // this disc.
            const bool imported = tracks_ >= 1 && backend_.ImportLastSession(tree_);
            if (imported) {
                for (const auto& item : tree_.Root().children) {
                    if (ContainsAfterFirst(ToLowerAscii(item->name), "_remote"))
                        remoteDisc_ = true;
                }
            }
            // Must come between the import and AddJobsToTree: the journaled files are looked up in
            // a tree that holds only what the disc has, and jobs already on the disc leave the
            // list before they are added. The flag is cleared so that later passes do not settle
            // again.
            if (journalUnsettled_) {
                journalUnsettled_ = false;
                SettleJournal(info, imported);
            }
            AddJobsToTree();

            // Nothing new for the disc is no data at all: a session that only repeats the last
            // one would spend a write-once disc's room for nothing.
            std::uint32_t blocks = 0;
            estimated = !tree_.HasNewFiles() || backend_.EstimateBlocks(tree_, kDiscJobLabel, blocks);
            // A block is 2 KB. 1500 blocks of data make 3000 KB, while 2500 free blocks count as
            // two whole steps, 4096 KB, so this session fits. With 1500 free blocks only 2048 KB
            // count and the operator is asked.
            dataKb = estimated ? blocks * 2 : 0;
            ui_.AppendLog(QStringLiteral("%1%2 Kb(s)").arg(QStringLiteral("Total data size ")).arg(dataKb));
            ui_.AppendLog(
                QStringLiteral("%1%2 Kb(s)").arg(QStringLiteral("Total free disk size ")).arg(freeKb));
            fits = true;
            if (dataKb > freeKb) {
                CopyDescriptionForFullDisc(registry_, options_.recorderBackupFolder, descriptionFilePath_);
                if (ui_.PromptRetry(KilnStrings::Load(IDS_NOT_ENOUGH_SPACE)))
                    continue;
                fits = false;
                cancelled_ = true;
                registry_.ResetFlags();
            }
            break;
        }

        if (!estimated && fits) {
            // A session whose size cannot be worked out cannot be written either.
            result_ = kBurnFailed;
        } else if (fits && dataKb > 0 && dataKb <= freeKb) {
            // The journal has to be in place before the first block is written; a kiln stopped
            // during or right after the burn relies on it at its next start.
            WriteJournal();
            Reached(Step::SessionPending);
            ProcedureCallbacks callbacks(ui_, abort_);
            result_ = backend_.Burn(tree_, label, callbacks);
            // Set whatever the result was; deleting the sources needs success as well.
            burnRan_ = true;
            if (result_ == kBurnOk)
                Reached(Step::SessionWritten);
        }

        backend_.CloseDevice();
        Pause(options_.endWaitMs);
        ui_.SetButtons(false, false);
        ui_.SetProgress(0);
        // Clears an abort that ended the burn, and one raised when no burn followed.
        abort_ = false;
        const std::string errors = backend_.TakeErrorLog();
        if (!errors.empty())
            ui_.AppendLog(FromLocal(errors));

        switch (result_) {
        case kBurnOk:
            // Also reached when no burn was started, since result_ is then still 0.
            success = !cancelled_;
            break;
        case kBurnUnknownFormat:
            ui_.AppendLog(KilnStrings::Load(IDS_UNKNOWN_CD_FORMAT));
            break;
        case kBurnInvalidDrive:
            ui_.AppendLog(KilnStrings::Load(IDS_INVALID_DRIVE));
            break;
        // Also the case for a session whose size could not be worked out. This result and the
        // abort below reset the registry flags, as a cancelled prompt does; the other errors leave
        // them alone.
        case kBurnFailed:
            ui_.AppendLog(KilnStrings::Load(IDS_BURN_FAILED));
            registry_.ResetFlags();
            break;
        case kBurnFunctionNotAllowed:
            ui_.AppendLog(KilnStrings::Load(IDS_FUNCTION_NOT_ALLOWED));
            break;
        case kBurnDriveNotAllowed:
            ui_.AppendLog(KilnStrings::Load(IDS_DRIVE_NOT_ALLOWED));
            break;
        case kBurnUserAborted:
            ui_.AppendLog(KilnStrings::Load(IDS_USER_ABORTED));
            registry_.ResetFlags();
            break;
        case kBurnBadMessageFile:
            ui_.AppendLog(KilnStrings::Load(IDS_BAD_MESSAGE_FILE));
            break;
        default:
            ui_.AppendLog(KilnStrings::Load(IDS_UNKNOWN_ERROR));
            break;
        }
    }

    // End of the procedure, whichever way it went.
    ui_.ClearLog();
    tree_.Clear();
    backend_.Disconnect();
    // Has to run before the job list is cleared, as it reads the burnt marks from there. A success
    // without a burn deletes nothing.
    if (success && burnRan_)
        DeleteBurntSources();
    jobs_.Clear();
    ui_.SetButtons(false, true);
    return success ? Outcome::Success : Outcome::Ended;
}

void BurnProcedure::AddJobsToTree() {
    // The tree is built afresh on every pass of the disc loop, and so are the burnt marks.
    for (BurnJob& job : jobs_.Jobs())
        job.burnt = false;
    // The marks are reset in a loop of their own because this one may stop early: a job behind the
    // stop would otherwise keep its mark from an earlier pass, and its source could be deleted
    // without having been burnt.
    for (BurnJob& job : jobs_.Jobs()) {
        if (!job.include)
            continue;
        const std::string source = ToLowerAscii(job.sourcePath);
        // A disc that already carries the viewer gets no second copy, nor anything listed after it.
        if (remoteDisc_ &&
            (ContainsAfterFirst(source, "_remote") || ContainsAfterFirst(source, "viewer.bat")))
            break;
        AddJobToTree(job);
    }
}

// Puts one job's file into the tree, in one of three ways: simply added, added in place of the
// disc's file of that name, or, for a description file, merged with the disc's copy first. A job
// whose disc path has no parts is left out and stays unmarked.
void BurnProcedure::AddJobToTree(BurnJob& job) {
    const std::vector<std::string> parts = CIsoTree::SplitDiscPath(job.discPath);
    if (parts.empty())
        return;
    const std::string& fileName = parts.back();
    const std::size_t folderCount = parts.size() - 1;

    // Walk the folders of the disc path from the root for as long as the disc has them.
    IsoItem* deepest = nullptr;
    // Counts the leading folders the disc already has. For "a/b/c.ini" folderCount is 2; a disc
    // with only "a" gives matched 1 and deepest "a".
    std::size_t matched = 0;
    std::vector<std::string> actualPath; // the disc's own spelling of the matched folders
    for (const IsoItem* level = &tree_.Root(); matched < folderCount; ++matched) {
        IsoItem* folder = level->FindChildFolder(parts[matched]);
        if (!folder)
            break;
        deepest = folder;
        actualPath.push_back(folder->name);
        level = folder;
    }

    // Only a file the tree accepted is marked, so a refused one is neither journaled nor deleted.
    // AddFile gets burntAs to fill in, and WriteJournal records that as the place on the disc.
    auto add = [&] {
        if (tree_.AddFile(job.discPath, job.sourcePath, &job.burntAs))
            job.burnt = true;
    };
    // A disc without sessions has nothing to replace or merge with.
    if (tracks_ == 0) {
        add();
        return;
    }
    const std::string lowerName = ToLowerAscii(fileName);
    // matched is also 0 for a file that goes straight into the root, so such a file is added
    // without replacing anything, like one whose first folder is new to the disc.
    if (ContainsAfterFirst(lowerName, ".avi") || matched == 0) {
        // Recordings are never replaced: an AVI of an existing name goes beside the old one.
        add();
        return;
    }
    const std::string source = ToLowerAscii(job.sourcePath);
    const bool description =
        ContainsAfterFirst(source, "descrptmulti.ini") || ContainsAfterFirst(source, "descrptcd.ini");
    // The work folder is asked for only when a description file needs it; an empty answer skips
    // the merge and the staged file is burnt as it is.
    const std::string workFolder = description && options_.workFolder ? options_.workFolder() : std::string();
    if (!workFolder.empty()) {
        std::vector<std::string> discCopy = actualPath;
        const IsoItem* onDisc = matched == folderCount && deepest ? deepest->FindChild(fileName) : nullptr;
        discCopy.push_back(onDisc ? onDisc->name : fileName);
        // Only an imported file can be read back from the disc. An item another job added in this
        // pass exists in the tree alone, and a folder of that name has no content to merge.
        const bool importedCopy = onDisc && onDisc->imported && !onDisc->directory;
        const std::string merged = MergeDescriptionFiles(
            workFolder, job.sourcePath,
            [&](const std::string& local) { return importedCopy && backend_.CopyFromDisc(discCopy, local); },
            descriptionFilePath_);
        // Comes before add() and before WriteJournal, so the journal records the staged file's
        // size and time as they are after the merge.
        CopyFileOver(merged, job.sourcePath);
    }
    // The old entry goes first, so that the new file can take its name instead of being put beside
    // it. This is done only when the disc has the whole folder path; otherwise there is no old
    // file to replace.
    if (matched == folderCount && deepest && !deepest->children.empty())
        CIsoTree::UnlinkFile(*deepest, fileName);
    add();
}

// Removes the source of each job that is both marked burnt and set to be deleted. A failed removal
// is passed over, so one locked file does not keep the others from being deleted.
void BurnProcedure::DeleteBurntSources() {
    for (const BurnJob& job : jobs_.Jobs()) {
        if (job.burnt && job.deleteAfterBurn) {
            std::error_code ec;
            std::filesystem::remove(job.sourcePath, ec);
        }
    }
}

// Tells the owner of the options how far the burn has come, when it asked to know.
void BurnProcedure::Reached(Step step) {
    if (options_.stepReached)
        options_.stepReached(step);
}

// Records the jobs that are in the tree together with the drive and the number of sessions before
// this burn. A source that can no longer be read as a regular file is left out.
void BurnProcedure::WriteJournal() {
    if (options_.journalPath.empty())
        return;
    BurnJournal journal;
    journal.drive = driveAddress_;
    journal.sessionsBefore = tracks_;
    for (const BurnJob& job : jobs_.Jobs()) {
        BurnJournalFile file;
        if (!job.burnt || !StatStagedFile(job.sourcePath, file.size, file.modifiedNs))
            continue;
        file.sourcePath = job.sourcePath;
        file.discPath = job.burntAs;
        file.deleteAfterBurn = job.deleteAfterBurn != 0;
        journal.files.push_back(std::move(file));
    }
    // Without it the burn still loses nothing; only a kiln stopped right after it would burn the
    // same files again.
    if (!WriteBurnJournal(options_.journalPath, journal))
        ui_.AppendLog(QStringLiteral("The burn journal could not be written: ") +
                      FromLocal(options_.journalPath));
}

// Decides whether the session of an interrupted run reached this disc. If so, its files leave the
// job list and the deletions still due are made; if not, the journal is removed. With the session
// found, the journal stays in place and WriteJournal replaces it should a burn follow.
void BurnProcedure::SettleJournal(const BurnDiscInfo& info, bool imported) {
    BurnJournal journal;
    const BurnJournalRead read = ReadBurnJournal(options_.journalPath, journal);
    if (read == BurnJournalRead::Missing)
        return;
    // The journaled session is the disc's last one when it came right after the sessions the disc
    // had then, on the same drive, and holds every journaled file at its place and size.
    bool held = read == BurnJournalRead::Ok && imported && journal.drive == driveAddress_ &&
                info.tracks == journal.sessionsBefore + 1;
    // One missing or differing file settles it: held turns false and no further file is looked up.
    for (const BurnJournalFile& file : journal.files) {
        const IsoItem* onDisc = held ? tree_.Find(file.discPath) : nullptr;
        held = onDisc && !onDisc->directory && onDisc->size == file.size;
    }
    if (!held) {
        // The session is not on this disc (never written, or another disc is in the drive): the
        // job is burnt as usual.
        RemoveBurnJournal(options_.journalPath);
        return;
    }

    ui_.AppendLog(QStringLiteral("The last burn's session is on the disc: its files are not burnt again."));
    std::vector<BurnJob>& jobs = jobs_.Jobs();
    for (const BurnJournalFile& file : journal.files) {
        // A file staged anew under the same name since is another recording, and is burnt.
        std::uint64_t size = 0;
        std::int64_t modifiedNs = 0;
        // Size and time must both be as journaled. A source that is already gone fails here too
        // and is passed over.
        if (!StatStagedFile(file.sourcePath, size, modifiedNs) || size != file.size ||
            modifiedNs != file.modifiedNs)
            continue;
        // Taken off the list before the jobs are added to the tree, so this file is not burnt
        // again; every job with that source goes.
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                                  [&](const BurnJob& job) { return job.sourcePath == file.sourcePath; }),
                   jobs.end());
        // The deletion that the interrupted run did not get to. An error is ignored, as in
        // DeleteBurntSources.
        if (file.deleteAfterBurn) {
            std::error_code ec;
            std::filesystem::remove(file.sourcePath, ec);
        }
    }
}
