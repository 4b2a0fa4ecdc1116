#pragma once

#include <QString>
#include <span>

struct StringEntry {
    int id;
    const char* text; // UTF-8
};

// A program's string resources by id. A missing id gives an empty text, as loading a missing
// string resource does.
class StringTable {
public:
    explicit StringTable(std::span<const StringEntry> entries) : m_entries(entries) {}
    QString Text(int id) const;
    bool Has(int id) const;

private:
    const StringEntry* Find(int id) const;
    std::span<const StringEntry> m_entries;
};
