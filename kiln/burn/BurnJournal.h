#pragma once
// The journal of the session a burn is about to write: which staged files it holds, where on the
// disc, and what the disc looked like before. It lies beside the job file ("cdlist.journal") from
// just before the session is written until the burn's clean-up (deleting the burnt sources and
// the job's records) is done. A kiln stopped in that gap (killed, the power cut) finds it on its
// next start: when the disc's last session holds those files, the clean-up is finished instead of
// burning them a second time; otherwise the journal is dropped and the job burnt as usual.
//
// Written and read by the burn worker; removed by the user-interface thread once the worker ended.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kBurnJournalFileName = "cdlist.journal";

struct BurnJournalFile {
    std::string sourcePath; // the staged file, as the job list names it
    std::string discPath;   // where the new session holds it, '/' between components
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0; // the staged file's modification time when it was journaled
    bool deleteAfterBurn = false;

    bool operator==(const BurnJournalFile&) const = default;
};

struct BurnJournal {
    std::string drive;                // the address of the drive the session went to
    std::uint32_t sessionsBefore = 0; // sessions on the disc before this one
    std::vector<BurnJournalFile> files;
};

enum class BurnJournalRead {
    Missing, // no journal: the last burn ended its clean-up
    Ok,
    Damaged, // not a journal this kiln wrote whole: tells nothing
};

// "<folder>/cdlist.journal".
std::string BurnJournalPath(const std::string& folder);

// Size and modification time of a local file; false when it is not a regular file.
bool StatStagedFile(const std::string& path, std::uint64_t& size, std::int64_t& modifiedNs);

// Replaces the journal as a whole: a new file is written and synced, then renamed over the old
// one, so a reader finds either journal complete and never a mix.
bool WriteBurnJournal(const std::string& path, const BurnJournal& journal);
BurnJournalRead ReadBurnJournal(const std::string& path, BurnJournal& journal);
// True when no journal is left.
bool RemoveBurnJournal(const std::string& path);
