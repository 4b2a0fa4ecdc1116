#pragma once
// The burner's list of files to burn, one entry per file, expanded from the job records.
//
// Owned by the burn dialog; used by one thread at a time (filled on the user-interface thread
// before the burn starts, then handed to the burn worker, which marks entries burnt).

#include <cstdint>
#include <string>
#include <vector>

struct BurnJob {
    std::int32_t depth = 0; // folder depth below the record's source (0 = the record's own level)
    std::uint8_t include = 0;
    std::uint8_t deleteAfterBurn = 0;
    std::string sourcePath; // full path of the file on the local disk
    std::string discPath;   // path on the disc, relative to its root, '\' between folders
    bool burnt = false;     // set when the file was put into the disc's tree
    std::string burntAs;    // where in the tree, '/' between components (the name may have a suffix)
};

class BurnJobList {
public:
    // Expands a source (file or folder) into jobs. A folder contributes every file at every
    // level below it, in the order the file system lists them; folders whose name begins with
    // "." are left out with everything under them; a missing source yields nothing.
    void AddJobPath(std::int32_t depth, std::uint8_t include, std::uint8_t deleteAfterBurn,
                    std::string sourcePath, std::string discPath);

    const std::vector<BurnJob>& Jobs() const { return jobs_; }
    std::vector<BurnJob>& Jobs() { return jobs_; }
    bool Empty() const { return jobs_.empty(); }
    void Clear() { jobs_.clear(); }

private:
    struct FolderId {
        unsigned long long device;
        unsigned long long inode;
    };
    void Expand(std::int32_t depth, std::uint8_t include, std::uint8_t deleteAfterBurn,
                const std::string& sourcePath, const std::string& discPath, std::vector<FolderId>& ancestors);
    void AddJob(std::int32_t depth, std::uint8_t include, std::uint8_t deleteAfterBurn,
                const std::string& sourcePath, const std::string& discPath);

    std::vector<BurnJob> jobs_;
};

// ASCII case-insensitive comparison, the rule disc names follow.
bool EqualsIgnoreCase(const std::string& a, const std::string& b);
std::string ToLowerAscii(std::string text);
// True when `needle` occurs in `text` at a position after its first character.
bool ContainsAfterFirst(const std::string& text, const std::string& needle);
