#include "AviWriter.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <openssl/evp.h>

namespace qvdvr {

AviWriter::~AviWriter() {
    if (ctx_)
        finish();
}

bool AviWriter::create(const std::string& path, bool withAudio, int frameRate) {
    path_ = path;
    withAudio_ = withAudio;
    frameRate_ = frameRate > 0 ? frameRate : 30;
    if (avformat_alloc_output_context2(&ctx_, nullptr, "avi", path.c_str()) < 0 || !ctx_)
        return false;
    packet_ = av_packet_alloc();
    if (!packet_ || avio_open(&ctx_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        release();
        return false;
    }
    struct stat st {};
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        release();
        return false;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    framesToCheck_ = frameRate_;
    return true;
}

void AviWriter::setVideo(ubo::proto::Codec codec, int width, int height, std::span<const uint8_t> extradata) {
    if (headerWritten_)
        return; // a later stream of the same camera keeps the file's first description
    codec_ = codec;
    width_ = width;
    height_ = height;
    extradata_.assign(extradata.begin(), extradata.end());
    haveInfo_ = true;
}

bool AviWriter::writeHeader() {
    AVStream* v = avformat_new_stream(ctx_, nullptr);
    if (!v)
        return false;
    v->time_base = AVRational{1, frameRate_};
    v->avg_frame_rate = AVRational{frameRate_, 1};
    AVCodecParameters* p = v->codecpar;
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->codec_id = codec_ == ubo::proto::Codec::H264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_MPEG4;
    p->width = width_;
    p->height = height_;
    p->format = AV_PIX_FMT_YUV420P;
    if (!extradata_.empty()) {
        p->extradata = static_cast<uint8_t*>(av_mallocz(extradata_.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!p->extradata)
            return false;
        std::memcpy(p->extradata, extradata_.data(), extradata_.size());
        p->extradata_size = static_cast<int>(extradata_.size());
    }
    if (withAudio_) {
        AVStream* a = avformat_new_stream(ctx_, nullptr);
        if (!a)
            return false;
        a->time_base = AVRational{1, 8000};
        AVCodecParameters* ap = a->codecpar;
        ap->codec_type = AVMEDIA_TYPE_AUDIO;
        ap->codec_id = AV_CODEC_ID_PCM_MULAW;
        ap->sample_rate = 8000;
        av_channel_layout_default(&ap->ch_layout, 1);
        ap->bits_per_coded_sample = 8;
        ap->block_align = 1;
        ap->bit_rate = 64000;
    }
    if (avformat_write_header(ctx_, nullptr) < 0)
        return false;
    // The header ends with the "movi" list's type; the packets follow it.
    moviList_ = avio_tell(ctx_->pb) - 4;
    avio_flush(ctx_->pb);
    if (ctx_->pb->error < 0)
        return false;
    wholeEnd_ = avio_tell(ctx_->pb);
    headerWritten_ = true;
    return true;
}

bool AviWriter::writePacket() {
    if (av_write_frame(ctx_, packet_) < 0)
        return false;
    // Each packet reaches the file before the next is taken: a write that fails then leaves every
    // earlier packet whole in the file, ending at wholeEnd_.
    avio_flush(ctx_->pb);
    if (ctx_->pb->error < 0)
        return false;
    wholeEnd_ = avio_tell(ctx_->pb);
    return true;
}

bool AviWriter::fail(Failure why) {
    if (failure_ == Failure::None)
        failure_ = why;
    return false;
}

bool AviWriter::fail(int avError) {
    // A file size limit (EFBIG) stands where a disk of that size would have filled up.
    if (avError == AVERROR(ENOSPC) || avError == AVERROR(EFBIG) || avError == AVERROR(EDQUOT))
        return fail(Failure::DiskFull);
    return fail(stillAtPath() ? Failure::Write : Failure::FolderGone);
}

bool AviWriter::stillAtPath() const {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == device_ &&
           static_cast<uint64_t>(st.st_ino) == inode_;
}

void AviWriter::LendPacket(std::span<const uint8_t> data) {
    // Without a buffer of its own the packet is written from the caller's bytes as they are:
    // av_write_frame copies only what it keeps, and the muxer keeps nothing back here, so a
    // frame is neither allocated nor copied on its way to the file.
    av_packet_unref(packet_);
    packet_->data = const_cast<uint8_t*>(data.data());
    packet_->size = static_cast<int>(data.size());
}

bool AviWriter::writeVideo(std::span<const uint8_t> data, bool key, int64_t pts) {
    if (!ctx_ || failed() || !haveInfo_)
        return false;
    if (!headerWritten_) {
        if (!key)
            return true; // a file starts at a key frame, or its first pictures would not decode
        if (!writeHeader())
            return fail(ctx_->pb ? ctx_->pb->error : 0);
    }
    // A folder removed or renamed under the file gives the writes no error (they go on into a
    // file that no folder holds, or one that is elsewhere now): the path is looked at about once
    // a second of video.
    if (--framesToCheck_ <= 0) {
        framesToCheck_ = frameRate_;
        if (!stillAtPath())
            return fail(Failure::FolderGone);
    }
    if (pts <= lastVideoPts_)
        pts = lastVideoPts_ + 1;
    lastVideoPts_ = pts;
    AVStream* v = ctx_->streams[0];
    LendPacket(data);
    packet_->stream_index = 0;
    packet_->pts = packet_->dts = av_rescale_q(pts, AVRational{1, frameRate_}, v->time_base);
    packet_->duration = 1;
    if (key)
        packet_->flags |= AV_PKT_FLAG_KEY;
    // Not interleaved: the muxer keeps nothing back, so a file cut short loses no written frame.
    if (!writePacket())
        return fail(ctx_->pb->error);
    ++videoFrames_;
    return true;
}

bool AviWriter::writeAudio(std::span<const uint8_t> data, int64_t pts) {
    if (!ctx_ || failed() || !withAudio_ || !headerWritten_ || data.empty())
        return !failed();
    if (pts < lastAudioEnd_)
        pts = lastAudioEnd_;
    lastAudioEnd_ = pts + static_cast<int64_t>(data.size());
    AVStream* a = ctx_->streams[1];
    LendPacket(data);
    packet_->stream_index = 1;
    packet_->pts = packet_->dts = av_rescale_q(pts, AVRational{1, 8000}, a->time_base);
    packet_->duration = static_cast<int64_t>(data.size());
    packet_->flags |= AV_PKT_FLAG_KEY;
    if (!writePacket())
        return fail(ctx_->pb->error);
    audioBytes_ += static_cast<int64_t>(data.size());
    return true;
}

bool AviWriter::finish() {
    if (!ctx_)
        return false;
    bool whole = headerWritten_ && videoFrames_ > 0 && !failed();
    if (headerWritten_) {
        const int trailer = av_write_trailer(ctx_);
        int error = trailer < 0 ? trailer : 0;
        if (ctx_->pb) {
            avio_flush(ctx_->pb);
            if (ctx_->pb->error < 0)
                error = ctx_->pb->error;
            avio_closep(&ctx_->pb);
        }
        if (error < 0) {
            whole = false;
            fail(error);
            keepWholeFrames();
        }
    }
    if (!stillAtPath()) {
        whole = false;
        fail(Failure::FolderGone);
    }
    release();
    return whole;
}

namespace {

uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool Put32(int fd, int64_t at, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    return ::pwrite(fd, bytes, sizeof bytes, at) == static_cast<ssize_t>(sizeof bytes);
}

} // namespace

void AviWriter::keepWholeFrames() {
    // A disk that filled up took part of a packet or of the index: the file goes back to its last
    // whole packet. Cutting a file only frees room, so this works on a full disk too.
    if (fd_ < 0 || wholeEnd_ <= moviList_ || ::ftruncate(fd_, wholeEnd_) != 0)
        return;
    // Then the counts the index would have brought are written into the header in place: the
    // sizes of the RIFF and "movi" lists, the total frames and each stream's length, so players
    // read the frames to the end and show the right duration. Only a file still in its first RIFF
    // list (below 1 GiB) has them all in its header.
    constexpr int64_t kFirstRiffLimit = int64_t(1) << 30;
    if (wholeEnd_ >= kFirstRiffLimit || moviList_ < 12)
        return;
    std::vector<uint8_t> head(static_cast<size_t>(moviList_) + 4);
    if (::pread(fd_, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()) ||
        std::memcmp(head.data(), "RIFF", 4) != 0 || std::memcmp(head.data() + moviList_, "movi", 4) != 0)
        return;
    Put32(fd_, 4, static_cast<uint32_t>(wholeEnd_ - 8));
    Put32(fd_, moviList_ - 4, static_cast<uint32_t>(wholeEnd_ - moviList_));
    // Every chunk of the header, lists entered, up to the "movi" list.
    size_t at = 12;
    const size_t end = static_cast<size_t>(moviList_) - 8;
    while (at + 8 <= end) {
        const uint8_t* chunk = head.data() + at;
        const uint32_t size = Read32(chunk + 4);
        const auto data = static_cast<int64_t>(at + 8);
        if (std::memcmp(chunk, "LIST", 4) == 0) {
            at += 12;
            continue;
        }
        if (size > end - at - 8)
            break; // not the header this writer wrote
        if (std::memcmp(chunk, "avih", 4) == 0 && size >= 20)
            Put32(fd_, data + 16, static_cast<uint32_t>(videoFrames_)); // total frames
        else if (std::memcmp(chunk, "dmlh", 4) == 0 && size >= 4)
            Put32(fd_, data, static_cast<uint32_t>(videoFrames_));
        else if (std::memcmp(chunk, "strh", 4) == 0 && size >= 36) {
            // The length, in frames for video and in bytes (one byte a sample) for mu-law sound.
            if (std::memcmp(chunk + 8, "vids", 4) == 0)
                Put32(fd_, data + 32, static_cast<uint32_t>(videoFrames_));
            else if (std::memcmp(chunk + 8, "auds", 4) == 0)
                Put32(fd_, data + 32, static_cast<uint32_t>(audioBytes_));
        }
        at += 8 + size + (size & 1);
    }
}

void AviWriter::discard() {
    release();
    if (!path_.empty())
        ::unlink(path_.c_str());
}

void AviWriter::release() {
    if (ctx_) {
        if (ctx_->pb)
            avio_closep(&ctx_->pb);
        avformat_free_context(ctx_);
        ctx_ = nullptr;
    }
    av_packet_free(&packet_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

namespace {

std::string hex(const uint8_t* d, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        s[2 * i] = digits[d[i] >> 4];
        s[2 * i + 1] = digits[d[i] & 15];
    }
    return s;
}

} // namespace

std::string sha256Hex(std::span<const uint8_t> data) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        return {};
    return hex(digest, size);
}

std::string sha256Line(const std::string& path, bool& ok) {
    ok = false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {};
    // OpenSSL's digest uses the processor's SHA instructions where it has them: the checksum pass
    // over a finished file runs on the connection's receiver, and libavutil's portable one took
    // more of it than receiving and writing the whole backup.
    EVP_MD_CTX* sha = EVP_MD_CTX_new();
    if (!sha || EVP_DigestInit_ex(sha, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(sha);
        std::fclose(f);
        return {};
    }
    std::vector<uint8_t> buf(1 << 18);
    bool hashed = true;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        hashed = hashed && EVP_DigestUpdate(sha, buf.data(), n) == 1;
    const bool readOk = !std::ferror(f);
    std::fclose(f);
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    hashed = hashed && EVP_DigestFinal_ex(sha, digest, &size) == 1;
    EVP_MD_CTX_free(sha);
    if (!readOk || !hashed)
        return {};
    const size_t slash = path.find_last_of('/');
    ok = true;
    return hex(digest, size) + "  " + (slash == std::string::npos ? path : path.substr(slash + 1)) + "\n";
}

bool writeSha256File(const std::string& path) {
    bool ok = false;
    const std::string line = sha256Line(path, ok);
    if (!ok)
        return false;
    FILE* f = std::fopen((path + ".sha256").c_str(), "wb");
    if (!f)
        return false;
    ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    return std::fclose(f) == 0 && ok;
}

std::string joinBackupPath(const char* folder, size_t folderCap, const char* name, size_t nameCap,
                           const char* extension) {
    std::string dir(folder, strnlen(folder, folderCap));
    const std::string file(name, strnlen(name, nameCap));
    if (file.empty() || file.find('/') != std::string::npos)
        return {};
    // A folder written the Windows way ends in a backslash; here the separator is a slash.
    if (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir + file + extension;
}

} // namespace qvdvr
