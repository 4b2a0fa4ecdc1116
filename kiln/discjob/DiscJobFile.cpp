/*
 * Converts disc jobs between structs and fixed-size byte records, and writes and reads the job
 * file made of them. The writer encodes the header and its one record, then creates the file. The
 * reader takes the header, then decodes record after record and passes the paths to the job list,
 * which expands folders into files. Encoders and decoders each spell out the field offsets, so a
 * layout change has to be made on both sides.
 */
#include "DiscJobFile.h"

#include "BurnJobList.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Shifting makes the stored order independent of the machine: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetU32(const std::uint8_t* at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return value;
}

bool PutText(std::uint8_t* at, const std::string& text) {
    // A NUL inside the text is refused because GetText would stop there and return a shorter path.
    if (text.size() > kDiscJobPathMax || text.find('\0') != std::string::npos)
        return false;
    // Clearing all 256 bytes first supplies the closing NUL, since at most 255 are then copied
    // over.
    std::memset(at, 0, kDiscJobTextSize);
    std::memcpy(at, text.data(), text.size());
    return true;
}

std::string GetText(const std::uint8_t* at) {
    const char* text = reinterpret_cast<const char*>(at);
    // The bounded length keeps a field without a NUL from running on into the next one; it then
    // yields all 256 bytes.
    return std::string(text, ::strnlen(text, kDiscJobTextSize));
}

// Closes the file on every early return; unique_ptr does not call it for a null pointer.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

bool EncodeDiscJobHeader(const DiscJobHeader& header, DiscJobHeaderBytes& out) {
    out.fill(0);
    PutU32(out.data(), header.word0);
    PutU32(out.data() + 4, header.word4);
    return PutText(out.data() + 8, header.label);
}

bool EncodeDiscJobRecord(const DiscJobRecord& record, DiscJobRecordBytes& out) {
    out.fill(0);
    out[0] = record.include;
    out[1] = record.deleteAfterBurn;
    // The source path starts at offset 2 and the disc path at 2 + 256 = 258, which ends the record
    // at 514. If either is refused, the output may be partly filled and must not be used.
    return PutText(out.data() + 2, record.sourcePath) &&
           PutText(out.data() + 2 + kDiscJobTextSize, record.discPath);
}

DiscJobHeader DecodeDiscJobHeader(const DiscJobHeaderBytes& bytes) {
    DiscJobHeader header;
    header.word0 = GetU32(bytes.data());
    header.word4 = GetU32(bytes.data() + 4);
    header.label = GetText(bytes.data() + 8);
    return header;
}

DiscJobRecord DecodeDiscJobRecord(const DiscJobRecordBytes& bytes) {
    DiscJobRecord record;
    record.include = bytes[0];
    record.deleteAfterBurn = bytes[1];
    record.sourcePath = GetText(bytes.data() + 2);
    record.discPath = GetText(bytes.data() + 2 + kDiscJobTextSize);
    return record;
}

bool TryDecodeDiscJobRecord(const DiscJobRecordBytes& bytes, DiscJobRecord& record) {
    // Each field is searched within its own 256 bytes, so a NUL in the disc path cannot stand in
    // for one absent from the source path.
    const auto ends = [&](std::size_t at) {
        return std::memchr(bytes.data() + at, 0, kDiscJobTextSize) != nullptr;
    };
    if (!ends(2) || !ends(2 + kDiscJobTextSize))
        return false;
    record = DecodeDiscJobRecord(bytes);
    return true;
}

std::string DiscJobProgramFolder() {
    std::string buffer(4096, '\0');
    // readlink adds no NUL, so the returned count is what sets the length.
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return {};
    buffer.resize(static_cast<std::size_t>(n));
    auto slash = buffer.rfind('/');
    if (slash == std::string::npos)
        return {};
    // "/opt/app/kiln" gives "/opt/app"; a program directly in the root gives "/" rather than an
    // empty text, which would mean failure.
    return slash == 0 ? std::string("/") : buffer.substr(0, slash);
}

std::string DiscJobFilePath(const std::string& folder) {
    // Only the root folder normally arrives with its slash, and this avoids "//cdlist.dat".
    if (!folder.empty() && folder.back() == '/')
        return folder + kDiscJobFileName;
    return folder + "/" + kDiscJobFileName;
}

int WriteDiscJob(const std::string& sourcePath, const std::string& discPath, bool deleteAfterBurn) {
    std::string folder = DiscJobProgramFolder();
    if (folder.empty())
        return kDiscJobCannotCreate;
    return WriteDiscJobFile(DiscJobFilePath(folder), sourcePath, discPath, deleteAfterBurn);
}

int WriteDiscJobFile(const std::string& jobFilePath, const std::string& sourcePath,
                     const std::string& discPath, bool deleteAfterBurn) {
    DiscJobHeaderBytes header{};
    DiscJobRecordBytes record{};
    DiscJobRecord job;
    job.include = 1;
    job.deleteAfterBurn = deleteAfterBurn ? 1 : 0;
    job.sourcePath = sourcePath;
    job.discPath = discPath;
    // Encoded before the file is touched, so a refused job leaves the previous file in place.
    if (!EncodeDiscJobHeader(DiscJobHeader{}, header) || !EncodeDiscJobRecord(job, record))
        return kDiscJobPathTooLong;

    FilePtr file(std::fopen(jobFilePath.c_str(), "wb"));
    if (!file)
        return kDiscJobCannotCreate;
    // The flush brings out write errors, such as a full disk, that buffering would otherwise hold
    // back.
    bool ok = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size() &&
              std::fwrite(record.data(), 1, record.size(), file.get()) == record.size() &&
              std::fflush(file.get()) == 0;
    // Ownership is given up first so the file is not closed twice. The close stands before "&& ok"
    // so that it runs even after a failed write.
    std::FILE* raw = file.release();
    ok = (std::fclose(raw) == 0) && ok;
    return ok ? kDiscJobOk : kDiscJobCannotCreate;
}

int ReadDiscJobs(const std::string& jobFilePath, std::uint32_t& word0, std::uint32_t& word4,
                 std::string& label, BurnJobList& jobs) {
    // Set before the first return, so callers get defined values on every failure.
    word0 = 0;
    word4 = 0;
    label = kDiscJobLabel;
    // Tested apart from opening, to tell a missing file from one that exists but cannot be opened.
    if (::access(jobFilePath.c_str(), F_OK) != 0)
        return kDiscJobMissing;
    FilePtr file(std::fopen(jobFilePath.c_str(), "rb"));
    if (!file)
        return kDiscJobUnreadable;
    DiscJobHeaderBytes headerBytes{};
    if (std::fread(headerBytes.data(), 1, headerBytes.size(), file.get()) != headerBytes.size())
        return kDiscJobUnreadable;
    DiscJobHeader header = DecodeDiscJobHeader(headerBytes);
    // Only the two words are taken over; the caller's label stays the constant, whatever the file
    // holds.
    word0 = header.word0;
    word4 = header.word4;

    DiscJobRecordBytes recordBytes{};
    while (std::fread(recordBytes.data(), 1, recordBytes.size(), file.get()) == recordBytes.size()) {
        DiscJobRecord record;
        // Skipping is possible without losing step, because the whole fixed-size record has
        // already been read.
        if (!TryDecodeDiscJobRecord(recordBytes, record))
            continue;
        // Sources are local paths ('/'), disc paths use '\' between folders.
        if (record.sourcePath.size() > 1 && record.sourcePath.back() == '/')
            record.sourcePath.pop_back();
        // "Backup\" becomes "Backup"; the expansion puts the separator back before each child's
        // name. A lone "\" becomes empty, unlike a source of "/", which is kept.
        if (!record.discPath.empty() && record.discPath.back() == '\\')
            record.discPath.pop_back();
        jobs.AddJobPath(0, record.include, record.deleteAfterBurn, record.sourcePath, record.discPath);
    }
    return kDiscJobOk;
}
