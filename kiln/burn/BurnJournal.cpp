/*
 * Stores and reads back the burn journal as text: a magic line, the drive, the session count, one
 * line per file and an end line with the file count. WriteBurnJournal escapes the strings and puts
 * the text in place by sync and rename; ReadBurnJournal splits each line with Fields and checks
 * every value through Number or Unescape. Reading is all or nothing: one bad line makes the whole
 * journal Damaged, and the caller gets it back empty.
 */
#include "BurnJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Lines of tab-separated fields; a field's '%', tabs, line ends and other control bytes are
// written as %XX, so any local path survives.
constexpr const char* kMagic = "kiln session journal 1";

// Bytes are taken as unsigned, so those from 0x80 up are not mistaken for control characters and
// pass unchanged. A percent sign becomes %25 and a tab %09, which keeps tabs and line ends free to
// part fields and lines.
std::string Escape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (c == '%' || c < 0x20 || c == 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// Reverses Escape. Fails on a '%' without two hex digits after it, such as "%4" at the end or
// "%G1"; out then holds only the part decoded so far.
bool Unescape(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= text.size())
            return false;
        const char* first = text.data() + i + 1;
        auto [end, ec] = std::from_chars(first, first + 2, value, 16);
        if (ec != std::errc() || end != first + 2)
            return false;
        out += char(value);
        i += 2;
    }
    return true;
}

// Gives at least one field, even for an empty line, so callers may read the first one unchecked.
// Empty fields are kept: two tabs in a row yield an empty string between them.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos)
            return fields;
        at = tab + 1;
    }
}

// Accepts a number only when it fills the whole text and fits T: "12x", " 12" and an empty field
// all fail.
template <typename T> bool Number(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && stop == end;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // One write may take only part of the bytes, so the loop goes on from where it stopped; a
        // call interrupted by a signal is repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// "a/b" gives "a", "/b" gives "/", and a bare name gives the current folder.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename itself lasts only once the folder's entry is on the disk.
void SyncFolder(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::string BurnJournalPath(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/')
        return folder + kBurnJournalFileName;
    return folder + "/" + kBurnJournalFileName;
}

bool StatStagedFile(const std::string& path, std::uint64_t& size, std::int64_t& modifiedNs) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = std::uint64_t(st.st_size);
    // Seconds and nanoseconds joined in one number: 5 s and 20 ns give 5000000020.
    modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool WriteBurnJournal(const std::string& path, const BurnJournal& journal) {
    std::ostringstream text;
    text << kMagic << '\n';
    text << "drive\t" << Escape(journal.drive) << '\n';
    text << "sessions\t" << journal.sessionsBefore << '\n';
    for (const BurnJournalFile& file : journal.files) {
        text << "file\t" << file.size << '\t' << file.modifiedNs << '\t' << (file.deleteAfterBurn ? 1 : 0)
             << '\t' << Escape(file.sourcePath) << '\t' << Escape(file.discPath) << '\n';
    }
    // The count at the end tells a whole journal from one cut short.
    text << "end\t" << journal.files.size() << '\n';

    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // The data must be on the disk before the rename, or a power cut could leave the final name on
    // an incomplete file.
    bool ok = WriteAll(fd, text.str()) && ::fsync(fd) == 0;
    // close() comes first in the condition so that the descriptor is released even when writing
    // failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(path);
    return true;
}

BurnJournalRead ReadBurnJournal(const std::string& path, BurnJournal& journal) {
    journal = BurnJournal{};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        struct stat st {};
        // A journal that is there but cannot be opened counts as Damaged, not as Missing.
        return ::stat(path.c_str(), &st) == 0 ? BurnJournalRead::Damaged : BurnJournalRead::Missing;
    }
    std::string line;
    if (!std::getline(in, line) || line != kMagic)
        return BurnJournalRead::Damaged;
    bool haveDrive = false, haveSessions = false;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        // A second drive or sessions line fails its test here and ends in the last branch, which
        // rejects the journal.
        if (f[0] == "drive" && f.size() == 2 && !haveDrive) {
            haveDrive = Unescape(f[1], journal.drive);
            if (!haveDrive)
                break;
        } else if (f[0] == "sessions" && f.size() == 2 && !haveSessions) {
            haveSessions = Number(f[1], journal.sessionsBefore);
            if (!haveSessions)
                break;
        } else if (f[0] == "file" && f.size() == 6) {
            BurnJournalFile file;
            int flag = 0;
            if (!Number(f[1], file.size) || !Number(f[2], file.modifiedNs) || !Number(f[3], flag) ||
                (flag != 0 && flag != 1) || !Unescape(f[4], file.sourcePath) ||
                !Unescape(f[5], file.discPath) || file.sourcePath.empty() || file.discPath.empty())
                break;
            file.deleteAfterBurn = flag == 1;
            journal.files.push_back(std::move(file));
        } else if (f[0] == "end" && f.size() == 2) {
            std::size_t count = 0;
            // The end line must be the last, and its count must match: with 12 files, a line cut
            // to "end" and 1 is refused because 1 is not 12.
            const bool whole = haveDrive && haveSessions && Number(f[1], count) &&
                               count == journal.files.size() && !std::getline(in, line);
            if (whole)
                return BurnJournalRead::Ok;
            break;
        } else {
            break;
        }
    }
    // Drops what was read before the bad line, so no caller acts on half a journal.
    journal = BurnJournal{};
    return BurnJournalRead::Damaged;
}

bool RemoveBurnJournal(const std::string& path) {
    // A journal that was not there to begin with counts as removed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return false;
    SyncFolder(path);
    return true;
}
