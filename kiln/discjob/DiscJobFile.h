#pragma once
// The disc job file "cdlist.dat": the only channel from ubo-remote to kiln.
//
// Layout (little-endian, no padding): one 264-byte header, then 514-byte job records up to the
// end of the file. Both programs find the file in the folder of their own program file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class BurnJobList;

inline constexpr std::size_t kDiscJobHeaderSize = 264;
inline constexpr std::size_t kDiscJobRecordSize = 514;
inline constexpr std::size_t kDiscJobTextSize = 256;
// A stored path fills at most this many bytes; the byte after it is always a NUL.
inline constexpr std::size_t kDiscJobPathMax = 255;
inline constexpr const char* kDiscJobFileName = "cdlist.dat";
inline constexpr const char* kDiscJobLabel = "BACKUP";

// WriteDiscJob / ReadDiscJobs results.
enum DiscJobResult : int {
    kDiscJobOk = 0,
    kDiscJobCannotCreate = 1, // the file could not be created or written
    kDiscJobPathTooLong = 2,  // a path does not fit its 255-byte field; nothing was written
    kDiscJobMissing = 3,      // reader: no job file
    kDiscJobUnreadable = 4,   // reader: exists but could not be opened, or its header is short
};

struct DiscJobHeader {
    std::uint32_t word0 = 1; // the writer puts 1; the burner passes it on unused
    std::uint32_t word4 = 0; // the burner burns only when this is 0
    std::string label = kDiscJobLabel;
};

struct DiscJobRecord {
    std::uint8_t include = 1;
    std::uint8_t deleteAfterBurn = 1;
    std::string sourcePath; // local file or folder, absolute
    std::string discPath;   // relative to the disc's root; '\' separates folders, e.g. "Backup\"
};

using DiscJobHeaderBytes = std::array<std::uint8_t, kDiscJobHeaderSize>;
using DiscJobRecordBytes = std::array<std::uint8_t, kDiscJobRecordSize>;

// Texts longer than their field are refused (false) rather than cut, so a job never names a
// different file than the one meant.
bool EncodeDiscJobHeader(const DiscJobHeader& header, DiscJobHeaderBytes& out);
bool EncodeDiscJobRecord(const DiscJobRecord& record, DiscJobRecordBytes& out);
DiscJobHeader DecodeDiscJobHeader(const DiscJobHeaderBytes& bytes);
DiscJobRecord DecodeDiscJobRecord(const DiscJobRecordBytes& bytes);
// The readers' form: false, and the record left alone, when a path fills its whole field without
// its NUL. No writer of this format makes such a record, and cutting the path would name another
// file than the one meant.
bool TryDecodeDiscJobRecord(const DiscJobRecordBytes& bytes, DiscJobRecord& record);

// Folder of the running program file (no trailing separator); empty when it cannot be found.
std::string DiscJobProgramFolder();
// "<folder>/cdlist.dat".
std::string DiscJobFilePath(const std::string& folder);

// Client side: creates or truncates the job file and writes the header (1, 0, "BACKUP") and one
// job record (include 1, the given flag, the two paths). The first form writes the file beside
// the running program. Returns a DiscJobResult; the client shows nothing on failure.
int WriteDiscJob(const std::string& sourcePath, const std::string& discPath, bool deleteAfterBurn);
int WriteDiscJobFile(const std::string& jobFilePath, const std::string& sourcePath,
                     const std::string& discPath, bool deleteAfterBurn);

// Burner side: reads the job file once and expands every complete record into `jobs` through
// AddJobPath (a short tail is ignored, and so is a record TryDecodeDiscJobRecord refuses). The
// label is always "BACKUP". On kDiscJobMissing and kDiscJobUnreadable both words are 0 and the
// list is left empty, so the burn still runs over no files; kDiscJobMissing also tells the
// caller to reset the recorder-side flags.
int ReadDiscJobs(const std::string& jobFilePath, std::uint32_t& word0, std::uint32_t& word4,
                 std::string& label, BurnJobList& jobs);
