#pragma once
// The burn from the opened window to its end: choose the drive, wait for a disc that can take
// the data, build the new session from the disc's last session and the job list, append it, and
// delete the burnt sources that ask for it when all went well.
//
// Just before a session is written, its files are journaled (BurnJournal). A journal found at the
// start is settled against the disc first: when the disc's last session is the journaled one, its
// staged files are taken out of the job and deleted as the burn would have done, so a kiln
// stopped between writing a session and cleaning up never burns the same files twice.
//
// Runs on the burn worker thread. The abort flag is written by the user-interface thread (Abort)
// and read here and by the back end's callbacks.

#include "BurnBackend.h"
#include "CIsoTree.h"

#include <QString>
#include <atomic>
#include <functional>
#include <string>

class BurnJobList;
class BurnUi;
class KilnRegistry;

class BurnProcedure {
public:
    // Points of a burn a test may stop kiln at, as a power cut would.
    enum class Step {
        SessionPending, // the journal is written, the session not yet
        SessionWritten, // the session is the disc's last, nothing is cleaned up yet
    };
    using StepHook = std::function<void(Step)>;

    enum class Outcome {
        Idle,    // the burning library is missing: the window waits for OK
        Success, // the OK handler ends the window
        Ended,   // cancelled or failed: the window ends at once
    };

    struct Options {
        // Private folder for merging description files, made on first use; empty: no merging.
        std::function<std::string()> workFolder;
        std::string recorderBackupFolder; // receives a full disc's description file
        int endWaitMs = 2000;             // pause between the burn and the result
        // The session journal; empty: none. The caller removes it once its clean-up is done.
        std::string journalPath;
        StepHook stepReached;
    };

    BurnProcedure(BurnBackend& backend, BurnUi& ui, KilnRegistry& registry, BurnJobList& jobs,
                  std::atomic<bool>& abortFlag, Options options);

    Outcome Run(const std::string& label);

    // Observed by tests and by the window's log.
    int Result() const { return result_; }
    bool BurnRan() const { return burnRan_; }
    bool Cancelled() const { return cancelled_; }
    const std::string& DescriptionFilePath() const { return descriptionFilePath_; }

private:
    bool InitLibrary(BurnDrive& chosen);
    void AddJobsToTree();
    void AddJobToTree(struct BurnJob& job);
    void DeleteBurntSources();
    void SettleJournal(const BurnDiscInfo& info, bool imported);
    void WriteJournal();
    void Reached(Step step);
    void Pause(int ms);

    BurnBackend& backend_;
    BurnUi& ui_;
    KilnRegistry& registry_;
    BurnJobList& jobs_;
    std::atomic<bool>& abort_;
    Options options_;

    CIsoTree tree_;
    std::string driveAddress_;
    bool journalUnsettled_ = false;
    bool remoteDisc_ = false;
    std::uint32_t tracks_ = 0;
    std::string descriptionFilePath_;
    int result_ = 0;
    bool burnRan_ = false;
    bool cancelled_ = false;
};
