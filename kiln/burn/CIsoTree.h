#pragma once
// The file tree of the session being built: the items imported from the disc's last session
// plus the files of the job list. The burn back end turns it into the new session.
//
// Built and read by the burn worker thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct IsoItem {
    std::string name;
    bool directory = false;
    bool imported = false;  // carried over from the disc's last session
    std::string sourcePath; // new files: the local file whose data is written
    std::uint64_t size = 0; // imported files: their size on the disc
    std::vector<std::unique_ptr<IsoItem>> children;

    // First child whose name equals `name` without regard to case, or nullptr.
    IsoItem* FindChild(const std::string& childName) const;
    IsoItem* FindChildFolder(const std::string& childName) const;
};

class CIsoTree {
public:
    CIsoTree();

    IsoItem& Root() { return *root_; }
    const IsoItem& Root() const { return *root_; }
    // Drops every item: before each retry the tree is built again from the disc.
    void Clear();

    // Adds a file under the disc path ('\' or '/' between components, empty, "." and ".."
    // components skipped), creating missing folders. A name already taken at that level (ISO 9660
    // cannot hold two entries of one name in a folder) gets the first free " (n)" suffix before
    // its extension. Returns the new item, or nullptr when the path names no file; `placedAt`, when
    // given, receives the path the file got, '/' between components.
    IsoItem* AddFile(const std::string& discPath, const std::string& sourcePath,
                     std::string* placedAt = nullptr);

    // The item at a path of '/' separated components, matched without regard to case; nullptr
    // when there is none.
    const IsoItem* Find(const std::string& path) const;

    // Removes the first file item named `name` (ignoring case) from `folder`; true when found.
    static bool UnlinkFile(IsoItem& folder, const std::string& name);

    // Splits a disc path into its components as AddFile does.
    static std::vector<std::string> SplitDiscPath(const std::string& discPath);

    // Whether any item is a new (not imported) file.
    bool HasNewFiles() const;

private:
    std::unique_ptr<IsoItem> root_;
};

// "name.avi" -> "name (2).avi", "name" -> "name (2)": the first such name not used in `folder`.
std::string UniqueName(const IsoItem& folder, const std::string& name);
