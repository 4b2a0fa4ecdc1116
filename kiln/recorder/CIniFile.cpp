/*
 * Holds an INI file in memory as ordered sections with parallel key and value lists, and stores
 * each line on disk as hex digits. ReadFile and WriteFile move the whole content through
 * DecodeLine and EncodeLine. Getters and setters touch memory only, so a change reaches the disk
 * when WriteFile is called. Lookups ignore ASCII case and the first match wins. A failed lookup or
 * open leaves a text in error_, which later success does not clear.
 */
#include "CIniFile.h"

#include "BurnJobList.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace {

// Lower-case digits count as invalid, like any other character, and give -1.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool OpenForWriting(const std::string& path, std::ofstream& out) {
    out.open(path, std::ios::binary | std::ios::trunc);
    return out.is_open();
}

} // namespace

std::string CIniFile::EncodeLine(const std::string& line) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    std::size_t n = std::min(line.size(), kMaxLineBytes);
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        // Made unsigned so that bytes from 0x80 up give a table index of 8 to 15 and not a
        // negative one. "[A]" becomes "5B415D".
        auto byte = static_cast<unsigned char>(line[i]);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

std::string CIniFile::DecodeLine(const std::string& encoded) {
    std::string out;
    // Always moves on by two characters, so a bad digit spoils only its own pair: "4G" gives 4,
    // "G4" gives 0, and a single "4" at the end gives 4.
    for (std::size_t i = 0; i < encoded.size() && out.size() < kMaxDecodedBytes; i += 2) {
        // A character that is not an upper-case hex digit ends its pair: the byte keeps the
        // value of the digits before it.
        int value = 0;
        int high = HexValue(encoded[i]);
        if (high >= 0) {
            value = high;
            if (i + 1 < encoded.size()) {
                int low = HexValue(encoded[i + 1]);
                if (low >= 0)
                    value = high * 16 + low;
            }
        }
        out += static_cast<char>(value);
    }
    return out;
}

bool CIniFile::ReadFile() {
    std::ifstream in(path_, std::ios::binary);
    if (!in.is_open()) {
        error_ = "Unable to open ini file.";
        return false;
    }
    // Cleared only after the open succeeded, so a failed read keeps the earlier content.
    sections_.clear();
    Section* current = nullptr;
    std::string encoded;
    while (std::getline(in, encoded)) {
        while (!encoded.empty() && (encoded.back() == '\r' || encoded.back() == '\n'))
            encoded.pop_back();
        std::string line = DecodeLine(encoded);
        // Removes line ends that were themselves encoded, and the zero bytes that undecodable
        // pairs leave at the end.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == '\0'))
            line.pop_back();
        if (line.empty())
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string name = line.substr(1, line.size() - 2);
            // A section name that comes up again continues the first section of that name, so the
            // two are written back as one.
            current = FindSection(name);
            if (!current) {
                sections_.push_back(Section{name, {}, {}});
                // Taken anew after each push_back, which may move the sections and leave older
                // pointers dangling.
                current = &sections_.back();
            }
            continue;
        }
        // The first '=' splits the line, so "a=b=c" has key "a" and value "b=c". Lines without
        // one, or ahead of any section, are dropped and will not be written back. Spaces are kept.
        auto eq = line.find('=');
        if (eq == std::string::npos || !current)
            continue;
        current->keys.push_back(line.substr(0, eq));
        current->values.push_back(line.substr(eq + 1));
    }
    return true;
}

bool CIniFile::WriteFile() {
    std::ofstream out;
    if (!OpenForWriting(path_, out)) {
        // A read-only file is made writable once and tried again.
        ::chmod(path_.c_str(), S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
        // The same stream can be used again, since a successful open clears its failed state.
        if (!OpenForWriting(path_, out)) {
            error_ = "Unable to open ini file.";
            return false;
        }
    }
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        out << EncodeLine("[" + section.name + "]") << '\n';
        for (std::size_t k = 0; k < section.keys.size(); ++k)
            out << EncodeLine(section.keys[k] + "=" + section.values[k]) << '\n';
        // The empty line decodes to nothing and is skipped on reading.
        out << '\n';
    }
    out.flush();
    // Stream errors persist, so this one test after the flush covers all the writes above.
    return bool(out);
}

// The pointer holds only until sections_ is next enlarged or cleared.
CIniFile::Section* CIniFile::FindSection(const std::string& name) {
    for (Section& section : sections_) {
        if (EqualsIgnoreCase(section.name, name))
            return &section;
    }
    return nullptr;
}

// A missing key and a key with an empty value both return empty text.
std::string CIniFile::GetValue(const std::string& section, const std::string& key) {
    Section* s = FindSection(section);
    if (!s) {
        error_ = "Unable to locate specified key.";
        return {};
    }
    for (std::size_t k = 0; k < s->keys.size(); ++k) {
        if (EqualsIgnoreCase(s->keys[k], key))
            return s->values[k];
    }
    error_ = "Unable to locate specified value.";
    return {};
}

int CIniFile::GetValueI(const std::string& section, const std::string& key) {
    // Missing or non-numeric values give 0, and "12ab" gives 12.
    return std::atoi(GetValue(section, key).c_str());
}

bool CIniFile::SetValue(const std::string& section, const std::string& key, const std::string& value,
                        bool create) {
    Section* s = FindSection(section);
    if (!s) {
        if (!create) {
            error_ = "Unable to locate specified key.";
            return false;
        }
        sections_.push_back(Section{section, {}, {}});
        s = &sections_.back();
    }
    for (std::size_t k = 0; k < s->keys.size(); ++k) {
        if (EqualsIgnoreCase(s->keys[k], key)) {
            s->values[k] = value;
            return true;
        }
    }
    if (!create) {
        error_ = "Unable to locate specified value.";
        return false;
    }
    // Key and value are appended together, because a shared index is what pairs them.
    s->keys.push_back(key);
    s->values.push_back(value);
    return true;
}

bool CIniFile::SetValueI(const std::string& section, const std::string& key, long long value, bool create) {
    return SetValue(section, key, std::to_string(value), create);
}
