/*
 * Turns a file or folder into a flat list of jobs, one per regular file. AddJobPath starts a
 * recursive walk in Expand, which lengthens the local path with '/' and the disc path with '\' in
 * step and hands each file to AddJob, where duplicates are merged. The ancestor chain lives for
 * one AddJobPath call, while the job list grows across calls until it is cleared.
 */
#include "BurnJobList.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

// The size test keeps a lone "/" whole, so the root folder does not turn into an empty path.
void RemoveOneTrailing(std::string& path, char separator) {
    if (path.size() > 1 && path.back() == separator)
        path.pop_back();
}

// An empty base still gets the separator: with an empty disc path, "a.txt" becomes "\a.txt".
std::string Join(const std::string& base, const std::string& name, char separator) {
    if (!base.empty() && base.back() == separator)
        return base + name;
    return base + separator + name;
}

} // namespace

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    // The sizes must be compared first, because std::equal reads as many characters from b as a
    // has. Bytes outside A-Z have to match exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string ToLowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

bool ContainsAfterFirst(const std::string& text, const std::string& needle) {
    auto at = text.find(needle);
    return at != std::string::npos && at > 0;
}

void BurnJobList::AddJobPath(std::int32_t depth, std::uint8_t include, std::uint8_t deleteAfterBurn,
                             std::string sourcePath, std::string discPath) {
    std::vector<FolderId> ancestors;
    Expand(depth, include, deleteAfterBurn, sourcePath, discPath, ancestors);
}

void BurnJobList::Expand(std::int32_t depth, std::uint8_t include, std::uint8_t deleteAfterBurn,
                         const std::string& source, const std::string& discPath,
                         std::vector<FolderId>& ancestors) {
    std::string sourcePath = source;
    RemoveOneTrailing(sourcePath, '/');

    struct stat st {};
    // stat follows symbolic links, so a link to a folder is walked like the folder itself.
    if (sourcePath.empty() || ::stat(sourcePath.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        // Only regular files are burnt: a pipe or device would block or never end.
        if (S_ISREG(st.st_mode))
            AddJob(depth, include, deleteAfterBurn, sourcePath, discPath);
        return;
    }

    // A folder linked back into its own ancestry would otherwise expand without end.
    FolderId self{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    // Only the current chain is checked, so a folder reached through two separate branches is
    // expanded under both paths.
    for (const FolderId& a : ancestors) {
        if (a.device == self.device && a.inode == self.inode)
            return;
    }

    DIR* dir = ::opendir(sourcePath.c_str());
    if (dir == nullptr)
        return;
    // Pushed only once the folder is open, so that each push meets the pop after the loop.
    ancestors.push_back(self);
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        std::string childSource = Join(sourcePath, name, '/');
        std::string childDisc = Join(discPath, name, '\\');
        struct stat cst {};
        if (::stat(childSource.c_str(), &cst) != 0)
            continue;
        if (S_ISDIR(cst.st_mode)) {
            // The dot test also drops "." and "..", which keeps the walk from climbing into the
            // parent folder. Files whose name begins with a dot are still taken.
            if (!name.empty() && name[0] != '.')
                Expand(depth + 1, include, deleteAfterBurn, childSource, childDisc, ancestors);
        } else if (S_ISREG(cst.st_mode)) {
            // A file gets the depth of the folder holding it: for source /a at depth 0, /a/x gets
            // 0 and /a/b/y gets 1.
            AddJob(depth, include, deleteAfterBurn, childSource, childDisc);
        }
    }
    ancestors.pop_back();
    ::closedir(dir);
}

void BurnJobList::AddJob(std::int32_t depth, std::uint8_t include, std::uint8_t deleteAfterBurn,
                         const std::string& sourcePath, const std::string& discPath) {
    // Local paths are compared exactly (this file system tells case apart); disc paths without
    // regard to case, as the disc's names are matched.
    for (BurnJob& job : jobs_) {
        if (job.sourcePath == sourcePath && EqualsIgnoreCase(job.discPath, discPath)) {
            // The shallower request wins, and at equal depth the later one. An entry at depth 2
            // takes over the flags of a new request at depth 0, but one at 0 ignores a request at
            // 2. The entry keeps its place in the list.
            if (job.depth >= depth) {
                job.depth = depth;
                job.include = include;
                job.deleteAfterBurn = deleteAfterBurn;
            }
            return;
        }
    }
    BurnJob job;
    job.depth = depth;
    job.include = include;
    job.deleteAfterBurn = deleteAfterBurn;
    job.sourcePath = sourcePath;
    job.discPath = discPath;
    jobs_.push_back(std::move(job));
}
