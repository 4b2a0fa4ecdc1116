#pragma once
// INI files of the recorder software whose every line is stored hex-encoded: each byte of a line
// becomes two upper-case hexadecimal digits. Backup description files ("descrptcd.ini",
// "descrptmulti.ini") are kept in this form.

#include "CLogHome.h"

#include <string>
#include <vector>

class CIniFile {
public:
    static constexpr std::size_t kMaxLineBytes = 199;    // longer lines are cut when written
    static constexpr std::size_t kMaxDecodedBytes = 399; // per line when read

    CIniFile() = default;
    explicit CIniFile(std::string path) : path_(std::move(path)) {}

    void SetPath(std::string path) { path_ = std::move(path); }
    const std::string& Path() const { return path_; }
    const std::string& Error() const { return error_; }

    // Replaces the content with the file's. False (error "Unable to open ini file.") when the
    // file cannot be opened.
    bool ReadFile();
    // Writes every section and its keys in order, an empty line between sections.
    bool WriteFile();

    std::string GetValue(const std::string& section, const std::string& key);
    int GetValueI(const std::string& section, const std::string& key);
    bool SetValue(const std::string& section, const std::string& key, const std::string& value,
                  bool create = true);
    bool SetValueI(const std::string& section, const std::string& key, long long value, bool create = true);

    // Number of sections.
    int GetNumKeys() const { return int(sections_.size()); }
    const std::string& SectionName(int index) const { return sections_[std::size_t(index)].name; }

    static std::string EncodeLine(const std::string& line);
    static std::string DecodeLine(const std::string& encoded);

private:
    struct Section {
        std::string name;
        std::vector<std::string> keys;
        std::vector<std::string> values;
    };
    Section* FindSection(const std::string& name);

    std::string path_;
    std::string error_;
    std::vector<Section> sections_;
    CLogHome logHome_;
};
