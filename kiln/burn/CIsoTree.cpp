/*
 * Keeps the session's files as nested items, each owning its children, and finds them by name
 * without regard to case. AddFile and Find both cut a path with SplitDiscPath and walk down from
 * the root one component per level. Each name AddFile creates goes through UniqueName first, so it
 * adds no second equal name to a folder.
 */
#include "CIsoTree.h"

#include "BurnJobList.h"

#include <functional>

IsoItem* IsoItem::FindChild(const std::string& childName) const {
    for (const auto& child : children) {
        if (EqualsIgnoreCase(child->name, childName))
            return child.get();
    }
    return nullptr;
}

IsoItem* IsoItem::FindChildFolder(const std::string& childName) const {
    for (const auto& child : children) {
        if (child->directory && EqualsIgnoreCase(child->name, childName))
            return child.get();
    }
    return nullptr;
}

CIsoTree::CIsoTree() : root_(std::make_unique<IsoItem>()) {
    root_->directory = true;
}

void CIsoTree::Clear() {
    // The old root is destroyed with everything below it, so references from Root() and item
    // pointers obtained earlier dangle.
    root_ = std::make_unique<IsoItem>();
    root_->directory = true;
}

std::vector<std::string> CIsoTree::SplitDiscPath(const std::string& discPath) {
    std::vector<std::string> parts;
    std::string current;
    // Doubled or trailing separators leave `current` empty and add nothing. ".." is dropped, not
    // resolved: "a/../b" gives "a", "b".
    auto flush = [&] {
        if (!current.empty() && current != "." && current != "..")
            parts.push_back(current);
        current.clear();
    };
    for (char c : discPath) {
        if (c == '\\' || c == '/')
            flush();
        else
            current += c;
    }
    flush();
    return parts;
}

std::string UniqueName(const IsoItem& folder, const std::string& name) {
    if (!folder.FindChild(name))
        return name;
    // Only the last dot counts, and a leading one starts no extension: "a.tar.gz" becomes "a.tar
    // (2).gz", ".nfo" becomes ".nfo (2)".
    auto dot = name.rfind('.');
    std::string stem = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
    std::string ext = (dot == std::string::npos || dot == 0) ? std::string() : name.substr(dot);
    for (int n = 2;; ++n) {
        std::string candidate = stem + " (" + std::to_string(n) + ")" + ext;
        if (!folder.FindChild(candidate))
            return candidate;
    }
}

IsoItem* CIsoTree::AddFile(const std::string& discPath, const std::string& sourcePath,
                           std::string* placedAt) {
    std::vector<std::string> parts = SplitDiscPath(discPath);
    if (parts.empty())
        return nullptr;
    std::string placed;
    IsoItem* level = root_.get();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        IsoItem* next = level->FindChildFolder(parts[i]);
        if (!next) {
            auto folder = std::make_unique<IsoItem>();
            // A file may hold this name already: beside a file "video", the folder becomes "video
            // (2)".
            folder->name = UniqueName(*level, parts[i]);
            folder->directory = true;
            next = folder.get();
            level->children.push_back(std::move(folder));
        }
        level = next;
        // Uses the folder's own name, which can differ from the requested part in case or suffix.
        placed += "/" + level->name;
    }
    auto file = std::make_unique<IsoItem>();
    file->name = UniqueName(*level, parts.back());
    file->sourcePath = sourcePath;
    IsoItem* added = file.get();
    level->children.push_back(std::move(file));
    if (placedAt)
        *placedAt = placed + "/" + added->name;
    return added;
}

const IsoItem* CIsoTree::Find(const std::string& path) const {
    const IsoItem* item = root_.get();
    for (const std::string& part : SplitDiscPath(path)) {
        // A file in mid-path ends the search; a path without components yields the root.
        item = item->directory ? item->FindChild(part) : nullptr;
        if (!item)
            return nullptr;
    }
    return item;
}

bool CIsoTree::UnlinkFile(IsoItem& folder, const std::string& name) {
    for (auto it = folder.children.begin(); it != folder.children.end(); ++it) {
        if (!(*it)->directory && EqualsIgnoreCase((*it)->name, name)) {
            // Erasing destroys the item and invalidates `it`, hence the immediate return.
            folder.children.erase(it);
            return true;
        }
    }
    return false;
}

bool CIsoTree::HasNewFiles() const {
    std::function<bool(const IsoItem&)> walk = [&](const IsoItem& item) {
        for (const auto& child : item.children) {
            // Imported folders are searched too, since new files may sit inside them; a new but
            // empty folder does not count.
            if (child->directory ? walk(*child) : !child->imported)
                return true;
        }
        return false;
    };
    return walk(*root_);
}
