#pragma once
// One backup file: the recorder's compressed video copied into an AVI container, with an optional
// mu-law sound track. Used by one thread at a time (the connection's receiver, or a caller under
// the connection's backup lock).
#include "ubo/protocol/Messages.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVPacket;

namespace qvdvr {

class AviWriter {
public:
    AviWriter() = default;
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates the file now, so that a folder that cannot take it is known before any frame.
    bool create(const std::string& path, bool withAudio, int frameRate);
    // The camera's stream info; the header is written with the first video frame after it.
    void setVideo(ubo::proto::Codec codec, int width, int height, std::span<const uint8_t> extradata);
    // pts in 1/frameRate seconds; a pts not above the last one is moved just past it.
    bool writeVideo(std::span<const uint8_t> data, bool key, int64_t pts);
    // pts in samples of 8 kHz.
    bool writeAudio(std::span<const uint8_t> data, int64_t pts);
    // Writes the index and closes; true when the whole recording, with at least one frame, is in
    // the file at its path. After a failure the frames written before it stay playable: a file cut
    // by a full disk is trimmed to its last whole frame and its header made to say so, and a file
    // whose folder was moved is closed with its index where it now lies.
    bool finish();
    // Closes and removes the file (a camera without data).
    void discard();

    bool started() const { return headerWritten_; }
    // A write failed (disk full) or the file left its path (folder removed or renamed): nothing
    // more goes into it.
    bool failed() const { return failure_ != Failure::None; }
    enum class Failure { None, DiskFull, FolderGone, Write };
    // What the first failure was; finish() can add one (its index not written, or its path lost).
    Failure failure() const { return failure_; }
    bool open() const { return ctx_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    bool writeHeader();
    void LendPacket(std::span<const uint8_t> data);
    // Hands a packet to the muxer and on to the file; false when it did not all reach the file.
    bool writePacket();
    // Takes the file's first failure, from the muxer's error (0 for none known) and its path.
    bool fail(int avError);
    bool fail(Failure why);
    bool stillAtPath() const;
    void keepWholeFrames();
    void release();

    std::string path_;
    // The created file itself, whatever becomes of its name: a failed file is trimmed through it,
    // and its identity tells whether the path still names it.
    int fd_ = -1;
    uint64_t device_ = 0, inode_ = 0;
    int64_t moviList_ = 0;  // offset of the "movi" list's type field, where its size counts from
    int64_t wholeEnd_ = 0;  // end of the last packet known to be whole in the file
    int framesToCheck_ = 0; // video frames until the path is looked at again
    AVFormatContext* ctx_ = nullptr;
    AVPacket* packet_ = nullptr;
    bool withAudio_ = false;
    int frameRate_ = 30;
    bool haveInfo_ = false;
    ubo::proto::Codec codec_ = ubo::proto::Codec::Mpeg4;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> extradata_;
    bool headerWritten_ = false;
    Failure failure_ = Failure::None;
    int64_t lastVideoPts_ = -1;
    int64_t lastAudioEnd_ = 0;
    int64_t videoFrames_ = 0;
    int64_t audioBytes_ = 0;
};

// The sha256sum line of a file: hex digest, two spaces, the file's base name, a newline.
std::string sha256Line(const std::string& path, bool& ok);
// Writes PATH.sha256 beside the file.
bool writeSha256File(const std::string& path);
// Hex SHA-256 of a buffer.
std::string sha256Hex(std::span<const uint8_t> data);
// folder + separator (when missing) + name.
std::string joinBackupPath(const char* folder, size_t folderCap, const char* name, size_t nameCap,
                           const char* extension);

} // namespace qvdvr
